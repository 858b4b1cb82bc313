// The editor's window system on the headless host, as a user meets it: menus
// opened and driven from the keyboard, the "Carré" items after the menus
// refresh them, the MDI client's scroll range, the frame's title with a
// maximised document, the status bar parts and the default window sizes.
#include "EditorFixture.h"

#include "platform/core/menu.h"
#include "platform/core/statusbar.h"
#include "platform/resources.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using apptest::Editor;
using vorn::platform::KEY_ALT;
using vorn::platform::KEY_CONTROL;
using vorn::platform::KeyState;
using vorn::platform::menuTracking;
using vorn::platform::MenuTracking;

// What the frame, the active document and the focused segment window receive,
// through procedures put in front of theirs.
struct Seen {
    // The high word, which tells an accelerator from a menu item, is cut off, so the entries
    // compare directly with item ids.
    std::vector<WPARAM> frameCommands;    // WM_COMMAND low words
    std::vector<WPARAM> documentSysCmds;  // WM_SYSCOMMAND wParams
    std::vector<std::pair<UINT, WPARAM>> segmentKeys;
    int frameTexts = 0;  // WM_SETTEXT
};
// A window procedure is a plain function with no object behind it, so the spies write to this
// global. It is cleared just before spies are put in place.
Seen g_seen;
// The procedures the spies replaced and pass each message on to. They fit only the windows last
// spied on, so one set of spies is in place at a time.
WNDPROC g_frameProc = nullptr;
WNDPROC g_documentProc = nullptr;
WNDPROC g_segmentProc = nullptr;

// Records first, then forwards and returns the forwarded result unchanged, so the frame behaves as
// it would without the spy. The other two spies work the same way.
LRESULT CALLBACK FrameSpy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND) {
        g_seen.frameCommands.push_back(LOWORD(wParam));
    }
    if (msg == WM_SETTEXT) {
        ++g_seen.frameTexts;
    }
    return CallWindowProcA(g_frameProc, hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK DocumentSpy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SYSCOMMAND) {
        g_seen.documentSysCmds.push_back(wParam);
    }
    return CallWindowProcA(g_documentProc, hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK SegmentSpy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The range runs from 0x100 to 0x105 and so takes in WM_CHAR too, whose second value is a
    // character and not a virtual key. WM_SYSCHAR, 0x106, lies outside.
    if (msg >= WM_KEYDOWN && msg <= WM_SYSKEYUP) {
        g_seen.segmentKeys.emplace_back(msg, wParam);
    }
    return CallWindowProcA(g_segmentProc, hwnd, msg, wParam, lParam);
}

struct Press {
    int vk;
    KeyState keys = 0;
};

class WindowSystem : public Editor {
protected:
    // Runs after a failed ASSERT too, so the windows get their own procedures back before the base
    // class takes the editor down.
    void TearDown() override
    {
        Unspy();
        Editor::TearDown();
    }
    // The 2 x 2 square loop (valid, two squares) with spies on the frame, the
    // document and its focused segment window.
    HWND SpiedSquareLoop()
    {
        HWND doc = OpenSquareLoop();
        EXPECT_NE(doc, nullptr);
        // Cleared after the document is open, so the messages of opening it do not count.
        g_seen = Seen{};
        spiedFrame_ = hdFrame;
        spiedDocument_ = doc;
        spiedSegment_ = GetFocus();
        EXPECT_TRUE(IsChild(doc, spiedSegment_)) << "the focus is on a segment window";
        // SetWindowLongPtrA returns the procedure it replaces. The spy forwards to that value from
        // its first message on, so nothing that sends messages may come between the swap and the
        // assignment.
        g_frameProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(hdFrame, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FrameSpy)));
        g_documentProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(doc, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DocumentSpy)));
        g_segmentProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(spiedSegment_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SegmentSpy)));
        return doc;
    }
    // Can be called twice: the handles are null afterwards and IsWindow fails for null, so the
    // call from TearDown does nothing when the test has made its own. A window destroyed in the
    // meantime is skipped.
    void Unspy()
    {
        if (IsWindow(spiedSegment_)) {
            SetWindowLongPtrA(spiedSegment_, GWL_WNDPROC,
                              reinterpret_cast<LONG_PTR>(g_segmentProc));
        }
        if (IsWindow(spiedDocument_)) {
            SetWindowLongPtrA(spiedDocument_, GWL_WNDPROC,
                              reinterpret_cast<LONG_PTR>(g_documentProc));
        }
        if (IsWindow(spiedFrame_)) {
            SetWindowLongPtrA(spiedFrame_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
        }
        spiedSegment_ = spiedDocument_ = spiedFrame_ = nullptr;
    }
    void Keys(const std::vector<Press>& presses)
    {
        for (const Press& p : presses) {
            Key(p.vk, p.keys);
        }
    }

private:
    HWND spiedFrame_ = nullptr;
    HWND spiedDocument_ = nullptr;
    HWND spiedSegment_ = nullptr;
};

// ---------------------------------------------------------------- keyboard menus

struct MenuCase {
    const char* name;
    std::vector<Press> opening;   // the keys that open the menu
    int popup;                    // the bar item selected then (-1: no menu)
    bool open;                    // its drop-down shown
    std::vector<Press> choosing;  // the keys that follow
    UINT command;                 // the command the frame receives (0: none)
};

const Press kAltAlone{VK_MENU, KEY_ALT};

const std::vector<MenuCase>& MenuCases()
{
    // Bar positions count from 0, with "Carré" at 2 and "Fenêtres" at 3. In the second row Alt
    // alone selects position 0, two Rights lead to 2, Down drops that menu and Return chooses its
    // first item. In the fourth, Left moves from the open 3 to the open 2, Down goes from item 0
    // over the separator to item 2, and Return sends IDM_NEXTCARRE.
    static const std::vector<MenuCase> cases = {
        {"AltNOpensTheWindowsMenuAndEnterCascades",
         {{'N', KEY_ALT}},
         3,
         true,
         {{VK_RETURN}},
         vorn::IDM_CASCADE},
        {"AltAloneSelectsTheBarAndArrowsReachTheSquares",
         {kAltAlone},
         0,
         false,
         {{VK_RIGHT}, {VK_RIGHT}, {VK_DOWN}, {VK_RETURN}},
         vorn::IDM_SHOWCARRE},
        {"F10ThenRightAndALetterChoosesByMnemonic",
         {{VK_F10}},
         0,
         false,
         {{VK_RIGHT}, {VK_RIGHT}, {VK_RIGHT}, {VK_DOWN}, {'V'}},
         vorn::IDM_TILEVERT},
        {"DownSkipsTheSeparatorToNext",
         {{'N', KEY_ALT}},
         3,
         true,
         {{VK_LEFT}, {VK_DOWN}, {VK_RETURN}},
         vorn::IDM_NEXTCARRE},
        {"UpWrapsToTheWindowList",
         {{'N', KEY_ALT}},
         3,
         true,
         {{VK_UP}, {VK_RETURN}},
         vorn::IDM_FIRSTCHILD},
        {"ADigitChoosesFromTheWindowList",
         {{'N', KEY_ALT}},
         3,
         true,
         {{'1'}},
         vorn::IDM_FIRSTCHILD},
        {"AMnemonicChoosesAtOnce", {{'N', KEY_ALT}}, 3, true, {{'R'}}, vorn::IDM_ARRANGE},
        {"EscapeBacksOutTwice", {{'N', KEY_ALT}}, 3, true, {{VK_ESCAPE}, {VK_ESCAPE}}, 0},
        {"AltAgainClosesTheMenu", {{'N', KEY_ALT}}, 3, true, {kAltAlone}, 0},
        {"F10AgainClosesTheMenu", {kAltAlone}, 0, false, {{VK_F10}}, 0},
        {"ALetterWithoutMnemonicOpensNothing", {{'X', KEY_ALT}}, -1, false, {}, 0},
    };
    return cases;
}

TEST_F(WindowSystem, KeyboardMenusOpenChooseAndTellTheDocument)
{
    for (const MenuCase& c : MenuCases()) {
        SCOPED_TRACE(c.name);
        HWND doc = SpiedSquareLoop();
        Keys(c.opening);
        const MenuTracking t = menuTracking();
        if (c.popup < 0) {
            EXPECT_EQ(t.window, nullptr);
            EXPECT_TRUE(g_seen.documentSysCmds.empty());
        } else {
            EXPECT_EQ(t.window, hdFrame);
            EXPECT_EQ(t.popup, c.popup);
            EXPECT_EQ(t.open, c.open);
            EXPECT_EQ(t.item, c.open ? 0 : -1) << "an opened menu highlights its first item";
            // Exactly one SC_KEYMENU for an opening, whether by Alt with a letter, Alt alone or
            // F10; a second one would fail the comparison.
            EXPECT_EQ(g_seen.documentSysCmds, std::vector<WPARAM>{SC_KEYMENU});
        }
        Keys(c.choosing);
        EXPECT_EQ(menuTracking().window, nullptr) << "the menu is closed";
        if (c.command != 0) {
            EXPECT_EQ(g_seen.frameCommands, std::vector<WPARAM>{c.command});
        } else {
            EXPECT_TRUE(g_seen.frameCommands.empty());
        }
        // The keys that open and drive a menu reach no segment window; only
        // the Alt key's own press does, as before any menu opens.
        for (const auto& [msg, vk] : g_seen.segmentKeys) {
            EXPECT_TRUE((vk == static_cast<WPARAM>(VK_MENU) && msg == WM_SYSKEYDOWN) ||
                        (c.popup < 0 && vk == 'X'))
                << "message " << msg << " key " << vk;
        }
        // Has to come before the next SpiedSquareLoop: the frame outlives the row, and spying on
        // it twice would store FrameSpy as its own predecessor, so that forwarding would call
        // itself without end.
        Unspy();
        // Back to one document for the next case.
        while (Active() != nullptr && Active() != doc) {
            SendMessageA(Active(), WM_CLOSE, 0, 0);
        }
        SendMessageA(doc, WM_CLOSE, 0, 0);
        Pump();
    }
}

TEST_F(WindowSystem, AcceleratorsWorkWithNoMenuOpenAndNotWhileOneIs)
{
    HWND doc = SpiedSquareLoop();
    Lacet& loop = LoopOf(doc);
    ASSERT_EQ(loop.CurrentCarre, 0);
    Key('S');  // the accelerator of "Suivant"
    EXPECT_EQ(loop.CurrentCarre, 1);
    Key('N', KEY_ALT);
    Key('S');  // no item of "Fenêtres" has it: the menu takes it, the accelerator does not fire
    // With the menu open, Right moves along the bar from position 3 to 4 and must leave the
    // document as it is.
    Key(VK_RIGHT);
    EXPECT_EQ(loop.CurrentCarre, 1);
    EXPECT_EQ(menuTracking().popup, 4) << "Right went to the next menu, not to the segment";
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    ASSERT_EQ(menuTracking().window, nullptr);
    Key('S');
    EXPECT_EQ(loop.CurrentCarre, 0) << "past the last square the painting shows the first";
    Ligne* focused = nullptr;
    // Walks the loop's linked list for the segment whose window has the focus. Finding one shows
    // that closing the menu left the focus on a segment.
    for (Ligne* l = loop.pFirst; l != nullptr; l = l->pNext) {
        if (l->hWnd == GetFocus()) {
            focused = l;
        }
    }
    ASSERT_NE(focused, nullptr);
    const int before = focused->Length;
    Key(VK_UP);  // the segment window has its keys back
    EXPECT_EQ(focused->Length, before + 1);
    ASSERT_FALSE(g_seen.segmentKeys.empty());
    EXPECT_EQ(g_seen.segmentKeys.back(), std::make_pair(WM_KEYUP, static_cast<WPARAM>(VK_UP)));
}

TEST_F(WindowSystem, AClickClosesTheKeyboardMenuAndABoxToo)
{
    HWND doc = SpiedSquareLoop();
    Key('N', KEY_ALT);
    ASSERT_NE(menuTracking().window, nullptr);
    host.click(doc, 5, 5);
    Pump();
    EXPECT_EQ(menuTracking().window, nullptr);
    Key('N', KEY_ALT);
    // Without a menu open here, the last check would pass for nothing.
    ASSERT_NE(menuTracking().window, nullptr);
    MessageBoxA(hdFrame, "x", "y", MB_OK);
    EXPECT_EQ(menuTracking().window, nullptr);
}

// ---------------------------------------------------------------- the "Carré" items

TEST_F(WindowSystem, RefreshedSquareItemsKeepTheirIdsAndNextAdvancesTheShownSquare)
{
    struct Route {
        const char* name;
        WPARAM refresh;
    };
    // The routes differ in the system command the document gets before the menu is used:
    // SC_MOUSEMENU | HTMENU for a press on the bar, SC_KEYMENU for the keyboard. From there both
    // must lead to the same result.
    for (const Route& r : {Route{"mouse", SC_MOUSEMENU | HTMENU}, Route{"keyboard", SC_KEYMENU}}) {
        SCOPED_TRACE(r.name);
        HWND doc = SpiedSquareLoop();
        Lacet& loop = LoopOf(doc);
        loop.KeepCarre();  // square 0 is the kept one
        const CSQ kept = loop.KeptCarre;
        if (r.refresh == SC_KEYMENU) {
            Key('N', KEY_ALT);  // the keyboard opens "Fenêtres": SC_KEYMENU first
            Key(VK_LEFT);       // "Carré", its first item highlighted
        } else {
            ASSERT_TRUE(vorn::platform::hostMenuBarPressed(hdFrame));
        }
        // One refresh per opening: moving from "Fenêtres" to "Carré" with Left brings no second
        // one.
        EXPECT_EQ(g_seen.documentSysCmds, std::vector<WPARAM>{r.refresh});
        // Looked up by position, where 1 is the separator; that is why the positions go 0, 2, 3
        // while the ids run on without a gap.
        EXPECT_EQ(GetMenuItemID(hMenuCarre, 0), 121u);
        EXPECT_EQ(GetMenuItemID(hMenuCarre, 2), 122u);
        EXPECT_EQ(GetMenuItemID(hMenuCarre, 3), 123u);
        char text[64] = {};
        GetMenuStringA(hMenuCarre, 2, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, "Next\t(F3/S)");
        EXPECT_FALSE(GetMenuState(hMenuCarre, 2, MF_BYPOSITION) & MF_GRAYED);
        if (r.refresh == SC_KEYMENU) {
            Key(VK_DOWN);  // over the separator
            ASSERT_EQ(menuTracking().item, 2);
            Key(VK_RETURN);
        } else {
            ASSERT_TRUE(vorn::platform::hostMenuItemChosen(hdFrame, GetMenuItemID(hMenuCarre, 2)));
            Pump();
        }
        EXPECT_EQ(g_seen.frameCommands, std::vector<WPARAM>{122});
        EXPECT_EQ(loop.CurrentCarre, 1) << "the next square is shown";
        EXPECT_TRUE(loop.KeptCarre == kept) << "the kept square stays";
        // Shows that the two squares differ, without which the check above could hold even if the
        // kept square had moved along.
        EXPECT_FALSE(loop.KeptCarre == loop.ListCarre[1]);
        Unspy();
        SendMessageA(doc, WM_CLOSE, 0, 0);
        Pump();
    }
}

// ---------------------------------------------------------------- the MDI client

TEST_F(WindowSystem, TheClientScrollsWhileADocumentLiesOutside)
{
    HWND doc = New();
    ASSERT_NE(doc, nullptr);
    RECT client{};
    GetClientRect(hdMDIClient, &client);
    auto bar = [](int which) {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        EXPECT_TRUE(GetScrollInfo(hdMDIClient, which, &si));
        return si;
    };
    auto shown = [] {
        return static_cast<DWORD>(GetWindowLongA(hdMDIClient, GWL_STYLE)) &
               (WS_HSCROLL | WS_VSCROLL);
    };
    EXPECT_EQ(shown(), 0) << "a new document fits";
    EXPECT_EQ(bar(SB_HORZ).nMin, 0);
    // The left edge lies 100 beyond the client's, and the bottom edge at client.bottom - 50 + 200,
    // which is client.bottom + 150. As nMax names the last row inside the range, the vertical
    // maximum is client.bottom + 149.
    MoveWindow(doc, -100, client.bottom - 50, 300, 200, TRUE);
    EXPECT_EQ(bar(SB_HORZ).nMin, -100);
    EXPECT_EQ(bar(SB_VERT).nMax, client.bottom + 149);
    EXPECT_EQ(shown(), static_cast<LONG>(WS_HSCROLL | WS_VSCROLL));
    MoveWindow(doc, 10, 10, 300, 200, TRUE);
    // Once the document lies inside again, the range shrinks back to the client itself, from 0 to
    // its last row.
    EXPECT_EQ(bar(SB_HORZ).nMin, 0);
    EXPECT_EQ(bar(SB_VERT).nMax, client.bottom - 1);
    EXPECT_EQ(shown(), 0);
}

// ---------------------------------------------------------------- a maximised document

TEST_F(WindowSystem, AMaximisedDocumentSharesTheFramesTitleAndLeavesTheMenusAlone)
{
    HWND first = New();
    const std::string firstTitle = Title(first);
    // On Windows a maximised MDI child puts its system menu into the frame's bar, which moves the
    // other items along by one. An unchanged count shows that this does not happen here.
    const int popups = GetMenuItemCount(hMenuFrameChild);
    ASSERT_EQ(Title(hdFrame), "Vorn");
    // The frame is spied on directly here, so spiedFrame_ stays null and Unspy would not undo it.
    // The last line does, hence no ASSERT may return early in between.
    g_seen = Seen{};
    g_frameProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hdFrame, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FrameSpy)));
    struct Step {
        const char* name;
        std::function<void()> act;
        // A function and not a string, because the expected title can depend on what act has just
        // done: second is null until the third step.
        std::function<std::string()> title;
    };
    HWND second = nullptr;
    // The steps build on each other and cannot be reordered. Right modifies first, which earns it
    // the star; the new document takes over the maximised state, Ctrl+F6 gives it back with the
    // star still there, and closing first leaves second maximised.
    const std::vector<Step> steps = {
        {"maximised", [&] { SendMessageA(first, WM_SYSCOMMAND, SC_MAXIMIZE, 0); },
         [&] { return "Vorn - [" + firstTitle + "]"; }},
        {"modified: the star follows", [&] { Key(VK_RIGHT); },
         [&] { return "Vorn - [" + firstTitle + "*]"; }},
        {"a new document takes the maximised state", [&] { second = New(); },
         [&] { return "Vorn - [" + Title(second) + "]"; }},
        {"Ctrl+F6 hands it back", [&] { Key(VK_F6, KEY_CONTROL); },
         [&] { return "Vorn - [" + firstTitle + "*]"; }},
        {"restored", [&] { SendMessageA(first, WM_SYSCOMMAND, SC_RESTORE, 0); },
         [] { return std::string("Vorn"); }},
        {"maximised again, then closed: the next one is maximised",
         [&] {
             SendMessageA(hdMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(first), 0);
             // The document is modified, so its closing asks about saving; No lets it close.
             answers = {IDNO};
             SendMessageA(first, WM_CLOSE, 0, 0);
             Pump();
         },
         [&] { return "Vorn - [" + Title(second) + "]"; }},
        {"the last one closed",
         [&] {
             SendMessageA(second, WM_CLOSE, 0, 0);
             Pump();
         },
         [] { return std::string("Vorn"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(Title(hdFrame), step.title());
        // The bar keeps its popups where the program finds them.
        EXPECT_EQ(GetMenuItemCount(hMenuFrameChild), popups);
        EXPECT_EQ(GetSubMenu(hMenuFrameChild, 2), hMenuCarre);
        EXPECT_EQ(GetSubMenu(hMenuFrameChild, 3), hMenuChild);
    }
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(second));
    // The combined title appears without a WM_SETTEXT to the frame, so the frame's procedure
    // cannot take it for a title of its own.
    EXPECT_EQ(g_seen.frameTexts, 0) << "the frame's procedure heard of no title change";
    SetWindowLongPtrA(hdFrame, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
}

TEST_F(WindowSystem, TheFramesOwnTitleChangeStaysBeforeTheMaximisedDocuments)
{
    HWND doc = New();
    SendMessageA(doc, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    // Replaces only the frame's own part: the document's name is added after it, and restoring the
    // document leaves "Autre" alone.
    SetWindowTextA(hdFrame, "Autre");
    EXPECT_EQ(Title(hdFrame), "Autre - [" + Title(doc) + "]");
    SendMessageA(doc, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(Title(hdFrame), "Autre");
}

// ---------------------------------------------------------------- the status bar

TEST_F(WindowSystem, FourDocumentsSideBySideKeepThreeSeparateStatusParts)
{
    std::vector<HWND> docs;
    for (int i = 0; i < 4; ++i) {
        docs.push_back(New());
    }
    Command(vorn::IDM_TILEVERT);
    Pump();
    for (HWND doc : docs) {
        SCOPED_TRACE(Title(doc));
        const HWND status = vorn::RecordOf(doc)->hdStatus;
        const std::vector<vorn::platform::StatusPart> parts =
            vorn::platform::statusBarParts(status);
        ASSERT_EQ(parts.size(), 3u);
        ASSERT_TRUE(vorn::platform::paintWindow(status));
        const auto& texts = host.lastPainting(status).texts;
        for (const auto& part : parts) {
            // Counts the non-empty texts that lie wholly between the part's left and right edges.
            // Zero means its text is missing or sticks out, two that another text has got in.
            int inside = 0;
            for (const auto& t : texts) {
                if (t.rect.left >= part.textRect.left && t.rect.right <= part.textRect.right &&
                    !t.text.empty()) {
                    ++inside;
                }
            }
            EXPECT_EQ(inside, 1) << "each part shows its own text, within itself: " << part.text;
        }
        for (const auto& t : texts) {
            // The check the other way round: a text that crosses an edge is merely not counted
            // above, whereas here it fails by name.
            bool inOne = false;
            for (const auto& part : parts) {
                inOne = inOne ||
                        (t.rect.left >= part.textRect.left && t.rect.right <= part.textRect.right);
            }
            EXPECT_TRUE(inOne) << t.text << " runs over a neighbour";
        }
    }
}

// ---------------------------------------------------------------- icons and sizes

TEST_F(WindowSystem, TheFrameShowsIconGroupOneAndEachDocumentGroupTwo)
{
    HWND doc = New();
    struct Case {
        const char* name;
        HWND window;
        std::vector<int> sizes;
    };
    for (const Case& c : {Case{"frame", hdFrame, {16, 20, 24, 32, 40, 48, 64, 128}},
                          Case{"document", doc, {16, 24, 32, 48, 64, 256}}}) {
        SCOPED_TRACE(c.name);
        const vorn::platform::WindowState* shown = host.mirrored(c.window);
        ASSERT_NE(shown, nullptr);
        const vorn::platform::IconGroup* group = vorn::platform::iconGroupOf(shown->icon);
        ASSERT_NE(group, nullptr) << "the class icon reaches the host with its images";
        std::vector<int> sizes;
        for (const auto& image : group->images) {
            sizes.push_back(image.width);
            // An image may bring its PNG bytes or a path; it fails only when it has neither.
            EXPECT_FALSE(image.png.empty() && image.path.empty());
        }
        EXPECT_EQ(sizes, c.sizes);
    }
    // A stock system icon belongs to no group, so null is a regular answer of iconGroupOf.
    EXPECT_EQ(vorn::platform::iconGroupOf(LoadIconA(nullptr, IDI_APPLICATION)), nullptr);
}

TEST_F(WindowSystem, NewDocumentsFillMostOfTheClientAndCascadeInsideIt)
{
    RECT client{};
    GetClientRect(hdMDIClient, &client);
    std::vector<RECT> places;
    // The documents stay open, so the cascade goes on for twelve. Each fills at least three
    // quarters of the client, which leaves at most one quarter for the offsets.
    for (int i = 0; i < 12; ++i) {
        HWND doc = New();
        RECT r{};
        GetWindowRect(doc, &r);
        POINT origin{0, 0};
        // GetWindowRect gives screen coordinates. Taking off the screen position of the client's
        // corner turns them into positions inside the MDI client, comparable with its client
        // rectangle.
        ClientToScreen(hdMDIClient, &origin);
        r = RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right &&
                    r.bottom <= client.bottom)
            << "document " << i;
        // Multiplied out to avoid a rounding division: in a client 800 wide a document of 600 just
        // passes, as 600 * 4 and 800 * 3 are both 2400.
        EXPECT_GE((r.right - r.left) * 4, client.right * 3);
        EXPECT_GE((r.bottom - r.top) * 4, client.bottom * 3);
        places.push_back(r);
    }
    // Only the first two are compared; a later document may start again near the corner.
    EXPECT_GT(places[1].left, places[0].left) << "each a step further";
    EXPECT_GT(places[1].top, places[0].top);
}

}  // namespace
