/*
 * Reads and writes files through one platform handle per object. A caller sets the path, opens,
 * then moves data; opening again first closes the handle held. hFile is null while nothing is open
 * and INVALID_HANDLE_VALUE after a failed open, and closing skips both. Result carries the outcome
 * of the last seek or transfer, so a caller who cares about short reads or writes looks there even
 * after a success.
 */
#include "files/BrowseFolder.h"

#include "diag/CLOG_Main.h"
#include "diag/LogBytes.h"

#include <cstring>

namespace {

const char kInvalidHandle[] = "hFile == INVALID_HANDLE_VALUE";
const char kCreateFailed[] = "Error on CreateFile GetLastError() :";
const char kSeekFailed[] = "Error on SetFilePointer GetLastError() :";
const char kReadFailed[] = "Error on ReadFile GetLastError() :";
const char kWriteFailed[] = "Error on WriteFile GetLastError() :";
const char kFlushFailed[] = "Error on FlushFileBuffers GetLastError() :";
const char kCloseFailed[] = "Error on CloseHandle GetLastError() :";
const char kCommitFailed[] = "Error on CommitReplacementFile GetLastError() :";

// Builds the exception for its log entry only. The last error is read once,
// before anything else can change it.
void logFailure(const char* message)
{
    const int code = static_cast<int>(GetLastError());
    static_cast<void>(CExceptFolder(code, message));
}

[[noreturn]] void throwFailure(const char* message)
{
    const int code = static_cast<int>(GetLastError());
    throw CExceptFolder(code, message);
}

void logInvalidHandle()
{
    // The code is 0 because no platform call has just failed, and the last error would be
    // unrelated.
    static_cast<void>(CExceptFolder(0, kInvalidHandle));
}

}  // namespace

CExceptFolder::CExceptFolder(const int& code, const std::string& message)
    : CExceptCode(code, message)
{
}

// ---------------------------------------------------------------- FileIO

FileIO::FileIO() : hFile(nullptr) {}

FileIO::~FileIO()
{
    CloseHeld();
}

void FileIO::CloseHeld()
{
    if (hFile != nullptr && hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(hFile);
    }
    hFile = nullptr;
}

bool FileIO::Close()
{
    if (hFile == nullptr || hFile == INVALID_HANDLE_VALUE) {
        return true;
    }
    // hFile is cleared before the close, so a failed close is not tried again by the destructor.
    const HANDLE held = hFile;
    hFile = nullptr;
    if (!CloseHandle(held)) {
        logFailure(kCloseFailed);
        return false;
    }
    return true;
}

bool FileIO::HandleInvalid(bool log)
{
    if (hFile != INVALID_HANDLE_VALUE) {
        return false;
    }
    if (log) {
        logInvalidHandle();
    }
    return true;
}

bool FileIO::SetPath(char* path)
{
    if (path == nullptr) {
        return false;
    }
    // strnlen stops after sizeof Path bytes: a longer name yields exactly that size and is
    // refused, and an accepted one leaves room for its terminator.
    const std::size_t n = strnlen(path, sizeof Path);
    if (n >= sizeof Path) {
        return false;  // never cut: a shorter name would be another file
    }
    std::memcpy(Path, path, n + 1);
    return true;
}

// Finds the size by seeking to the end, then returns to the position saved first, so reading can
// go on where it was. The answer refers to a static shared by all objects: copy it before the next
// call.
const int& FileIO::GetSizeFile()
{
    static int Current;
    static int Size;
    if (hFile == INVALID_HANDLE_VALUE) {
        throw CExceptFolder(0, kInvalidHandle);
    }
    Current = static_cast<int>(SetFilePointer(hFile, 0, nullptr, FILE_CURRENT));
    Size = static_cast<int>(SetFilePointer(hFile, 0, nullptr, FILE_END));
    Result = SetFilePointer(hFile, Current, nullptr, FILE_BEGIN);
    if (Result == INVALID_SET_FILE_POINTER) {
        throwFailure(kSeekFailed);
    }
    return Size;
}

const int& FileIO::GetPosition()
{
    static int Current;
    if (hFile == INVALID_HANDLE_VALUE) {
        throw CExceptFolder(0, kInvalidHandle);
    }
    const DWORD at = SetFilePointer(hFile, 0, nullptr, FILE_CURRENT);
    if (at == INVALID_SET_FILE_POINTER) {
        throwFailure(kSeekFailed);
    }
    Current = static_cast<int>(at);
    return Current;
}

bool FileIO::SetPosition(const int& position)
{
    if (HandleInvalid(true)) {
        return false;
    }
    Result = SetFilePointer(hFile, position, nullptr, FILE_BEGIN);
    if (Result == INVALID_SET_FILE_POINTER) {
        logFailure(kSeekFailed);
        return false;
    }
    return true;
}

DWORD& FileIO::GetResult()
{
    return Result;
}

// ---------------------------------------------------------------- FileI

FileI::FileI() : FileIO(), pDATA(nullptr), DataLength(0)
{
    std::memset(Path, 0, sizeof Path);
}

FileI::~FileI()
{
    delete[] pDATA;
}

bool FileI::GetFileHandle()
{
    CloseHeld();
    hFile = CreateFileA(Path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        logFailure(kCreateFailed);
        return false;
    }
    return true;
}

// Moves to the position, then replaces pDATA with a new block, so pointers from earlier calls are
// no longer valid. The object owns the block. A read that meets the end of the file still
// succeeds, with fewer bytes in Result.
const char* FileI::GetData(const int& position, const int& length)
{
    if (HandleInvalid(true)) {
        return nullptr;
    }
    if (!SetPosition(position)) {
        return nullptr;
    }
    delete[] pDATA;
    pDATA = nullptr;
    // One extra zeroed byte keeps the block terminated: length 4 allocates 5 bytes, and a negative
    // length counts as 0 and allocates 1.
    const std::size_t size = static_cast<std::size_t>(length < 0 ? 0 : length) + 1;
    pDATA = new char[size]();
    DataLength = length < 0 ? 0 : length;
    DWORD read = 0;
    const BOOL ok = ReadFile(hFile, pDATA, static_cast<DWORD>(DataLength), &read, nullptr);
    Result = read;
    if (!ok) {
        logFailure(kReadFailed);
        CLOG::Instance(nullptr).Logger("GetData") << "Error";
        return nullptr;
    }
    CLOG::Instance(nullptr).Logger("GetData") << "pDATA : " << vorn::LogBytes(pDATA, read);
    return pDATA;
}

// Reads on from the current position into the same block, with the length given to the GetData
// that made it; without such a call there is no block and the answer is null.
const char* FileI::GetNextData()
{
    if (HandleInvalid(true)) {
        return nullptr;
    }
    if (pDATA == nullptr) {
        return nullptr;
    }
    // Clearing first keeps old bytes from showing after a short read: with length 4 and 6 bytes in
    // the file, "abcd" is followed by "ef" and three zeros.
    std::memset(pDATA, 0, static_cast<std::size_t>(DataLength) + 1);
    DWORD read = 0;
    const BOOL ok = ReadFile(hFile, pDATA, static_cast<DWORD>(DataLength), &read, nullptr);
    Result = read;
    if (!ok) {
        logFailure(kReadFailed);
        CLOG::Instance(nullptr).Logger("GetNextData") << "Error";
        return nullptr;
    }
    CLOG::Instance(nullptr).Logger("GetNextData") << "pDATA : " << vorn::LogBytes(pDATA, read);
    return pDATA;
}

// The caller owns `buffer`, which must be null or come from new[], as it is deleted here. A bad
// handle or seek leaves it as it was; a failed read leaves a new block that still has to be freed.
// pDATA and DataLength are not touched.
bool FileI::GetData(char*& buffer, const int& position, const int& length)
{
    if (HandleInvalid(true)) {
        return false;
    }
    if (!SetPosition(position)) {
        return false;
    }
    delete[] buffer;
    buffer = nullptr;
    const DWORD toRead = static_cast<DWORD>(length < 0 ? 0 : length);
    buffer = new char[static_cast<std::size_t>(toRead) + 1]();
    DWORD read = 0;
    const BOOL ok = ReadFile(hFile, buffer, toRead, &read, nullptr);
    Result = read;
    if (!ok) {
        logFailure(kReadFailed);
        return false;
    }
    CLOG::Instance(nullptr).Logger("GetData") << vorn::LogBytes(buffer, read);
    return true;
}

// ---------------------------------------------------------------- FileO

FileO::FileO() : FileIO()
{
    // An open before SetPath must not read an unset name.
    Path[0] = '\0';
}

bool FileO::Open(DWORD disposition)
{
    CloseHeld();
    hFile = CreateFileA(Path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        logFailure(kCreateFailed);
        return false;
    }
    return true;
}

bool FileO::GetFileHandleNew()
{
    return Open(CREATE_ALWAYS);
}

bool FileO::GetFileHandle()
{
    // An existing file keeps its content and writing starts at its beginning, so old bytes past
    // the new ones remain.
    return Open(OPEN_ALWAYS);
}

bool FileO::GetFileHandleCreateNew()
{
    return Open(CREATE_NEW);
}

bool FileO::GetFileHandleReplacement()
{
    CloseHeld();
    hFile = CreateReplacementFileA(Path);
    if (hFile == INVALID_HANDLE_VALUE) {
        logFailure(kCreateFailed);
        return false;
    }
    return true;
}

bool FileO::Commit()
{
    if (HandleInvalid(true)) {
        return false;
    }
    // The commit closes the handle whether it succeeds or not, so hFile is given up first and the
    // destructor has nothing left to close.
    const HANDLE held = hFile;
    hFile = nullptr;
    if (!CommitReplacementFile(held)) {
        logFailure(kCommitFailed);
        return false;
    }
    return true;
}

// Writes at the current position. True means the platform call succeeded; GetResult tells how many
// bytes went out, which a caller should compare with `length`.
bool FileO::SetData(char* data, const int& length)
{
    CLOG::Instance(nullptr).Logger("SetData") << "SetData";
    if (HandleInvalid(true)) {
        return false;
    }
    DWORD written = 0;
    const BOOL ok =
        WriteFile(hFile, data, static_cast<DWORD>(length < 0 ? 0 : length), &written, nullptr);
    Result = written;
    if (!ok) {
        logFailure(kWriteFailed);
        return false;
    }
    return true;
}

bool FileO::Flush()
{
    if (HandleInvalid(true)) {
        return false;
    }
    if (!FlushFileBuffers(hFile)) {
        logFailure(kFlushFailed);
        return false;
    }
    return true;
}
