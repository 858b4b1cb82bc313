// The built-in controls outside a dialog loop: editing keys and selection in
// "EDIT", clicks and keys on "BUTTON", labels in "STATIC", the entry points of
// a host that mirrors them, and their painting.
#include "platform/core/controls.h"
#include "test_dialog_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorn::platform;
using namespace vorn::test;

namespace {

// Window procedures are plain functions that cannot see the fixture, so the running test lends
// them its list here. While this is null, parentProc records nothing.
std::vector<std::pair<WORD, WORD>>* g_notes = nullptr;

LRESULT CALLBACK parentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && g_notes != nullptr) {
        // In a control's WM_COMMAND the low word is the control's id and the high word the
        // notification code, so a click on the OK button is stored as {4, BN_CLICKED}.
        g_notes->emplace_back(LOWORD(wParam), HIWORD(wParam));
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class Controls : public ::testing::Test, public ScriptedTest {
protected:
    void SetUp() override
    {
        g_notes = &notes;
        WNDCLASSA wc{};
        wc.lpfnWndProc = parentProc;
        wc.lpszClassName = "ControlParent";
        ASSERT_NE(RegisterClassA(&wc), 0);
        parent = CreateWindowExA(0, "ControlParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 300, 200, nullptr, nullptr, nullptr, nullptr);
        edit = make("EDIT", "abc", 1, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
        button = make("BUTTON", "OK", 4, BS_PUSHBUTTON | WS_TABSTOP);
        label = make("STATIC", "Units", 0, SS_LEFT);
        // Drops whatever the creation of the controls reported, so that each test counts from its
        // own first action.
        notes.clear();
    }
    // The list is a member and is destroyed before the base class that holds the headless host.
    // The pointer has to go first, or a late WM_COMMAND would be written into a dead vector.
    void TearDown() override { g_notes = nullptr; }
    HWND make(const char* cls, const char* text, int id, DWORD style)
    {
        // The id also sets the row: the label (0) lies at y 10, the edit (1) at 40 and the button
        // (4) at 130, so the 24-pixel controls never overlap. For a child window the menu argument
        // carries the id that WM_COMMAND reports.
        HWND h = CreateWindowExA(
            0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10 + 30 * id, 100, 24, parent,
            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
        EXPECT_NE(h, nullptr) << cls;
        return h;
    }
    EditState state()
    {
        EditState st;
        EXPECT_TRUE(editState(edit, st));
        return st;
    }
    void key(HWND target, int vk, KeyState keys = 0)
    {
        // The key is queued for the target; the pump delivers it, so the caller can check its
        // effect at once.
        host.key(vk, keys, target);
        host.pump();
    }
    std::vector<std::pair<WORD, WORD>> notes;
    HWND parent = nullptr;
    HWND edit = nullptr;
    HWND button = nullptr;
    HWND label = nullptr;
};

TEST_F(Controls, EditKeysMoveTheCaretAndEditAtIt)
{
    EXPECT_EQ(controlKind(edit), ControlKind::Edit);
    SetFocus(edit);
    key(edit, VK_END);
    key(edit, VK_LEFT);
    // End puts the caret at 3 and Left at 2, so the X lands between "b" and "c".
    host.typeText("X", edit);
    host.pump();
    EXPECT_EQ(state().text, "abXc");
    key(edit, VK_HOME);
    key(edit, VK_DELETE);
    EXPECT_EQ(state().text, "bXc");
    key(edit, VK_RIGHT, KEY_SHIFT);  // select "b"
    EXPECT_EQ(state().selStart, 0u);
    EXPECT_EQ(state().selEnd, 1u);
    // With a selection, Backspace removes the selected "b". The caret alone would decide
    // otherwise, and at position 0 there is nothing before it to delete.
    key(edit, VK_BACK);
    EXPECT_EQ(state().text, "Xc");
    // Each change told the parent.
    EXPECT_EQ(notes, (std::vector<std::pair<WORD, WORD>>(3, {1, EN_CHANGE})));
}

TEST_F(Controls, SelectionMessagesAndTextLimit)
{
    // The range 0 to -1 selects the whole text, which EM_GETSEL then reports as 0 to 3, both
    // through the pointers and packed into its result.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    DWORD from = 9, to = 9;
    LRESULT r = SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                             reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 3u);
    EXPECT_EQ(r, MAKELPARAM(0, 3));
    SendMessageA(edit, EM_LIMITTEXT, 4, 0);
    SendMessageA(edit, WM_CHAR, 'z', 0);  // replaces the selection
    // The "z" replaced all of "abc", leaving room for three more characters under the limit of 4.
    // The last two of the five are dropped.
    for (int i = 0; i < 5; ++i) {
        SendMessageA(edit, WM_CHAR, 'y', 0);
    }
    EXPECT_EQ(state().text, "zyyy");
    // WM_SETTEXT is not held to typing rules and puts the caret at the start.
    SetWindowTextA(edit, "hello world");
    EXPECT_EQ(state().text, "hello world");
    EXPECT_EQ(state().selEnd, 0u);
    char buf[6];
    // Six bytes hold five characters and the terminator; the returned length leaves the terminator
    // out.
    EXPECT_EQ(GetWindowTextA(edit, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "hello");
}

TEST_F(Controls, EnterAndEscapeOutsideADialogDoNothing)
{
    SetFocus(edit);
    key(edit, VK_RETURN);
    key(edit, VK_ESCAPE);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(state().text, "abc");
}

TEST_F(Controls, ButtonsClickOnReleaseOverThemAndOnKeys)
{
    EXPECT_EQ(controlKind(button), ControlKind::Button);
    host.click(button, 5, 5);
    host.pump();
    EXPECT_EQ(GetFocus(), button);
    // Pressed over it, released outside: no click.
    postInput(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5), KEY_LBUTTON);
    // The button is 100 wide, so x = 500 is outside it although the message is still addressed to
    // it.
    postInput(button, WM_LBUTTONUP, 0, MAKELPARAM(500, 5), 0);
    host.pump();
    key(button, VK_SPACE);
    key(button, VK_RETURN);
    SendMessageA(button, BM_CLICK, 0, 0);
    EXPECT_TRUE(hostButtonClicked(button));
    // The five are the mouse click, Space, Enter, BM_CLICK and the host's own call. The press
    // released outside adds none.
    EXPECT_EQ(notes, (std::vector<std::pair<WORD, WORD>>(5, {4, BN_CLICKED})));
    // A disabled button clicks nowhere.
    EnableWindow(button, FALSE);
    EXPECT_FALSE(hostButtonClicked(button));
    SendMessageA(button, BM_CLICK, 0, 0);
    EXPECT_EQ(notes.size(), 5u);
    // The host's entry points also refuse a control of the wrong kind.
    EXPECT_FALSE(hostButtonClicked(edit));
    EXPECT_FALSE(hostEditTextChanged(button, "x"));
}

TEST_F(Controls, EachPaintsItsText)
{
    for (HWND h : {edit, button, label}) {
        ASSERT_TRUE(paintWindow(h));
        std::vector<std::string> texts;
        for (const auto& t : host.lastPainting(h).texts) {
            texts.push_back(t.text);
        }
        char buf[16];
        GetWindowTextA(h, buf, sizeof buf);
        // Comparing whole lists also proves that the text is drawn exactly once.
        EXPECT_EQ(texts, (std::vector<std::string>{buf}));
    }
    EXPECT_EQ(controlKind(label), ControlKind::Static);
    EXPECT_EQ(controlKind(parent), ControlKind::None);
}

}  // namespace
