/*
 * Replaces a file's whole content through a FileO: set the path, open a replacement, write, flush,
 * commit. The old file gives way only at the commit, so a failure before it just closes the
 * replacement and returns false. The caller learns the reason from the last error, which is why it
 * is set again after the cleanup; FileErrorText turns such a number into words.
 */
#include "files/ReplaceFile.h"

#include "files/BrowseFolder.h"

#include <algorithm>
#include <vector>

namespace vorn {
namespace {

// Leaves `code` as the last error once `file` is closed: the close of an
// unfinished replacement must not hide why it failed.
bool failWith(FileO& file, DWORD code)
{
    file.Close();
    SetLastError(code);
    return false;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const void* data, std::size_t size)
{
    // A name with a zero byte inside would end there for the platform and mean another file.
    if (path.find('\0') != std::string::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    FileO file;
    if (!file.SetPath(name.data())) {
        // Never cut: a shorter name would be another file.
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    if (!file.GetFileHandleReplacement()) {
        // The last error is read as an argument, before failWith closes the file.
        return failWith(file, GetLastError());
    }
    // SetData counts in int: a big content goes in pieces.
    constexpr std::size_t kPiece = std::size_t{1} << 30;
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    // The body runs at least once, so size 0 makes one empty write. A size of 2^30 + 5 takes two
    // rounds, of 1073741824 and 5 bytes.
    do {
        const int piece = static_cast<int>(std::min(kPiece, size - done));
        if (!file.SetData(const_cast<char*>(bytes + done), piece)) {
            return failWith(file, GetLastError());
        }
        // A write can succeed and still be short; the platform then reports no error, so one is
        // supplied.
        if (file.GetResult() != static_cast<DWORD>(piece)) {
            return failWith(file, ERROR_WRITE_FAULT);
        }
        done += static_cast<std::size_t>(piece);
    } while (done < size);
    if (!file.Flush()) {
        return failWith(file, GetLastError());
    }
    // Commit closes the handle either way, so failWith has nothing to do here.
    return file.Commit();
}

std::string FileErrorText(DWORD code)
{
    const char* text = nullptr;
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
            text = "file not found";
            break;
        case ERROR_PATH_NOT_FOUND:
            text = "no such folder";
            break;
        case ERROR_TOO_MANY_OPEN_FILES:
            text = "too many open files";
            break;
        case ERROR_ACCESS_DENIED:
            text = "access denied";
            break;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            text = "not enough memory";
            break;
        case ERROR_WRITE_FAULT:
            text = "the write was cut short";
            break;
        case ERROR_SHARING_VIOLATION:
            text = "the file is in use";
            break;
        case ERROR_NOT_SUPPORTED:
            text = "not supported here";
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            text = "the file exists";
            break;
        case ERROR_INVALID_NAME:
            text = "not a valid file name";
            break;
        case ERROR_DISK_FULL:
            text = "the disk is full";
            break;
        case ERROR_FILENAME_EXCED_RANGE:
            text = "the path is too long";
            break;
        case ERROR_IO_DEVICE:
            text = "input/output error";
            break;
        default:
            // The number added below still tells unlisted codes apart.
            text = "error";
            break;
    }
    return std::string(text) + " (error " + std::to_string(code) + ")";
}

}  // namespace vorn
