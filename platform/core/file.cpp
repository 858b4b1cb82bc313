// The file services: CreateFileA and friends over POSIX descriptors.
//
// Handles are numbers of our own, never reused, so a stale handle is simply
// not found. The sharing modes are kept two ways: a registry of this
// process's open files by (device, inode), and open-file-description locks
// on a few reserved bytes far beyond any real data, which other processes
// see too. Each handle holds a shared lock on the bytes that say what it does
// ("open for read", "open for write") and what it refuses others ("denies
// read", "denies write", "denies delete"); a new handle first takes its own
// locks and then looks for a conflicting holder, so two processes racing for
// the same file can at worst both be refused, never both admitted.
#include "platform/core/filefaults.h"
#include "platform/core/internal.h"
#include "platform/core/replacement.h"
#include "platform/win32.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vorn::platform {
namespace {

using filefaults::FileOp;

// Locks live at the very top of the offset range, where no file of ours
// ever has data.
constexpr off_t kLockBase = static_cast<off_t>(0x7FFFFFFFFFFF0000LL);
enum LockByte : off_t {
    kHasRead = 0,
    kHasWrite = 1,
    kDenyRead = 2,
    kDenyWrite = 3,
    kDenyDelete = 4
};

struct OpenFile {
    int fd = -1;
    int lockFd = -1;  // the descriptor that holds the locks; may be fd itself, or -1
    DWORD access = 0;
    DWORD share = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    // A replacement (CreateReplacementFileA): it owns fd, and its file takes
    // the target's place at CommitReplacementFile.
    std::shared_ptr<replacement::Pending> pending;
};

struct Registry {
    std::mutex mutex;
    std::map<std::uintptr_t, OpenFile> files;
    std::uintptr_t next = 0x1000;  // clear of 0 and of INVALID_HANDLE_VALUE
};

Registry& registry()
{
    static Registry r;
    return r;
}

DWORD fail(DWORD code)
{
    SetLastError(code);
    return code;
}

void failErrno(int err)
{
    SetLastError(lastErrorFromErrno(err));
}

// A path the platform refuses before touching the disk: null, empty, or too
// long for a MAX_PATH buffer (never cut to fit).
bool checkPath(LPCSTR path)
{
    if (path == nullptr) {
        fail(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::size_t n = strnlen(path, MAX_PATH);
    if (n == 0) {
        fail(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (n > MAX_PATH - 1) {
        fail(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    return true;
}

// A missing file in an existing folder is "file not found"; a missing
// folder is "path not found".
DWORD notFoundCode(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ERROR_FILE_NOT_FOUND;
    }
    const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return ERROR_PATH_NOT_FOUND;
    }
    return ERROR_FILE_NOT_FOUND;
}

void setErrnoForPath(int err, const std::string& path)
{
    if (err == ENOENT) {
        SetLastError(notFoundCode(path));
    } else {
        failErrno(err);
    }
}

bool takeLock(int fd, off_t byte)
{
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockBase + byte;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when another open file description holds the byte.
bool heldElsewhere(int fd, off_t byte)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockBase + byte;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) {
        return false;
    }
    return fl.l_type != F_UNLCK;
}

// Does a handle with (access, share) clash with one that is open with
// (otherAccess, otherShare)?
bool clashes(DWORD access, DWORD share, DWORD otherAccess, DWORD otherShare)
{
    if ((access & GENERIC_READ) && !(otherShare & FILE_SHARE_READ)) {
        return true;
    }
    if ((access & GENERIC_WRITE) && !(otherShare & FILE_SHARE_WRITE)) {
        return true;
    }
    if ((otherAccess & GENERIC_READ) && !(share & FILE_SHARE_READ)) {
        return true;
    }
    if ((otherAccess & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) {
        return true;
    }
    return false;
}

bool clashesInProcess(const Registry& r, dev_t dev, ino_t ino, DWORD access, DWORD share)
{
    for (const auto& [id, f] : r.files) {
        if (f.dev == dev && f.ino == ino && clashes(access, share, f.access, f.share)) {
            return true;
        }
    }
    return false;
}

// Takes the locks that announce this handle, then looks for holders of the
// locks it conflicts with. False on a conflict (the caller closes lockFd,
// which drops what was taken).
bool lockAcrossProcesses(int lockFd, DWORD access, DWORD share)
{
    if (lockFd < 0) {
        return true;
    }
    if (access & GENERIC_READ) {
        takeLock(lockFd, kHasRead);
    }
    if (access & GENERIC_WRITE) {
        takeLock(lockFd, kHasWrite);
    }
    if (!(share & FILE_SHARE_READ)) {
        takeLock(lockFd, kDenyRead);
    }
    if (!(share & FILE_SHARE_WRITE)) {
        takeLock(lockFd, kDenyWrite);
    }
    if (!(share & FILE_SHARE_DELETE)) {
        takeLock(lockFd, kDenyDelete);
    }
    if ((access & GENERIC_READ) && heldElsewhere(lockFd, kDenyRead)) {
        return false;
    }
    if ((access & GENERIC_WRITE) && heldElsewhere(lockFd, kDenyWrite)) {
        return false;
    }
    if (!(share & FILE_SHARE_READ) && heldElsewhere(lockFd, kHasRead)) {
        return false;
    }
    if (!(share & FILE_SHARE_WRITE) && heldElsewhere(lockFd, kHasWrite)) {
        return false;
    }
    return true;
}

// Whether a file may be deleted or replaced now: no handle, here or in
// another process, is open on it without FILE_SHARE_DELETE.
bool deleteAllowed(Registry& r, const char* path)
{
    struct stat st {};
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
        return true;
    }
    for (const auto& [id, f] : r.files) {
        if (f.dev == st.st_dev && f.ino == st.st_ino && !(f.share & FILE_SHARE_DELETE)) {
            return false;
        }
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return true;
    }
    const bool held = heldElsewhere(fd, kDenyDelete);
    ::close(fd);
    return !held;
}

int openFlagsFor(DWORD access)
{
    if ((access & GENERIC_READ) && (access & GENERIC_WRITE)) {
        return O_RDWR;
    }
    if (access & GENERIC_WRITE) {
        return O_WRONLY;
    }
    return O_RDONLY;
}

// Makes a new name in a folder reach the disk.
void syncFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

OpenFile* lookup(Registry& r, HANDLE handle)
{
    const auto it = r.files.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == r.files.end() ? nullptr : &it->second;
}

// The descriptor behind an open handle that was opened with the access
// wanted (0: any access), or -1 with the last error set. Only the lookup
// holds the registry's lock; the caller then works on the descriptor alone.
int descriptorFor(HANDLE handle, DWORD wanted)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    const OpenFile* f = lookup(r, handle);
    if (f == nullptr) {
        fail(ERROR_INVALID_HANDLE);
        return -1;
    }
    if (wanted != 0 && !(f->access & wanted)) {
        fail(ERROR_ACCESS_DENIED);
        return -1;
    }
    return f->fd;
}

// True, with the last error set, when the test harness has scheduled a
// failure for this operation.
bool faultInjected(FileOp op)
{
    if (const DWORD code = filefaults::nextFault(op); code != 0) {
        fail(code);
        return true;
    }
    return false;
}

}  // namespace
}  // namespace vorn::platform

using namespace vorn::platform;

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, void* /*security*/,
                   DWORD disposition, DWORD /*flags*/, HANDLE /*templateFile*/)
{
    if (!checkPath(path)) {
        return INVALID_HANDLE_VALUE;
    }
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
        (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE))) {
        fail(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (faultInjected(FileOp::Create)) {
        return INVALID_HANDLE_VALUE;
    }

    // Non-blocking while opening, so that a named pipe cannot hang us.
    const int base = openFlagsFor(access) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const std::string name(path);
    int fd = -1;
    bool existed = false;
    bool created = false;
    if (disposition == CREATE_NEW) {
        fd = ::open(path, base | O_CREAT | O_EXCL, 0666);
        created = fd >= 0;
    } else if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) {
        // Tell "created" from "opened": the answer differs for the caller.
        for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
            fd = ::open(path, base | O_CREAT | O_EXCL, 0666);
            if (fd >= 0) {
                created = true;
                break;
            }
            if (errno != EEXIST) {
                break;
            }
            fd = ::open(path, base);
            if (fd >= 0) {
                existed = true;
                break;
            }
            if (errno != ENOENT) {
                break;
            }
        }
    } else {
        fd = ::open(path, base);
        existed = fd >= 0;
    }
    if (fd < 0) {
        setErrnoForPath(errno, name);
        return INVALID_HANDLE_VALUE;
    }

    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        failErrno(err);
        return INVALID_HANDLE_VALUE;
    }
    if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) {
        // Folders, pipes and sockets are not files that can be read or saved.
        ::close(fd);
        fail(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    if (clashesInProcess(r, st.st_dev, st.st_ino, access, shareMode)) {
        ::close(fd);
        fail(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }

    OpenFile file;
    file.fd = fd;
    file.access = access;
    file.share = shareMode;
    file.dev = st.st_dev;
    file.ino = st.st_ino;
    if (S_ISREG(st.st_mode)) {
        if (access & GENERIC_READ) {
            file.lockFd = fd;
        } else {
            // A write-only descriptor cannot hold read locks: a second, read
            // descriptor on the same file carries them.
            char self[64];
            std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
            const int lfd = ::open(self, O_RDONLY | O_CLOEXEC | O_NOCTTY);
            struct stat lst {};
            if (lfd >= 0 && ::fstat(lfd, &lst) == 0 && lst.st_dev == st.st_dev &&
                lst.st_ino == st.st_ino) {
                file.lockFd = lfd;
            } else if (lfd >= 0) {
                ::close(lfd);
            }
        }
    }
    if (!lockAcrossProcesses(file.lockFd, access, shareMode)) {
        if (file.lockFd >= 0 && file.lockFd != fd) {
            ::close(file.lockFd);
        }
        ::close(fd);
        if (created) {
            ::unlink(path);
        }
        fail(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }

    // Emptied only once the sharing allowed this handle.
    if (S_ISREG(st.st_mode) && existed &&
        (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
        if (::ftruncate(fd, 0) != 0) {
            const int err = errno;
            if (file.lockFd >= 0 && file.lockFd != fd) {
                ::close(file.lockFd);
            }
            ::close(fd);
            failErrno(err);
            return INVALID_HANDLE_VALUE;
        }
    }

    const std::uintptr_t id = r.next;
    r.next += 4;
    r.files.emplace(id, file);
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(id);
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, DWORD* read, void* /*overlapped*/)
{
    if (read != nullptr) {
        *read = 0;
    }
    const int fd = descriptorFor(handle, GENERIC_READ);
    if (fd < 0) {
        return FALSE;
    }
    if (buffer == nullptr && toRead > 0) {
        fail(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (faultInjected(FileOp::Read)) {
        return FALSE;
    }
    auto* out = static_cast<char*>(buffer);
    DWORD done = 0;
    while (done < toRead) {
        const ssize_t n = ::read(fd, out + done, toRead - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            if (read != nullptr) {
                *read = done;
            }
            failErrno(err);
            return FALSE;
        }
        if (n == 0) {
            break;  // end of file: a short read that succeeds
        }
        done += static_cast<DWORD>(n);
    }
    if (read != nullptr) {
        *read = done;
    }
    return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, DWORD* written, void* /*overlapped*/)
{
    if (written != nullptr) {
        *written = 0;
    }
    const int fd = descriptorFor(handle, GENERIC_WRITE);
    if (fd < 0) {
        return FALSE;
    }
    if (buffer == nullptr && toWrite > 0) {
        fail(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (faultInjected(FileOp::Write)) {
        return FALSE;
    }
    const auto* in = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < toWrite) {
        const ssize_t n = ::write(fd, in + done, toWrite - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            if (written != nullptr) {
                *written = done;
            }
            failErrno(err);
            return FALSE;
        }
        if (n == 0) {
            if (written != nullptr) {
                *written = done;
            }
            fail(ERROR_WRITE_FAULT);
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (written != nullptr) {
        *written = done;
    }
    return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD moveMethod)
{
    const int fd = descriptorFor(handle, 0);
    if (fd < 0) {
        return INVALID_SET_FILE_POINTER;
    }
    if (faultInjected(FileOp::Seek)) {
        return INVALID_SET_FILE_POINTER;
    }
    std::int64_t move = distance;
    if (distanceHigh != nullptr) {
        move = static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh)) << 32) |
            static_cast<std::uint32_t>(distance));
    }
    std::int64_t from = 0;
    if (moveMethod == FILE_CURRENT) {
        const off_t cur = ::lseek(fd, 0, SEEK_CUR);
        if (cur < 0) {
            failErrno(errno);
            return INVALID_SET_FILE_POINTER;
        }
        from = cur;
    } else if (moveMethod == FILE_END) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            failErrno(errno);
            return INVALID_SET_FILE_POINTER;
        }
        from = S_ISREG(st.st_mode) ? st.st_size : 0;
    } else if (moveMethod != FILE_BEGIN) {
        fail(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    std::int64_t target = 0;
    if (__builtin_add_overflow(from, move, &target) || target < 0) {
        fail(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // Without a high part the answer must fit the low one.
    if (distanceHigh == nullptr && target >= static_cast<std::int64_t>(INVALID_SET_FILE_POINTER)) {
        fail(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (::lseek(fd, static_cast<off_t>(target), SEEK_SET) < 0) {
        failErrno(errno);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh != nullptr) {
        *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(target) >> 32);
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(static_cast<std::uint64_t>(target) & 0xFFFFFFFFu);
}

BOOL FlushFileBuffers(HANDLE handle)
{
    const int fd = descriptorFor(handle, GENERIC_WRITE);
    if (fd < 0) {
        return FALSE;
    }
    if (faultInjected(FileOp::Flush)) {
        return FALSE;
    }
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        // EINVAL/EROFS: a device that has nothing to flush.
        failErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    OpenFile f;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.mutex);
        const auto it = r.files.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == r.files.end()) {
            fail(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        f = it->second;
        r.files.erase(it);
    }
    if (f.pending) {
        // A replacement never committed: it goes, the target stays as it was.
        f.pending.reset();
        return TRUE;
    }
    if (f.lockFd >= 0 && f.lockFd != f.fd) {
        ::close(f.lockFd);
    }
    if (::close(f.fd) != 0 && errno != EINTR) {
        // The descriptor is gone either way; a late write error is still news.
        failErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path)
{
    if (!checkPath(path)) {
        return FALSE;
    }
    struct stat st {};
    if (::lstat(path, &st) != 0) {
        setErrnoForPath(errno, path);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) {
        fail(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    if (!deleteAllowed(r, path)) {
        fail(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (::unlink(path) != 0) {
        setErrnoForPath(errno, path);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR replacement, DWORD flags)
{
    if (!checkPath(existing)) {
        return FALSE;
    }
    if (replacement == nullptr) {
        fail(ERROR_INVALID_PARAMETER);  // no delayed deletion here
        return FALSE;
    }
    if (!checkPath(replacement)) {
        return FALSE;
    }
    if (faultInjected(FileOp::Rename)) {
        return FALSE;
    }
    struct stat src {};
    if (::lstat(existing, &src) != 0) {
        setErrnoForPath(errno, existing);
        return FALSE;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    struct stat dst {};
    const bool targetExists = ::lstat(replacement, &dst) == 0;
    if (targetExists) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
            fail(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // A folder, or a file that nobody may write, is not replaced.
        if (S_ISDIR(dst.st_mode) ||
            (S_ISREG(dst.st_mode) && !(dst.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))) {
            fail(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    if (!deleteAllowed(r, existing) || (targetExists && !deleteAllowed(r, replacement))) {
        fail(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    const int rc = (flags & MOVEFILE_REPLACE_EXISTING)
                       ? ::rename(existing, replacement)
                       : ::renameat2(AT_FDCWD, existing, AT_FDCWD, replacement, RENAME_NOREPLACE);
    if (rc != 0) {
        if (errno == EEXIST) {
            fail(ERROR_ALREADY_EXISTS);
        } else {
            setErrnoForPath(errno, replacement);
        }
        return FALSE;
    }
    if (flags & MOVEFILE_WRITE_THROUGH) {
        syncFolderOf(replacement);
    }
    return TRUE;
}

BOOL ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD /*flags*/,
                  LPVOID /*exclude*/, LPVOID /*reserved*/)
{
    if (!checkPath(replaced) || !checkPath(replacement)) {
        return FALSE;
    }
    if (backup != nullptr) {
        fail(ERROR_INVALID_PARAMETER);  // no backups here
        return FALSE;
    }
    if (faultInjected(FileOp::Rename)) {
        return FALSE;
    }
    struct stat old {};
    if (::stat(replaced, &old) != 0) {
        setErrnoForPath(errno, replaced);
        return FALSE;
    }
    if (!S_ISREG(old.st_mode) || !(old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) {
        fail(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    struct stat fresh {};
    if (::lstat(replacement, &fresh) != 0) {
        setErrnoForPath(errno, replacement);
        return FALSE;
    }
    if (!S_ISREG(fresh.st_mode)) {
        fail(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    if (!deleteAllowed(r, replaced) || !deleteAllowed(r, replacement)) {
        fail(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    // The file keeps who may read it: a private loop stays private.
    ::chmod(replacement, old.st_mode & 07777);
    if (fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) {
        if (::chown(replacement, old.st_uid, old.st_gid) != 0) {
            // Not ours to give away: keep at least the group's and others'
            // access no wider than before.
            ::chmod(replacement, old.st_mode & 0700);
        }
    }
    if (::rename(replacement, replaced) != 0) {
        setErrnoForPath(errno, replaced);
        return FALSE;
    }
    syncFolderOf(replaced);
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path)
{
    if (!checkPath(path)) {
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat st {};
    if (::stat(path, &st) != 0) {
        setErrnoForPath(errno, path);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode)) {
        return FILE_ATTRIBUTE_DIRECTORY;
    }
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) {
        return FILE_ATTRIBUTE_READONLY;
    }
    return FILE_ATTRIBUTE_NORMAL;
}

namespace {

// The platform's number for an errno of a replacement. A missing name there
// is always a missing folder: the file itself need not exist.
DWORD replacementError(int err)
{
    return err == ENOENT ? ERROR_PATH_NOT_FOUND : lastErrorFromErrno(err);
}

}  // namespace

HANDLE CreateReplacementFileA(LPCSTR path)
{
    if (!checkPath(path)) {
        return INVALID_HANDLE_VALUE;
    }
    if (faultInjected(FileOp::Create)) {
        return INVALID_HANDLE_VALUE;
    }
    std::unique_ptr<replacement::Pending> pending;
    if (const int err = replacement::start(path, pending); err != 0) {
        fail(replacementError(err));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st {};
    if (::fstat(pending->fd(), &st) != 0) {
        fail(replacementError(errno));
        return INVALID_HANDLE_VALUE;
    }
    OpenFile file;
    file.fd = pending->fd();
    file.access = GENERIC_WRITE;
    file.share = FILE_SHARE_READ;
    file.dev = st.st_dev;
    file.ino = st.st_ino;
    file.pending = std::move(pending);

    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    const std::uintptr_t id = r.next;
    r.next += 4;
    r.files.emplace(id, std::move(file));
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(id);
}

BOOL CommitReplacementFile(HANDLE handle)
{
    std::shared_ptr<replacement::Pending> pending;
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> guard(r.mutex);
        const auto it = r.files.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == r.files.end() || !it->second.pending) {
            fail(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        pending = std::move(it->second.pending);
        r.files.erase(it);
    }
    // From here the handle is gone whatever happens; `pending` discards the
    // new file unless it is committed.
    if (faultInjected(FileOp::Rename)) {
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(r.mutex);
        if (!deleteAllowed(r, pending->targetPath().c_str())) {
            fail(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    if (const int err = pending->commit(); err != 0) {
        fail(replacementError(err));
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
