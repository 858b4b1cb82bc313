// The one replace routine that every writer of the program goes through:
// the final target of links, the permissions kept, the refusals, the old
// file intact on every failure, and no temporary left behind, neither after
// a failure nor after the process is killed or interrupted in the middle.
#include "FileTestSupport.h"
#include "files/BrowseFolder.h"
#include "files/ReplaceFile.h"
#include "platform/core/filefaults.h"
#include "platform/win32.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

using filetest::readBytes;
using filetest::writeBytes;
namespace fs = filetest::fs;
namespace faults = vorn::platform::filefaults;
using faults::FileOp;

namespace {

// Drives the replace routine on real files in a temporary folder and checks three things after it:
// the target's bytes and mode, the error code, and the list of names in the folder. That list is
// how a leftover temporary shows up, so most tests end by comparing it. Failures and signals are
// injected by arming the fault layer just before a replace, on a chosen file operation. Where the
// injected signal may end the process, a forked child does the save, and the parent waits for it
// before it looks at the folder.
class ReplaceFile : public filetest::TempFolder {
protected:
    // Sorted because a directory iterator gives no fixed order, and the tests compare whole lists.
    // It does not descend, so files in subfolders have to be listed separately.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            out.push_back(e.path().filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    bool replace(const std::string& p, const std::string& bytes)
    {
        return vorn::ReplaceFileContents(p, bytes.data(), bytes.size());
    }
    // Whether this folder's file system has unnamed temporaries.
    bool unnamedWork() const
    {
        // O_TMPFILE takes the folder, not a file name, and the file is gone once its descriptor is
        // closed, so the probe itself adds nothing to names(). A failure for whatever reason
        // counts as "not available".
        const int fd = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        ::close(fd);
        return true;
    }
};

// Follows links, so for a link this is the mode of its target. The mask drops the file type and
// keeps the permission bits with setuid, setgid and sticky. If stat fails, the check is recorded
// and the zeroed struct gives 0.
mode_t modeOf(const std::string& p)
{
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// umask() has no form that only reads, so it is set to 0 and put back at once. The mask belongs to
// the whole process: a file created by another thread in between would get wider permissions.
mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

const FileOp kOps[] = {FileOp::Create, FileOp::Write, FileOp::Flush, FileOp::Rename};

const char* opName(FileOp op)
{
    switch (op) {
        case FileOp::Create:
            return "create";
        case FileOp::Write:
            return "write";
        case FileOp::Flush:
            return "flush";
        case FileOp::Rename:
            return "rename";
        default:
            return "?";
    }
}

}  // namespace

TEST_F(ReplaceFile, NewAndExistingFilesKeepTheirMode)
{
    ASSERT_TRUE(replace(path("new"), "fresh"));
    EXPECT_EQ(readBytes(path("new")), "fresh");
    // A new file has no mode to inherit and gets what an ordinary create would give: with a umask
    // of 022, 0666 becomes 0644.
    EXPECT_EQ(modeOf(path("new")), 0666 & ~currentUmask());

    // Every mode here has the owner's write bit, even 0200, since a file without it is refused.
    // 0660 and 0666 hold bits that a umask of 022 would strip, so they survive only if the mode is
    // set explicitly on the new file.
    const struct {
        mode_t mode;
    } cases[] = {{0600}, {0640}, {0604}, {0644}, {0660}, {0666}, {0755}, {0200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.mode);
        writeBytes(path("old"), "old");
        ASSERT_EQ(::chmod(path("old").c_str(), c.mode), 0);
        ASSERT_TRUE(replace(path("old"), "new")) << GetLastError();
        EXPECT_EQ(readBytes(path("old")), "new");
        EXPECT_EQ(modeOf(path("old")), c.mode);
    }
    // Eight replaces of "old" and one of "new" leave just the two targets.
    EXPECT_EQ(names(), (std::vector<std::string>{"new", "old"}));
}

TEST_F(ReplaceFile, AReadOnlyFileIsRefusedAndKept)
{
    // None of these modes has the owner's write bit. The folder stays writable, and a rename needs
    // no more than that, so the refusal has to come from looking at the file's own mode.
    for (mode_t mode : {mode_t{0444}, mode_t{0400}, mode_t{0000}}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        writeBytes(path("ro"), "kept");
        ASSERT_EQ(::chmod(path("ro").c_str(), mode), 0);
        EXPECT_FALSE(replace(path("ro"), "lost"));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        // The file may be unreadable at this point (0400 is not, 0000 is), so its mode is opened
        // up before its bytes are compared. The error code has already been read by then, before
        // other calls could change it.
        ASSERT_EQ(::chmod(path("ro").c_str(), 0600), 0);
        EXPECT_EQ(readBytes(path("ro")), "kept");
        ::unlink(path("ro").c_str());
    }
    EXPECT_TRUE(names().empty());
}

TEST_F(ReplaceFile, TheGroupIsKeptWhereAllowed)
{
    // A group other than the one a new file gets: any, for the
    // administrator; one of the user's own groups otherwise.
    gid_t other = 0;
    if (::geteuid() == 0) {
        // The number need not belong to an existing group: root may chown to any id.
        other = ::getegid() + 1;
    } else {
        // Called with 0, getgroups only returns the count. The second call fills the list and the
        // resize trims it to what was really returned.
        std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
        groups.resize(
            static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
        const auto it =
            std::find_if(groups.begin(), groups.end(), [](gid_t g) { return g != ::getegid(); });
        if (it == groups.end()) {
            GTEST_SKIP() << "the user belongs to no second group";
        }
        other = *it;
    }
    writeBytes(path("shared"), "old");
    // An owner of -1 leaves the owner as it is, so an ordinary user can make this call for a group
    // of their own. The mode is set afterwards because chown may clear some mode bits.
    ASSERT_EQ(::chown(path("shared").c_str(), static_cast<uid_t>(-1), other), 0);
    ASSERT_EQ(::chmod(path("shared").c_str(), 0640), 0);
    ASSERT_TRUE(replace(path("shared"), "new"));
    struct stat st {};
    ASSERT_EQ(::stat(path("shared").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, other);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(readBytes(path("shared")), "new");
}

TEST_F(ReplaceFile, LinksLeadToTheirFinalTarget)
{
    fs::create_directories(dir_ / "real");
    writeBytes(path("real/a"), "old");
    ASSERT_EQ(::chmod(path("real/a").c_str(), 0600), 0);
    fs::create_symlink("real/a", dir_ / "link");        // relative to the link's folder
    fs::create_symlink(dir_ / "link", dir_ / "chain");  // a link to a link
    // The link's target does not exist yet but its folder does, so a replace through it has to
    // create real/none rather than fail or overwrite the link.
    fs::create_symlink("real/none", dir_ / "dangling");

    // Link and chain end at the same file, so each case writes different bytes: "two" can only be
    // there if the second replace arrived, not as a remainder of the first.
    const struct {
        const char* through;
        const char* target;
        const char* bytes;
    } cases[] = {
        {"link", "real/a", "one"},
        {"chain", "real/a", "two"},
        {"dangling", "real/none", "three"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.through);
        ASSERT_TRUE(replace(path(c.through), c.bytes)) << GetLastError();
        // A rename onto the path as given would put a regular file in the link's place and leave
        // the target untouched, which is why the links are resolved first.
        EXPECT_TRUE(fs::is_symlink(dir_ / c.through)) << "the link stays a link";
        EXPECT_EQ(readBytes(path(c.target)), c.bytes);
        EXPECT_FALSE(fs::is_symlink(dir_ / c.target));
    }
    EXPECT_EQ(modeOf(path("real/a")), 0600u);
    EXPECT_EQ(fs::read_symlink(dir_ / "link"), "real/a");
    EXPECT_EQ(names(), (std::vector<std::string>{"chain", "dangling", "link", "real"}));
    std::vector<std::string> real;
    // names() shows only the top folder, so the folder that holds the targets is listed here for
    // leftovers.
    for (const auto& e : fs::directory_iterator(dir_ / "real")) {
        real.push_back(e.path().filename().string());
    }
    std::sort(real.begin(), real.end());
    EXPECT_EQ(real, (std::vector<std::string>{"a", "none"}));

    // A loop of links is refused, not followed forever.
    fs::create_symlink("ping", dir_ / "pong");
    // Now ping leads to pong and pong back to ping, so there is no final target to find.
    fs::create_symlink("pong", dir_ / "ping");
    EXPECT_FALSE(replace(path("ping"), "x"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(ReplaceFile, WhatIsNotARegularFileIsRefused)
{
    fs::create_directories(dir_ / "folder");
    // Opening a pipe for writing blocks until a reader comes, and none does here. A replace that
    // opened its target before checking the type would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    // The codes follow one split. Something that exists but is not a regular file gives access
    // denied, while a path whose folder part leads nowhere, runs through a non-folder such as
    // "pipe/x", or is empty gives path not found.
    const struct {
        std::string target;
        DWORD error;
    } cases[] = {
        {path("folder"), ERROR_ACCESS_DENIED},  {path("folder/"), ERROR_ACCESS_DENIED},
        {path("pipe"), ERROR_ACCESS_DENIED},  // and it does not wait for a reader
        {"/dev/null", ERROR_ACCESS_DENIED},     {path("no/such/folder"), ERROR_PATH_NOT_FOUND},
        {path("pipe/x"), ERROR_PATH_NOT_FOUND}, {"", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_FALSE(replace(c.target, "x"));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
    EXPECT_EQ(names(), (std::vector<std::string>{"folder", "pipe"}));
}

// The temporary needs no room in the path: a target of the longest path the
// program takes is replaced like any other, and a longer one is refused.
TEST_F(ReplaceFile, TheLongestPathIsReplaced)
{
    std::string folder = dir_.string();
    // Adds folders of 100 characters until at most 200 remain for the file name, which keeps it
    // under the usual limit of 255 for one name. With MAX_PATH at 260 and a dir_ of 20 characters,
    // one round gives 121, the name gets 260 - 2 - 121 = 137, and 121 + 1 + 137 is 259.
    while (folder.size() + 1 + 200 < MAX_PATH - 1) {
        folder += "/" + std::string(100, 'd');
    }
    fs::create_directories(folder);
    const std::string longest = folder + "/" + std::string(MAX_PATH - 2 - folder.size(), 'f');
    ASSERT_EQ(longest.size(), static_cast<std::size_t>(MAX_PATH - 1));
    // The first call creates the file and the second replaces it, so both ways are tried at the
    // full length.
    EXPECT_TRUE(replace(longest, "first")) << GetLastError();
    EXPECT_TRUE(replace(longest, "second")) << GetLastError();
    EXPECT_EQ(readBytes(longest), "second");
    // One character more makes MAX_PATH characters, which leaves no room for the ending zero that
    // MAX_PATH counts in.
    EXPECT_FALSE(replace(longest + "x", "third"));
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(ReplaceFile, AReaderThatDoesNotShareDeletionKeepsTheFile)
{
    writeBytes(path("held"), "old");
    // The share mode leaves out FILE_SHARE_DELETE. Replacing a file removes the old one from its
    // name, which counts as a deletion, so this open handle must block it.
    const HANDLE reader =
        CreateFileA(path("held").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(replace(path("held"), "new"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(reader);
    EXPECT_EQ(readBytes(path("held")), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"held"});
    // The same replace succeeds once the handle is closed, which shows that the handle alone was
    // the obstacle.
    EXPECT_TRUE(replace(path("held"), "new"));
}

// Every file call of a replace, failed in turn, with an unnamed and with a
// named temporary: false with the code, the old file as it was (or still no
// file), nothing left behind, the failure logged.
TEST_F(ReplaceFile, EveryFailureKeepsTheOldFile)
{
    for (bool unnamed : {true, false}) {
        for (bool existed : {true, false}) {
            for (FileOp op : kOps) {
                SCOPED_TRACE(testing::Message() << opName(op) << (unnamed ? " unnamed" : " named")
                                                << (existed ? " existing" : " new"));
                ::unlink(path("t").c_str());
                if (existed) {
                    writeBytes(path("t"), "old");
                }
                // Taken after the setup, so it is either "t" alone or an empty list, and the
                // comparison at the end covers both the target and any temporary.
                const std::vector<std::string> before = names();
                faults::reset();
                faults::allowUnnamedTemporaries(unnamed);
                // The first call of the chosen operation fails. ERROR_DISK_FULL has the value 112,
                // the number looked for in the log below, and the same code must still be there
                // after the cleanup has run.
                faults::failNth(op, 1, ERROR_DISK_FULL);
                markLog();
                EXPECT_FALSE(replace(path("t"), "new"));
                EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
                EXPECT_NE(logged().find("Exception Code #112"), std::string::npos) << logged();
                if (existed) {
                    EXPECT_EQ(readBytes(path("t")), "old");
                } else {
                    EXPECT_FALSE(fs::exists(path("t")));
                }
                EXPECT_EQ(names(), before);
            }
        }
    }
}

// Piece by piece through FileO; closed without Commit, nothing happens.
TEST_F(ReplaceFile, InSteps)
{
    writeBytes(path("f"), "old");
    std::string p = path("f");
    // The folder shows one name, f, while an unnamed temporary is being written, and two with a
    // named one. Where the file system has no unnamed files, two are expected on both passes.
    for (bool unnamed : {true, false}) {
        faults::allowUnnamedTemporaries(unnamed);
        {
            // The inner block ends the object's life without a Commit, so its destructor has to
            // discard the work before the checks that follow.
            FileO abandoned;
            abandoned.SetPath(p.data());
            ASSERT_TRUE(abandoned.GetFileHandleReplacement());
            char part[] = "never";
            EXPECT_TRUE(abandoned.SetData(part, 5));
            // While it is written, an unnamed temporary shows no name.
            EXPECT_EQ(names().size(), unnamed && unnamedWork() ? 1u : 2u);
        }
        EXPECT_EQ(readBytes(p), "old");
        EXPECT_EQ(names(), std::vector<std::string>{"f"});
    }
    // The last pass of the loop turned unnamed temporaries off, so this committed save goes
    // through a named one.
    FileO file;
    file.SetPath(p.data());
    ASSERT_TRUE(file.GetFileHandleReplacement());
    char one[] = "one,";
    char two[] = "two";
    // The lengths leave out the ending zeros, and the pieces are appended: 4 bytes and 3 bytes
    // make "one,two".
    EXPECT_TRUE(file.SetData(one, 4));
    EXPECT_TRUE(file.SetData(two, 3));
    EXPECT_EQ(readBytes(p), "old");
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(readBytes(p), "one,two");
    EXPECT_FALSE(file.Commit());  // nothing left to commit
    EXPECT_EQ(names(), std::vector<std::string>{"f"});
}

// A process killed at any file call of a replace leaves the old file whole
// and, with an unnamed temporary, no name at all.
TEST_F(ReplaceFile, AKilledSaveLeavesNoName)
{
    if (!unnamedWork()) {
        GTEST_SKIP() << "this file system has no unnamed temporaries";
    }
    for (bool existed : {true, false}) {
        for (FileOp op : kOps) {
            SCOPED_TRACE(testing::Message() << opName(op) << (existed ? " existing" : " new"));
            ::unlink(path("t").c_str());
            if (existed) {
                writeBytes(path("t"), "old");
            }
            const std::vector<std::string> before = names();
            // The fault is armed in the child alone, so the parent's own file calls stay
            // undisturbed.
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                faults::reset();
                // SIGKILL cannot be handled, so no cleanup of the program runs. What remains is up
                // to the kernel, which frees a file without a name when its last descriptor
                // closes.
                faults::raiseAtNth(op, 1, SIGKILL);
                // If the signal does not come, the child exits with 0 and the parent's check for a
                // death by signal fails. _exit also keeps the child from running the fixture's
                // teardown on the folder it shares with the parent.
                replace(path("t"), "new");
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            if (existed) {
                EXPECT_EQ(readBytes(path("t")), "old");
            } else {
                EXPECT_FALSE(fs::exists(path("t")));
            }
            EXPECT_EQ(names(), before);
        }
    }
}

// With a named temporary, an interrupt or a termination in the middle
// removes it before the program ends with that signal; a program that
// handles the signal itself goes on, and its save completes.
TEST_F(ReplaceFile, AnInterruptedSaveRemovesItsName)
{
    // Written once for all nine children: none of them may get as far as replacing it.
    writeBytes(path("t"), "old");
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        for (FileOp op : {FileOp::Write, FileOp::Flush, FileOp::Rename}) {
            SCOPED_TRACE(testing::Message() << opName(op) << " signal " << sig);
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            // The default action is set first because a child inherits ignored signals, as under
            // nohup, and would then survive the signal it is meant to die of.
            if (pid == 0) {
                ::signal(sig, SIG_DFL);
                faults::reset();
                faults::allowUnnamedTemporaries(false);
                faults::raiseAtNth(op, 1, sig);
                replace(path("t"), "new");
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            // A real death by the signal is required. A handler that cleaned up and then called
            // exit would fail here, even with a status of 128 plus the signal.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
            EXPECT_EQ(readBytes(path("t")), "old");
            EXPECT_EQ(names(), std::vector<std::string>{"t"});
        }
    }

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Static so that the handler, a lambda without captures, can reach it, and volatile
        // sig_atomic_t because that type may be written from a signal handler.
        static volatile std::sig_atomic_t seen = 0;
        ::signal(SIGTERM, [](int) { seen = 1; });
        faults::reset();
        faults::allowUnnamedTemporaries(false);
        faults::raiseAtNth(FileOp::Write, 1, SIGTERM);
        const bool saved = replace(path("t"), "handled");
        // With no new action given, sigaction only reports the current one. Checks recorded in the
        // child would not reach the parent's results, so all three conditions are folded into the
        // exit status.
        struct sigaction after {};
        ::sigaction(SIGTERM, nullptr, &after);
        // Saved, the signal seen, and the program's own handler back.
        ::_exit(saved && seen == 1 && after.sa_handler != SIG_DFL ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readBytes(path("t")), "handled");
    EXPECT_EQ(names(), std::vector<std::string>{"t"});
}

TEST(FileErrorText, NamesTheCode)
{
    EXPECT_EQ(vorn::FileErrorText(ERROR_ACCESS_DENIED), "access denied (error 5)");
    EXPECT_EQ(vorn::FileErrorText(ERROR_PATH_NOT_FOUND), "no such folder (error 3)");
    // A code without a text of its own still shows its number.
    EXPECT_EQ(vorn::FileErrorText(4242), "error (error 4242)");
}
