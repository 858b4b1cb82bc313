// The platform's file services against real files: dispositions, sharing
// (in this process and with another one), seeks, and the fault hook.
#include "FileTestSupport.h"
#include "platform/core/filefaults.h"
#include "platform/win32.h"

#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <set>

using filetest::readBytes;
using filetest::writeBytes;
using FileServices = filetest::TempFolder;
namespace faults = vorn::platform::filefaults;

namespace {

// Pins down how the platform's Win32 file calls behave on real files: what a disposition creates
// or empties, which last error follows, which opens can coexist, how seeks move the position, and
// how moves, deletes and replacements treat files that are open or read-only. Tests mostly open
// through this helper, then check the handle, the last error and the bytes on disk. Sharing is
// tried within one process and against a forked child kept alive by Holder. The fixture resets the
// fault hook before and after each test, so an armed fault cannot leak into the next one.
HANDLE open(const std::string& p, DWORD access, DWORD share, DWORD disposition)
{
    return CreateFileA(p.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Reads up to 64 bytes from the current position, enough for the files here. Reading at or past
// the end still succeeds with n = 0, so it returns an empty string and the expectation holds.
std::string readAll(HANDLE h)
{
    char buf[64] = {};
    DWORD n = 0;
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    return std::string(buf, n);
}

}  // namespace

TEST_F(FileServices, Dispositions)
{
    const struct {
        const char* name;
        // Such a file is filled with "old" first. Each case has its own name, so none sees what
        // another left.
        bool exists;
        DWORD disposition;
        // TRUNCATE_EXISTING needs write access: with GENERIC_READ the call is refused and "old"
        // stays.
        DWORD access;
        bool opens;
        DWORD error;        // last error after the call
        const char* after;  // content afterwards; null: no file
    } cases[] = {
        {"new-missing", false, CREATE_NEW, GENERIC_WRITE, true, ERROR_SUCCESS, ""},
        {"new-existing", true, CREATE_NEW, GENERIC_WRITE, false, ERROR_FILE_EXISTS, "old"},
        {"always-missing", false, CREATE_ALWAYS, GENERIC_WRITE, true, ERROR_SUCCESS, ""},
        {"always-existing", true, CREATE_ALWAYS, GENERIC_WRITE, true, ERROR_ALREADY_EXISTS, ""},
        {"open-missing", false, OPEN_EXISTING, GENERIC_READ, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"open-existing", true, OPEN_EXISTING, GENERIC_READ, true, ERROR_SUCCESS, "old"},
        {"openalways-missing", false, OPEN_ALWAYS, GENERIC_WRITE, true, ERROR_SUCCESS, ""},
        {"openalways-existing", true, OPEN_ALWAYS, GENERIC_WRITE, true, ERROR_ALREADY_EXISTS,
         "old"},
        {"truncate-existing", true, TRUNCATE_EXISTING, GENERIC_WRITE, true, ERROR_SUCCESS, ""},
        {"truncate-missing", false, TRUNCATE_EXISTING, GENERIC_WRITE, false, ERROR_FILE_NOT_FOUND,
         nullptr},
        {"truncate-readonly", true, TRUNCATE_EXISTING, GENERIC_READ, false, ERROR_INVALID_PARAMETER,
         "old"},
    };
    for (const auto& c : cases) {
        const std::string p = path(c.name);
        if (c.exists) {
            writeBytes(p, "old");
        }
        // A marker that no case expects, so an open that leaves the last error untouched is
        // noticed, even when it succeeds.
        SetLastError(12345);
        const HANDLE h = open(p, c.access, FILE_SHARE_READ, c.disposition);
        // Saved at once, because the calls that follow may change the last error.
        const DWORD error = GetLastError();
        // The handle decides, not the error: CREATE_ALWAYS and OPEN_ALWAYS on an existing file
        // succeed and still set ERROR_ALREADY_EXISTS.
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        if (c.after == nullptr) {
            EXPECT_FALSE(filetest::fs::exists(p)) << c.name;
        } else {
            EXPECT_EQ(readBytes(p), c.after) << c.name;
        }
    }
}

TEST_F(FileServices, RefusedPaths)
{
    // A name too long for a MAX_PATH buffer is refused whole, never cut.
    const std::string folder = path(std::string(200, 'd'));
    // The length is spread over a folder and a file, because a single name of 259 characters would
    // pass the usual 255-byte limit of Linux file systems.
    filetest::fs::create_directories(folder);
    // With the slash this makes folder + 1 + (258 - folder) = 259 characters. The folder path must
    // stay below 258, or the unsigned subtraction wraps.
    const std::string fits = folder + "/" + std::string(MAX_PATH - 2 - folder.size(), 'f');
    ASSERT_EQ(fits.size(), static_cast<std::size_t>(MAX_PATH - 1));
    const std::string tooLong = fits + "g";

    const struct {
        const char* what;
        const char* p;
        DWORD error;
    } cases[] = {
        {"null", nullptr, ERROR_INVALID_PARAMETER},
        {"empty", "", ERROR_PATH_NOT_FOUND},
        {"too long", tooLong.c_str(), ERROR_FILENAME_EXCED_RANGE},
        {"missing folder", "/nonexistent-vorn-folder/x.qv", ERROR_PATH_NOT_FOUND},
        {"a folder", dir_.c_str(), ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        // OPEN_ALWAYS would create a file if the path were accepted, so a wrongly accepted name
        // leaves a trace on disk.
        EXPECT_EQ(CreateFileA(c.p, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr),
                  INVALID_HANDLE_VALUE)
            << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // Cutting tooLong to 259 characters gives exactly fits, the file a truncating copy would have
    // created.
    EXPECT_FALSE(filetest::fs::exists(tooLong.substr(0, MAX_PATH - 1)));

    const HANDLE h = open(fits, GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(filetest::fs::exists(fits));
}

TEST_F(FileServices, HandlesAreNeverReused)
{
    writeBytes(path("f"), "x");
    std::set<HANDLE> seen;
    for (int i = 0; i < 5; ++i) {
        const HANDLE h = open(path("f"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_NE(h, nullptr);
        // POSIX hands out the lowest free descriptor, so handles made directly from descriptors
        // would repeat in this loop.
        EXPECT_TRUE(seen.insert(h).second);
        EXPECT_TRUE(CloseHandle(h));
        // A closed handle is dead for every service.
        EXPECT_FALSE(CloseHandle(h));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        char c = 0;
        // Starts nonzero to show that the failed read itself sets the count to 0.
        DWORD n = 7;
        EXPECT_FALSE(ReadFile(h, &c, 1, &n, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(n, 0u);
    }
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileServices, AccessIsChecked)
{
    writeBytes(path("f"), "abc");
    const HANDLE w = open(path("f"), GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    char c = 0;
    DWORD n = 0;
    EXPECT_FALSE(ReadFile(w, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(w);
    const HANDLE r = open(path("f"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_FALSE(WriteFile(r, "z", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Flushing needs write access, just as WriteFile does.
    EXPECT_FALSE(FlushFileBuffers(r));
    CloseHandle(r);
    EXPECT_EQ(readBytes(path("f")), "abc");
}

TEST_F(FileServices, Seeks)
{
    writeBytes(path("f"), "0123456789");
    const HANDLE h = open(path("f"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), 10u);
    EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_CURRENT), 3u);
    // Before the start: refused, and the position stays.
    EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    // The target would have been 3 - 4 = -1.
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 3u);
    // Seven bytes from offset 3 confirm that the refused seek did not move the real file position.
    EXPECT_EQ(readAll(h), "3456789");
    // Past the end is allowed; a read there gives nothing.
    EXPECT_EQ(SetFilePointer(h, 20, nullptr, FILE_BEGIN), 20u);
    EXPECT_EQ(readAll(h), "");
    // Holds the upper 32 bits of the distance going in and of the new position coming out. The
    // target is 1 * 4294967296 + 0, so the return value is the lower half, 0.
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(h, 0, &high, FILE_BEGIN), 0u);  // 4 GiB
    EXPECT_EQ(high, 1);
    // 77 is none of FILE_BEGIN, FILE_CURRENT and FILE_END.
    EXPECT_EQ(SetFilePointer(h, 5, nullptr, 77), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(h);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileServices, SharingInProcess)
{
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE;
    const DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
    const struct {
        // Two opens coexist when each one's share flags admit the other's access, so the test runs
        // both ways. For W/SR then R/SR, the first admits the reader, but the second does not
        // share writing while a writer is open, and it is refused.
        DWORD access1, share1, access2, share2;
        bool second;
    } cases[] = {
        {R, SR | SW, R, SR | SW, true},  // two readers of the loop file
        {R, SR | SW, W, SR, true},       // a save while a load holds it
        {W, SR, R, SR | SW, true},       // a load while a save holds it
        {W, SR, W, SR, false},           // two writers
        {W, SR, R, SR, false},           // the reader refuses the open writer
        {R, SR, W, SR, false},           // the reader refuses writers
        {R, 0, R, SR | SW, false},       // exclusive
        {R, SR, R, SR, true},
    };
    writeBytes(path("f"), "x");
    for (const auto& c : cases) {
        const HANDLE a = open(path("f"), c.access1, c.share1, OPEN_EXISTING);
        ASSERT_NE(a, INVALID_HANDLE_VALUE);
        const HANDLE b = open(path("f"), c.access2, c.share2, OPEN_EXISTING);
        EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.second)
            << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
        if (b == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        } else {
            CloseHandle(b);
        }
        // Closed before the next case, whose opens would otherwise be judged against this handle
        // as well.
        CloseHandle(a);
    }
    // A refused CREATE_ALWAYS empties nothing.
    writeBytes(path("g"), "keep");
    const HANDLE w = open(path("g"), W, SR, OPEN_EXISTING);
    // The sharing check has to come before the truncation, or the file would be emptied by a call
    // that fails.
    EXPECT_EQ(open(path("g"), W, SR, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    CloseHandle(w);
    EXPECT_EQ(readBytes(path("g")), "keep");
}

namespace {

// A child process that opens `p` as asked, reports through a pipe, and holds
// the handle until told to go.
class Holder {
public:
    // Forks, then blocks until the child reports, so the child has finished its open attempt when
    // the constructor returns. The pipe up carries that one-byte answer to the parent; down
    // carries no data, and its closing is the signal to leave.
    Holder(const std::string& p, DWORD access, DWORD share)
    {
        int up[2];
        int down[2];
        EXPECT_EQ(::pipe(up), 0);
        EXPECT_EQ(::pipe(down), 0);
        pid_ = ::fork();
        // The child must close its own copy of down[1]. While it held that write end, its read
        // below would never see end of file and the destructor would wait forever.
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            const HANDLE h = open(p, access, share, OPEN_EXISTING);
            const char ok = h != INVALID_HANDLE_VALUE ? '1' : '0';
            [[maybe_unused]] ssize_t n = ::write(up[1], &ok, 1);
            char go = 0;
            // Blocks until the parent closes its end, then returns 0. The handle stays open all
            // this time, which is the purpose of the child.
            n = ::read(down[0], &go, 1);
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        toChild_ = down[1];
        char ok = 0;
        // The parent has closed its copy of up[1], so a child that dies early gives end of file
        // here instead of a hang. ok then stays 0 and opened_ becomes false.
        EXPECT_EQ(::read(up[0], &ok, 1), 1);
        ::close(up[0]);
        opened_ = ok == '1';
    }
    // Closing must come before waitpid; the other way round, parent and child would wait for each
    // other. Once it returns, the child has ended and no longer holds the file.
    ~Holder()
    {
        ::close(toChild_);  // end of file: the child leaves
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    bool opened() const { return opened_; }

private:
    pid_t pid_ = -1;
    // Write end of down, open as long as the child should hold its handle.
    int toChild_ = -1;
    bool opened_ = false;
};

}  // namespace

TEST_F(FileServices, SharingWithAnotherProcess)
{
    writeBytes(path("f"), "x");
    {
        // Lives until the end of this block, so the opens inside it meet a file held by the other
        // process.
        Holder writer(path("f"), GENERIC_WRITE, FILE_SHARE_READ);
        ASSERT_TRUE(writer.opened());
        EXPECT_EQ(open(path("f"), GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        // Denying writers while one is open is refused too.
        EXPECT_EQ(open(path("f"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        // Admitted, because it shares writing with the open writer and the writer shares reading.
        const HANDLE reader =
            open(path("f"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE);
        CloseHandle(reader);
    }
    // The other process is gone, and its locks with it.
    const HANDLE w = open(path("f"), GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    // This handle stays open while second tries, and that is what makes the child's open fail.
    EXPECT_NE(w, INVALID_HANDLE_VALUE);
    {
        Holder second(path("f"), GENERIC_WRITE, FILE_SHARE_READ);
        EXPECT_FALSE(second.opened());
    }
    CloseHandle(w);
}

TEST_F(FileServices, DiskFullDevice)
{
    // On Linux each write to /dev/full fails for lack of space, so the error is real and needs
    // neither a full disk nor the fault hook.
    const HANDLE h =
        open("/dev/full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Nonzero at first, so the 0 below must come from the failed write.
    DWORD n = 9;
    EXPECT_FALSE(WriteFile(h, "abc", 3, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(n, 0u);
    CloseHandle(h);
}

TEST_F(FileServices, FaultHookFailsTheNthCall)
{
    const HANDLE h = open(path("f"), GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Of the three writes below, the second fails and puts nothing in the file, which leaves "ab"
    // and "ef", or "abef".
    faults::failNth(faults::FileOp::Write, 2, ERROR_IO_DEVICE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "ab", 2, &n, nullptr));
    EXPECT_FALSE(WriteFile(h, "cd", 2, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_IO_DEVICE);
    EXPECT_TRUE(WriteFile(h, "ef", 2, &n, nullptr));  // one shot
    // The failed call is counted too.
    EXPECT_EQ(faults::callCount(faults::FileOp::Write), 3u);
    faults::failNth(faults::FileOp::Flush, 1, ERROR_DISK_FULL);
    EXPECT_FALSE(FlushFileBuffers(h));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_TRUE(FlushFileBuffers(h));
    CloseHandle(h);
    EXPECT_EQ(readBytes(path("f")), "abef");

    faults::failNth(faults::FileOp::Create, 1, ERROR_ACCESS_DENIED);
    EXPECT_EQ(open(path("g"), GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The fault strikes before the platform touches the disk, so no empty file is left behind.
    EXPECT_FALSE(filetest::fs::exists(path("g")));

    // Opening counts as Create, not Read, so the fault waits for ReadFile.
    faults::failNth(faults::FileOp::Read, 1, ERROR_IO_DEVICE);
    const HANDLE r = open(path("f"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    char buf[4];
    EXPECT_FALSE(ReadFile(r, buf, 4, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_IO_DEVICE);
    CloseHandle(r);

    faults::failNth(faults::FileOp::Rename, 1, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(MoveFileExA(path("f").c_str(), path("h").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The source keeps its name when the rename fails.
    EXPECT_TRUE(filetest::fs::exists(path("f")));
}

TEST_F(FileServices, MoveAndDelete)
{
    writeBytes(path("a"), "new");
    writeBytes(path("b"), "old");
    // With flags 0 an existing target is not replaced.
    EXPECT_FALSE(MoveFileExA(path("a").c_str(), path("b").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(readBytes(path("b")), "old");

    // A handle that does not share deletion keeps its file in place.
    const HANDLE reader =
        open(path("b"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    // The replace flag permits overwriting but does not override the sharing of an open handle.
    EXPECT_FALSE(MoveFileExA(path("a").c_str(), path("b").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(DeleteFileA(path("b").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(reader);

    EXPECT_TRUE(MoveFileExA(path("a").c_str(), path("b").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(readBytes(path("b")), "new");
    EXPECT_FALSE(filetest::fs::exists(path("a")));

    // A read-only file is not replaced.
    writeBytes(path("c"), "c");
    // Taking away write permission is what makes GetFileAttributesA report
    // FILE_ATTRIBUTE_READONLY.
    filetest::fs::permissions(path("b"), filetest::fs::perms::owner_read);
    // A POSIX rename asks for write permission on the folder, not on the target file, so this
    // refusal has to come from the platform layer.
    EXPECT_FALSE(MoveFileExA(path("c").c_str(), path("b").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetFileAttributesA(path("b").c_str()), FILE_ATTRIBUTE_READONLY);

    EXPECT_TRUE(DeleteFileA(path("c").c_str()));
    // The second delete finds nothing, which confirms that the first removed the file.
    EXPECT_FALSE(DeleteFileA(path("c").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(DeleteFileA(dir_.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    EXPECT_EQ(GetFileAttributesA(dir_.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA(path("c").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileServices, ReplaceKeepsThePermissionsOfTheReplaced)
{
    writeBytes(path("old"), "old");
    writeBytes(path("new"), "new");
    ::chmod(path("old").c_str(), 0600);
    ::chmod(path("new").c_str(), 0644);
    // The first path is the file being replaced, the second supplies the new content and
    // disappears.
    ASSERT_TRUE(
        ReplaceFileA(path("old").c_str(), path("new").c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(readBytes(path("old")), "new");
    EXPECT_FALSE(filetest::fs::exists(path("new")));
    struct stat st {};
    ASSERT_EQ(::stat(path("old").c_str(), &st), 0);
    // The mask drops the file type bits: 0100600 & 07777 = 0600. The content is now that of "new",
    // but its 0644 was not carried over.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    const struct {
        const char* what;
        // Owned strings, because path() returns temporaries and pointers into them would dangle
        // once the table is built.
        std::string replaced;
        std::string replacement;
        DWORD error;
    } refusals[] = {
        {"missing replaced", path("none"), path("old"), ERROR_FILE_NOT_FOUND},
        {"missing replacement", path("old"), path("none"), ERROR_FILE_NOT_FOUND},
        {"a folder", dir_.string(), path("old"), ERROR_ACCESS_DENIED},
    };
    for (const auto& c : refusals) {
        EXPECT_FALSE(
            ReplaceFileA(c.replaced.c_str(), c.replacement.c_str(), nullptr, 0, nullptr, nullptr))
            << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // "old" took part in all three refusals, as target or as source, and still has its content.
    EXPECT_EQ(readBytes(path("old")), "new");

    // A reader that does not share deletion holds the old file in place.
    writeBytes(path("next"), "next");
    const HANDLE reader =
        open(path("old"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    EXPECT_FALSE(
        ReplaceFileA(path("old").c_str(), path("next").c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(reader);
    // The refused call must not have moved "next" into place.
    EXPECT_EQ(readBytes(path("old")), "new");
}
