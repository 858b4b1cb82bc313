// Menus driven by the keyboard: which keys select the bar or open a
// drop-down, how the keys move in it and choose, what the window's procedure
// hears (WM_SYSCOMMAND SC_KEYMENU first, the chosen WM_COMMAND last), that
// the keys of an open menu reach no window, and how the menu follows changes
// of the bar and of the windows.
#include "headless_fixture.h"
#include "platform/core/menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vorn::test;

// One key stroke and the modifiers held with it; letters are given as their upper-case key code.
struct Press {
    int vk;
    KeyState keys = 0;
};
const Press kAlt{VK_MENU, KEY_ALT};

// "&Fichier": "&Nouveau" 1, a separator, "&Quitter" 2 (greyed);
// "&Aide": "&Aa" 10, "A&b" 11, "&Ac" 12, "&&x" 13;
// "Plain" (no mnemonic): "One" 20, "Two" 21.
HMENU makeBar()
{
    // Tests refer to bar items by position: 0 "Fichier", 1 "Aide", 2 "Plain". Positions inside a
    // drop-down count the separator, so the greyed "Quitter" is at 2.
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 1, "&Nouveau\tCtrl+N");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING | MF_GRAYED, 2, "&Quitter");
    HMENU help = CreatePopupMenu();
    // Two items share the letter A and one alone has B, to tell a key that moves the highlight
    // from a key that chooses at once. The doubled ampersand is a literal character and gives X no
    // item.
    AppendMenuA(help, MF_STRING, 10, "&Aa");
    AppendMenuA(help, MF_STRING, 11, "A&b");
    AppendMenuA(help, MF_STRING, 12, "&Ac");
    AppendMenuA(help, MF_STRING, 13, "&&x");
    HMENU plain = CreatePopupMenu();
    AppendMenuA(plain, MF_STRING, 20, "One");
    AppendMenuA(plain, MF_STRING, 21, "Two");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&Fichier");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Aide");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(plain), "Plain");
    return bar;
}

// A frame with the bar and a child that holds the focus. Keys are therefore aimed at the child,
// and the menu has to be found through the window above it.
class MenuKeys : public HeadlessTest {
protected:
    void SetUp() override
    {
        frame = top("frame");
        ASSERT_NE(frame, nullptr);
        bar = makeBar();
        ASSERT_TRUE(SetMenu(frame, bar));
        focus = child(frame, 7);
        SetFocus(focus);
        // Messages from the set-up are delivered and then forgotten, so the journal holds only
        // what a test's own keys cause.
        host().pump();
        journal().clear();
    }
    // Pumps after each key, so one key has taken full effect on the menu before the next is
    // queued.
    void press(const std::vector<Press>& presses)
    {
        for (const Press& p : presses) {
            host().key(p.vk, p.keys);
            host().pump();
        }
    }
    // Picks out one window's messages of one kind, in the order they were logged.
    std::vector<Logged> of(HWND hwnd, UINT msg) const
    {
        std::vector<Logged> out;
        for (const Logged& l : journal()) {
            if (l.hwnd == hwnd && l.msg == msg) {
                out.push_back(l);
            }
        }
        return out;
    }
    // The WM_COMMAND ids the frame received.
    std::vector<WPARAM> commands() const
    {
        // Keeps the whole wParam: its high word is 0 for a menu choice and 1 for an accelerator,
        // and tests tell the two apart by it.
        std::vector<WPARAM> ids;
        for (const Logged& l : of(frame, WM_COMMAND)) {
            ids.push_back(l.wParam);
        }
        return ids;
    }

    HWND frame = nullptr;
    HWND focus = nullptr;
    HMENU bar = nullptr;
};

struct KeyCase {
    const char* name;
    std::vector<Press> presses;
    // The menu after the keys: the bar item (-1 when none is driven), open,
    // and the highlighted item.
    int popup;
    // The bar can be selected with nothing dropped down: popup is then 0 or more, open is false
    // and item is -1.
    bool open;
    int item;
    // Plain ids; the test widens them to full wParam values before comparing.
    std::vector<WPARAM> commands;  // what the frame received
};

TEST_F(MenuKeys, KeysSelectOpenMoveAndChoose)
{
    // Some cases traced: Down in "Fichier" starts at 0, passes the separator at 1 and the greyed
    // item at 2, and wraps to 0. In "Aide" the letter A moves from 0 to 2, then back to 0. The
    // last case selects bar item 0 with F10, goes Left to 2, opens it at "One", moves to "Two" and
    // chooses 21.
    const std::vector<KeyCase> cases = {
        {"AltAloneSelectsTheFirstBarItem", {kAlt}, 0, false, -1, {}},
        {"F10SelectsTheBarToo", {{VK_F10}}, 0, false, -1, {}},
        {"AltLetterOpensItsDropDown", {{'A', KEY_ALT}}, 1, true, 0, {}},
        {"DownSkipsSeparatorAndGreyedAndWraps", {{'F', KEY_ALT}, {VK_DOWN}}, 0, true, 0, {}},
        {"UpFromTheFirstGoesToTheLast", {{'A', KEY_ALT}, {VK_UP}}, 1, true, 3, {}},
        {"LeftWrapsToTheLastMenuAndKeepsItOpen", {{'F', KEY_ALT}, {VK_LEFT}}, 2, true, 0, {}},
        {"RightWrapsToTheFirst",
         {{'F', KEY_ALT}, {VK_RIGHT}, {VK_RIGHT}, {VK_RIGHT}},
         0,
         true,
         0,
         {}},
        {"ArrowsOnTheClosedBarKeepItClosed", {kAlt, {VK_RIGHT}}, 1, false, -1, {}},
        {"DownOpensTheSelectedMenu", {kAlt, {VK_RIGHT}, {VK_DOWN}}, 1, true, 0, {}},
        {"UpOpensItAtItsLastItem", {kAlt, {VK_RIGHT}, {VK_UP}}, 1, true, 3, {}},
        {"EnterOpensTheSelectedMenu", {kAlt, {VK_RETURN}}, 0, true, 0, {}},
        {"EnterChoosesTheHighlightedItem", {{'F', KEY_ALT}, {VK_RETURN}}, -1, false, -1, {1}},
        {"AUniqueMnemonicChooses", {{'A', KEY_ALT}, {'B'}}, -1, false, -1, {11}},
        {"ASharedMnemonicMovesToTheNextOne", {{'A', KEY_ALT}, {'A'}}, 1, true, 2, {}},
        {"ASharedMnemonicWrapsAround", {{'A', KEY_ALT}, {'A'}, {'A'}}, 1, true, 0, {}},
        {"ADoubledAmpersandIsNoMnemonic", {{'A', KEY_ALT}, {'X'}}, 1, true, 0, {}},
        {"AGreyedItemIsNotChosen", {{'F', KEY_ALT}, {'Q'}}, 0, true, 0, {}},
        {"ALetterOnTheBarOpensByMnemonic", {{VK_F10}, {'A'}}, 1, true, 0, {}},
        {"EscapeClosesTheDropDownThenTheBar", {{'A', KEY_ALT}, {VK_ESCAPE}}, 1, false, -1, {}},
        {"EscapeTwiceEndsTheMenu", {{'A', KEY_ALT}, {VK_ESCAPE}, {VK_ESCAPE}}, -1, false, -1, {}},
        {"AltAgainEndsTheMenu", {{'A', KEY_ALT}, kAlt}, -1, false, -1, {}},
        {"F10AgainEndsTheMenu", {kAlt, {VK_F10}}, -1, false, -1, {}},
        {"AltOfANameWithoutMnemonicOpensNothing", {{'P', KEY_ALT}}, -1, false, -1, {}},
        {"CtrlAltLetterOpensNothing", {{'A', KEY_ALT | KEY_CONTROL}}, -1, false, -1, {}},
        {"ShiftF10OpensNothing", {{VK_F10, KEY_SHIFT}}, -1, false, -1, {}},
        {"PlainMenuReachedByArrowsChooses",
         {{VK_F10}, {VK_LEFT}, {VK_DOWN}, {VK_DOWN}, {VK_RETURN}},
         -1,
         false,
         -1,
         {21}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one window, so a menu left open by the previous case is ended first;
        // clearing the journal after the pump drops whatever that case still had waiting.
        endMenuTracking();
        host().pump();
        journal().clear();
        press(c.presses);
        const MenuTracking t = menuTracking();
        // No popup expected means no menu is being driven at all, so the window must be null too.
        EXPECT_EQ(t.window, c.popup < 0 ? nullptr : frame);
        EXPECT_EQ(t.popup, c.popup);
        EXPECT_EQ(t.open, c.open);
        EXPECT_EQ(t.item, c.item);
        std::vector<WPARAM> want;
        for (WPARAM id : c.commands) {
            want.push_back(MAKEWPARAM(static_cast<unsigned>(id), 0));
        }
        EXPECT_EQ(commands(), want);
    }
}

TEST_F(MenuKeys, TheWindowHearsKeyMenuFirstAndMayKeepTheMenuShut)
{
    press({{'A', KEY_ALT}});
    std::vector<Logged> sys = of(frame, WM_SYSCOMMAND);
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0].wParam, SC_KEYMENU);
    // The key code is the upper-case 'A', but the message carries the lower-case character.
    EXPECT_EQ(sys[0].lParam, 'a') << "the letter, as a character";
    endMenuTracking();
    journal().clear();
    press({kAlt});
    sys = of(frame, WM_SYSCOMMAND);
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0].wParam, SC_KEYMENU);
    // Alt alone names no letter, so lParam is 0 where the case above had 'a'.
    EXPECT_EQ(sys[0].lParam, 0);
    endMenuTracking();

    // A procedure that answers SC_KEYMENU itself keeps the menu shut.
    hook() = [](HWND, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_SYSCOMMAND && wParam == SC_KEYMENU) {
            return 0;
        }
        // An empty result lets the message go on to its usual handling; only SC_KEYMENU is
        // swallowed, which shows that opening the menu depends on that message getting through.
        return std::nullopt;
    };
    press({{'A', KEY_ALT}});
    EXPECT_EQ(menuTracking().window, nullptr);
}

TEST_F(MenuKeys, KeysOfAnOpenMenuReachNoWindowAndAcceleratorsWaitForItsEnd)
{
    // The accelerators use the very keys that the menu needs, so a key taken by the wrong side
    // shows up as command 77 or 78.
    ACCEL accel[] = {{FVIRTKEY, VK_DOWN, 77}, {FVIRTKEY, 'B', 78}};
    HACCEL table = CreateAcceleratorTableA(accel, 2);
    ASSERT_NE(table, nullptr);
    // The usual program loop, with accelerators tried before dispatch. It stands in for the host's
    // pump, which does not know this table.
    auto loop = [&] {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!TranslateAcceleratorA(frame, table, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    };
    // All three keys are queued before the loop runs, so Down and B are already waiting when the
    // menu opens. They must still go to the menu: Alt+A opens at item 0, Down moves to 1, and B
    // chooses 11.
    host().key('A', KEY_ALT);
    host().key(VK_DOWN);
    host().key('B');
    loop();
    EXPECT_EQ(commands(), std::vector<WPARAM>{MAKEWPARAM(11, 0)}) << "the menu's, not the keys'";
    // The range runs from WM_KEYDOWN to WM_SYSKEYUP and so covers character messages as well as
    // key presses and releases.
    for (const Logged& l : journal()) {
        EXPECT_FALSE(l.hwnd == focus && l.msg >= WM_KEYDOWN && l.msg <= WM_SYSKEYUP)
            << "message " << l.msg << " key " << l.wParam;
    }
    journal().clear();
    host().key(VK_DOWN);  // no menu: the accelerator fires, the window has the key up
    loop();
    EXPECT_EQ(commands(), std::vector<WPARAM>{MAKEWPARAM(77, 1)});
    // The accelerator consumes the key press only; the release still reaches the focused window.
    EXPECT_EQ(messagesOf(focus), std::vector<UINT>{WM_KEYUP});
    DestroyAcceleratorTable(table);
}

TEST_F(MenuKeys, AltAloneIsOnlyAMenuKeyWhenNothingCameBetween)
{
    // Alt held with a click, or Alt with another key, is no menu key.
    const LPARAM release = static_cast<LPARAM>(0xC0000001u);
    // The press and release of Alt are posted separately, so that a click can be put between them;
    // kAlt stands for both at once.
    postInput(focus, WM_SYSKEYDOWN, VK_MENU, 1, KEY_ALT);
    host().click(focus, 1, 1, KEY_ALT);
    postInput(focus, WM_SYSKEYUP, VK_MENU, release, KEY_ALT);
    host().pump();
    EXPECT_EQ(menuTracking().window, nullptr);
    postInput(focus, WM_SYSKEYDOWN, VK_MENU, 1, KEY_ALT);
    // P matches no bar item, so the letter itself opens nothing. A menu after the release below
    // could only come from Alt being taken as pressed alone.
    press({{'P', KEY_ALT}});
    postInput(focus, WM_SYSKEYUP, VK_MENU, release, KEY_ALT);
    host().pump();
    EXPECT_EQ(menuTracking().window, nullptr);
    // A window without a bar lets the Alt key through.
    HWND other = top("no bar");
    HWND inside = child(other, 3);
    SetFocus(inside);
    host().pump();
    journal().clear();
    press({kAlt});
    EXPECT_EQ(menuTracking().window, nullptr);
    // With no bar to select, both halves of the key stroke must arrive at the focused child.
    EXPECT_EQ(messagesOf(inside), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYUP}));
}

TEST_F(MenuKeys, TheMenuFollowsTheBarTheWindowAndTheHost)
{
    // The count so far is kept, since only the growth caused by the two keys matters.
    const int told = host().menuTrackingChanges(frame);
    press({{'A', KEY_ALT}, {VK_DOWN}});
    EXPECT_EQ(host().menuTrackingChanges(frame), told + 2) << "opened, then moved";
    // The pointer moved onto another item: Enter chooses that one.
    hostMenuItemHighlighted(frame, 2);
    // The highlight set by the pointer is at position 2, which is "Ac" with id 12; the keyboard
    // had left it at 1.
    press({{VK_RETURN}});
    EXPECT_EQ(commands(), std::vector<WPARAM>{MAKEWPARAM(12, 0)});

    // The open drop-down loses items: the highlight stays on one that exists.
    press({{'A', KEY_ALT}, {VK_UP}});
    ASSERT_EQ(menuTracking().item, 3);
    HMENU help = GetSubMenu(bar, 1);
    // Deleted from the end, so that position 2 still names the same item after the first call.
    // Items 0 and 1 remain, and the highlight that was at 3 must land on 0.
    DeleteMenu(help, 3, MF_BYPOSITION);
    DeleteMenu(help, 2, MF_BYPOSITION);
    EXPECT_EQ(menuTracking().item, 0);
    // The toolkit closed it (a click elsewhere).
    hostMenuClosed(frame);
    EXPECT_EQ(menuTracking().window, nullptr);

    // One event that must end a menu driven by keys, with the name shown if its round fails.
    struct Ending {
        const char* name;
        std::function<void()> act;
    };
    HMENU other = CreateMenu();
    AppendMenuA(other, MF_STRING, 5, "&Z");
    // Answers the message box used in one of the endings, so that the call returns without a user.
    host().setMessageBoxResponder(
        [](HWND, const std::string&, const std::string&, UINT) { return IDOK; });
    // The order matters at the end: destroying the frame must come last, since every other round
    // uses it again.
    const std::vector<Ending> endings = {
        {"another bar", [&] { SetMenu(frame, other); }},
        {"the window is disabled", [&] { EnableWindow(frame, FALSE); }},
        {"the window is hidden", [&] { ShowWindow(frame, SW_HIDE); }},
        {"another window is activated", [&] { SetActiveWindow(top("other")); }},
        {"a box opens", [&] { MessageBoxA(frame, "?", "!", MB_OK); }},
        {"the mouse presses the bar", [&] { hostMenuBarPressed(frame); }},
        {"a click",
         [&] {
             host().click(focus, 1, 1);
             host().pump();
         }},
        {"the window goes", [&] { DestroyWindow(frame); }},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        // Undoes what earlier rounds may have changed: the bar replaced, the window disabled or
        // hidden, and the focus moved to another window.
        SetMenu(frame, bar);
        EnableWindow(frame, TRUE);
        ShowWindow(frame, SW_SHOW);
        SetFocus(focus);
        press({kAlt});
        // Without a menu open at this point, the check for a null window after the event would
        // prove nothing.
        ASSERT_EQ(menuTracking().window, frame);
        // Read after the menu was opened, so a higher count afterwards can only come from the
        // event itself.
        const int before = host().menuTrackingChanges(frame);
        e.act();
        EXPECT_EQ(menuTracking().window, nullptr);
        // The last round leaves no window to ask about, so there only the end of the menu is
        // checked.
        if (IsWindow(frame)) {
            EXPECT_GT(host().menuTrackingChanges(frame), before) << "the host was told";
        }
    }
}

}  // namespace
