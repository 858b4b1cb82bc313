// The editor end to end on the headless host: documents, titles and the
// modified mark, editing through posted input and accelerators, opening,
// saving, closing and quitting with their questions, and the commands.
#include "EditorFixture.h"

#include "app/Fonctions.h"
#include "app/Progression.h"
#include "loop/LacetFile.h"
#include "loop/Messages.h"

#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using apptest::Editor;
using apptest::fs::path;
using vorn::platform::KEY_CONTROL;
using vorn::platform::KEY_SHIFT;

// The first eight characters, "Nouveau ", are skipped and std::stoi reads the digits after them,
// stopping at the first other character, so "Nouveau 3*" gives 3. A title without a number there
// makes stoi throw, and the test fails.
int TitleNumber(const std::string& title)
{
    return std::stoi(title.substr(std::string("Nouveau ").size()));
}

TEST_F(Editor, ANewDocumentGetsTheDefaultLoopAndItsStarOnlyAtTheFirstChange)
{
    HWND doc = New();
    ASSERT_NE(doc, nullptr);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". The same idiom is used below for box texts whose end varies.
    EXPECT_EQ(Title(doc).rfind("Nouveau ", 0), 0u);
    EXPECT_EQ(Lengths(doc), (std::vector<int>{1, 1}));
    EXPECT_FALSE(vorn::RecordOf(doc)->DocModified);
    // Compares the last character with itself unless it is a star; a star is compared with a
    // space, which fails. The check therefore accepts any last character but '*', whatever number
    // the title ends with.
    EXPECT_EQ(Title(doc).back(), Title(doc).back() == '*' ? ' ' : Title(doc).back())
        << "no star yet";
    EXPECT_EQ(GetFocus(), LoopOf(doc).pFirst->hWnd);
    // Kept without its star, so the two comparisons below show that exactly one character is
    // added, and that a second change adds nothing more.
    const std::string untitled = Title(doc);

    Key(VK_RIGHT);
    EXPECT_EQ(Lengths(doc).front(), 2);
    EXPECT_EQ(Title(doc), untitled + "*");
    Key(VK_RIGHT);
    EXPECT_EQ(Title(doc), untitled + "*") << "one star only";
    EXPECT_TRUE(vorn::RecordOf(doc)->DocModified);
    // With a document open the frame carries hMenuFrameChild; once the last one is closed it goes
    // back to hMenuFrame, which the test on numbering checks.
    EXPECT_EQ(GetMenu(hdFrame), hMenuFrameChild);
}

// Only the number of segments is compared, not their lengths: the insertion must bring it to four
// or more, the shifted letter must leave it as it is, and the deletion must lower it.
TEST_F(Editor, PlainLettersReachTheCommandsWhereverTheFocusIs)
{
    HWND doc = New();
    ASSERT_EQ(GetFocus(), LoopOf(doc).pFirst->hWnd) << "the focus is on a segment window";
    Key('A');  // insert at the first segment: 1, 1 becomes 1, 1, 1, 1 before the closing
    EXPECT_GE(Lengths(doc).size(), 4u);
    const auto afterInsert = Lengths(doc).size();
    Key('A', KEY_SHIFT);  // a letter with Shift is no accelerator
    EXPECT_EQ(Lengths(doc).size(), afterInsert);
    Key(VK_F4);  // delete, by its function key
    EXPECT_LT(Lengths(doc).size(), afterInsert);
}

TEST_F(Editor, ArrowsWheelAndCollapseOnTheActiveSegment)
{
    HWND doc = New();
    Ligne* first = LoopOf(doc).pFirst;
    Key(VK_LEFT);  // 1 - 1 = 0 becomes -1
    EXPECT_EQ(first->Length, -1);
    // The way back skips zero too: -1 + 1 = 0 becomes 1. A segment of length 0 would have no
    // direction, so the sign changes in one step.
    Key(VK_UP);
    EXPECT_EQ(first->Length, 1);
    host.wheel(first->hWnd, 120);
    Pump();
    EXPECT_EQ(first->Length, 2);
    // With Control held the same wheel notch acts on the drawing unit and leaves the length at 2.
    // UnitY is the negative of UnitX because window coordinates grow downwards while the loop's
    // grow upwards; the two must change together.
    host.wheel(first->hWnd, 120, KEY_CONTROL);
    Pump();
    EXPECT_EQ(LoopOf(doc).UnitX, 55);
    EXPECT_EQ(LoopOf(doc).UnitY, -55);
    host.doubleClick(first->hWnd, 2, 2);
    Pump();
    EXPECT_TRUE(first->Collapsed);
    Key(VK_RIGHT);  // refused by a collapsed segment
    EXPECT_EQ(first->Length, 2);
}

// Numbers are compared with the first title's, not with a constant, so the test does not depend on
// where the counter stands when it starts. Closing gives no number back: after first and first + 1
// are closed, the next document is first + 2.
TEST_F(Editor, NewTwiceCloseBothNewAgainCountsOn)
{
    HWND a = New();
    const int first = TitleNumber(Title(a));
    HWND b = New();
    EXPECT_EQ(TitleNumber(Title(b)), first + 1);
    SendMessageA(b, WM_CLOSE, 0, 0);
    SendMessageA(a, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_EQ(GetMenu(hdFrame), hMenuFrame);
    HWND c = New();
    EXPECT_EQ(TitleNumber(Title(c)), first + 2);
}

// ---------------------------------------------------------------- opening

TEST_F(Editor, OpenFromTheCommandLine)
{
    // One byte per segment: the high bit is the sign and the low seven bits the size, so 0x02 is 2
    // and 0x82 is -2, as the lengths read back below show.
    const path file = WriteLoop("carré 2.qv", {0x02, 0x02, 0x82, 0x82});
    // The quotes are part of what OpenCommandLine expects; a bare path opens nothing, as the
    // unquoted case below shows. The text is built in a local string so that the call gets a
    // writable buffer.
    std::string quoted = "\"" + file.string() + "\"";
    vorn::OpenCommandLine(quoted.data());
    Pump();
    HWND doc = Active();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Title(doc), "carré 2.qv");
    EXPECT_EQ(Lengths(doc), (std::vector<int>{2, 2, -2, -2}));
    EXPECT_FALSE(vorn::RecordOf(doc)->DocModified);
    EXPECT_STREQ(vorn::RecordOf(doc)->DocPath, file.c_str());
    EXPECT_TRUE(host.boxes().empty());
}

// The name has no folder, so it is looked up from the current directory, which is moved to the
// test folder for the call. The title is then the whole name, there being no slash to cut it
// after.
TEST_F(Editor, ACommandLineWithoutAnySlashIsItsOwnTitle)
{
    const path file = WriteLoop("sans.qv", {0x01, 0x01, 0x81, 0x81});
    const path cwd = apptest::fs::current_path();
    apptest::fs::current_path(dir);
    char line[] = "\"sans.qv\"";
    vorn::OpenCommandLine(line);
    Pump();
    // Put back before the assertions: a failed ASSERT leaves the test at once, and the later tests
    // would otherwise run in this folder.
    apptest::fs::current_path(cwd);
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Title(Active()), "sans.qv");
}

TEST_F(Editor, AnUnquotedCommandLineLosesItsEndsAndFailsWithTheLoadersBoxes)
{
    const path file = WriteLoop("b.qv", {0x01, 0x01, 0x81, 0x81});
    std::string unquoted = file.string();
    vorn::OpenCommandLine(unquoted.data());
    Pump();
    EXPECT_EQ(Active(), nullptr);
    EXPECT_EQ(DocumentCount(), 0);
    ASSERT_GE(host.boxes().size(), 2u);
    const auto& last = host.boxes().back();
    // The last box is the frame's, shown after the loader has reported its own failure, so the
    // order of the boxes is checked as well as their number.
    EXPECT_EQ(last.text.rfind("CreateMDIChild Faild ", 0), 0u);
    EXPECT_EQ(last.caption, "Erreur");
    EXPECT_EQ(last.owner, hdFrame);
    EXPECT_TRUE(BoxShown("LoadLacet Failed"));
}

// Every file named on the command line opens, or gets the boxes of any file
// that cannot be opened: short names too. A path too long is refused whole.
TEST_F(Editor, ShortNamesOpenAndLongPathsAreRefusedWhole)
{
    WriteLoop("ab", {0x01, 0x01, 0x81, 0x81});
    const path cwd = apptest::fs::current_path();
    apptest::fs::current_path(dir);
    char two[] = "\"ab\"";
    vorn::OpenCommandLine(two);
    Pump();
    ASSERT_EQ(DocumentCount(), 1);
    EXPECT_EQ(Title(Active()), "ab");
    EXPECT_EQ(Lengths(Active()), (std::vector<int>{1, 1, -1, -1}));
    EXPECT_TRUE(host.boxes().empty());

    for (const char* missing : {"\"a\"", "\"\"", "x"}) {
        SCOPED_TRACE(missing);
        // The list of boxes grows through the whole test, so each round counts from where it
        // stood: 0, 3, then 6 when every round adds its three boxes.
        const std::size_t from = host.boxes().size();
        std::string line = missing;
        vorn::OpenCommandLine(line.data());
        Pump();
        EXPECT_EQ(DocumentCount(), 1);
        // An ASSERT, not an EXPECT, because the three lines after it index the new boxes and would
        // read past the end if fewer had come. The order is fixed: two boxes from the loading,
        // then the frame's.
        ASSERT_EQ(host.boxes().size(), from + 3);
        EXPECT_EQ(host.boxes()[from].text.rfind("LoadLacet Failed ", 0), 0u);
        EXPECT_EQ(host.boxes()[from + 1].text, "LoadLacet Failed");
        EXPECT_EQ(host.boxes()[from + 2].text.rfind("CreateMDIChild Faild ", 0), 0u);
    }
    apptest::fs::current_path(cwd);

    const std::size_t from = host.boxes().size();
    std::string tooLong = "\"/" + std::string(300, 'x') + ".qv\"";
    // The message is sent straight to the frame with a pointer to the text, here 304 characters
    // between the quotes. SendMessage returns only once the message is handled, so the local
    // string outlives its use.
    SendMessageA(hdFrame, WM_OPENCMDLINE, 0, reinterpret_cast<LPARAM>(tooLong.c_str()));
    Pump();
    EXPECT_EQ(DocumentCount(), 1);
    // Exactly one box: the path is refused before any loading is tried, so none of the three boxes
    // of a missing file appears.
    ASSERT_EQ(host.boxes().size(), from + 1);
    EXPECT_EQ(host.boxes()[from].text.rfind("Chemin trop long", 0), 0u);
}

TEST_F(Editor, OpenFromTheMenu)
{
    const path file = WriteLoop("menu.qv", {0x03, 0x01, 0x83, 0x81});
    // paths holds the answers for the coming file dialogs, one taken by each. The first command
    // uses this one up, so the second finds none and counts as cancelled.
    paths = {file.string()};
    Command(vorn::IDM_OPEN);
    Pump();
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Title(Active()), "menu.qv");
    EXPECT_EQ(Lengths(Active()), (std::vector<int>{3, 1, -3, -1}));

    // Cancelled: the open dialog's own box, nothing opened.
    Command(vorn::IDM_OPEN);
    Pump();
    EXPECT_EQ(DocumentCount(), 1);
    EXPECT_TRUE(BoxShown("GetOpenFileName Faild "));

    // A file that cannot be loaded: no window, and the frame says so.
    const path bad = WriteLoop("bad.qv", {});
    // The file is written and then removed, which leaves a well-formed path in an existing folder
    // with nothing behind it: the dialog succeeds and the loading fails.
    apptest::fs::remove(bad);
    paths = {bad.string()};
    Command(vorn::IDM_OPEN);
    Pump();
    EXPECT_EQ(DocumentCount(), 1);
    EXPECT_TRUE(BoxShown("LoadLacet Failed"));
    EXPECT_EQ(host.boxes().back().text.rfind("CreateMDIChild Faild ", 0), 0u);
}

TEST_F(Editor, ALongTitleIsCutTo49CharactersWhenTheStarComes)
{
    const std::string name = std::string(57, 'n') + ".qv";  // 60 characters
    const path file = WriteLoop(name, {0x02, 0x02, 0x82, 0x82});
    std::string line = "\"" + file.string() + "\"";
    vorn::OpenCommandLine(line.data());
    Pump();
    HWND doc = Active();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Title(doc), name);
    Key(VK_RIGHT);
    // The opened title is whole at 60 characters; the first change cuts it to 49 and adds the
    // star, 50 in all. With 57 letters before the dot, the extension is lost from the title.
    EXPECT_EQ(Title(doc), name.substr(0, 49) + "*");
}

TEST_F(Editor, ARightClickMovesTheStartAndAResizeCentresItAgain)
{
    HWND doc = New();
    host.rightClick(doc, 30, 40);
    Pump();
    EXPECT_EQ(LoopOf(doc).StartX, 30);
    EXPECT_EQ(LoopOf(doc).StartY, 40);
    MoveWindow(doc, 0, 0, 300, 250, TRUE);
    Pump();
    RECT client{};
    // The client area is read back rather than taken as 300 x 250, because the window's border and
    // title bar take part of that size. The halves are whole-number divisions, as in the expected
    // start point.
    GetClientRect(doc, &client);
    EXPECT_EQ(LoopOf(doc).StartX, client.right / 2);
    EXPECT_EQ(LoopOf(doc).StartY, client.bottom / 2);
}

// ---------------------------------------------------------------- saving

TEST_F(Editor, SaveAsksForAPathOnceAndClearsTheStar)
{
    HWND doc = New();
    Key(VK_RIGHT);
    const path file = dir / "neuf.qv";
    paths = {file.string()};
    Key('S', KEY_CONTROL);
    EXPECT_EQ(Title(doc), "neuf.qv");
    EXPECT_FALSE(vorn::RecordOf(doc)->DocModified);
    const auto bytes = ReadBytes(file);
    // A file holds one byte per segment, without header or trailer, so its size equals the number
    // of lengths. The first byte is 2 because the key press took the first segment from 1 to 2.
    EXPECT_EQ(bytes.size(), Lengths(doc).size());
    EXPECT_EQ(bytes.front(), 0x02);

    Key(VK_RIGHT);
    EXPECT_EQ(Title(doc), "neuf.qv*");
    Key('S', KEY_CONTROL);  // no dialog this time
    // Still one dialog after two saves: the second save reuses the path the first one stored in
    // the document.
    EXPECT_EQ(host.fileDialogs().size(), 1u);
    EXPECT_EQ(ReadBytes(file).front(), 0x03);
    EXPECT_EQ(Title(doc), "neuf.qv");
}

// Unlike Save, Save as asks even when the document already has a path. Both files remain, and the
// path and title follow the last one chosen.
TEST_F(Editor, SaveAsAlwaysAsks)
{
    HWND doc = New();
    Key(VK_RIGHT);
    paths = {(dir / "un.qv").string(), (dir / "deux.qv").string()};
    Key('S', KEY_CONTROL | KEY_SHIFT);
    Key('S', KEY_CONTROL | KEY_SHIFT);
    EXPECT_EQ(host.fileDialogs().size(), 2u);
    EXPECT_EQ(Title(doc), "deux.qv");
    EXPECT_TRUE(apptest::fs::exists(dir / "un.qv"));
    EXPECT_TRUE(apptest::fs::exists(dir / "deux.qv"));
    EXPECT_STREQ(vorn::RecordOf(doc)->DocPath, (dir / "deux.qv").c_str());
}

TEST_F(Editor, ACancelledSaveDialogChangesNothingAndTheFrameDoesNotAct)
{
    HWND doc = New();
    Key(VK_RIGHT);
    const std::string title = Title(doc);
    // A cancelled dialog still returns 1, meaning the document has handled the command, whereas a
    // write that fails returns 0, as the next test shows. A caller can so tell the two apart.
    EXPECT_EQ(SendMessageA(doc, WM_COMMAND, vorn::IDM_SAVE, 0), 1);
    EXPECT_TRUE(BoxShown("GetSaveFileName Faild "));
    EXPECT_EQ(Title(doc), title);
    // The path stays empty, so the document is still untitled and the next Save asks again.
    EXPECT_EQ(vorn::RecordOf(doc)->DocPath[0], '\0');
    EXPECT_TRUE(vorn::RecordOf(doc)->DocModified);
}

TEST_F(Editor, AFailedWriteIsReportedAndSaveGivesZero)
{
    HWND doc = New();
    Key(VK_RIGHT);
    // The folder "nowhere" is not created, so the dialog gives a path that is accepted but the
    // file cannot be written there. The test after this one relies on the same arrangement.
    paths = {(dir / "nowhere" / "x.qv").string()};
    EXPECT_EQ(SendMessageA(doc, WM_COMMAND, vorn::IDM_SAVE, 0), 0);
    EXPECT_TRUE(BoxShown("SaveLacet Failed"));
    EXPECT_TRUE(vorn::RecordOf(doc)->DocModified);
    EXPECT_EQ(Title(doc), "x.qv*") << "the path chosen is kept, and so is the star";
}

// Whatever asked for the save, a new name chosen for a save that then
// failed keeps the document's "*": the title never looks saved while
// nothing was written. The path chosen is kept for the next Save.
TEST_F(Editor, AFailedSaveKeepsTheStarUnderTheNewName)
{
    // Four ways to reach the same failing save. The last two pass through a question first, so
    // they queue IDYES before acting; the close must also return 1 and leave the window open, or
    // the unsaved loop would be lost.
    const struct {
        const char* what;
        std::function<void(HWND)> act;
    } cases[] = {
        {"Save", [this](HWND) { Key('S', KEY_CONTROL); }},
        {"Save as", [this](HWND) { Key('S', KEY_CONTROL | KEY_SHIFT); }},
        {"the close question",
         [this](HWND doc) {
             answers = {IDYES};
             EXPECT_EQ(SendMessageA(doc, WM_CLOSE, 0, 0), 1);
         }},
        {"the random loop question",
         [this](HWND) {
             answers = {IDYES};
             Command(vorn::IDM_RANDOM);
         }},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND doc = New();
        Key(VK_RIGHT);
        // A new name for each round, x1.qv to x4.qv, so a title or path left over from an earlier
        // round cannot satisfy the checks.
        const std::string name = "x" + std::to_string(++k) + ".qv";
        const path chosen = dir / "nowhere" / name;
        paths = {chosen.string()};
        const std::size_t boxes = host.boxes().size();
        c.act(doc);
        Pump();
        ASSERT_TRUE(IsWindow(doc));
        EXPECT_TRUE(BoxShown("SaveLacet Failed"));
        EXPECT_GT(host.boxes().size(), boxes);
        EXPECT_EQ(Title(doc), name + "*");
        EXPECT_TRUE(vorn::RecordOf(doc)->DocModified);
        EXPECT_STREQ(vorn::RecordOf(doc)->DocPath, chosen.c_str());
        // The queued path has been taken, which shows that the save dialog really came up on this
        // way in.
        EXPECT_TRUE(paths.empty());
    }
}

// A document opened through a link is saved to the link's target: the link
// stays a link, and the target holds the edited loop.
TEST_F(Editor, SavingThroughALinkKeepsTheLink)
{
    apptest::fs::create_directories(dir / "real");
    WriteLoop("real/a.qv", {0x01, 0x01, 0x81, 0x81});
    // The link's target is relative, and so is resolved from the link's own folder, not from the
    // current directory.
    apptest::fs::create_symlink("real/a.qv", dir / "link.qv");
    std::string line = "\"" + (dir / "link.qv").string() + "\"";
    vorn::OpenCommandLine(line.data());
    Pump();
    HWND doc = Active();
    ASSERT_NE(doc, nullptr);
    Key(VK_RIGHT);
    Key('S', KEY_CONTROL);
    EXPECT_EQ(Title(doc), "link.qv");
    // Writing a new file and renaming it over the opened name would turn the link into a plain
    // file and leave the target as it was; this check and the bytes of the target catch both.
    EXPECT_TRUE(apptest::fs::is_symlink(dir / "link.qv"));
    // The expected bytes come from the chain as it stands after the edit, since a change to one
    // segment may alter others. The check on the first byte ties them to the edit itself: 1 became
    // 2.
    std::vector<unsigned char> expected;
    for (int length : Lengths(doc)) {
        expected.push_back(vorn::EncodeLength(length));
    }
    EXPECT_EQ(ReadBytes(dir / "real" / "a.qv"), expected);
    EXPECT_EQ(expected.front(), 0x02);
}

// Removing a segment inside the chain adds its neighbours' lengths; a sum
// past what a loop file holds is refused with a box, and nothing changes.
TEST_F(Editor, ARemovalPastWhatAFileHoldsIsRefused)
{
    // Removing segment 1 joins segments 0 and 2. The limit is 127 either way, seven bits beside
    // the sign, so the cases stand on both sides of it: 100 + 28 = 128 is refused and 100 + 27 =
    // 127 is accepted, and the same with negative lengths.
    const struct {
        std::vector<unsigned char> bytes;  // segment 1 is removed
        bool refused;
    } cases[] = {
        {{100, 3, 28, 3}, true},                 // 128
        {{0x80 | 100, 3, 0x80 | 28, 3}, true},   // -128
        {{100, 3, 27, 3}, false},                // 127
        {{0x80 | 100, 3, 0x80 | 27, 3}, false},  // -127
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(k);
        const path file = WriteLoop("merge" + std::to_string(++k) + ".qv", c.bytes);
        std::string line = "\"" + file.string() + "\"";
        vorn::OpenCommandLine(line.data());
        Pump();
        HWND doc = Active();
        ASSERT_NE(doc, nullptr);
        Key(VK_TAB);  // the second segment
        // Guards the whole case: if Tab had not moved the selection, the deletion would hit the
        // first segment, where no two neighbours are joined.
        ASSERT_EQ(LoopOf(doc).GetActive(), LoopOf(doc).pFirst->pNext);
        const std::vector<int> before = Lengths(doc);
        const std::size_t boxes = host.boxes().size();
        Key(VK_F4);
        if (c.refused) {
            ASSERT_EQ(host.boxes().size(), boxes + 1);
            EXPECT_EQ(host.boxes().back().text,
                      "Suppression impossible : la longueur dépasserait 127");
            EXPECT_EQ(host.boxes().back().caption, "Erreur");
            EXPECT_EQ(host.boxes().back().owner, hdFrame);
            EXPECT_EQ(Lengths(doc), before);
            EXPECT_FALSE(vorn::RecordOf(doc)->DocModified);
        } else {
            EXPECT_EQ(host.boxes().size(), boxes);
            EXPECT_EQ(Lengths(doc).front(), before[0] + before[2]);
            EXPECT_TRUE(vorn::RecordOf(doc)->DocModified);
        }
        // Clearing the mark lets the close go through without its question, for which no answer is
        // queued here.
        vorn::RecordOf(doc)->DocModified = false;
        SendMessageA(doc, WM_CLOSE, 0, 0);
        Pump();
    }
}

// A file of random bytes opens with closing segments longer than a byte
// holds; after an edit it is saved all the same, and opens again to the
// very loop that was saved.
TEST_F(Editor, ARandomBytesFileEditedAndSavedOpensToTheSameLoop)
{
    // The seed is fixed and the standard defines the sequence of mt19937, so every run tries the
    // same files in the same order.
    std::mt19937 random(7);
    std::vector<unsigned char> bytes;
    // Looks only at segments the loader added to close the chain. Those read from the file cannot
    // pass 127, since each comes from one byte.
    const auto closingTooLong = [this](HWND doc) {
        for (Ligne* l = LoopOf(doc).pFirst; l; l = l->pNext) {
            if (l->AutoAdded && (l->Length > 127 || l->Length < -127)) {
                return true;
            }
        }
        return false;
    };
    HWND doc = nullptr;
    // Tries up to 50 random files of 40 bytes until one opens with a closing segment past a byte.
    // A document that does not suit is closed and doc set back to null, which keeps the loop
    // going; the one that suits stays open for the rest of the test.
    for (int attempt = 0; attempt < 50 && doc == nullptr; ++attempt) {
        bytes.assign(40, 0);
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(random());
        }
        const path file = WriteLoop("random.qv", bytes);
        std::string line = "\"" + file.string() + "\"";
        vorn::OpenCommandLine(line.data());
        Pump();
        doc = Active();
        ASSERT_NE(doc, nullptr);
        if (!closingTooLong(doc)) {
            SendMessageA(doc, WM_CLOSE, 0, 0);
            Pump();
            doc = nullptr;
        }
    }
    // Without this the test could go on with no suitable document; it fails by name instead.
    ASSERT_NE(doc, nullptr) << "no random file with a closing segment past a byte";
    Key(VK_RIGHT);  // an edit of the first segment
    ASSERT_TRUE(vorn::RecordOf(doc)->DocModified);
    const std::size_t boxes = host.boxes().size();
    Key('S', KEY_CONTROL);
    // No box means that the save was neither refused nor failed. The streamed text is evaluated
    // only when the check fails, which takes at least one new box, so back() has something to
    // read.
    EXPECT_EQ(host.boxes().size(), boxes) << host.boxes().back().text;
    EXPECT_FALSE(vorn::RecordOf(doc)->DocModified);
    // Read after the save, so that the comparison is with the chain as the save left it. The
    // document must then be closed, or Active() could be this window and not the reopened file.
    const std::vector<int> saved = Lengths(doc);
    SendMessageA(doc, WM_CLOSE, 0, 0);
    Pump();
    ASSERT_EQ(DocumentCount(), 0);

    std::string line = "\"" + (dir / "random.qv").string() + "\"";
    vorn::OpenCommandLine(line.data());
    Pump();
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Lengths(Active()), saved);
}

// ---------------------------------------------------------------- closing

TEST_F(Editor, ClosingAModifiedDocumentAsks)
{
    struct Case {
        const char* what;
        int answer;
        std::string path;  // for Yes: the save dialog's answer
        bool stays;
    };
    // The document goes away only when the user gives up the changes or they are really written; a
    // Yes followed by a cancelled save dialog counts as a cancelled close.
    const Case cases[] = {
        {"Cancel", IDCANCEL, "", true},
        {"No", IDNO, "", false},
        {"Yes, saved", IDYES, "oui.qv", false},
        {"Yes, then the save dialog cancelled", IDYES, "", true},
    };
    for (const auto& c : cases) {
        HWND doc = New();
        Key(VK_RIGHT);
        const std::string title = Title(doc);
        answers = {c.answer};
        // A case without a file name queues an empty answer instead of a joined path, because
        // joining an empty name to dir would give the folder itself.
        paths = {c.path.empty() ? std::string() : (dir / c.path).string()};
        const std::size_t boxesBefore = host.boxes().size();
        // Counted before the close, since the window and its loop may be gone when the size of the
        // written file is checked.
        const std::size_t segments = Lengths(doc).size();
        SendMessageA(doc, WM_CLOSE, 0, 0);
        Pump();
        ASSERT_GT(host.boxes().size(), boxesBefore) << c.what;
        // The question is the first box after the close, hence the index taken beforehand; a
        // cancelled save dialog adds its own box after it. The title in the text still carries its
        // star.
        const auto& question = host.boxes()[boxesBefore];
        EXPECT_EQ(question.text, "Voulez vous enregistrer " + title + " ?") << c.what;
        EXPECT_EQ(question.caption, title) << c.what;
        EXPECT_EQ(question.type, MB_YESNOCANCEL) << c.what;
        EXPECT_EQ(question.owner, hdFrame) << c.what;
        EXPECT_EQ(IsWindow(doc) != 0, c.stays) << c.what;
        if (!c.path.empty()) {
            EXPECT_EQ(ReadBytes(dir / c.path).size(), segments) << c.what;
        }
        // Documents that stayed are closed here without a question, and unused answers are
        // dropped, so that nothing carries over into the next case.
        if (IsWindow(doc)) {
            vorn::RecordOf(doc)->DocModified = false;
            SendMessageA(doc, WM_CLOSE, 0, 0);
        }
        paths.clear();
        answers.clear();
    }
}

TEST_F(Editor, QuittingAsksTheActiveDocumentFirstAndStopsAtCancel)
{
    HWND docs[3];
    for (HWND& d : docs) {
        d = New();
        Key(VK_RIGHT);
    }
    ASSERT_EQ(Active(), docs[2]);
    // No closes the active document, then Cancel at the next question stops everything: two
    // questions for three modified documents, and the third is not asked about. Which document
    // comes second is left open; only that its title differs is checked.
    answers = {IDNO, IDCANCEL};
    Command(vorn::IDM_QUIT);
    Pump();
    EXPECT_FALSE(IsWindow(docs[2]));
    EXPECT_TRUE(IsWindow(hdFrame));
    EXPECT_EQ(DocumentCount(), 2);
    EXPECT_FALSE(quit);
    ASSERT_EQ(host.boxes().size(), 2u);
    EXPECT_NE(host.boxes()[0].caption, host.boxes()[1].caption);
}

TEST_F(Editor, QuittingWithNothingModifiedEndsTheLoop)
{
    New();
    New();
    Command(vorn::IDM_QUIT);
    Pump();
    EXPECT_FALSE(IsWindow(hdFrame));
    EXPECT_TRUE(quit);
    EXPECT_TRUE(host.boxes().empty());
}

// ---------------------------------------------------------------- commands

TEST_F(Editor, SquareCommandsDoNothingOnAnInvalidLoop)
{
    HWND doc = New();
    Lacet& loop = LoopOf(doc);
    // The test rests on this: a new document's loop has not been worked out yet, so it counts as
    // invalid although its lengths are 1, 1.
    ASSERT_FALSE(loop.Valide) << "the default loop is not updated";
    const bool hide = loop.HideCarre;
    const UINT showState = GetMenuState(hMenuFrameChild, vorn::IDM_SHOWCARRE, MF_BYCOMMAND);
    // Each of the three square commands is tried by its function key and by its letter. The list's
    // type is spelled out because it mixes int constants and characters, from which no common type
    // can be deduced.
    for (int vk : std::initializer_list<int>{VK_F5, VK_F3, VK_F6, 'V', 'S', 'B'}) {
        Key(vk);
    }
    EXPECT_EQ(loop.HideCarre, hide);
    EXPECT_EQ(loop.CurrentCarre, 0);
    EXPECT_FALSE(loop.LockCarre);
    EXPECT_EQ(GetMenuState(hMenuFrameChild, vorn::IDM_SHOWCARRE, MF_BYCOMMAND), showState);
    EXPECT_EQ(SendMessageA(doc, WM_COMMAND, vorn::IDM_NEXTCARRE, 0), 1)
        << "handled, so the frame does not act";
}

TEST_F(Editor, SquareCommandsOnAValidLoop)
{
    HWND doc = OpenSquareLoop();
    Lacet& loop = LoopOf(doc);
    ASSERT_TRUE(loop.Valide);
    ASSERT_EQ(loop.ListCarre.size(), 2u);
    Key(VK_F5);
    EXPECT_FALSE(loop.HideCarre);
    EXPECT_TRUE(GetMenuState(hMenuFrameChild, vorn::IDM_SHOWCARRE, MF_BYCOMMAND) & MF_CHECKED);
    Key(VK_F6);
    EXPECT_TRUE(loop.LockCarre);
    // Locking keeps the square that is current at that moment, here the first one, index 0.
    EXPECT_TRUE(loop.KeptCarre == loop.ListCarre[0]);
    char text[64] = {};
    GetMenuStringA(hMenuCarre, 3, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Bloquer\t(F6/B)");
    EXPECT_TRUE(GetMenuState(hMenuCarre, 3, MF_BYPOSITION) & MF_CHECKED);
    Key('S');
    EXPECT_EQ(loop.CurrentCarre, 1);
    host.key('S');  // on the last square: the next painting shows the first
    MSG msg;
    // The filter takes key presses only and leaves the pending painting in the queue. Pump would
    // run both, and the state between them could not be seen.
    while (PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
        vorn::Dispatch(msg);
    }
    // With two squares the valid indexes are 0 and 1, so 2 is one past the end. CurrentCarre may
    // hold that value until the next painting puts it back to 0; code reading it in between must
    // allow for it.
    EXPECT_EQ(loop.CurrentCarre, 2);
    Pump();
    EXPECT_EQ(loop.CurrentCarre, 0) << "wrapped by the painting";
}

TEST_F(Editor, TheMenuBarClickRefreshesTheSquareItems)
{
    New();
    SendMessageA(hdFrame, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, 0);
    char text[64] = {};
    GetMenuStringA(hMenuCarre, 2, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Next\t(F3/S)");
    EXPECT_TRUE(GetMenuState(hMenuCarre, 0, MF_BYPOSITION) & MF_GRAYED) << "invalid loop";
    HWND doc = OpenSquareLoop();
    // Set directly on the loop and not through the command, so the check mark can only come from
    // the refresh done at the menu bar click.
    LoopOf(doc).HideCarre = false;
    SendMessageA(hdFrame, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, 0);
    GetMenuStringA(hMenuCarre, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Afficher\t(F5/V)");
    const UINT state = GetMenuState(hMenuCarre, 0, MF_BYPOSITION);
    EXPECT_FALSE(state & MF_GRAYED);
    EXPECT_TRUE(state & MF_CHECKED);
}

// One mark serves all documents and each press flips it. The first press turns it on and hides the
// first document's segments; the second, made in another document, turns it off and applies that
// there, so the new segments stay visible.
TEST_F(Editor, HideMarkIsSharedByTheDocuments)
{
    HWND first = New();
    Key('C');
    EXPECT_TRUE(LoopOf(first).HideLignes);
    EXPECT_FALSE(IsWindowVisible(LoopOf(first).pFirst->hWnd));
    HWND second = New();
    Key('C');
    EXPECT_FALSE(LoopOf(second).HideLignes);
    EXPECT_TRUE(IsWindowVisible(LoopOf(second).pFirst->hWnd));
    EXPECT_FALSE(GetMenuState(hMenuFrameChild, vorn::IDM_HIDELIGNES, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(Editor, WithoutADocumentTheDocumentKeysDoNothing)
{
    for (int vk : std::initializer_list<int>{VK_F2, VK_F4, VK_F5, 'A', 'C'}) {
        Key(vk);
    }
    Key('S', KEY_CONTROL);
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_TRUE(host.boxes().empty());
    EXPECT_TRUE(host.fileDialogs().empty());
}

TEST_F(Editor, TheUnitDialogSetsTheUnitWithoutMarkingTheDocument)
{
    HWND doc = New();
    // The steps are queued before the command because the dialog is answered while Command is
    // still running. OptHwnd is read when a step runs, by which time it names the open dialog.
    host.script([] { SetDlgItemTextA(OptHwnd, vorn::IDC_NUMBER, "35"); });
    host.script([this] { host.click(GetDlgItem(OptHwnd, vorn::IDC_OKBUTTON), 2, 2); });
    Command(vorn::IDM_UNITS);
    EXPECT_EQ(LoopOf(doc).UnitX, 35);
    EXPECT_EQ(LoopOf(doc).UnitY, -35);
    EXPECT_FALSE(vorn::RecordOf(doc)->DocModified);

    // A number that no drawing can carry is refused and the unit stays.
    host.script([] { SetDlgItemTextA(OptHwnd, vorn::IDC_NUMBER, "3000000000"); });
    host.script([this] { host.click(GetDlgItem(OptHwnd, vorn::IDC_OKBUTTON), 2, 2); });
    Command(vorn::IDM_UNITS);
    // 3000000000 is more than a signed 32-bit int holds (2147483647). The unit keeps the 35 set by
    // the first half of the test.
    EXPECT_EQ(LoopOf(doc).UnitX, 35);
    EXPECT_TRUE(BoxShown("Unitées hors limites"));
}

TEST_F(Editor, TheNoSquareWarningComesOnceAfterThePainting)
{
    HWND doc = New();
    Key('D');  // 1, 1 loses its first segment
    Key('D');  // and its only one: the empty chain is valid and has no square
    Pump();
    // The warnings are counted by their text, but the last check compares the total number of
    // boxes with that count, so no other box may have come either.
    std::size_t warnings = 0;
    for (const auto& b : host.boxes()) {
        if (b.text == "Le lacet contient aucun carré") {
            ++warnings;
            EXPECT_EQ(b.caption, "QVorn");
            EXPECT_EQ(b.type, MB_ICONWARNING | MB_OK);
            EXPECT_EQ(b.owner, nullptr);
        }
    }
    EXPECT_EQ(warnings, 1u);
    // Repaints without an update ask no more.
    InvalidateRect(doc, nullptr, TRUE);
    Pump();
    InvalidateRect(doc, nullptr, TRUE);
    Pump();
    EXPECT_EQ(host.boxes().size(), warnings);
}

// ---------------------------------------------------------------- random loops

class RandomLoop : public Editor {
protected:
    // The options and the clock are reached through free functions and outlive a test, so they are
    // reset both before and after. A clock left behind could call into a watcher that no longer
    // exists.
    void SetUp() override
    {
        Editor::SetUp();
        vorn::RandomLoopOptions() = {};
        vorn::SetProgressClock({});
    }
    void TearDown() override
    {
        vorn::RandomLoopOptions() = {};
        vorn::SetProgressClock({});
        Editor::TearDown();
    }
    // The dialog answered with `typed` and OK (empty: the close box).
    void AnswerDialog(const char* typed)
    {
        // Two steps for one opening of the dialog: the first checks the starting value and types,
        // the second presses OK or closes. The pointer itself is captured, so the text must live
        // until the steps have run; the callers pass literals.
        host.script([typed] {
            EXPECT_EQ(GetDlgItemInt(OptHwnd, vorn::IDC_NUMBER, nullptr, FALSE), 4u)
                << "the dialog starts at 4";
            if (typed != nullptr) {
                SetDlgItemTextA(OptHwnd, vorn::IDC_NUMBER, typed);
            }
        });
        host.script([this, typed] {
            if (typed != nullptr) {
                host.click(GetDlgItem(OptHwnd, vorn::IDC_OKBUTTON), 2, 2);
            } else {
                vorn::platform::hostCloseRequest(OptHwnd);
            }
        });
    }
};

TEST_F(RandomLoop, ASuccessReplacesTheLoopAndMarksTheDocument)
{
    HWND doc = New();
    AnswerDialog("7");
    EXPECT_EQ(Command(vorn::IDM_RANDOM), 1);
    Pump();
    const auto lengths = Lengths(doc);
    EXPECT_GE(lengths.size(), 7u);
    // Only the first seven segments are drawn at random, nonzero and at most 5 long either way.
    // Those after them close the loop and may be longer, so they are not bounded here.
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_NE(lengths[i], 0);
        EXPECT_LE(std::abs(lengths[i]), 5);
    }
    EXPECT_TRUE(vorn::RecordOf(doc)->DocModified);
    EXPECT_EQ(Title(doc).back(), '*');
    EXPECT_NE(GetFocus(), nullptr);
    EXPECT_EQ(vorn::ProgressWindow(), nullptr);
}

TEST_F(RandomLoop, CancelAtTheQuestionOrBelowFourLeavesTheLoop)
{
    HWND doc = New();
    Key(VK_RIGHT);
    const auto before = Lengths(doc);
    // No dialog steps are queued for this round: Cancel at the question must stop the command
    // before the number is asked for.
    answers = {IDCANCEL};
    Command(vorn::IDM_RANDOM);
    EXPECT_EQ(host.boxes().back().text,
              "Voulez vous enregistrer " + Title(doc) + " avant de générer un lacet aleatoire ?");
    EXPECT_EQ(host.boxes().back().type, MB_YESNOCANCEL);
    EXPECT_EQ(Lengths(doc), before);

    answers = {IDNO};
    AnswerDialog("3");
    Command(vorn::IDM_RANDOM);
    EXPECT_EQ(Lengths(doc), before);

    answers = {IDNO};
    AnswerDialog(nullptr);  // the close box gives 0
    Command(vorn::IDM_RANDOM);
    EXPECT_EQ(Lengths(doc), before);
    // No step left over proves that both dialogs were really opened, so the unchanged loop is not
    // due to the command having stopped earlier.
    EXPECT_EQ(host.pendingSteps(), 0u);
}

TEST_F(RandomLoop, YesSavesFirstAndAnAbandonedSaveStops)
{
    HWND doc = New();
    Key(VK_RIGHT);
    const auto before = Lengths(doc);
    answers = {IDYES};  // then the save dialog is cancelled
    Command(vorn::IDM_RANDOM);
    EXPECT_EQ(Lengths(doc), before);
    EXPECT_TRUE(BoxShown("GetSaveFileName Faild "));

    answers = {IDYES};
    paths = {(dir / "avant.qv").string()};
    AnswerDialog("5");
    Command(vorn::IDM_RANDOM);
    // The file holds the loop as it was before the generation. The random loop then counts as a
    // new change, hence the star after the new name.
    EXPECT_EQ(ReadBytes(dir / "avant.qv").size(), before.size());
    EXPECT_GE(Lengths(doc).size(), 5u);
    EXPECT_EQ(Title(doc), "avant.qv*");
}

// A clock for the progress code that passes the delay at its second look;
// once the progress window is there, the scripted user reads it and presses
// its Cancel.
class CancelWatcher {
public:
    explicit CancelWatcher(vorn::platform::headless::HeadlessHost& host) : host_(host) {}
    DWORD Look()
    {
        // Time moves only when the progress code looks at the clock, 700 for each look, so the
        // test does not depend on the machine's speed.
        now_ += 700;
        HWND progress = vorn::ProgressWindow();
        // First stage, once per watcher: a paintsBefore below zero means that no painting has been
        // asked for yet. The look returns early so that the generation has a chance to let the
        // document paint before Cancel is pressed. Without a document this stage is skipped.
        if (progress != nullptr && doc != nullptr && paintsBefore < 0) {
            // First the document is asked to paint while the walk runs;
            // Cancel waits for the look after that painting.
            paintsBefore = host_.paintCount(doc);
            InvalidateRect(doc, nullptr, TRUE);
            return now_;
        }
        // Second stage, also once: everything that can be seen only while the window is up is
        // noted before the click, since the window is gone when the test checks it.
        if (progress != nullptr && !seen) {
            seen = true;
            if (doc != nullptr) {
                // It showed the loop it had, not a blank window.
                paintedDuring =
                    host_.paintCount(doc) > paintsBefore && !host_.lastPainting(doc).lines.empty();
            }
            visible = IsWindowVisible(progress) != 0;
            frameDisabled = !IsWindowEnabled(hdFrame);
            char text[100] = {};
            GetWindowTextA(progress, text, sizeof text);
            title = text;
            host_.click(GetDlgItem(progress, IDCANCEL), 3, 3);
        }
        // The count is written once the window is up; read it at the look
        // after the click, before the generation has stopped.
        if (progress != nullptr) {
            // Read again at every later look, so the last text shown before the window closes is
            // the one kept.
            char text[100] = {};
            GetDlgItemTextA(progress, vorn::IDC_PROGRESSCOUNT, text, sizeof text);
            count = text;
        }
        return now_;
    }
    // The document whose painting during the generation is looked at.
    HWND doc = nullptr;
    int paintsBefore = -1;
    bool paintedDuring = false;
    bool seen = false;
    bool visible = false;
    bool frameDisabled = false;
    std::string title;
    std::string count;

private:
    vorn::platform::headless::HeadlessHost& host_;
    DWORD now_ = 0;
};

// Cancel in the progress window of either random loop puts back the chain,
// its selected segment and the modified mark, and shows no box: for a file
// as opened, a modified document kept as it is (No), and one saved first
// (Yes), which then stays as saved.
TEST_F(RandomLoop, CancelKeepsTheLoopTheSelectionAndTheMark)
{
    struct Case {
        const char* what;
        UINT command;
        int answer;  // 0: no question (not modified)
    };
    const Case cases[] = {
        {"walk, file as opened", vorn::IDM_RANDOM, 0},
        {"walk, modified, not saved", vorn::IDM_RANDOM, IDNO},
        {"walk, modified, saved first", vorn::IDM_RANDOM, IDYES},
        {"valid loop, file as opened", vorn::IDM_RANDOMVALID, 0},
        {"valid loop, modified, not saved", vorn::IDM_RANDOMVALID, IDNO},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "avant" + std::to_string(k++) + ".qv";
        WriteLoop(name, {0x02, 0x02, 0x82, 0x82});
        std::string line = "\"" + (dir / name).string() + "\"";
        vorn::OpenCommandLine(line.data());
        Pump();
        HWND doc = Active();
        ASSERT_NE(doc, nullptr);
        Lacet& loop = LoopOf(doc);
        // Select the third segment; change it when the case wants a change.
        ASSERT_NE(loop.pFirst->pNext->pNext, nullptr);
        // The pointer is kept to be compared after the cancel: the same segment object must be
        // selected again, not just one of equal length. A cancel that rebuilt the chain from its
        // lengths would fail here.
        Ligne* selected = loop.pFirst->pNext->pNext;
        SetFocus(selected->hWnd);
        Pump();
        ASSERT_EQ(loop.pActive, selected);
        if (c.answer != 0) {
            Key(VK_RIGHT);
            answers = {c.answer};
        }
        // Taken after the edit, so the cancel must bring back the modified chain and not the one
        // in the file.
        const std::vector<int> before = Lengths(doc);
        const std::string titleBefore = Title(doc);
        const bool modifiedBefore = vorn::RecordOf(doc)->DocModified;
        const std::size_t boxesBefore = host.boxes().size();

        CancelWatcher watcher(host);
        watcher.doc = doc;
        vorn::SetProgressClock([&] { return watcher.Look(); });
        // The counts are large so that the generation is still running when the clock brings up
        // the window. For the valid loop the number must also be even and no more than 1048576, or
        // it would be refused before starting.
        AnswerDialog(c.command == vorn::IDM_RANDOM ? "100000" : "1000000");
        EXPECT_EQ(Command(c.command), 1);
        Pump();
        // The clock refers to the watcher, which ends with this round, so it is taken away before
        // that.
        vorn::SetProgressClock({});

        EXPECT_TRUE(watcher.seen);
        EXPECT_TRUE(watcher.visible);
        EXPECT_TRUE(watcher.frameDisabled) << "the other windows take no input meanwhile";
        EXPECT_TRUE(watcher.paintedDuring) << "the document goes on showing its loop";
        EXPECT_EQ(watcher.title,
                  c.command == vorn::IDM_RANDOM ? "Lacet Aleatoire" : "Lacet Aleatoire valide");
        EXPECT_EQ(watcher.count.rfind(c.command == vorn::IDM_RANDOM ? "Essais : " : "Lignes : ", 0),
                  0u)
            << watcher.count;
        EXPECT_EQ(vorn::ProgressWindow(), nullptr);
        EXPECT_TRUE(IsWindowEnabled(hdFrame));
        EXPECT_EQ(Lengths(doc), before);
        EXPECT_EQ(loop.pActive, selected);
        EXPECT_EQ(GetFocus(), selected->hWnd);
        // The question about saving is the only box allowed, and it comes only for a modified
        // document. Yes adds no dialog, as the document already has a path.
        const std::size_t asked = c.answer != 0 ? 1 : 0;
        EXPECT_EQ(host.boxes().size(), boxesBefore + asked) << host.boxes().back().text;
        // After Yes the save stands although the generation was cancelled: the file has the edited
        // loop and the star is gone. Otherwise the file must still hold its first bytes and the
        // mark must be as before.
        if (c.answer == IDYES) {
            std::vector<unsigned char> written;
            for (int length : before) {
                written.push_back(vorn::EncodeLength(length));
            }
            EXPECT_EQ(ReadBytes(dir / name), written);
            EXPECT_FALSE(vorn::RecordOf(doc)->DocModified);
            EXPECT_EQ(Title(doc), name);
        } else {
            EXPECT_EQ(vorn::RecordOf(doc)->DocModified, modifiedBefore);
            EXPECT_EQ(Title(doc), titleBefore);
            EXPECT_EQ(ReadBytes(dir / name), (std::vector<unsigned char>{0x02, 0x02, 0x82, 0x82}));
        }
        EXPECT_EQ(host.pendingSteps(), 0u);
    }
}

// A walk that fails on its own keeps its failure path: the loop emptied
// (the command then shows its box and the focus gives the default loop).
TEST_F(RandomLoop, AWalkOfThreeSegmentsFailsAndEmptiesTheLoop)
{
    HWND doc = New();
    // n of 3 or less never comes from the dialog: the generation is called
    // as the command calls it.
    EXPECT_EQ(vorn::GenerateRandomLoop(doc, LoopOf(doc), 3), vorn::Generation::Failed);
    // A failure differs from a cancel here: the old chain is not put back, so code that follows a
    // failed generation must accept a null pFirst.
    EXPECT_EQ(LoopOf(doc).pFirst, nullptr);
    EXPECT_EQ(vorn::ProgressWindow(), nullptr);
}

TEST_F(RandomLoop, AValidLoopReplacesTheLoopClosedAndValid)
{
    struct Case {
        const char* typed;
        std::size_t segments;  // 0: refused
    };
    // Both refusals have their case: 7 is odd, and 2000000 is even but above 1048576. They come
    // last, so the loop that must survive them is the one of 500 segments.
    const Case cases[] = {{"4", 4}, {"6", 6}, {"500", 500}, {"7", 0}, {"2000000", 0}};
    HWND doc = New();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::vector<int> before = Lengths(doc);
        // The new document is unmodified, so the first round has no question; every success sets
        // the mark, and the later rounds need an answer. An answer queued without a question would
        // be left for a later one.
        if (vorn::RecordOf(doc)->DocModified) {
            answers = {IDNO};
        }
        const std::size_t boxes = host.boxes().size();
        AnswerDialog(c.typed);
        EXPECT_EQ(Command(vorn::IDM_RANDOMVALID), 1);
        Pump();
        if (c.segments == 0) {
            EXPECT_EQ(Lengths(doc), before);
            EXPECT_EQ(host.boxes().back().text,
                      "Lacet Aleatoire valide : le nombre de lignes doit être pair, de 4 à "
                      "1048576");
            continue;
        }
        // Counts the new boxes that are neither the saving question nor the warning about a loop
        // without squares. Both of these may properly come with a success; anything else is an
        // error.
        std::size_t others = 0;
        for (std::size_t i = boxes; i < host.boxes().size(); ++i) {
            const std::string& text = host.boxes()[i].text;
            others += text.rfind("Voulez vous enregistrer", 0) != 0 &&
                      text != "Le lacet contient aucun carré";
        }
        EXPECT_EQ(others, 0u) << host.boxes().back().text;
        const Lacet& loop = LoopOf(doc);
        // An exact count, where the random walk is only held to a minimum: this loop closes by
        // itself, so no segment may have been added to close it, which the AutoAdded check
        // confirms one by one.
        EXPECT_EQ(Lengths(doc).size(), c.segments);
        EXPECT_TRUE(loop.Valide);
        for (const Ligne* l = loop.pFirst; l != nullptr; l = l->pNext) {
            EXPECT_FALSE(l->AutoAdded);
            EXPECT_NE(l->hWnd, nullptr);
        }
        EXPECT_TRUE(vorn::RecordOf(doc)->DocModified);
        EXPECT_EQ(Title(doc).back(), '*');
        EXPECT_FALSE(BoxShown("LacetAleatoire Failed"));
    }
    EXPECT_EQ(host.pendingSteps(), 0u);
}

}  // namespace
