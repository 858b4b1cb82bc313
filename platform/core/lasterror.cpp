// The last-error value of the thread, and the one table that turns the C
// library's errno values into the platform's error numbers.
#include "platform/core/internal.h"
#include "platform/errnos.h"

#include <cerrno>

namespace vorn::platform {
namespace {

thread_local DWORD g_lastError = ERROR_SUCCESS;

struct ErrnoMapping {
    int err;
    DWORD code;
};

// Keep this the only place where errno values are translated.
constexpr ErrnoMapping kErrnoTable[] = {
    {0, ERROR_SUCCESS},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {ELOOP, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EAGAIN, ERROR_LOCK_VIOLATION},
    {EEXIST, ERROR_FILE_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ESPIPE, ERROR_NEGATIVE_SEEK},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {EXDEV, ERROR_NOT_SUPPORTED},
    {ENOSYS, ERROR_NOT_SUPPORTED},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
    {ECANCELED, ERROR_CANCELLED},
    {EIO, ERROR_IO_DEVICE},
};

}  // namespace

DWORD lastErrorFromErrno(int err)
{
    for (const ErrnoMapping& m : kErrnoTable) {
        if (m.err == err) {
            return m.code;
        }
    }
    // Anything else is a device-level failure as far as callers can tell.
    return ERROR_IO_DEVICE;
}

int errnoFromLastError(DWORD code)
{
    // The numbers that several errno values give: the cause a caller most
    // likely met. A missing folder comes back as "path not found", which a
    // missing file in it is too.
    switch (code) {
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_SHARING_VIOLATION:
            return EBUSY;
        case ERROR_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_SUPPORTED:
            return EOPNOTSUPP;
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_FILE_TOO_LARGE:
            return EFBIG;
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_INVALID_NAME:
            return EINVAL;
        default:
            break;
    }
    for (const ErrnoMapping& m : kErrnoTable) {
        if (m.code == code && m.err != 0) {
            return m.err;
        }
    }
    return EIO;
}

}  // namespace vorn::platform

DWORD GetLastError()
{
    return vorn::platform::g_lastError;
}

void SetLastError(DWORD code)
{
    vorn::platform::g_lastError = code;
}
