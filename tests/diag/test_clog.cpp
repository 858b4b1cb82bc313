// The log file's text, its name, and the entries that are kept or dropped.
#include "diag/CExceptionMain.h"
#include "diag/CLOG_Main.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Reads in binary, so a carriage return in the file would stay visible. A file that is missing or
// cannot be opened gives an empty string, not a failure.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Times change from run to run; the rest of the text must not.
std::string maskTimes(const std::string& text)
{
    // The clock's mask is as long as the text it replaces, so lengths counted on masked text hold
    // for the real one. The seconds are matched only at a line end, where " . 5" becomes " .
    // SECONDS".
    static const std::regex clock("[0-9]{2}:[0-9]{2}:[0-9]{2} the [0-9]{2}/[0-9]{2}/[0-9]{4}");
    static const std::regex seconds(" \\. [0-9]+\n");
    return std::regex_replace(std::regex_replace(text, clock, "HH:MM:SS the DD/MM/YYYY"), seconds,
                              " . SECONDS\n");
}

// The rule is as long as the title alone and does not cover the seconds after it: "Vorn" gives 4 +
// 37 = 41 signs.
std::string expectedFrame(const std::string& title)
{
    const std::string rule(title.size(), '=');
    return "\t" + rule + "\n\t" + title + " SECONDS\n\t" + rule + "\n";
}

// 37 characters, as the real text always has.
const std::string kStarted = " started at HH:MM:SS the DD/MM/YYYY .";

// Makes a fresh folder the current one for each test, since the logs are opened by relative name.
// TearDown goes back while folder_ still exists.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override { fs::current_path(old_); }
    vorn::test::TempFolder folder_{"vorn-clog"};
    fs::path old_;
    // Initialised from folder_, so it has to stay declared after it.
    const fs::path dir_ = folder_.Path();
};

// Runs this test program again in `folder`, with only `filter`'s tests, as a
// fresh process whose log object is still to be built.
int runChild(const fs::path& folder, const std::string& filter, const char* mode)
{
    const pid_t pid = ::fork();
    // The child leaves this branch only through exec or _exit, never by returning into the
    // parent's tests. 126 tells of a failed chdir and 127 of a failed exec; _exit keeps the copied
    // stream buffers from being written twice.
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        ::setenv("VORN_LOG_CHILD", mode, 1);
        const std::string arg = "--gtest_filter=" + filter;
        ::execl("/proc/self/exe", "test_diag", arg.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code and gives -1, so a crash cannot pass for 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---------------------------------------------------------------- child runs
// The bodies of runChild's processes. Each is a test only in the process
// whose VORN_LOG_CHILD names it: an ordinary run neither lists nor skips
// them, and writes no log file of its own.

void WorkedExampleChild()
{
    CLOG::Instance(nullptr).Logger("SetData") << "SetData";
    // Building the exception is enough to log it; nothing is thrown.
    static_cast<void>(CExceptCode(2, "Error on CreateFile GetLastError() :"));
}

void NothingLoggedChild() {}

void FileDisabledChild()
{
    CLOG::DisableFile();
    // The text in l_Msgs is shared by the whole process, so the length before the entry marks
    // where the entry begins.
    const std::size_t before = CLOG::l_Msgs.str().size();
    CLOG::Instance(nullptr).Logger("SetData") << "SetData";
    EXPECT_EQ(CLOG::l_Msgs.str().substr(before), "\nSetData \t | SetData");
}

class ChildRun : public ::testing::Test {
public:
    explicit ChildRun(void (*body)()) : body_(body) {}
    void TestBody() override { body_(); }

private:
    void (*body_)();
};

// Initialised before main, so a registration is in place when the filter picks the tests.
const bool kChildRegistered = [] {
    const char* mode = std::getenv("VORN_LOG_CHILD");
    if (mode == nullptr) {
        // An ordinary run switches the file off here. Logs built with a name of their own still
        // write theirs, as WorkedExampleText shows.
        CLOG::DisableFile();
        return false;
    }
    const struct {
        const char* mode;
        const char* name;
        void (*body)();
    } children[] = {
        {"worked", "WorkedExample", WorkedExampleChild},
        {"silent", "NothingLogged", NothingLoggedChild},
        {"disabled", "FileDisabled", FileDisabledChild},
    };
    for (const auto& c : children) {
        // Registers just the one whose mode matches. The factory copies the function pointer,
        // because the array is gone by the time the tests run.
        if (std::string(mode) == c.mode) {
            ::testing::RegisterTest(
                "LogChildRun", c.name, nullptr, nullptr, __FILE__, __LINE__,
                [body = c.body]() -> ::testing::Test* { return new ChildRun(body); });
        }
    }
    return true;
}();

}  // namespace

// ---------------------------------------------------------------- the file

using LogFile = TempFolder;

TEST_F(LogFile, WorkedExampleText)
{
    // Names of 4 and 30 characters give opening rules of 41 and 67 signs, while the closing frame
    // has no name and stays at 37.
    for (const std::string name : {"Vorn", "a-much-longer-name-for-the-log"}) {
        {
            // The inner block ends the log's life before the file is read, so that the closing
            // frame is in it.
            CLOG log(const_cast<char*>(name.c_str()));
            log.Logger("SetData") << "SetData";
            log.Logger("CExceptCode") << "Exception Code #" << 2 << " MSG : "
                                      << "Error on CreateFile GetLastError() :";
        }
        const std::string expected = expectedFrame(name + kStarted) +
                                     "\nSetData \t | SetData"
                                     "\nCExceptCode \t | Exception Code #2 MSG : Error on "
                                     "CreateFile GetLastError() :" +
                                     "\n\n" + expectedFrame(kStarted);
        EXPECT_EQ(maskTimes(readFile(name + ".log")), expected) << name;
    }
}

TEST_F(LogFile, WorkedExampleThroughInstance)
{
    ASSERT_EQ(runChild(dir_, "LogChildRun.WorkedExample", "worked"), 0);
    // Named after the executable, in the current folder, LF line ends.
    const std::string text = readFile(dir_ / "test_diag.log");
    const std::string expected = expectedFrame("test_diag" + kStarted) +
                                 "\nSetData \t | SetData"
                                 "\nCExceptCode \t | Exception Code #2 MSG : Error on CreateFile "
                                 "GetLastError() :" +
                                 "\n\n" + expectedFrame(kStarted);
    EXPECT_EQ(maskTimes(text), expected);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(LogFile, RunThatNeverLogsLeavesTheOldLog)
{
    {
        std::ofstream(dir_ / "test_diag.log", std::ios::binary) << "yesterday's log\n";
    }
    ASSERT_EQ(runChild(dir_, "LogChildRun.NothingLogged", "silent"), 0);
    // Neither emptied nor framed: the file may not be opened for writing before there is an entry.
    EXPECT_EQ(readFile(dir_ / "test_diag.log"), "yesterday's log\n");
}

TEST_F(LogFile, DisabledFileIsNeverTouched)
{
    {
        std::ofstream(dir_ / "test_diag.log", std::ios::binary) << "kept\n";
    }
    // The child checks by itself that the entry is kept in memory; a failed expectation there
    // comes back as an exit code other than 0.
    ASSERT_EQ(runChild(dir_, "LogChildRun.FileDisabled", "disabled"), 0);
    EXPECT_EQ(readFile(dir_ / "test_diag.log"), "kept\n");
}

TEST_F(LogFile, NamingConstructorTurnsDebugOff)
{
    // Switched on first, or the check could pass without the constructor doing anything.
    CLOG::ActivateDebugLog();
    CLOG log(const_cast<char*>("debug-reset"));
    EXPECT_FALSE(CLOG::Debug);
}

TEST_F(LogFile, UnopenableFileLosesOnlyTheFile)
{
    fs::create_directory(dir_ / "taken.log");  // a folder where the file should go
    CLOG log(const_cast<char*>("taken"));
    const std::size_t before = CLOG::l_Msgs.str().size();
    log.Logger("tag") << "still kept";
    EXPECT_EQ(CLOG::l_Msgs.str().substr(before), "\ntag \t | still kept");
}

// The log never writes through a link nor into anything but a plain file of
// its own: the run goes on without the file, keeps every entry in memory,
// and says once on standard error why.
TEST_F(LogFile, NeverWritesThroughALinkOrIntoAnotherFile)
{
    fs::create_directories(dir_ / "elsewhere");
    const fs::path notes = dir_ / "elsewhere" / "notes";
    std::ofstream(notes) << "my notes";
    fs::create_symlink(notes, dir_ / "linked.log");
    // The target does not exist; following the link would create it, which is checked after the
    // loop.
    fs::create_symlink(dir_ / "elsewhere" / "none", dir_ / "dangling.log");
    // Shares its content with notes under a second name, so emptying the log would empty the
    // notes.
    fs::create_hard_link(notes, dir_ / "hard.log");
    ASSERT_EQ(::mkfifo((dir_ / "pipe.log").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder.log");
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"linked", "is a symbolic link, which the log never follows"},
        {"dangling", "is a symbolic link, which the log never follows"},
        {"hard", "has other names (hard links), whose file it would empty"},
        {"pipe", "is not a plain file"},  // and the open does not wait for a reader
        {"folder", "is not a plain file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        {
            CLOG log(const_cast<char*>(c.name));
            const std::size_t before = CLOG::l_Msgs.str().size();
            log.Logger("tag") << "kept";
            log.Logger("tag") << "kept too";
            EXPECT_EQ(CLOG::l_Msgs.str().substr(before), "\ntag \t | kept\ntag \t | kept too");
        }
        // Read after the log is gone, so a message from its end would be caught as well. For pipe
        // the whole output is "pipe: no log file in this run: pipe.log is not a plain file" and a
        // line end.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, std::string(c.name) + ": no log file in this run: " + c.name + ".log " +
                           c.why + "\n");
        EXPECT_EQ(readFile(notes), "my notes");
    }
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere" / "none"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "linked.log"));
    EXPECT_TRUE(fs::is_fifo(dir_ / "pipe.log"));

    // A plain file of its own is emptied and written, with nothing said.
    std::ofstream(dir_ / "own.log") << "yesterday";
    testing::internal::CaptureStderr();
    {
        CLOG log(const_cast<char*>("own"));
        log.Logger("tag") << "today";
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::string own = readFile(dir_ / "own.log");
    EXPECT_EQ(own.find("yesterday"), std::string::npos);
    EXPECT_NE(own.find("tag \t | today"), std::string::npos);
}

// ---------------------------------------------------------------- names

TEST(LogName, FromModulePath)
{
    // 1 + 150 + 1 + 120 gives 272 characters before the file name, more than the 260 of Windows'
    // MAX_PATH.
    const std::string deep = "/" + std::string(150, 'f') + "/" + std::string(120, 'g');
    // The name is what follows the last slash, less its last extension: a dot in a folder name
    // does not count, and "vorn.cli.bin" loses only ".bin".
    const struct {
        std::string path;
        std::string name;
    } cases[] = {
        {"/usr/bin/vorn", "vorn"},
        {deep + "/vorn", "vorn"},
        {deep + "/vorn.exe", "vorn"},
        {"/opt/v1.2/vorn", "vorn"},
        {"/opt/tools/vorn.cli.bin", "vorn.cli"},
        {"vorn", "vorn"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CLOG::NameFromModulePath(c.path), c.name) << c.path;
    }
}

// ---------------------------------------------------------------- entries

class LogEntries : public ::testing::Test {
protected:
    std::string written() const { return CLOG::l_Msgs.str().substr(before_); }
    CLOG log_;  // writes to no file
    // Declared after log_, so text written while log_ is built does not count as the test's.
    std::size_t before_ = CLOG::l_Msgs.str().size();
};

TEST_F(LogEntries, ValuesBeforeAnyEntryAreDropped)
{
    // The flag is static and may be left set by an earlier test. While it is false no entry is
    // open, so the values have nowhere to go.
    CLOG::Operator = false;  // as at the start of a run
    log_ << "lost" << 3;
    EXPECT_EQ(written(), "");
}

TEST_F(LogEntries, NullTagStartsALineWithoutHead)
{
    log_.Logger(nullptr) << "bare " << 7;
    EXPECT_EQ(written(), "\nbare 7");
}

TEST_F(LogEntries, LoggerDebugWhileOffDropsUntilTheNextEntry)
{
    CLOG::UnactivateDebugLog();
    log_.Logger("first") << "a";
    log_.LoggerDebug("dbg", 5) << "dropped" << 1;
    // Still belongs to the dropped debug entry. LoggerLoop then takes up writing again without
    // starting a line, so "+b" joins "a".
    log_ << "still dropped";
    log_.LoggerLoop() << "+b";
    log_.Logger("next") << "c";
    EXPECT_EQ(written(), "\nfirst \t | a+b\nnext \t | c");
}

TEST_F(LogEntries, LoggerDebugWhileOnWritesItsHead)
{
    CLOG::ActivateDebugLog();
    log_.LoggerDebug("dbg", -42) << "value";
    log_.LoggerDebug(nullptr, 1) << "bare";
    // The null tag above drops the number along with the head; this one, 1000 characters long,
    // must come out uncut.
    const std::string longTag(1000, 't');
    log_.LoggerDebug(longTag.c_str(), 9) << "x";
    CLOG::UnactivateDebugLog();
    EXPECT_EQ(written(), "\n dbg | -42 | value\nbare\n " + longTag + " | 9 | x");
}

TEST_F(LogEntries, NullTextWritesNothingAndBreaksNothing)
{
    const char* none = nullptr;
    // The null pointer must be skipped before it gets to a standard stream, for which it is not
    // valid, and "after" must still come through.
    log_.Logger("null") << none << "after";
    EXPECT_EQ(written(), "\nnull \t | after");
}

TEST_F(LogEntries, StreamedTypes)
{
    char text[] = "chars";
    const std::string s = "string";
    const char* p = "pointer";
    // Nothing is put between values, so -12 and 0 end up as "-120".
    log_.Logger("types") << "literal" << text << s << p << -12 << 0;
    EXPECT_EQ(written(), "\ntypes \t | literalcharsstringpointer-120");
}

namespace {
class Recorder : public CLOG {
public:
    // The brackets keep the boundaries between calls visible, which joined text would hide.
    void Notify(const std::string& text) override { seen += "[" + text + "]"; }
    std::string seen;
};
}  // namespace

TEST_F(LogEntries, ObserverGetsEveryText)
{
    Recorder recorder;
    CLOG::pNotify = &recorder;
    log_.Logger("tag") << "v" << 3;
    // A plain pointer to a local object, to be cleared before that object goes away. Later entries
    // still go to memory.
    CLOG::pNotify = nullptr;
    log_.Logger("after") << "x";
    // The head arrives as one text, without the line break that precedes it in memory, and then
    // each value by itself.
    EXPECT_EQ(recorder.seen, "[tag \t | ][v][3]");
    EXPECT_EQ(written(), "\ntag \t | v3\nafter \t | x");
}
