// Every platform file call of the editor's own saving and opening paths,
// failed in turn: Save, Save as, the save asked for before closing, before
// quitting and before a random loop, and opening from the menu and from the
// command line. After each failure the file on disk is as it was, the boxes
// say what failed, the loop in memory is untouched and the document keeps
// its modified mark; a failed open adds no document.
#include "tests/app/EditorFixture.h"

#include "app/Fonctions.h"
#include "fuzz/ChainInvariants.h"
#include "loop/LacetFile.h"
#include "loop/Messages.h"
#include "platform/core/filefaults.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace faults = vorn::platform::filefaults;
using apptest::Editor;
using apptest::fs::path;
using faults::FileOp;
using vorn::platform::KEY_CONTROL;
using vorn::platform::KEY_SHIFT;

const FileOp kSaveOps[] = {FileOp::Create, FileOp::Write, FileOp::Flush, FileOp::Rename};
const FileOp kLoadOps[] = {FileOp::Create, FileOp::Seek, FileOp::Read};
const DWORD kCodes[] = {ERROR_DISK_FULL, ERROR_IO_DEVICE, ERROR_ACCESS_DENIED};

const char* OpName(FileOp op)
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
        case FileOp::Read:
            return "read";
        case FileOp::Seek:
            return "seek";
    }
    return "?";
}

const std::vector<unsigned char> kOld = {0x01, 0x01, 0x81, 0x81};

class EditorFileFaults : public Editor {
protected:
    void TearDown() override
    {
        faults::reset();
        Editor::TearDown();
    }

    // A document opened from `name` (holding kOld), then edited.
    HWND OpenEdited(const std::string& name)
    {
        const path file = WriteLoop(name, kOld);
        std::string line = "\"" + file.string() + "\"";
        vorn::OpenCommandLine(line.data());
        Pump();
        HWND doc = Active();
        EXPECT_NE(doc, nullptr);
        Key(VK_RIGHT);  // the first segment: 1 becomes 2
        EXPECT_TRUE(vorn::RecordOf(doc)->DocModified);
        return doc;
    }

    // Runs `save` once without a fault and counts each kind of call.
    std::vector<unsigned> CountCalls(const std::function<void()>& save)
    {
        faults::reset();
        save();
        std::vector<unsigned> calls;
        for (FileOp op : kSaveOps) {
            calls.push_back(faults::callCount(op));
        }
        return calls;
    }

    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        for (const auto& e : apptest::fs::directory_iterator(dir)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The boxes since `from`: the question to save when there is one, the
    // loop file's own box, then the editor's, and nothing more.
    void ExpectSaveBoxes(std::size_t from, DWORD code)
    {
        if (from < host.boxes().size() &&
            host.boxes()[from].text.rfind("Voulez vous enregistrer ", 0) == 0) {
            EXPECT_EQ(host.boxes()[from].answer, IDYES);
            ++from;
        }
        ASSERT_EQ(host.boxes().size(), from + 2);
        const auto& own = host.boxes()[from];
        EXPECT_EQ(own.text, "SaveLacet Failed " + std::to_string(code));
        EXPECT_EQ(own.caption, "Error");
        const auto& editor = host.boxes()[from + 1];
        EXPECT_EQ(editor.text, "SaveLacet Failed");
        EXPECT_EQ(editor.caption, "Erreur");
        EXPECT_EQ(editor.owner, hdFrame);
    }

    // The document as it was before the failed save: the same segments (the
    // very objects), still modified, and a sound chain.
    void ExpectUnchanged(HWND doc, const std::vector<Ligne*>& segments,
                         const std::vector<int>& lengths)
    {
        ASSERT_TRUE(IsWindow(doc));
        std::vector<Ligne*> now;
        for (Ligne* l = LoopOf(doc).pFirst; l; l = l->pNext) {
            now.push_back(l);
        }
        EXPECT_EQ(now, segments);
        EXPECT_EQ(Lengths(doc), lengths);
        EXPECT_TRUE(vorn::RecordOf(doc)->DocModified);
        EXPECT_EQ(vorn::invariants::CheckChain(LoopOf(doc), true), "");
    }

    static std::vector<Ligne*> Segments(HWND doc)
    {
        std::vector<Ligne*> out;
        for (Ligne* l = LoopOf(doc).pFirst; l; l = l->pNext) {
            out.push_back(l);
        }
        return out;
    }

    // Walks every call of the save that `act` starts (on the document
    // `doc`, over the file `target`), failing it with each code in turn, and
    // checks the common outcome; `after` checks what is particular.
    // `countWith` makes the save that is counted (Save by default); it must
    // not close anything.
    void WalkSave(HWND doc, const path& target, const std::function<void()>& act,
                  const std::function<void(DWORD)>& after = {},
                  const std::function<void()>& countWith = {})
    {
        const std::vector<int> lengths = Lengths(doc);
        const std::vector<Ligne*> segments = Segments(doc);
        const std::vector<std::string> names = FolderNames();
        const bool existed = apptest::fs::exists(target);
        // Learn the calls of one save into a scratch copy, then undo it.
        const std::vector<unsigned> calls = CountCalls([&] {
            const path saved = vorn::RecordOf(doc)->DocPath;
            const std::vector<unsigned char> before = ReadBytes(saved);
            if (countWith) {
                countWith();
            } else {
                EXPECT_EQ(SendMessageA(doc, WM_COMMAND, vorn::IDM_SAVE, 0), 1);
            }
            WriteLoop(saved.filename().string(), before);
            if (!existed) {
                EXPECT_TRUE(apptest::fs::exists(target));
                apptest::fs::remove(target);
            }
            // Modified again, star and all, as before the count.
            SendMessageA(doc, WM_DOCMODIFIED, 0, 1);
        });
        unsigned walked = 0;
        for (std::size_t k = 0; k < std::size(kSaveOps); ++k) {
            ASSERT_GE(calls[k], 1u) << OpName(kSaveOps[k]);
            for (unsigned n = 1; n <= calls[k]; ++n) {
                for (DWORD code : kCodes) {
                    SCOPED_TRACE(testing::Message()
                                 << OpName(kSaveOps[k]) << " call " << n << " code " << code);
                    const std::size_t from = host.boxes().size();
                    faults::reset();
                    faults::failNth(kSaveOps[k], n, code);
                    act();
                    Pump();
                    faults::reset();
                    if (existed) {
                        EXPECT_EQ(ReadBytes(target), kOld) << "the old file is intact";
                    } else {
                        EXPECT_FALSE(apptest::fs::exists(target)) << "no half-made file";
                    }
                    EXPECT_EQ(FolderNames(), names) << "no file left behind";
                    ExpectSaveBoxes(from, code);
                    ExpectUnchanged(doc, segments, lengths);
                    if (after) {
                        after(code);
                    }
                    ++walked;
                }
            }
        }
        EXPECT_GE(walked, 4u * std::size(kCodes));
        RecordProperty("fault_points", static_cast<int>(walked));
    }
};

TEST_F(EditorFileFaults, SaveKeepsTheFileTheLoopAndTheStar)
{
    HWND doc = OpenEdited("loop.qv");
    const std::string title = Title(doc);
    ASSERT_EQ(title, "loop.qv*");
    WalkSave(
        doc, dir / "loop.qv", [&] { Key('S', KEY_CONTROL); },
        [&](DWORD) { EXPECT_EQ(Title(doc), title); });
    // And the next save, without a fault, writes the edited loop.
    faults::reset();
    Key('S', KEY_CONTROL);
    EXPECT_FALSE(vorn::RecordOf(doc)->DocModified);
    std::vector<unsigned char> expected;
    for (int length : Lengths(doc)) {
        expected.push_back(vorn::EncodeLength(length));
    }
    EXPECT_EQ(ReadBytes(dir / "loop.qv"), expected);
    EXPECT_NE(expected, kOld);
}

TEST_F(EditorFileFaults, SaveAsOverAnotherFileKeepsThatFile)
{
    HWND doc = OpenEdited("first.qv");
    const path other = WriteLoop("other.qv", kOld);
    WalkSave(
        doc, other,
        [&] {
            paths = {other.string()};
            Key('S', KEY_CONTROL | KEY_SHIFT);
        },
        [&](DWORD) {
            // The new name is taken even though the write failed, and the
            // document stays modified: the next Save retries there.
            EXPECT_EQ(std::string(vorn::RecordOf(doc)->DocPath), other.string());
            EXPECT_EQ(ReadBytes(dir / "first.qv"), kOld);
        });
}

TEST_F(EditorFileFaults, SaveAsToANewFileLeavesNoFile)
{
    HWND doc = OpenEdited("source.qv");
    const path fresh = dir / "fresh.qv";
    const auto saveAs = [&] {
        paths = {fresh.string()};
        Key('S', KEY_CONTROL | KEY_SHIFT);
    };
    WalkSave(
        doc, fresh, saveAs,
        [&](DWORD) {
            EXPECT_EQ(std::string(vorn::RecordOf(doc)->DocPath), fresh.string());
            EXPECT_EQ(ReadBytes(dir / "source.qv"), kOld);
            // The next try starts from the old name again.
            std::strcpy(vorn::RecordOf(doc)->DocPath, (dir / "source.qv").c_str());
        },
        [&] {
            saveAs();
            std::strcpy(vorn::RecordOf(doc)->DocPath, (dir / "source.qv").c_str());
        });
}

TEST_F(EditorFileFaults, AFailedSaveOnClosingKeepsTheDocumentOpen)
{
    HWND doc = OpenEdited("close.qv");
    WalkSave(doc, dir / "close.qv", [&] {
        answers = {IDYES};
        SendMessageA(doc, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(DocumentCount(), 1);
}

TEST_F(EditorFileFaults, AFailedSaveOnQuittingStopsTheExit)
{
    HWND doc = OpenEdited("quit.qv");
    WalkSave(
        doc, dir / "quit.qv",
        [&] {
            answers = {IDYES};
            Command(vorn::IDM_QUIT);
        },
        [&](DWORD) {
            EXPECT_TRUE(IsWindow(hdFrame));
            EXPECT_FALSE(quit);
        });
}

TEST_F(EditorFileFaults, AFailedSaveBeforeARandomLoopKeepsTheLoop)
{
    HWND doc = OpenEdited("random.qv");
    const std::size_t steps = host.pendingSteps();
    WalkSave(doc, dir / "random.qv", [&] {
        answers = {IDYES};
        Command(vorn::IDM_RANDOM);
    });
    // The number dialog never came: no scripted answer was needed.
    EXPECT_EQ(host.pendingSteps(), steps);
}

// Opening, from the menu and from the command line, with each call of the
// load failed: no document is added, the three boxes come in order, and the
// documents already open are untouched.
TEST_F(EditorFileFaults, AFailedOpenAddsNoDocument)
{
    HWND doc = OpenEdited("open.qv");
    const std::vector<int> lengths = Lengths(doc);
    const std::vector<Ligne*> segments = Segments(doc);
    const path file = WriteLoop("six.qv", {0x02, 0x01, 0x81, 0x01, 0x81, 0x82});

    const std::function<void()> opens[] = {
        [&] {
            paths = {file.string()};
            Command(vorn::IDM_OPEN);
        },
        [&] {
            std::string line = "\"" + file.string() + "\"";
            vorn::OpenCommandLine(line.data());
        },
    };
    unsigned walked = 0;
    for (const auto& open : opens) {
        faults::reset();
        open();
        Pump();
        ASSERT_EQ(DocumentCount(), 2) << "the open works without a fault";
        SendMessageA(Active(), WM_CLOSE, 0, 0);
        Pump();
        ASSERT_EQ(DocumentCount(), 1);
        std::vector<unsigned> calls;
        for (FileOp op : kLoadOps) {
            calls.push_back(faults::callCount(op));
        }
        for (std::size_t k = 0; k < std::size(kLoadOps); ++k) {
            ASSERT_GE(calls[k], 1u) << OpName(kLoadOps[k]);
            for (unsigned n = 1; n <= calls[k]; ++n) {
                SCOPED_TRACE(testing::Message() << OpName(kLoadOps[k]) << " call " << n);
                const std::size_t from = host.boxes().size();
                faults::reset();
                faults::failNth(kLoadOps[k], n, ERROR_IO_DEVICE);
                open();
                Pump();
                faults::reset();
                EXPECT_EQ(DocumentCount(), 1);
                EXPECT_EQ(Active(), doc);
                ASSERT_EQ(host.boxes().size(), from + 3);
                EXPECT_EQ(host.boxes()[from].text.rfind("LoadLacet Failed ", 0), 0u);
                EXPECT_EQ(host.boxes()[from].caption, "Error");
                EXPECT_EQ(host.boxes()[from + 1].text, "LoadLacet Failed");
                EXPECT_EQ(host.boxes()[from + 1].caption, "Erreur");
                EXPECT_EQ(host.boxes()[from + 2].text.rfind("CreateMDIChild Faild ", 0), 0u);
                ExpectUnchanged(doc, segments, lengths);
                EXPECT_EQ(ReadBytes(file).size(), 6u);
                ++walked;
            }
        }
    }
    RecordProperty("fault_points", static_cast<int>(walked));
}

}  // namespace
