#include "platform/core/replacement.h"

#include "platform/core/filefaults.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace vorn::platform::replacement {
namespace {

// ------------------------------------------------------- names to remove
// A named temporary is listed here from its creation to its end, so that a
// signal that ends the program removes it first. The handler reads the
// slots only: a name is written before its folder is published.

constexpr int kSlots = 32;

struct CleanupSlot {
    std::atomic<bool> taken{false};
    std::atomic<int> dirFd{-1};
    char name[24] = {};
};

CleanupSlot g_slots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = 3;
struct sigaction g_previous[kSignalCount];
std::mutex g_registration;
int g_registered = 0;

int signalIndex(int sig)
{
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] == sig) {
            return i;
        }
    }
    return 0;
}

void onSignal(int sig, siginfo_t* info, void* context)
{
    const int saved = errno;
    const struct sigaction& previous = g_previous[signalIndex(sig)];
    const bool siginfo = (previous.sa_flags & SA_SIGINFO) != 0;
    if (siginfo ? previous.sa_sigaction != nullptr : previous.sa_handler != SIG_DFL) {
        // Someone else handles the signal and the program goes on: the save
        // finishes or discards its temporary itself.
        errno = saved;
        if (siginfo) {
            previous.sa_sigaction(sig, info, context);
        } else if (previous.sa_handler != SIG_IGN) {
            previous.sa_handler(sig);
        }
        return;
    }
    // The signal ends the program: the names go first, then the signal does
    // what it would have done.
    for (CleanupSlot& slot : g_slots) {
        const int dirFd = slot.dirFd.load(std::memory_order_acquire);
        if (dirFd >= 0) {
            ::unlinkat(dirFd, slot.name, 0);
        }
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(sig, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
    errno = saved;
}

bool ours(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == onSignal;
}

// Holds the ending signals back on this thread while a temporary is being
// named and listed, so that no name can exist unlisted.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kSignals) {
            sigaddset(&set, sig);
        }
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t old_;
};

// Lists a name; the handler is in place from the first name to the last.
int listName(int dirFd, const std::string& name)
{
    std::lock_guard<std::mutex> guard(g_registration);
    for (int i = 0; i < kSlots; ++i) {
        CleanupSlot& slot = g_slots[i];
        if (slot.taken.exchange(true)) {
            continue;
        }
        if (g_registered++ == 0) {
            for (int k = 0; k < kSignalCount; ++k) {
                struct sigaction current {};
                ::sigaction(kSignals[k], nullptr, &current);
                if (ours(current)) {
                    continue;
                }
                g_previous[k] = current;
                struct sigaction handler {};
                handler.sa_sigaction = onSignal;
                handler.sa_flags = SA_SIGINFO | SA_RESTART;
                sigemptyset(&handler.sa_mask);
                ::sigaction(kSignals[k], &handler, nullptr);
            }
        }
        std::snprintf(slot.name, sizeof slot.name, "%s", name.c_str());
        slot.dirFd.store(dirFd, std::memory_order_release);
        return i;
    }
    return -1;  // more temporaries at once than slots: this one is not listed
}

void unlistName(int index)
{
    if (index < 0) {
        return;
    }
    std::lock_guard<std::mutex> guard(g_registration);
    g_slots[index].dirFd.store(-1, std::memory_order_release);
    g_slots[index].taken.store(false);
    if (--g_registered == 0) {
        // Back to what was there, unless someone has put a handler of their
        // own since.
        for (int k = 0; k < kSignalCount; ++k) {
            struct sigaction current {};
            ::sigaction(kSignals[k], nullptr, &current);
            if (ours(current)) {
                ::sigaction(kSignals[k], &g_previous[k], nullptr);
            }
        }
    }
}

// ------------------------------------------------------- helpers

std::uint64_t mix(std::uint64_t z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A short name for a temporary: ten characters, whatever the target's name,
// so that it fits wherever the target fits.
std::string temporaryName()
{
    static std::atomic<std::uint64_t> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::uint64_t z =
        mix((static_cast<std::uint64_t>(::getpid()) << 40) ^
            (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
            static_cast<std::uint64_t>(now.tv_nsec) ^ mix(counter.fetch_add(1) + 1));
    char name[16];
    std::snprintf(name, sizeof name, ".~%08x", static_cast<unsigned>(z >> 32));
    return name;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Whether this program replaces `name` in the folder: a regular file that
// the user could write in place. A file nobody may write is read-only for
// everyone, the administrator included, as the platform treats it.
int checkReplaceable(int dirFd, const char* name, const struct stat& st)
{
    if (S_ISDIR(st.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(st.st_mode)) {
        return EACCES;  // pipes, devices, sockets, links: not files to replace
    }
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return EACCES;
    }
    if (::faccessat(dirFd, name, W_OK, AT_EACCESS) != 0) {
        return errno;
    }
    return 0;
}

std::string procPath(int fd)
{
    char self[48];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return self;
}

// An unnamed file can be given a name only through /proc (or with a
// privilege that an ordinary user lacks); without it the named way is taken.
bool canNameLater(int fd)
{
    struct stat viaProc {};
    struct stat direct {};
    return ::stat(procPath(fd).c_str(), &viaProc) == 0 && ::fstat(fd, &direct) == 0 &&
           viaProc.st_ino == direct.st_ino && viaProc.st_dev == direct.st_dev;
}

}  // namespace

int finalTarget(const std::string& path, std::string& target)
{
    std::string p = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                break;  // a new file; a missing folder is found when it is opened
            }
            return errno;
        }
        if (!S_ISLNK(st.st_mode)) {
            break;
        }
        if (hops == 40) {
            return ELOOP;
        }
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        for (;;) {
            const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
            if (n < 0) {
                return errno;
            }
            if (static_cast<std::size_t>(n) < link.size()) {
                link.resize(static_cast<std::size_t>(n));
                break;
            }
            if (link.size() > 65536) {
                return ENAMETOOLONG;
            }
            link.resize(link.size() * 2);
        }
        if (link.empty()) {
            return ENOENT;
        }
        p = link.front() == '/' ? link : folderOf(p) + "/" + link;
    }
    target = p;
    return 0;
}

int start(const char* path, std::unique_ptr<Pending>& out)
{
    std::string final;
    if (const int err = finalTarget(path, final); err != 0) {
        return err;
    }
    const std::size_t slash = final.rfind('/');
    const std::string name = slash == std::string::npos ? final : final.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return EISDIR;
    }
    std::unique_ptr<Pending> pending(new Pending);
    pending->folder_ = folderOf(final);
    pending->target_ = name;
    pending->dirFd_ = ::open(pending->folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (pending->dirFd_ < 0) {
        return errno;
    }
    struct stat st {};
    if (::fstatat(pending->dirFd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (const int err = checkReplaceable(pending->dirFd_, name.c_str(), st); err != 0) {
            return err;
        }
    } else if (errno != ENOENT) {
        return errno;
    }

    // What the umask leaves of rw-rw-rw-, as for any new file; an existing
    // file's own mode is put on at the end.
    constexpr mode_t kMode = 0666;
    if (filefaults::unnamedTemporariesAllowed()) {
        const int fd = ::openat(pending->dirFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kMode);
        if (fd >= 0) {
            if (canNameLater(fd)) {
                pending->fd_ = fd;
                out = std::move(pending);
                return 0;
            }
            ::close(fd);
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return errno;  // EOPNOTSUPP and the rest: a file system without them
        }
    }
    for (int attempt = 0; attempt < 32; ++attempt) {
        const std::string temp = temporaryName();
        SignalsHeld held;
        const int fd = ::openat(pending->dirFd_, temp.c_str(),
                                O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, kMode);
        if (fd >= 0) {
            pending->fd_ = fd;
            pending->temp_ = temp;
            pending->slot_ = listName(pending->dirFd_, temp);
            out = std::move(pending);
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

Pending::~Pending()
{
    discard();
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (dirFd_ >= 0) {
        ::close(dirFd_);
    }
}

std::string Pending::targetPath() const
{
    return folder_ == "/" ? "/" + target_ : folder_ + "/" + target_;
}

void Pending::discard()
{
    if (done_) {
        return;
    }
    done_ = true;
    if (!temp_.empty()) {
        ::unlinkat(dirFd_, temp_.c_str(), 0);
        temp_.clear();
    }
    unlistName(slot_);
    slot_ = -1;
}

int Pending::copyAccessOf(const struct stat& old)
{
    struct stat mine {};
    if (::fstat(fd_, &mine) != 0) {
        return errno;
    }
    const bool root = ::geteuid() == 0;
    bool sameOwner = mine.st_uid == old.st_uid;
    bool sameGroup = mine.st_gid == old.st_gid;
    if (!sameGroup || (!sameOwner && root)) {
        const uid_t owner = root ? old.st_uid : static_cast<uid_t>(-1);
        if (::fchown(fd_, owner, old.st_gid) == 0) {
            sameGroup = true;
            sameOwner = sameOwner || root;
        }
    }
    mode_t mode = old.st_mode & 0777;
    if (sameOwner && sameGroup) {
        mode = old.st_mode & 07777;
    } else if (!sameGroup) {
        // The file now belongs to another group: its members get no more
        // than anyone else had.
        const mode_t others = old.st_mode & 07;
        mode = (mode & ~static_cast<mode_t>(070)) | (mode & 070 & (others << 3));
    }
    if (::fchmod(fd_, mode) != 0) {
        return errno;
    }
    return 0;
}

int Pending::nameUnnamed(std::string& name)
{
    const std::string self = procPath(fd_);
    for (int attempt = 0; attempt < 32; ++attempt) {
        const std::string temp = temporaryName();
        SignalsHeld held;
        if (::linkat(AT_FDCWD, self.c_str(), dirFd_, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp_ = temp;
            slot_ = listName(dirFd_, temp);
            name = temp;
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

int Pending::commit()
{
    if (done_) {
        return EINVAL;
    }
    // The bytes are on disk before any name points to them.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
        return errno;
    }
    struct stat old {};
    bool exists = false;
    if (::fstatat(dirFd_, target_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (const int err = checkReplaceable(dirFd_, target_.c_str(), old); err != 0) {
            return err;
        }
        exists = true;
        if (const int err = copyAccessOf(old); err != 0) {
            return err;
        }
    } else if (errno != ENOENT) {
        return errno;
    }

    if (temp_.empty()) {
        if (!exists) {
            // A new file: the unnamed one takes its name in one step.
            if (::linkat(AT_FDCWD, procPath(fd_).c_str(), dirFd_, target_.c_str(),
                         AT_SYMLINK_FOLLOW) == 0) {
                done_ = true;
                const int folder = ::openat(dirFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (folder >= 0) {
                    ::fsync(folder);
                    ::close(folder);
                }
                return 0;
            }
            if (errno != EEXIST) {
                return errno;
            }
            // Someone made the file meanwhile: it is replaced like any other.
        }
        // A link cannot take the place of an existing name: the new file gets
        // a name of its own for the moment of the rename.
        std::string name;
        if (const int err = nameUnnamed(name); err != 0) {
            return err;
        }
    }
    if (::renameat(dirFd_, temp_.c_str(), dirFd_, target_.c_str()) != 0) {
        return errno;
    }
    temp_.clear();
    unlistName(slot_);
    slot_ = -1;
    done_ = true;
    const int folder = ::openat(dirFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}

}  // namespace vorn::platform::replacement
