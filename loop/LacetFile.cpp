#include "loop/LacetFile.h"

#include "diag/MsgBox.h"
#include "files/BrowseFolder.h"
#include "loop/Lacet.h"
#include "loop/Messages.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>

namespace vorn {

unsigned char EncodeLength(int length)
{
    if (length > 0) {
        return static_cast<unsigned char>(length % 256);
    }
    return static_cast<unsigned char>(((-static_cast<long long>(length)) % 256) | 0x80);
}

int DecodeLength(unsigned char byte)
{
    if (byte & 0x80) {
        return -static_cast<int>(byte & 0x7F);
    }
    return byte;
}

}  // namespace vorn

namespace {

const char kCaption[] = "Error";

void errorBox(const char* text, unsigned long code)
{
    _MsgBox::Instance().Msg() << text << code;
    _MsgBox::Instance().Box(nullptr, kCaption, MB_OK);
}

void textBox(const char* text)
{
    _MsgBox::Instance().Msg() << text;
    _MsgBox::Instance().Box(nullptr, kCaption, MB_OK);
}

unsigned long lastError()
{
    return static_cast<unsigned long>(GetLastError());
}

bool pathTooLong(const char* path)
{
    return path != nullptr && strnlen(path, MAX_PATH) >= MAX_PATH;
}

// A name for the new file, in the folder of `target`, that no save of this or
// another process is likely to pick at the same moment; CREATE_NEW settles
// the rest.
std::string freshNameBeside(const std::string& target, unsigned attempt)
{
    static unsigned counter = 0;
    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const unsigned mix = static_cast<unsigned>(::getpid()) * 2654435761u ^
                         static_cast<unsigned>(std::time(nullptr)) ^ (++counter * 40503u) ^
                         (attempt * 2246822519u);
    char name[32];
    std::snprintf(name, sizeof name, ".~%08x.qv", mix);
    return folder + name;
}

// Removes the unfinished new file, keeping the error that made the save fail
// for its box.
void discard(FileO& file, const std::string& path)
{
    const DWORD code = GetLastError();
    file.Close();
    DeleteFileA(path.c_str());
    SetLastError(code);
}

}  // namespace

bool SaveLacet(char* path, Lacet& lacet)
{
    FileO target;
    const int n = GetLacetSize(&lacet);
    std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(n) + 1]());
    int k = 0;
    for (Ligne* l = lacet.pFirst; l != nullptr && k < n; l = l->pNext, ++k) {
        if (l->Length < -vorn::kMaxStoredLength || l->Length > vorn::kMaxStoredLength) {
            // One byte holds 127 at most: any other byte would read back as
            // another loop.
            _MsgBox::Instance().Msg() << "SaveLacet Failed: segment " << k << " has the length "
                                      << l->Length << ", a file holds -127 to 127";
            _MsgBox::Instance().Box(nullptr, kCaption, MB_OK);
            return false;
        }
        buffer[k] = static_cast<char>(vorn::EncodeLength(l->Length));
    }

    if (!target.SetPath(path)) {
        if (pathTooLong(path)) {
            textBox("SaveLacet Failed: the path is too long");
        } else {
            errorBox("SaveLacet Failed ", ERROR_INVALID_PARAMETER);
        }
        return false;
    }

    // The bytes go to a new file beside the old one, which is replaced only
    // once they are all on disk: a failed save never costs the saved loop.
    FileO fresh;
    std::string freshPath;
    bool opened = false;
    for (unsigned attempt = 0; attempt < 16 && !opened; ++attempt) {
        freshPath = freshNameBeside(target.Path, attempt);
        if (freshPath.size() >= MAX_PATH) {
            textBox("SaveLacet Failed: the path is too long");
            return false;
        }
        if (!fresh.SetPath(freshPath.data())) {
            textBox("SaveLacet Failed: the path is too long");
            return false;
        }
        opened = fresh.GetFileHandleCreateNew();
        if (!opened && GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (!opened) {
        errorBox("SaveLacet Failed ", lastError());
        return false;
    }

    if (!fresh.SetData(buffer.get(), n)) {
        discard(fresh, freshPath);
        errorBox("SaveLacet Failed ", lastError());
        return false;
    }
    if (fresh.GetResult() != static_cast<DWORD>(n)) {
        SetLastError(ERROR_WRITE_FAULT);
        discard(fresh, freshPath);
        errorBox("SaveLacet Failed ", lastError());
        return false;
    }
    if (!fresh.Flush() || !fresh.Close()) {
        discard(fresh, freshPath);
        errorBox("SaveLacet Failed ", lastError());
        return false;
    }
    // An existing file is replaced keeping its permissions; a new one is
    // moved into place.
    const DWORD attributes = GetFileAttributesA(target.Path);
    const bool replace =
        attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    const bool placed =
        replace
            ? ReplaceFileA(target.Path, freshPath.c_str(), nullptr, 0, nullptr, nullptr) != FALSE
            : MoveFileExA(freshPath.c_str(), target.Path,
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    if (!placed) {
        const int code = static_cast<int>(GetLastError());
        static_cast<void>(CExceptFolder(code, replace ? "Error on ReplaceFile GetLastError() :"
                                                      : "Error on MoveFileEx GetLastError() :"));
        discard(fresh, freshPath);
        SetLastError(static_cast<DWORD>(code));
        errorBox("SaveLacet Failed ", lastError());
        return false;
    }
    return true;
}

bool LoadLacet(char* path, Lacet& lacet)
{
    FileI file;
    if (!file.SetPath(path)) {
        if (pathTooLong(path)) {
            textBox("LoadLacet Failed: the path is too long");
        } else {
            errorBox("LoadLacet Failed ", ERROR_INVALID_PARAMETER);
        }
        return false;
    }
    if (!file.GetFileHandle()) {
        errorBox("LoadLacet Failed ", lastError());
        return false;
    }

    int size = 0;
    try {
        size = file.GetSizeFile();
    } catch (const CExceptFolder& e) {
        errorBox("LoadLacet Failed ",
                 static_cast<unsigned long>(static_cast<DWORD>(e.Get_ExceptionCode())));
        return false;
    }
    if (size < 0) {
        // Beyond what a seek without a high part can tell: far more than a
        // loop file could ever hold.
        errorBox("LoadLacet Failed ", ERROR_FILE_TOO_LARGE);
        return false;
    }

    char* raw = nullptr;
    bool read = false;
    try {
        read = file.GetData(raw, 0, size);
    } catch (const std::bad_alloc&) {
        errorBox("LoadLacet Failed ", ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    std::unique_ptr<char[]> buffer(raw);
    if (!read) {
        errorBox("LoadLacet Failed ", lastError());
        return false;
    }
    if (size == 0) {
        textBox("The File es empty.");
        return false;
    }

    DestroyLacet(&lacet);
    Ligne* previous = nullptr;
    for (int k = 0; k < size; ++k) {
        const int length = vorn::DecodeLength(static_cast<unsigned char>(buffer[k]));
        Ligne* l = new Ligne(&lacet, previous, nullptr, length);
        if (previous == nullptr) {
            lacet.pFirst = l;
        }
        previous = l;
    }
    lacet.pLast = previous;
    lacet.pActive = lacet.pFirst;
    buffer.reset();

    lacet.UpDateLacet();
    // The update marked the document modified; it is as on disk.
    SendMessageA(lacet.HandleParent, WM_DOCMODIFIED, 0, 0);
    return true;
}
