// Loop files: the bytes of a saved loop, the loops that bytes load as, and
// every failure's box, with the old file kept whatever goes wrong.
#include "ChainHelpers.h"
#include "diag/CLOG_Main.h"
#include "diag/LogBytes.h"
#include "loop/LacetFile.h"
#include "loop/Messages.h"
#include "platform/core/filefaults.h"
#include "platform/headless/HeadlessHost.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace faults = vorn::platform::filefaults;
using looptest::Build;
using vorn::ChainLengths;
using vorn::platform::headless::ScopedHeadlessHost;
using vorn::test::QuietTrace;

namespace {

std::string readBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string bytes(std::initializer_list<unsigned> values)
{
    std::string s;
    for (unsigned v : values) {
        s += static_cast<char>(v);
    }
    return s;
}

// The first `n` lengths of the chain: the loaded segments, before any that
// the automatic closing appended.
std::vector<int> Head(const Lacet& lacet, std::size_t n)
{
    std::vector<int> all = ChainLengths(lacet);
    all.resize(std::min(n, all.size()));
    return all;
}

class LoopFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        CLOG::DisableFile();
        faults::reset();
    }
    void TearDown() override { faults::reset(); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::vector<std::string> folderNames() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // One box of the loop files: caption "Error", no owner, OK only.
    void expectOneBox(const std::string& text)
    {
        ASSERT_EQ(host_->boxes().size(), 1u) << text;
        EXPECT_EQ(host_->boxes()[0].text, text);
        EXPECT_EQ(host_->boxes()[0].caption, "Error");
        EXPECT_EQ(host_->boxes()[0].owner, nullptr);
        EXPECT_EQ(host_->boxes()[0].type, MB_OK);
    }
    bool save(const std::string& p, Lacet& lacet)
    {
        QuietTrace quiet;
        std::string copy = p;
        return SaveLacet(copy.data(), lacet);
    }
    bool load(const std::string& p, Lacet& lacet)
    {
        QuietTrace quiet;
        std::string copy = p;
        return LoadLacet(copy.data(), lacet);
    }

    ScopedHeadlessHost host_;
    vorn::test::TempFolder folder_{"vorn-qv"};
    const fs::path dir_ = folder_.Path();
};

}  // namespace

TEST(LoopFileBytes, SignAndMagnitude)
{
    const struct {
        int length;
        unsigned byte;
    } writes[] = {{1, 0x01},  {2, 0x02},    {127, 0x7F}, {-1, 0x81},
                  {-2, 0x82}, {-127, 0xFF}, {0, 0x80}};
    for (const auto& w : writes) {
        EXPECT_EQ(vorn::EncodeLength(w.length), w.byte) << w.length;
        EXPECT_EQ(vorn::DecodeLength(static_cast<unsigned char>(w.byte)), w.length) << w.length;
    }
    EXPECT_EQ(vorn::DecodeLength(0x00), 0);
    for (int length = -127; length <= 127; ++length) {
        EXPECT_EQ(vorn::DecodeLength(vorn::EncodeLength(length)), length);
    }
}

TEST_F(LoopFiles, WorkedExamplesAsBytes)
{
    const struct {
        std::vector<int> lengths;
        std::string file;
    } cases[] = {
        {{2, 1, -1, 1, -1, -2}, bytes({0x02, 0x01, 0x81, 0x01, 0x81, 0x82})},
        {{1, 1, -1, -1}, bytes({0x01, 0x01, 0x81, 0x81})},
    };
    for (const auto& c : cases) {
        Lacet lacet;
        Build(lacet, c.lengths);
        ASSERT_TRUE(save(path("loop.qv"), lacet));
        EXPECT_EQ(readBytes(path("loop.qv")), c.file);

        // Both are closed: they load back exactly, nothing appended.
        Lacet loaded;
        ASSERT_TRUE(load(path("loop.qv"), loaded));
        EXPECT_EQ(ChainLengths(loaded), c.lengths);
        EXPECT_TRUE(loaded.Valide);
    }
    EXPECT_TRUE(host_->boxes().empty());
    EXPECT_EQ(folderNames(), std::vector<std::string>{"loop.qv"});
}

TEST_F(LoopFiles, SpecialBytesLoad)
{
    writeBytes(path("special.qv"), bytes({0x00, 0x80, 0x7F, 0xFF, 0x81}));
    Lacet lacet;
    ASSERT_TRUE(load(path("special.qv"), lacet));
    EXPECT_EQ(Head(lacet, 5), (std::vector<int>{1, 1, 127, -127, -1}));
    // The loaded segments are ordinary ones; only what the closing appended
    // after them is marked.
    int k = 0;
    for (Ligne* l = lacet.pFirst; l != nullptr && k < 5; l = l->pNext, ++k) {
        EXPECT_FALSE(l->AutoAdded) << k;
    }
    EXPECT_EQ(k, 5);
    EXPECT_EQ(lacet.pActive, lacet.pFirst);
}

TEST_F(LoopFiles, EveryByteValueLoads)
{
    for (unsigned b = 0; b < 256; ++b) {
        writeBytes(path("one.qv"), bytes({b}));
        Lacet lacet;
        ASSERT_TRUE(load(path("one.qv"), lacet)) << b;
        int expected = vorn::DecodeLength(static_cast<unsigned char>(b));
        ASSERT_NE(lacet.pFirst, nullptr);
        EXPECT_EQ(lacet.pFirst->Length, expected == 0 ? 1 : expected) << b;
        EXPECT_EQ(lacet.pFirst->pPrev, nullptr);
    }
    EXPECT_TRUE(host_->boxes().empty());
}

// The log is text: a file of every byte value leaves an entry of valid
// UTF-8 (the whole file, zero bytes included) that reads back byte for byte.
TEST_F(LoopFiles, TheLogOfAnyFileIsTextThatReadsBack)
{
    std::string all;
    for (unsigned b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    writeBytes(path("all.qv"), all);
    const std::size_t before = CLOG::l_Msgs.str().size();
    Lacet lacet;
    ASSERT_TRUE(load(path("all.qv"), lacet));
    const std::string entry = CLOG::l_Msgs.str().substr(before);
    const std::string head = "\nGetData \t | ";
    ASSERT_EQ(entry.rfind(head, 0), 0u) << entry;
    EXPECT_TRUE(vorn::text::ValidUtf8(entry));
    std::string back;
    ASSERT_TRUE(vorn::ReadLogBytes(entry.substr(head.size()), back));
    EXPECT_EQ(back, all);
}

TEST_F(LoopFiles, OneSegmentLoop)
{
    Lacet lacet;
    Build(lacet, {5});
    ASSERT_TRUE(save(path("one.qv"), lacet));
    EXPECT_EQ(readBytes(path("one.qv")), bytes({0x05}));
    Lacet loaded;
    ASSERT_TRUE(load(path("one.qv"), loaded));
    EXPECT_EQ(loaded.pFirst, loaded.pLast);
    EXPECT_EQ(ChainLengths(loaded), std::vector<int>{5});
}

TEST_F(LoopFiles, FlagsDoNotSurvive)
{
    Lacet lacet;
    Build(lacet, {3, 2, -3, -2}, 2);  // the last two were appended by the closing
    ASSERT_TRUE(save(path("l.qv"), lacet));
    Lacet loaded;
    ASSERT_TRUE(load(path("l.qv"), loaded));
    EXPECT_EQ(ChainLengths(loaded), (std::vector<int>{3, 2, -3, -2}));
    for (Ligne* l = loaded.pFirst; l != nullptr; l = l->pNext) {
        EXPECT_FALSE(l->AutoAdded);
        EXPECT_FALSE(l->Collapsed);
    }
}

TEST_F(LoopFiles, EmptyLoopSavesAnEmptyFileThatDoesNotLoad)
{
    Lacet empty;
    ASSERT_TRUE(save(path("e.qv"), empty));
    EXPECT_EQ(readBytes(path("e.qv")), "");

    Lacet lacet;
    Build(lacet, {1, 1, -1, -1});
    Ligne* first = lacet.pFirst;
    EXPECT_FALSE(load(path("e.qv"), lacet));
    expectOneBox("The File es empty.");
    EXPECT_EQ(lacet.pFirst, first);
    EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{1, 1, -1, -1}));
}

TEST_F(LoopFiles, LoadFailuresLeaveTheLoop)
{
    writeBytes(path("good.qv"), bytes({0x02, 0x02, 0x82, 0x82}));
    const struct {
        const char* what;
        std::string file;
        faults::FileOp op;
        unsigned nth;
        DWORD code;
        std::string box;
    } cases[] = {
        {"missing", path("missing.qv"), faults::FileOp::Read, 0, 0, "LoadLacet Failed 2"},
        {"missing folder", path("none/x.qv"), faults::FileOp::Read, 0, 0, "LoadLacet Failed 3"},
        {"a folder", dir_.string(), faults::FileOp::Read, 0, 0, "LoadLacet Failed 5"},
        {"open refused", path("good.qv"), faults::FileOp::Create, 1, ERROR_ACCESS_DENIED,
         "LoadLacet Failed 5"},
        {"read fails", path("good.qv"), faults::FileOp::Read, 1, ERROR_IO_DEVICE,
         "LoadLacet Failed 1117"},
        // The size's last seek fails: GetSizeFile throws, the load reports it.
        {"size fails", path("good.qv"), faults::FileOp::Seek, 3, ERROR_IO_DEVICE,
         "LoadLacet Failed 1117"},
        {"too long", path(std::string(300, 'x')), faults::FileOp::Read, 0, 0,
         "LoadLacet Failed: the path is too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedHeadlessHost host;
        faults::reset();
        if (c.nth != 0) {
            faults::failNth(c.op, c.nth, c.code);
        }
        Lacet lacet;
        Build(lacet, {1, 1, -1, -1});
        Ligne* first = lacet.pFirst;
        EXPECT_FALSE(load(c.file, lacet));
        ASSERT_EQ(host->boxes().size(), 1u);
        EXPECT_EQ(host->boxes()[0].text, c.box);
        EXPECT_EQ(host->boxes()[0].caption, "Error");
        EXPECT_EQ(lacet.pFirst, first);
        EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{1, 1, -1, -1}));
    }
}

TEST_F(LoopFiles, LengthsOutsideAByteAreRefused)
{
    writeBytes(path("old.qv"), "old bytes");
    const struct {
        std::vector<int> lengths;
        std::string box;
    } cases[] = {
        {{128, 1, -128, -1},
         "SaveLacet Failed: segment 0 has the length 128, a file holds -127 to 127"},
        {{1, 1, -128, -1},
         "SaveLacet Failed: segment 2 has the length -128, a file holds -127 to 127"},
        {{127, 1, -127, -1, 1, 1, 1, 1000000},
         "SaveLacet Failed: segment 7 has the length 1000000, a file holds -127 to 127"},
    };
    for (const auto& c : cases) {
        ScopedHeadlessHost host;
        Lacet lacet;
        Build(lacet, c.lengths);
        EXPECT_FALSE(save(path("old.qv"), lacet));
        ASSERT_EQ(host->boxes().size(), 1u);
        EXPECT_EQ(host->boxes()[0].text, c.box);
        EXPECT_EQ(host->boxes()[0].caption, "Error");
        EXPECT_EQ(readBytes(path("old.qv")), "old bytes");
        EXPECT_EQ(folderNames(), std::vector<std::string>{"old.qv"});
    }
}

// Every platform call that a save makes, failed in turn: the old file keeps
// its bytes, no new file stays behind, and the box names the error.
TEST_F(LoopFiles, EveryFailedSaveKeepsTheOldFile)
{
    const std::string target = path("loop.qv");
    const std::string old = bytes({0x01, 0x01, 0x81, 0x81});
    Lacet lacet;
    Build(lacet, {2, 1, -1, 1, -1, -2});

    writeBytes(target, old);
    faults::reset();
    ASSERT_TRUE(save(target, lacet));
    const faults::FileOp ops[] = {faults::FileOp::Create, faults::FileOp::Write,
                                  faults::FileOp::Flush, faults::FileOp::Rename};
    std::vector<unsigned> calls;
    for (faults::FileOp op : ops) {
        calls.push_back(faults::callCount(op));
        EXPECT_GE(calls.back(), 1u);
    }

    for (std::size_t k = 0; k < std::size(ops); ++k) {
        for (unsigned n = 1; n <= calls[k]; ++n) {
            for (DWORD code : {ERROR_DISK_FULL, ERROR_IO_DEVICE, ERROR_ACCESS_DENIED}) {
                SCOPED_TRACE(testing::Message() << "op " << k << " call " << n << " code " << code);
                ScopedHeadlessHost host;
                writeBytes(target, old);
                faults::reset();
                faults::failNth(ops[k], n, code);
                EXPECT_FALSE(save(target, lacet));
                EXPECT_EQ(readBytes(target), old);
                EXPECT_EQ(folderNames(), std::vector<std::string>{"loop.qv"});
                ASSERT_EQ(host->boxes().size(), 1u);
                EXPECT_EQ(host->boxes()[0].text, "SaveLacet Failed " + std::to_string(code));
                EXPECT_EQ(host->boxes()[0].caption, "Error");
                EXPECT_EQ(host->boxes()[0].type, MB_OK);
            }
        }
    }
}

// Every platform call that a load makes, failed in turn: one box, and the
// loop as it was.
TEST_F(LoopFiles, EveryFailedLoadKeepsTheLoop)
{
    const std::string file = path("loop.qv");
    writeBytes(file, bytes({0x02, 0x01, 0x81, 0x01, 0x81, 0x82}));
    {
        Lacet probe;
        faults::reset();
        ASSERT_TRUE(load(file, probe));
    }
    const faults::FileOp ops[] = {faults::FileOp::Create, faults::FileOp::Seek,
                                  faults::FileOp::Read};
    std::vector<unsigned> calls;
    for (faults::FileOp op : ops) {
        calls.push_back(faults::callCount(op));
        EXPECT_GE(calls.back(), 1u);
    }
    for (std::size_t k = 0; k < std::size(ops); ++k) {
        for (unsigned n = 1; n <= calls[k]; ++n) {
            SCOPED_TRACE(testing::Message() << "op " << k << " call " << n);
            ScopedHeadlessHost host;
            faults::reset();
            faults::failNth(ops[k], n, ERROR_IO_DEVICE);
            Lacet lacet;
            Build(lacet, {1, 1, -1, -1});
            Ligne* first = lacet.pFirst;
            EXPECT_FALSE(load(file, lacet));
            ASSERT_EQ(host->boxes().size(), 1u);
            EXPECT_EQ(host->boxes()[0].text.rfind("LoadLacet Failed ", 0), 0u)
                << host->boxes()[0].text;
            EXPECT_EQ(host->boxes()[0].caption, "Error");
            EXPECT_EQ(lacet.pFirst, first);
            EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{1, 1, -1, -1}));
        }
    }
}

TEST_F(LoopFiles, SaveFailuresWithoutTheHook)
{
    Lacet lacet;
    Build(lacet, {1, 1, -1, -1});
    const struct {
        const char* what;
        std::string file;
        std::string box;
    } cases[] = {
        {"missing folder", path("none/x.qv"), "SaveLacet Failed 3"},
        {"a folder", dir_.string() + "/", "SaveLacet Failed 5"},
        {"too long", path(std::string(300, 'x')), "SaveLacet Failed: the path is too long"},
    };
    fs::create_directory(dir_ / "sub");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedHeadlessHost host;
        EXPECT_FALSE(save(c.file, lacet));
        ASSERT_EQ(host->boxes().size(), 1u);
        EXPECT_EQ(host->boxes()[0].text, c.box);
    }
    EXPECT_EQ(folderNames(), std::vector<std::string>{"sub"});
}

TEST_F(LoopFiles, SaveReplacesAndLogsSetData)
{
    writeBytes(path("l.qv"), "a much longer old content");
    Lacet lacet;
    Build(lacet, {1, 1, -1, -1});
    const std::size_t before = CLOG::l_Msgs.str().size();
    ASSERT_TRUE(save(path("l.qv"), lacet));
    EXPECT_EQ(readBytes(path("l.qv")), bytes({0x01, 0x01, 0x81, 0x81}));
    EXPECT_EQ(CLOG::l_Msgs.str().substr(before), "\nSetData \t | SetData");

    const std::size_t loadStart = CLOG::l_Msgs.str().size();
    Lacet loaded;
    ASSERT_TRUE(load(path("l.qv"), loaded));
    EXPECT_EQ(CLOG::l_Msgs.str().substr(loadStart), "\nGetData \t | \\x01\\x01\\x81\\x81");
}

TEST_F(LoopFiles, SaveKeepsTheFilesPermissions)
{
    writeBytes(path("private.qv"), "old");
    fs::permissions(path("private.qv"), fs::perms::owner_read | fs::perms::owner_write);
    Lacet lacet;
    Build(lacet, {1, 1, -1, -1});
    ASSERT_TRUE(save(path("private.qv"), lacet));
    EXPECT_EQ(readBytes(path("private.qv")), bytes({0x01, 0x01, 0x81, 0x81}));
    EXPECT_EQ(fs::status(path("private.qv")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    // A file that nobody may write is not replaced.
    fs::permissions(path("private.qv"), fs::perms::owner_read);
    Lacet other;
    Build(other, {2, 2, -2, -2});
    EXPECT_FALSE(save(path("private.qv"), other));
    expectOneBox("SaveLacet Failed 5");
    EXPECT_EQ(readBytes(path("private.qv")), bytes({0x01, 0x01, 0x81, 0x81}));
    EXPECT_EQ(folderNames(), std::vector<std::string>{"private.qv"});
}

// Through a symbolic link the save writes the link's final target, in that
// target's folder; the link stays, and a dangling one gets its file made.
TEST_F(LoopFiles, SaveThroughALinkWritesItsTarget)
{
    fs::create_directories(dir_ / "real");
    writeBytes(path("real/a.qv"), "old");
    fs::create_symlink("real/a.qv", dir_ / "link.qv");
    fs::create_symlink(dir_ / "real" / "b.qv", dir_ / "dangling.qv");
    const struct {
        const char* link;
        const char* target;
        std::vector<int> lengths;
    } cases[] = {
        {"link.qv", "real/a.qv", {1, 1, -1, -1}},
        {"dangling.qv", "real/b.qv", {2, 1, -2, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        ScopedHeadlessHost host;
        Lacet lacet;
        Build(lacet, c.lengths);
        ASSERT_TRUE(save(path(c.link), lacet));
        EXPECT_TRUE(host->boxes().empty());
        EXPECT_TRUE(fs::is_symlink(dir_ / c.link));
        std::string expected;
        for (int length : c.lengths) {
            expected += static_cast<char>(vorn::EncodeLength(length));
        }
        EXPECT_EQ(readBytes(path(c.target)), expected);
        Lacet back;
        ASSERT_TRUE(load(path(c.link), back));
        EXPECT_EQ(ChainLengths(back), c.lengths);
    }
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"dangling.qv", "link.qv", "real"}));
}

// Any path that opens can be saved: the temporary needs no room beside the
// target's name.
TEST_F(LoopFiles, TheLongestPathThatOpensCanBeSaved)
{
    // A short name in a deep folder: the old ".~XXXXXXXX.qv" beside it
    // would not have fitted.
    const std::string name = "f.qv";
    const std::size_t folderSize = MAX_PATH - 1 - 1 - name.size();
    std::string folder = dir_.string();
    while (folder.size() < folderSize) {
        folder +=
            "/" + std::string(std::min<std::size_t>(100, folderSize - folder.size() - 1), 'd');
    }
    ASSERT_EQ(folder.size(), folderSize);
    fs::create_directories(folder);
    const std::string longest = folder + "/" + name;
    ASSERT_EQ(longest.size(), static_cast<std::size_t>(MAX_PATH - 1));
    writeBytes(longest, bytes({0x01, 0x01, 0x81, 0x81}));
    ScopedHeadlessHost host;
    Lacet lacet;
    ASSERT_TRUE(load(longest, lacet));
    lacet.pFirst->Length = 2;
    lacet.pFirst->pNext->pNext->Length = -2;
    ASSERT_TRUE(save(longest, lacet)) << (host->boxes().empty() ? "" : host->boxes()[0].text);
    EXPECT_EQ(readBytes(longest), bytes({0x02, 0x01, 0x82, 0x81}));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// ---------------------------------------------------------------- limits

namespace {

// The limit of the editor back after a test that changes it.
struct LimitGuard {
    ~LimitGuard() { vorn::SetLoopFileLimit(vorn::kEditorLoopFileBytes); }
};

long statusKiB(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stol(line.substr(std::strlen(key)));
        }
    }
    return -1;
}

// How far the peak resident memory of a child process rises above what it
// held when `work` began, in KiB; -1 when this system cannot reset the peak.
long PeakGrowthKiB(const std::function<void()>& work)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        long growth = -1;
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5" << std::flush;  // the peak starts again from now
            if (reset) {
                const long base = statusKiB("VmRSS:");
                work();
                growth = statusKiB("VmHWM:") - base;
            }
        }
        const ssize_t sent = ::write(fds[1], &growth, sizeof growth);
        ::_exit(sent == sizeof growth ? 0 : 1);
    }
    ::close(fds[1]);
    long growth = -1;
    if (::read(fds[0], &growth, sizeof growth) != sizeof growth) {
        growth = -1;
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return growth;
}

}  // namespace

// A file bigger than a loop file may be, or whose lengths add up to more
// lattice points than a loop may have, is refused with a box that names the
// limit, before a segment is built; the loop stays as it was.
TEST_F(LoopFiles, FilesBeyondTheLimitsAreRefused)
{
    LimitGuard guard;
    EXPECT_EQ(vorn::LoopFileLimit(), 1ul << 20);
    // 2^25 points: 264207 bytes of 127 make 33554290 points, one more byte
    // 33554417, then 33554544.
    writeBytes(path("points.qv"), std::string(264209, '\x7F'));
    writeBytes(path("big.qv"), std::string((1 << 20) + 1, '\x7F'));
    writeBytes(path("giant.qv"), "");
    ASSERT_EQ(::truncate(path("giant.qv").c_str(), std::int64_t{3} << 30), 0);  // sparse
    writeBytes(path("sixteen.qv"), std::string(16, '\x01'));
    writeBytes(path("seventeen.qv"), std::string(17, '\x01'));
    const struct {
        const char* file;
        unsigned long limit;
        const char* box;  // null: it loads
    } cases[] = {
        {"big.qv", vorn::kEditorLoopFileBytes,
         "LoadLacet Failed: the file has 1048577 bytes, more than the 1048576 segments (1 MiB) a "
         "loop file may have here"},
        // vorn-cli reads it, and refuses it for its points only.
        {"big.qv", vorn::kCliLoopFileBytes,
         "LoadLacet Failed: the loop would have 133169280 lattice points, more than the 33554432 "
         "(2^25) a loop may have"},
        {"points.qv", vorn::kEditorLoopFileBytes,
         "LoadLacet Failed: the loop would have 33554544 lattice points, more than the 33554432 "
         "(2^25) a loop may have"},
        // Too big for its size to be told.
        {"giant.qv", vorn::kCliLoopFileBytes,
         "LoadLacet Failed 223: the file has more than the 16777216 segments (16 MiB) a loop file "
         "may have here"},
        {"sixteen.qv", 16, nullptr},
        {"seventeen.qv", 16,
         "LoadLacet Failed: the file has 17 bytes, more than the 16 segments (16 bytes) a loop "
         "file may have here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " " << c.limit);
        vorn::SetLoopFileLimit(c.limit);
        ScopedHeadlessHost host;
        Lacet lacet;
        Build(lacet, {1, 1, -1, -1});
        Ligne* first = lacet.pFirst;
        if (c.box == nullptr) {
            EXPECT_TRUE(load(path(c.file), lacet));
            EXPECT_TRUE(host->boxes().empty());
            continue;
        }
        EXPECT_FALSE(load(path(c.file), lacet));
        ASSERT_EQ(host->boxes().size(), 1u);
        EXPECT_EQ(host->boxes()[0].text, c.box);
        EXPECT_EQ(host->boxes()[0].caption, "Error");
        EXPECT_EQ(lacet.pFirst, first);
        EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{1, 1, -1, -1}));
    }
}

// A refusal costs about a block of the file, not the file and never its
// segments: the peak memory of the process hardly moves.
TEST_F(LoopFiles, ARefusalCostsNoMemory)
{
    LimitGuard guard;
    writeBytes(path("huge.qv"), "");
    ASSERT_EQ(::truncate(path("huge.qv").c_str(), std::int64_t{64} << 20), 0);
    writeBytes(path("editor.qv"), std::string(1 << 20, '\x7F'));
    writeBytes(path("cli.qv"), std::string(1 << 24, '\x7F'));
    const struct {
        const char* file;
        unsigned long limit;
    } cases[] = {
        {"huge.qv", vorn::kEditorLoopFileBytes},  // over the size: never read
        {"huge.qv", vorn::kCliLoopFileBytes},
        {"editor.qv", vorn::kEditorLoopFileBytes},  // within it, too many points
        {"cli.qv", vorn::kCliLoopFileBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " " << c.limit);
        vorn::SetLoopFileLimit(c.limit);
        const long growth = PeakGrowthKiB([&] {
            ScopedHeadlessHost host;
            Lacet lacet;
            Build(lacet, {1, 1, -1, -1});
            if (load(path(c.file), lacet) || host->boxes().size() != 1) {
                ::_exit(2);
            }
        });
        if (growth < 0) {
            GTEST_SKIP() << "the peak memory of a process cannot be reset here";
        }
        EXPECT_LT(growth, 8 * 1024) << "KiB";
    }
}

// A closing segment that a byte cannot hold is left out of the file with
// the other closing segments: the file holds the chain the user made, and
// opens to the same loop. Closing segments that fit are saved as before.
TEST_F(LoopFiles, AClosingSegmentTooLongForAByteIsLeftOut)
{
    const struct {
        std::vector<int> chain;
        std::size_t stored;
    } cases[] = {
        {{127, 1, 127, 1}, 4},    // closed by -254 and -2: both left out
        {{100, 1, 27, 1}, 6},     // closed by -127 and -2: both kept
        {{60, 127, -60}, 4},      // closed by -127: kept
        {{60, 100, -60, 28}, 4},  // nothing to close: as it is
    };
    for (const auto& c : cases) {
        Lacet lacet;
        Build(lacet, c.chain);
        lacet.UpDateLacet();
        const std::vector<int> loop = ChainLengths(lacet);
        ASSERT_TRUE(save(path("c.qv"), lacet));
        EXPECT_EQ(readBytes(path("c.qv")).size(), c.stored);
        Lacet back;
        ASSERT_TRUE(load(path("c.qv"), back));
        EXPECT_EQ(ChainLengths(back), loop);
    }

    // Files of random bytes, the way a hostile or broken file loads: saved
    // again, each opens to the loop it was, closing segments and all.
    std::mt19937 random(19);
    int leftOut = 0;
    for (int round = 0; round < 40; ++round) {
        std::string bytes(1 + random() % 60, '\0');
        for (char& b : bytes) {
            b = static_cast<char>(random());
        }
        writeBytes(path("r.qv"), bytes);
        Lacet lacet;
        ASSERT_TRUE(load(path("r.qv"), lacet));
        const std::vector<int> loop = ChainLengths(lacet);
        ScopedHeadlessHost host;
        ASSERT_TRUE(save(path("r.qv"), lacet)) << host->boxes().front().text;
        leftOut += readBytes(path("r.qv")).size() < loop.size() ? 1 : 0;
        Lacet back;
        ASSERT_TRUE(load(path("r.qv"), back));
        EXPECT_EQ(ChainLengths(back), loop) << round;
    }
    EXPECT_GT(leftOut, 0) << "no file of the rounds had a closing segment past a byte";
}

namespace {

std::vector<LPARAM> g_docModified;

LRESULT CALLBACK RecordingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DOCMODIFIED) {
        g_docModified.push_back(lParam);
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace

TEST_F(LoopFiles, LoadMarksTheDocumentSaved)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "Vorn Test Document";
    ASSERT_NE(RegisterClassA(&wc), 0);
    const HWND doc = CreateWindowExA(0, "Vorn Test Document", "loop", WS_OVERLAPPEDWINDOW, 0, 0,
                                     400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(doc, nullptr);

    writeBytes(path("l.qv"), bytes({0x02, 0x01, 0x81, 0x01, 0x81, 0x82}));
    Lacet lacet;
    lacet.SetHandleParent(doc);
    g_docModified.clear();
    ASSERT_TRUE(load(path("l.qv"), lacet));
    // The update marks it modified, then the load marks it as on disk.
    EXPECT_EQ(g_docModified, (std::vector<LPARAM>{1, 0}));

    g_docModified.clear();
    writeBytes(path("empty.qv"), "");
    EXPECT_FALSE(load(path("empty.qv"), lacet));
    EXPECT_TRUE(g_docModified.empty());  // a failed load leaves the mark alone
    DestroyWindow(doc);
}

TEST_F(LoopFiles, RandomBytesNeverCrash)
{
    // The loading is under test, not the square search of each update: stop
    // the search at once to keep thousands of loads fast.
    vorn::SetSearchProgress([](std::size_t, std::size_t) { return false; });
    vorn::SetSearchThreads(1);
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> size(0, 12);
    std::uniform_int_distribution<int> byte(0, 255);
    int loaded = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string content(static_cast<std::size_t>(size(random)), '\0');
        for (char& c : content) {
            c = static_cast<char>(byte(random));
        }
        writeBytes(path("r.qv"), content);
        Lacet lacet;
        const bool ok = load(path("r.qv"), lacet);
        ASSERT_EQ(ok, !content.empty());
        if (ok) {
            ++loaded;
            std::vector<int> expected;
            for (char c : content) {
                const int l = vorn::DecodeLength(static_cast<unsigned char>(c));
                expected.push_back(l == 0 ? 1 : l);
            }
            ASSERT_EQ(Head(lacet, content.size()), expected);
        }
    }
    vorn::SetSearchProgress({});
    vorn::SetSearchThreads(0);
    EXPECT_GT(loaded, 1700);
    EXPECT_EQ(host_->boxes().size(), static_cast<std::size_t>(2000 - loaded));
}
