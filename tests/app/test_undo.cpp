// Undo and redo in the editor: the "Édition" items and their keys, the
// title's star following the saved loop, one history per document, and a
// random loop undone.
#include "EditorFixture.h"

#include "app/Fonctions.h"
#include "app/Progression.h"
#include "loop/LacetAleatoire.h"
#include "platform/core/menu.h"

namespace {

using apptest::Editor;
using vorn::platform::KEY_CONTROL;
using vorn::platform::KEY_SHIFT;
namespace fs = std::filesystem;

// Drives the editor by keys, menu choices and scripted dialog answers, then compares segment
// lengths, title, greyed items and saved bytes with what they were before. The usual path is to
// record the lengths, make a change, undo it, and expect the recorded lengths again. The random
// loop options outlive a test, so the fixture resets them on both sides. Menu states are read only
// after OpenMenuBar, and dialog answers are queued before the command that needs them.
class Undo : public Editor {
protected:
    void SetUp() override
    {
        Editor::SetUp();
        vorn::RandomLoopOptions() = {};
    }
    void TearDown() override
    {
        // Reset while the editor is still up, in the reverse order of SetUp.
        vorn::RandomLoopOptions() = {};
        Editor::TearDown();
    }
    static bool Greyed(UINT id)
    {
        return (GetMenuState(hMenuFrameChild, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    }
    // The menu bar pressed, as the host reports it before the menu opens.
    void OpenMenuBar()
    {
        vorn::platform::hostMenuBarPressed(hdFrame, POINT{5, 5});
        Pump();
    }
};

TEST_F(Undo, TheItemsAreGreyedWhenThereIsNothingToUndoOrRedo)
{
    OpenSquareLoop();
    OpenMenuBar();
    EXPECT_TRUE(Greyed(vorn::IDM_UNDO));
    EXPECT_TRUE(Greyed(vorn::IDM_REDO));
    Key(VK_RIGHT);
    OpenMenuBar();
    EXPECT_FALSE(Greyed(vorn::IDM_UNDO));
    EXPECT_TRUE(Greyed(vorn::IDM_REDO));
    Key('Z', KEY_CONTROL);
    OpenMenuBar();
    EXPECT_TRUE(Greyed(vorn::IDM_UNDO));
    EXPECT_FALSE(Greyed(vorn::IDM_REDO));
    // Chosen from the menu, the items do what their keys do.
    EXPECT_TRUE(vorn::platform::hostMenuItemChosen(hdFrame, vorn::IDM_REDO));
    Pump();
    OpenMenuBar();
    EXPECT_FALSE(Greyed(vorn::IDM_UNDO));
    EXPECT_TRUE(Greyed(vorn::IDM_REDO));
    // The redo just made used up the only step, so the host must refuse the same item now and
    // return false.
    EXPECT_FALSE(vorn::platform::hostMenuItemChosen(hdFrame, vorn::IDM_REDO))
        << "a greyed item is not chosen";
}

TEST_F(Undo, BackAtTheLoadedLoopTheStarGoesAndSavingWritesItsBytes)
{
    HWND doc = OpenSquareLoop();
    const fs::path file = dir / "carre.qv";
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    EXPECT_EQ(Title(doc), "carre.qv*");
    Key('Z', KEY_CONTROL);
    // The first length went 2, 3, 4, and a single undo returns it to 2: repeated keys on one
    // segment are merged.
    EXPECT_EQ(Lengths(doc), (std::vector<int>{2, 2, -2, -2})) << "two keys, one step";
    EXPECT_EQ(Title(doc), "carre.qv");
    EXPECT_FALSE(vorn::RecordOf(doc)->DocModified);
    // Undo must leave the focus on a segment's window, the first one here, so that the next key
    // has a segment to act on.
    EXPECT_EQ(GetFocus(), LoopOf(doc).pFirst->hWnd);
    Key('Y', KEY_CONTROL);
    EXPECT_EQ(Lengths(doc).front(), 4);
    EXPECT_EQ(Title(doc), "carre.qv*");
    Key('Z', KEY_CONTROL);
    Key('Z', KEY_CONTROL | KEY_SHIFT);  // the other redo key
    EXPECT_EQ(Lengths(doc).front(), 4);
    Key('Z', KEY_CONTROL);
    Key('S', KEY_CONTROL);
    // A negative length is stored as its size with the top bit set: -2 is 0x80 | 2 = 0x82.
    EXPECT_EQ(ReadBytes(file), (std::vector<unsigned char>{0x02, 0x02, 0x82, 0x82}));

    // Saved elsewhere, the new file is the loop the star is measured from.
    Key(VK_RIGHT);
    paths = {(dir / "trois.qv").string()};
    Key('S', KEY_CONTROL | KEY_SHIFT);
    EXPECT_EQ(Title(doc), "trois.qv");
    // The first length goes from 3 back to 2. That is still what carre.qv holds, but the star now
    // shows because trois.qv holds 3.
    Key('Z', KEY_CONTROL);
    EXPECT_EQ(Title(doc), "trois.qv*");
    Key('Y', KEY_CONTROL);
    EXPECT_EQ(Title(doc), "trois.qv");
}

TEST_F(Undo, EachDocumentHasItsOwnHistory)
{
    HWND first = OpenSquareLoop();
    Key(VK_RIGHT);
    HWND second = New();
    ASSERT_NE(second, first);
    const auto lengths = Lengths(second);
    // The new document is the active one. An undo reaching the wrong history would take the first
    // document's length from 3 back to 2.
    Key('Z', KEY_CONTROL);
    EXPECT_EQ(Lengths(second), lengths) << "nothing to undo in the new document";
    EXPECT_EQ(Lengths(first).front(), 3);
    SendMessageA(hdMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first), 0);
    Pump();
    Key('Z', KEY_CONTROL);
    EXPECT_EQ(Lengths(first).front(), 2);
    EXPECT_EQ(Lengths(second), lengths);
}

TEST_F(Undo, InsertAndRemoveAreStepsOfTheirOwn)
{
    HWND doc = OpenSquareLoop();
    const auto loaded = Lengths(doc);
    Key('A');
    const auto inserted = Lengths(doc);
    ASSERT_GT(inserted.size(), loaded.size());
    Key(VK_F4);
    // Without a real change here, the first undo below would take back the insertion instead, and
    // the two steps could not be told apart.
    ASSERT_NE(Lengths(doc), inserted);
    Key('Z', KEY_CONTROL);
    EXPECT_EQ(Lengths(doc), inserted);
    Key('Z', KEY_CONTROL);
    EXPECT_EQ(Lengths(doc), loaded);
    EXPECT_EQ(LoopOf(doc).ListCarre.size(), 2u) << "the squares are searched again";
    EXPECT_EQ(Title(doc), "carre.qv");
}

class RandomUndo : public Undo {
protected:
    // Queues the typing and then the click on OK. Both look up OptHwnd when they run, because the
    // dialog does not exist yet when they are queued. Only the pointer to the text is captured, so
    // the text must live until then; the tests pass literals.
    void AnswerDialog(const char* typed)
    {
        host.script([typed] { SetDlgItemTextA(OptHwnd, vorn::IDC_NUMBER, typed); });
        host.script([this] { host.click(GetDlgItem(OptHwnd, vorn::IDC_OKBUTTON), 2, 2); });
    }
};

TEST_F(RandomUndo, ARandomLoopIsOneStep)
{
    HWND doc = New();
    const auto before = Lengths(doc);
    AnswerDialog("12");
    Command(vorn::IDM_RANDOM);
    Pump();
    const auto random = Lengths(doc);
    // The number typed is a lower bound for the segment count, not an exact one.
    ASSERT_GE(random.size(), 12u);
    EXPECT_EQ(Title(doc).back(), '*');
    Key('Z', KEY_CONTROL);
    EXPECT_EQ(Lengths(doc), before);
    EXPECT_EQ(Title(doc).back() == '*', false) << "back to the new document as it was";
    Key('Y', KEY_CONTROL);
    EXPECT_EQ(Lengths(doc), random);
    EXPECT_EQ(Title(doc).back(), '*');
}

TEST_F(RandomUndo, SavedBeforeTheRandomLoopUndoComesBackToTheFile)
{
    HWND doc = New();
    Key(VK_RIGHT);
    const auto before = Lengths(doc);
    // The key left unsaved changes, so the random command first asks about saving. Yes and the
    // file name are prepared here, and the save happens before the loop is replaced.
    answers = {IDYES};
    paths = {(dir / "avant.qv").string()};
    AnswerDialog("6");
    Command(vorn::IDM_RANDOM);
    Pump();
    ASSERT_NE(Lengths(doc), before);
    EXPECT_EQ(Title(doc), "avant.qv*");
    Key('Z', KEY_CONTROL);
    EXPECT_EQ(Lengths(doc), before);
    EXPECT_EQ(Title(doc), "avant.qv");
}

TEST_F(RandomUndo, ACancelledRandomLoopIsNoStep)
{
    HWND doc = New();
    Key(VK_RIGHT);
    // The dialog closed with a number below 4: the loop stays, no step.
    AnswerDialog("2");
    Command(vorn::IDM_RANDOM);
    Pump();
    // Had the refused dialog been recorded, this undo would take back only that, and the length
    // changed by the key would remain.
    Key('Z', KEY_CONTROL);
    EXPECT_EQ(Lengths(doc), (std::vector<int>{1, 1})) << "the key was the last step";
}

}  // namespace
