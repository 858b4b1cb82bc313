// FileIO, FileI and FileO against real files, with the log entries of every
// failure.
#include "FileTestSupport.h"
#include "files/BrowseFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

using filetest::readBytes;
using filetest::writeBytes;
using FileClasses = filetest::TempFolder;
namespace faults = vorn::platform::filefaults;

namespace {

// Drives FileI and FileO on real files in a fresh folder per test: set a path, open, then read,
// write or seek, comparing results with the exact log text. Failures come from real conditions,
// such as an absent file or a sharing conflict, or from the fault hook, which makes a chosen
// platform call fail. In the failures checked here the size and position queries throw
// CExceptFolder, while the other calls return false or null. This constant is the entry written
// when an operation follows a failed open.
const std::string kInvalid =
    "\nCExceptCode \t | Exception Code #0 MSG : hFile == INVALID_HANDLE_VALUE";

// Builds the entry expected for a platform failure, with the code in decimal: a sharing violation
// reads #32.
std::string codeEntry(int code, const std::string& message)
{
    return "\nCExceptCode \t | Exception Code #" + std::to_string(code) + " MSG : " + message;
}

const std::string kCreate = "Error on CreateFile GetLastError() :";

}  // namespace

TEST_F(FileClasses, SetPath)
{
    FileI f;
    EXPECT_FALSE(f.SetPath(nullptr));
    EXPECT_STREQ(f.Path, "");
    std::string p = path("a.qv");
    EXPECT_TRUE(f.SetPath(p.data()));
    EXPECT_STREQ(f.Path, p.c_str());

    // MAX_PATH is 260, so 259 characters and the ending zero fill the buffer exactly.
    std::string fits(MAX_PATH - 1, 'x');
    EXPECT_TRUE(f.SetPath(fits.data()));
    EXPECT_EQ(std::strlen(f.Path), static_cast<std::size_t>(MAX_PATH - 1));
    // One more character does not fit: refused, Path as it was.
    std::string tooLong(MAX_PATH, 'y');
    EXPECT_FALSE(f.SetPath(tooLong.data()));
    EXPECT_EQ(std::string(f.Path), fits);
}

TEST_F(FileClasses, MissingFileLogsCode2)
{
    FileI f;
    std::string p = path("missing.qv");
    f.SetPath(p.data());
    EXPECT_FALSE(f.GetFileHandle());
    EXPECT_EQ(f.hFile, INVALID_HANDLE_VALUE);
    EXPECT_EQ(logged(), codeEntry(2, kCreate));
    // Writing the log entry must not disturb the last error, which a caller may still read after
    // the false return.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileClasses, FailedOpenThenSetData)
{
    FileO f;
    std::string p = path("no-such-folder/a.qv");
    f.SetPath(p.data());
    EXPECT_FALSE(f.GetFileHandleNew());
    markLog();
    // Remembered so that an unchanged count can prove that SetData stopped before WriteFile.
    const unsigned writes = faults::callCount(faults::FileOp::Write);
    char data[] = "ab";
    EXPECT_FALSE(f.SetData(data, 2));
    EXPECT_EQ(logged(), "\nSetData \t | SetData" + kInvalid);
    EXPECT_EQ(faults::callCount(faults::FileOp::Write), writes);  // the platform is not asked

    // Every operation after the failed open reports the code-0 failure.
    markLog();
    EXPECT_FALSE(f.SetPosition(0));
    EXPECT_THROW(f.GetSizeFile(), CExceptFolder);
    EXPECT_THROW(f.GetPosition(), CExceptFolder);
    // The two calls that threw logged the same entry as the one that returned false.
    EXPECT_EQ(logged(), kInvalid + kInvalid + kInvalid);
}

TEST_F(FileClasses, NeverOpenedReachesThePlatform)
{
    FileI f;
    try {
        // Without an open attempt hFile does not count as the failed-open value, so the call gets
        // as far as the platform. The code is therefore ERROR_INVALID_HANDLE, not 0.
        f.GetSizeFile();
        FAIL() << "no exception";
    } catch (const CExceptFolder& e) {
        EXPECT_EQ(e.Get_ExceptionCode(), static_cast<int>(ERROR_INVALID_HANDLE));
        EXPECT_STREQ(e.MSG(), "Error on SetFilePointer GetLastError() :");
    }
    char* buffer = nullptr;
    EXPECT_FALSE(f.GetData(buffer, 0, 4));
    // There is no buffer to release here, unlike after a failed ReadFile, where the caller
    // receives one.
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(FileClasses, SizeKeepsThePosition)
{
    writeBytes(path("f"), "0123456789");
    FileI f;
    std::string p = path("f");
    f.SetPath(p.data());
    ASSERT_TRUE(f.GetFileHandle());
    // Reads two bytes from offset 3, "34", which leaves the position at 5.
    ASSERT_NE(f.GetData(3, 2), nullptr);
    EXPECT_EQ(f.GetPosition(), 5);
    EXPECT_EQ(f.GetSizeFile(), 10);
    // After the size query GetResult gives 5, the position it went back to, not the size 10.
    EXPECT_EQ(f.GetResult(), 5u);
    EXPECT_EQ(f.GetPosition(), 5);
    // GetNextData reuses the length 2 of the last GetData and goes on from position 5.
    EXPECT_STREQ(f.GetNextData(), "56");

    writeBytes(path("empty"), "");
    FileI e;
    p = path("empty");
    e.SetPath(p.data());
    ASSERT_TRUE(e.GetFileHandle());
    EXPECT_EQ(e.GetSizeFile(), 0);
    EXPECT_EQ(e.GetPosition(), 0);
}

TEST_F(FileClasses, ReadsIntoTheObjectsBuffer)
{
    // The explicit length 8 is needed, as the constructor would otherwise stop at the zero byte.
    writeBytes(path("f"), std::string("ab\0cdefg", 8));
    FileI f;
    std::string p = path("f");
    f.SetPath(p.data());
    ASSERT_TRUE(f.GetFileHandle());
    markLog();

    // Before any GetData there is no block length: nothing read, nothing logged.
    EXPECT_EQ(f.GetNextData(), nullptr);
    EXPECT_EQ(logged(), "");

    // Every byte read is logged, a zero byte as "\x00".
    const char* block = f.GetData(0, 4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block, 4), std::string("ab\0c", 4));
    EXPECT_EQ(logged(), "\nGetData \t | pDATA : ab\\x00c");
    // This stored length is what the GetNextData calls below read by.
    EXPECT_EQ(f.DataLength, 4);

    markLog();
    EXPECT_STREQ(f.GetNextData(), "defg");
    // End of file gives an empty block, while null means that the read failed or no length was
    // set.
    EXPECT_STREQ(f.GetNextData(), "");  // end of file: an empty block
    EXPECT_EQ(f.GetResult(), 0u);
    EXPECT_EQ(logged(), "\nGetNextData \t | pDATA : defg\nGetNextData \t | pDATA : ");

    // Past the end: fewer bytes, the rest stays zero.
    const char* tail = f.GetData(6, 10);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(f.GetResult(), 2u);
    // Length 10 plus the ending zero makes 11 characters: the two bytes left in the file, then
    // nine zeros.
    EXPECT_EQ(std::string(tail, 11), std::string("fg\0\0\0\0\0\0\0\0\0", 11));

    // Length 0: one character, nothing read, an empty entry.
    markLog();
    const char* none = f.GetData(0, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none, "");
    EXPECT_EQ(logged(), "\nGetData \t | pDATA : ");
}

TEST_F(FileClasses, ReadsIntoTheCallersBuffer)
{
    writeBytes(path("f"), std::string("xy\0z", 4));
    FileI f;
    std::string p = path("f");
    f.SetPath(p.data());
    ASSERT_TRUE(f.GetFileHandle());
    markLog();
    // Must be null or a new[] block, since GetData releases what it is handed.
    char* buffer = nullptr;
    ASSERT_TRUE(f.GetData(buffer, 0, 4));
    // Four bytes read plus the ending zero that GetData adds.
    EXPECT_EQ(std::string(buffer, 5), std::string("xy\0z\0", 5));
    // This overload logs the bare bytes, without the "pDATA : " of the one that returns a pointer.
    EXPECT_EQ(logged(), "\nGetData \t | xy\\x00z");
    // A second call releases the first buffer itself.
    ASSERT_TRUE(f.GetData(buffer, 3, 8));
    // Eight bytes were asked for at offset 3 of a 4-byte file. One is read, and the call still
    // succeeds.
    EXPECT_STREQ(buffer, "z");
    delete[] buffer;
}

TEST_F(FileClasses, ReadAndSeekFailuresAreLogged)
{
    writeBytes(path("f"), "abc");
    FileI f;
    std::string p = path("f");
    f.SetPath(p.data());
    ASSERT_TRUE(f.GetFileHandle());
    markLog();
    faults::failNth(faults::FileOp::Read, 1, ERROR_IO_DEVICE);
    EXPECT_EQ(f.GetData(0, 3), nullptr);
    EXPECT_EQ(logged(),
              codeEntry(1117, "Error on ReadFile GetLastError() :") + "\nGetData \t | Error");

    markLog();
    // Counting starts afresh with each failNth, so 1 again means the next read, though one has
    // already happened.
    faults::failNth(faults::FileOp::Read, 1, ERROR_IO_DEVICE);
    EXPECT_EQ(f.GetNextData(), nullptr);
    EXPECT_EQ(logged(),
              codeEntry(1117, "Error on ReadFile GetLastError() :") + "\nGetNextData \t | Error");

    markLog();
    char* buffer = nullptr;
    faults::failNth(faults::FileOp::Read, 1, ERROR_IO_DEVICE);
    EXPECT_FALSE(f.GetData(buffer, 0, 3));
    EXPECT_NE(buffer, nullptr);  // the new buffer stays with the caller
    delete[] buffer;
    // One entry here, whereas the pointer-returning calls above add an "Error" line of their own.
    EXPECT_EQ(logged(), codeEntry(1117, "Error on ReadFile GetLastError() :"));

    markLog();
    EXPECT_FALSE(f.SetPosition(-1));
    EXPECT_EQ(logged(), codeEntry(131, "Error on SetFilePointer GetLastError() :"));
}

TEST_F(FileClasses, WritingAndTruncation)
{
    writeBytes(path("f"), "abcdef");
    std::string p = path("f");
    {
        // The block ends the object's life and so closes the file. Were it still open, its sharing
        // would refuse the next FileO.
        FileO keep;
        keep.SetPath(p.data());
        ASSERT_TRUE(keep.GetFileHandle());  // keeps the content, writes from the start
        char xy[] = "XY";
        EXPECT_TRUE(keep.SetData(xy, 2));
        EXPECT_EQ(keep.GetResult(), 2u);
    }
    // Two bytes were overwritten at the start and the other four kept.
    EXPECT_EQ(readBytes(p), "XYcdef");
    {
        FileO fresh;
        fresh.SetPath(p.data());
        ASSERT_TRUE(fresh.GetFileHandleNew());
        EXPECT_EQ(fresh.GetSizeFile(), 0);
    }
    EXPECT_EQ(readBytes(p), "");  // emptied without any SetData

    // Armed before the open, which uses no write, so the fault waits for SetData.
    faults::failNth(faults::FileOp::Write, 1, ERROR_DISK_FULL);
    FileO full;
    full.SetPath(p.data());
    ASSERT_TRUE(full.GetFileHandleNew());
    markLog();
    char data[] = "abc";
    EXPECT_FALSE(full.SetData(data, 3));
    EXPECT_EQ(logged(),
              "\nSetData \t | SetData" + codeEntry(112, "Error on WriteFile GetLastError() :"));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
}

TEST_F(FileClasses, OpeningAgainClosesTheOldHandle)
{
    writeBytes(path("f"), "abc");
    std::string p = path("f");
    FileO f;
    f.SetPath(p.data());
    ASSERT_TRUE(f.GetFileHandle());
    // Were the first handle still open, its sharing would refuse the second.
    ASSERT_TRUE(f.GetFileHandle());
    FileO other;
    other.SetPath(p.data());
    // The refusal shows that the second open of f really holds the file.
    EXPECT_FALSE(other.GetFileHandle());
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
}

TEST_F(FileClasses, SharingBetweenObjects)
{
    writeBytes(path("f"), "abc");
    std::string p = path("f");
    FileO writer;
    writer.SetPath(p.data());
    ASSERT_TRUE(writer.GetFileHandle());

    // While a FileO holds the file, others may only read it.
    FileI reader;
    reader.SetPath(p.data());
    // FileI shares writing, so it can open beside the writer.
    EXPECT_TRUE(reader.GetFileHandle());
    FileO second;
    second.SetPath(p.data());
    markLog();
    EXPECT_FALSE(second.GetFileHandleNew());
    EXPECT_EQ(logged(), codeEntry(32, kCreate));
    EXPECT_EQ(readBytes(p), "abc");  // the refused CREATE_ALWAYS emptied nothing

    // From another process too.
    const pid_t pid = ::fork();
    // Expectations failing in a child would not reach the parent's report, so the outcome travels
    // as the exit status, 0 for the expected refusal. Leaving by _exit keeps the child from
    // running the remaining tests and the parent's cleanup.
    if (pid == 0) {
        FileO other;
        other.SetPath(p.data());
        const bool opened = other.GetFileHandleNew();
        ::_exit(!opened && GetLastError() == ERROR_SHARING_VIOLATION ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
