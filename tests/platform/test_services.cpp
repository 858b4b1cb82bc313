// Last-error values, the errno table, module services, local memory and the
// cursor position.
#include "tests/platform/headless_fixture.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace vorn::test {
namespace {

// Checks the small services around the window manager: the last-error value, the mapping from
// errno, module names, local memory, host lifetime, the cursor and the tick count. Many checks
// read the last error right after a failing call, because a later call may replace it, so the
// order of those lines matters. The module tests compare against the path the kernel reports for
// the running process.
TEST(LastError, IsSetAndReadBack)
{
    SetLastError(ERROR_DISK_FULL);
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

TEST(LastError, ErrnoValuesMapThroughOneTable)
{
    struct Case {
        int err;
        DWORD code;
    };
    // Several errno values share a code, so the mapping cannot be turned back: EACCES, EPERM,
    // EROFS and EISDIR all give access denied.
    const Case cases[] = {
        {0, ERROR_SUCCESS},
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {ENOTDIR, ERROR_PATH_NOT_FOUND},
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
        {EEXIST, ERROR_FILE_EXISTS},
        {EINVAL, ERROR_INVALID_PARAMETER},
        {ENOSPC, ERROR_DISK_FULL},
        {EDQUOT, ERROR_DISK_FULL},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
        {EIO, ERROR_IO_DEVICE},
        {EHOSTUNREACH, ERROR_IO_DEVICE},  // anything unlisted
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lastErrorFromErrno(c.err), c.code) << std::strerror(c.err);
    }
}

// readlink writes no terminator and returns the byte count, so the string is built from that
// count. A failure gives an empty string, which the file name test asserts against.
std::string selfPath()
{
    char buf[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

TEST(Module, FileNameIsTheExecutablesPathAndATooSmallBufferIsCut)
{
    const std::string path = selfPath();
    ASSERT_FALSE(path.empty());
    char buf[MAX_PATH * 4];
    // The filler makes a missing terminator show, since the string read back would then run on
    // into Z bytes.
    std::memset(buf, 'Z', sizeof buf);
    ASSERT_EQ(GetModuleFileNameA(nullptr, buf, sizeof buf), path.size());
    EXPECT_EQ(std::string(buf), path);

    std::memset(buf, 'Z', sizeof buf);
    SetLastError(0);
    const DWORD small = 5;
    // With 5 bytes the text is cut to 4 characters plus the terminator, yet the return value is
    // the buffer size, 5. A path /opt/x/y would leave /opt, and buf[5] keeps its Z.
    EXPECT_EQ(GetModuleFileNameA(nullptr, buf, small), small);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(buf), path.substr(0, small - 1));
    EXPECT_EQ(buf[small], 'Z') << "nothing written past the buffer";

    EXPECT_EQ(GetModuleFileNameA(nullptr, buf, 0), 0u);
    EXPECT_EQ(GetModuleFileNameA(nullptr, nullptr, 10), 0u);
    HMODULE other = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x1234));
    EXPECT_EQ(GetModuleFileNameA(other, buf, sizeof buf), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(Module, InstanceStringsIconsAndCursors)
{
    HINSTANCE self = GetModuleHandleA(nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), self);
    const std::string path = selfPath();
    EXPECT_EQ(GetModuleHandleA(path.substr(path.rfind('/') + 1).c_str()), self);
    EXPECT_EQ(GetModuleHandleA("no-such-module.dll"), nullptr);

    // The buffer starts non-empty so that the comparison below proves a failed load empties it.
    char buf[16] = "leftover";
    EXPECT_EQ(LoadStringA(self, 1, buf, sizeof buf), 0) << "this program has no string table";
    EXPECT_STREQ(buf, "");

    EXPECT_NE(LoadIconA(self, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(LoadIconA(self, MAKEINTRESOURCEA(1)), LoadIconA(self, MAKEINTRESOURCEA(2)));
}

TEST(LocalMemory, BlocksAreZeroedLockedAndFreed)
{
    for (UINT flags : {LHND, LPTR}) {
        HLOCAL h = LocalAlloc(flags, 64);
        ASSERT_NE(h, nullptr);
        auto* p = static_cast<unsigned char*>(LocalLock(h));
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(p[i], 0) << i;
        }
        std::memset(p, 0xAB, 64);
        if (flags == LHND) {
            // LocalUnlock returns FALSE both when the count reaches zero and when it fails, so
            // only the last error tells them apart. The one lock above goes from 1 to 0 here; the
            // second call finds none.
            EXPECT_FALSE(LocalUnlock(h)) << "the last lock is gone";
            EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
            EXPECT_FALSE(LocalUnlock(h));
            EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
        } else {
            EXPECT_EQ(static_cast<void*>(p), h) << "a fixed block is its own handle";
        }
        // Null means success here, and getting the handle back means failure.
        EXPECT_EQ(LocalFree(h), nullptr);
        EXPECT_EQ(LocalLock(h), nullptr) << "freed";
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(LocalFree(h), h) << "a second free fails";
    }
    EXPECT_EQ(LocalAlloc(0xFFFF0000u, 4), nullptr);
    EXPECT_EQ(LocalAlloc(LHND, SIZE_MAX), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

TEST(ScopedHost, EachScopeStartsWithACleanWindowManager)
{
    HWND left = nullptr;
    int destroyedSeen = 0;
    {
        ScopedHeadlessHost scope;
        ASSERT_NE(registerRecordingClass("Scoped"), 0);
        left = CreateWindowExA(0, "Scoped", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 10, 10,
                               nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(host(), &scope.host());
        // This message is never pumped, so it is still queued when the scope closes. The pump in
        // the next scope returns 0 only if it was dropped.
        PostMessageA(left, WM_USER, 0, 0);
        // Clearing here leaves only what the closing scope logs, so the count below is of its own
        // destruction messages.
        journal().clear();
    }
    for (const Logged& l : journal()) {
        destroyedSeen += l.msg == WM_NCDESTROY;
    }
    EXPECT_EQ(destroyedSeen, 1) << "the window was destroyed with its scope";
    EXPECT_EQ(host(), nullptr);
    // Created only after the null check above, since a new host would make host() non-null again.
    ScopedHeadlessHost next;
    EXPECT_FALSE(IsWindow(left));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_NE(registerRecordingClass("Scoped"), 0) << "classes went too";
    journal().clear();
    EXPECT_EQ(next->pump(), 0) << "and the queue";
    EXPECT_TRUE(journal().empty());
}

using Cursor = HeadlessTest;

TEST_F(Cursor, PositionComesFromTheHost)
{
    host().setCursorPos(POINT{120, 45});
    POINT pt{};
    ASSERT_TRUE(GetCursorPos(&pt));
    EXPECT_EQ(pt.x, 120);
    EXPECT_EQ(pt.y, 45);
    EXPECT_FALSE(GetCursorPos(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Ticks, NeverGoBack)
{
    const DWORD a = GetTickCount();
    const DWORD b = GetTickCount();
    // Two readings within the same millisecond are equal, hence the check allows equality.
    EXPECT_LE(a, b);
}

}  // namespace
}  // namespace vorn::test
