// The MDI client: creation through WM_MDICREATE, the activation order, the
// next document after a close, the window list in the window menu, the
// arrangements and the minimised / maximised states, and the MDI system keys.
#include "platform/core/mdi.h"
#include "platform/core/menu.h"
#include "test_dialog_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorn::platform;
using namespace vorn::test;

namespace {

// State shared between the fixture and the window procedures, which are plain functions. SetUp
// fills it and TearDown clears it. The client is still null while the frame is being created, so
// frameProc passes null to DefFrameProcA until then.
HWND g_client = nullptr;
// The running test's log; the procedures write nothing while it is null.
std::vector<std::string>* g_log = nullptr;
// The parameter seen by the latest WM_NCCREATE, or -1 if the window was created without an
// MDICREATESTRUCT.
LPARAM g_lastCreateParam = 0;
// While set, childProc refuses every new document.
bool g_refuse = false;

// Reads the title at the moment of the call, so a renamed document is logged under its new name
// from then on. Titles longer than 31 characters are cut to fit the buffer.
std::string nameOf(HWND h)
{
    if (h == nullptr) {
        return "null";
    }
    char buf[32] = {};
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

LRESULT CALLBACK frameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && g_log != nullptr) {
        g_log->push_back("frame command " + std::to_string(LOWORD(wParam)));
    }
    // Commands go on to the default procedure even after they are logged, because that is where an
    // id from the window list activates its document.
    return DefFrameProcA(hwnd, g_client, msg, wParam, lParam);
}

LRESULT CALLBACK childProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
            // An MDI child's creation parameter is not the caller's value itself but a pointer to
            // the MDICREATESTRUCT, which holds that value in its lParam.
            auto* mcs = static_cast<MDICREATESTRUCTA*>(cs->lpCreateParams);
            g_lastCreateParam = mcs != nullptr ? mcs->lParam : -1;
            if (g_refuse) {
                // FALSE here cancels the creation, and returning early keeps DefMDIChildProcA from
                // seeing the message.
                return FALSE;
            }
            break;
        }
        case WM_MDIACTIVATE:
            if (g_log != nullptr) {
                // The loser and the gainer both get this message with the same pair, wParam losing
                // and lParam gaining. A switch from A to B therefore logs "A: A -> B" and "B: A ->
                // B"; the name in front tells who received it.
                g_log->push_back(nameOf(hwnd) + ": " + nameOf(reinterpret_cast<HWND>(wParam)) +
                                 " -> " + nameOf(reinterpret_cast<HWND>(lParam)));
            }
            break;
        case WM_SYSCOMMAND:
            if (g_log != nullptr) {
                g_log->push_back(nameOf(hwnd) + " syscommand " + std::to_string(wParam));
            }
            break;
        default:
            break;
    }
    // Logged messages are passed on as well: the default procedure carries out closing, minimising
    // and restoring.
    return DefMDIChildProcA(hwnd, msg, wParam, lParam);
}

class Mdi : public ::testing::Test, public ScriptedTest {
protected:
    void SetUp() override
    {
        g_log = &log;
        g_refuse = false;
        WNDCLASSA wc{};
        wc.lpfnWndProc = frameProc;
        wc.lpszClassName = "Test FRAME";
        ASSERT_NE(RegisterClassA(&wc), 0);
        wc.lpfnWndProc = childProc;
        wc.lpszClassName = "Test CHILD";
        ASSERT_NE(RegisterClassA(&wc), 0);

        bar = CreateMenu();
        windowMenu = CreatePopupMenu();
        AppendMenuA(windowMenu, MF_STRING, 131, "&Cascade");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windowMenu), "Windows");
        frame = CreateWindowExA(0, "Test FRAME", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                600, 400, nullptr, bar, nullptr, nullptr);
        ASSERT_NE(frame, nullptr);
        // The window list goes into this menu with ids counted from 200, so the first document is
        // 200 and the second 201.
        CLIENTCREATESTRUCT ccs{windowMenu, 200};
        // Created with no size at all; the WM_SIZE sent to the frame below gives it its area.
        client = CreateWindowExA(0, "MDICLIENT", nullptr,
                                 WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL,
                                 0, 0, 0, 0, frame, nullptr, nullptr, &ccs);
        ASSERT_NE(client, nullptr);
        // Has to be set before that WM_SIZE, since frameProc hands this handle to DefFrameProcA,
        // which lays out the client. The tests below count on an area of 600 by 400.
        g_client = client;
        SendMessageA(frame, WM_SIZE, 0, MAKELPARAM(600, 400));
    }
    void TearDown() override
    {
        // Cleared before the members are destroyed, so that messages sent while the windows go
        // down are not logged into a dead vector.
        g_log = nullptr;
        g_client = nullptr;
    }
    HWND create(const char* title, LPARAM param = 0)
    {
        // The four CW_USEDEFAULT values leave the place and size to the client. The structure only
        // has to live through the SendMessageA call, which returns after the child is created, or
        // null if it was refused.
        MDICREATESTRUCTA mcs{"Test CHILD",  title,         nullptr, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, 0,       param};
        return reinterpret_cast<HWND>(
            SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    }
    HWND active() { return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)); }
    // Turns the menu into strings that are easy to compare: "-" for a separator, otherwise the id
    // and text, with " *" after a checked entry. A checked document titled "A*" thus reads "200 &1
    // A* *".
    std::vector<std::string> windowList()
    {
        std::vector<std::string> out;
        for (const MenuItemView& v : menuItems(windowMenu)) {
            out.push_back(v.kind == MenuItemView::Kind::Separator
                              ? "-"
                              : std::to_string(v.id) + " " + v.text + (v.checked ? " *" : ""));
        }
        return out;
    }
    // The place within the client area, as the window manager stores it. An unknown handle gives
    // an empty rectangle at the origin.
    RECT rectOf(HWND h)
    {
        RECT r{};
        Window* w = findWindow(h);
        if (w != nullptr) {
            r = w->rect;
        }
        return r;
    }

    std::vector<std::string> log;
    HMENU bar = nullptr;
    HMENU windowMenu = nullptr;
    HWND frame = nullptr;
    HWND client = nullptr;
};

TEST_F(Mdi, CreationPassesTheParameterAndActivatesLoserThenGainer)
{
    HWND a = create("A", 41);
    EXPECT_EQ(g_lastCreateParam, 41);
    HWND b = create("B", 42);
    EXPECT_EQ(g_lastCreateParam, 42);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The first document has no loser to notify and logs one line. The second logs two, the
    // loser's first.
    EXPECT_EQ(log, (std::vector<std::string>{"A: null -> A", "A: A -> B", "B: A -> B"}));
    EXPECT_EQ(active(), b);
    Window* w = findWindow(b);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parent, client);
    EXPECT_NE(w->style & WS_CHILD, 0u);
    EXPECT_NE(w->exStyle & WS_EX_MDICHILD, 0u);
    // CW_USEDEFAULT positions cascade.
    EXPECT_GT(rectOf(b).left, rectOf(a).left);
    EXPECT_GT(rectOf(b).top, rectOf(a).top);
    // This list keeps the order of creation, whatever the activation order is.
    EXPECT_EQ(mdiChildren(client), (std::vector<HWND>{a, b}));
}

TEST_F(Mdi, RefusedChildGivesNullAndLeavesNoTrace)
{
    HWND a = create("A");
    // A already exists, so only B is refused.
    g_refuse = true;
    EXPECT_EQ(create("B"), nullptr);
    EXPECT_EQ(active(), a);
    EXPECT_EQ(mdiChildren(client), (std::vector<HWND>{a}));
    EXPECT_EQ(windowList(), (std::vector<std::string>{"131 &Cascade", "-", "200 &1 A *"}));
    // Bad requests change nothing either.
    SetLastError(0);
    EXPECT_EQ(SendMessageA(client, WM_MDICREATE, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The frame is a real window but not a document of this client, so neither request may touch
    // it.
    SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(frame), 0);
    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(frame), 0);
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_EQ(active(), a);
    // The value is not a menu handle: the result is 0 and the frame keeps its bar.
    EXPECT_EQ(SendMessageA(client, WM_MDISETMENU, static_cast<WPARAM>(0x777), 0), 0);
    EXPECT_EQ(GetMenu(frame), bar);
}

TEST_F(Mdi, ClosingTheActiveDocumentActivatesThePreviousOne)
{
    HWND a = create("A");
    HWND b = create("B");
    HWND c = create("C");
    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);  // order: A C B
    log.clear();
    SendMessageA(a, WM_CLOSE, 0, 0);  // DefMDIChildProc: WM_MDIDESTROY
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(active(), c);
    // C follows because it was active before A; going by creation order, B would have come next to
    // A. A hears of its loss while it still exists.
    EXPECT_EQ(log, (std::vector<std::string>{"A: A -> C", "C: A -> C"}));
    EXPECT_EQ(mdiChildren(client), (std::vector<HWND>{b, c}));
    // A document destroyed directly also hands over.
    DestroyWindow(c);
    EXPECT_EQ(active(), b);
}

TEST_F(Mdi, TheLastDocumentHearsItIsDeactivatedBeforeItGoes)
{
    HWND a = create("A");
    log.clear();
    SendMessageA(a, WM_SYSCOMMAND, SC_CLOSE, 0);  // the close box
    // There is no document left to gain the activation, so lParam is null and only the loser is
    // told.
    EXPECT_EQ(log, (std::vector<std::string>{"A syscommand " + std::to_string(SC_CLOSE),
                                             "A: A -> null"}));
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(active(), nullptr);
    // The window list and its separator are gone with it.
    EXPECT_EQ(windowList(), (std::vector<std::string>{"131 &Cascade"}));
}

TEST_F(Mdi, WindowListFollowsDocumentsTitlesAndChoices)
{
    HWND a = create("A");
    HWND b = create("B");
    EXPECT_EQ(windowList(),
              (std::vector<std::string>{"131 &Cascade", "-", "200 &1 A", "201 &2 B *"}));
    // Creating the documents has already changed the bar, so the count is compared with this
    // starting value.
    const int changes = host.menuBarChanges(frame);
    SetWindowTextA(a, "A*");
    EXPECT_EQ(host.menuBarChanges(frame), changes + 1) << "the host hears of a rewrite once";
    EXPECT_EQ(windowList(),
              (std::vector<std::string>{"131 &Cascade", "-", "200 &1 A*", "201 &2 B *"}));
    // Choosing an entry reaches the frame as WM_COMMAND, and DefFrameProc
    // activates that document.
    SendMessageA(frame, WM_COMMAND, 200, 0);
    EXPECT_EQ(active(), a);
    EXPECT_EQ(windowList(),
              (std::vector<std::string>{"131 &Cascade", "-", "200 &1 A* *", "201 &2 B"}));
    // The same choice made by the user in the host's menu bar.
    EXPECT_TRUE(hostMenuItemChosen(frame, 201));
    // The host's choice takes the way through the queue, unlike the WM_COMMAND sent directly
    // above.
    host.pump();
    EXPECT_EQ(active(), b);
    ASSERT_GE(log.size(), 3u);
    // The log still holds the creations and the earlier switch, so only its last three entries are
    // compared.
    EXPECT_EQ((std::vector<std::string>(log.end() - 3, log.end())),
              (std::vector<std::string>{"frame command 201", "A*: A* -> B", "B: A* -> B"}));
    SendMessageA(frame, WM_COMMAND, 200, 0);
    SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(a), 0);
    // With A gone, B moves up: its id goes from 201 to 200 and its digit from 2 to 1. The control
    // id of the window changes along with the menu entry.
    EXPECT_EQ(windowList(), (std::vector<std::string>{"131 &Cascade", "-", "200 &1 B *"}));
    EXPECT_EQ(GetDlgCtrlID(b), 200);
    SendMessageA(frame, WM_COMMAND, 201, 0);  // no such entry any more
    EXPECT_EQ(active(), b);
}

TEST_F(Mdi, SetMenuSwapsTheBarAndMovesTheWindowList)
{
    create("A");  // the window list needs a document to list
    HMENU bar2 = CreateMenu();
    HMENU windows2 = CreatePopupMenu();
    AppendMenuA(bar2, MF_POPUP, reinterpret_cast<UINT_PTR>(windows2), "Windows");
    const int before = host.menuBarChanges(frame);
    // wParam is the new bar, lParam the menu that receives the window list, and the result is the
    // bar that was replaced.
    LRESULT previous = SendMessageA(client, WM_MDISETMENU, reinterpret_cast<WPARAM>(bar2),
                                    reinterpret_cast<LPARAM>(windows2));
    EXPECT_EQ(reinterpret_cast<HMENU>(previous), bar);
    EXPECT_EQ(GetMenu(frame), bar2);
    EXPECT_GT(host.menuBarChanges(frame), before);
    // The old menu keeps its own item but loses both the list and the separator in front of it.
    EXPECT_EQ(windowList(), (std::vector<std::string>{"131 &Cascade"}));
    std::vector<MenuItemView> items = menuItems(windows2);
    // The new menu started empty, so it now holds the separator and one document.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].text, "&1 A");
    // A null window menu leaves it where it is.
    previous = SendMessageA(client, WM_MDISETMENU, reinterpret_cast<WPARAM>(bar), 0);
    EXPECT_EQ(reinterpret_cast<HMENU>(previous), bar2);
    // The old bar is back, yet the list stays in the menu that was last named for it, even though
    // that menu is not on this bar.
    EXPECT_EQ(menuItems(windows2).size(), 2u);
}

TEST_F(Mdi, TilesAndCascadeShareTheClientArea)
{
    HWND a = create("A");
    HWND b = create("B");
    // Horizontal tiles are stacked at full width: 400 / 2 gives each of the two documents a height
    // of 200.
    SendMessageA(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
    // The active one (B) first.
    RECT rb = rectOf(b), ra = rectOf(a);
    EXPECT_EQ((std::vector<LONG>{rb.left, rb.top, rb.right, rb.bottom}),
              (std::vector<LONG>{0, 0, 600, 200}));
    EXPECT_EQ((std::vector<LONG>{ra.left, ra.top, ra.right, ra.bottom}),
              (std::vector<LONG>{0, 200, 600, 400}));
    // Vertical tiles stand side by side at full height, each 600 / 2 = 300 wide.
    SendMessageA(client, WM_MDITILE, MDITILE_VERTICAL, 0);
    rb = rectOf(b);
    ra = rectOf(a);
    EXPECT_EQ((std::vector<LONG>{rb.left, rb.top, rb.right, rb.bottom}),
              (std::vector<LONG>{0, 0, 300, 400}));
    EXPECT_EQ((std::vector<LONG>{ra.left, ra.top, ra.right, ra.bottom}),
              (std::vector<LONG>{300, 0, 600, 400}));
    SendMessageA(client, WM_MDICASCADE, 0, 0);
    EXPECT_EQ(rectOf(a).left, 0);
    EXPECT_GT(rectOf(b).left, 0);  // the active one last, on top
    // The children are listed from the top of the stacking order down.
    EXPECT_EQ(childrenOf(client).front(), b);
}

TEST_F(Mdi, MaximiseMinimiseRestore)
{
    HWND a = create("A");
    // Kept to check that maximising and minimising both give the document its own place back.
    const RECT normal = rectOf(a);
    SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a), 0);
    BOOL maximized = FALSE;
    // Through lParam the same message also reports whether the active document is maximised.
    EXPECT_EQ(reinterpret_cast<HWND>(
                  SendMessageA(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized))),
              a);
    EXPECT_TRUE(maximized);
    EXPECT_EQ(rectOf(a).right, 600);
    EXPECT_EQ(rectOf(a).bottom, 400);
    // A new document takes over the maximised state.
    HWND b = create("B");
    EXPECT_TRUE(mdiIsMaximized(b));
    EXPECT_FALSE(mdiIsMaximized(a));
    SendMessageA(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(b), 0);
    EXPECT_FALSE(mdiIsMaximized(b));
    // A lost the maximised state to B, and must have returned to its normal width rather than
    // staying as large as the client.
    EXPECT_EQ(rectOf(a).right, normal.right);

    SendMessageA(a, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(mdiIsMinimized(a));
    SendMessageA(b, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    SendMessageA(client, WM_MDIICONARRANGE, 0, 0);
    // Icons line up along the bottom of the client.
    EXPECT_EQ(rectOf(a).bottom, 400);
    EXPECT_EQ(rectOf(b).bottom, 400);
    // Equal bottoms with different left edges mean that the two icons stand side by side and not
    // on top of each other.
    EXPECT_NE(rectOf(a).left, rectOf(b).left);
    SendMessageA(a, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(mdiIsMinimized(a));
    EXPECT_EQ(rectOf(a).right, normal.right);
}

TEST_F(Mdi, NextVisitsEveryDocument)
{
    HWND a = create("A");
    HWND b = create("B");
    HWND c = create("C");
    std::vector<HWND> visited;
    for (int i = 0; i < 3; ++i) {
        SendMessageA(client, WM_MDINEXT, 0, 0);
        visited.push_back(active());
    }
    // The order starts as C B A. Each step sends the document it leaves to the end: B A C, then A
    // C B, then C B A again. If the one left stayed second, the steps would only swing between C
    // and B.
    EXPECT_EQ(visited, (std::vector<HWND>{b, a, c}));
}

TEST_F(Mdi, CtrlF4ClosesAndCtrlF6MovesOn)
{
    HWND a = create("A");
    HWND b = create("B");
    MSG m{b, WM_KEYDOWN, VK_F6, 0, 0, {0, 0}};
    // The message carries no modifier keys; TranslateMDISysAccel takes Ctrl from this current
    // state.
    setCurrentKeyState(KEY_CONTROL);
    EXPECT_TRUE(TranslateMDISysAccel(client, &m));
    EXPECT_EQ(active(), a);
    m.wParam = VK_F4;
    // The message is still addressed to B, but the active document is A by now, and that is the
    // one closed.
    EXPECT_TRUE(TranslateMDISysAccel(client, &m));
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(active(), b);
    // Without Ctrl, or another key, nothing is translated.
    setCurrentKeyState(0);
    EXPECT_FALSE(TranslateMDISysAccel(client, &m));
    setCurrentKeyState(KEY_CONTROL);
    m.wParam = VK_F5;
    EXPECT_FALSE(TranslateMDISysAccel(client, &m));
    // Back to a key that would be translated, so that the wrong window is the only reason left to
    // refuse.
    m.wParam = VK_F4;
    EXPECT_FALSE(TranslateMDISysAccel(frame, &m));  // not a client
    EXPECT_FALSE(TranslateMDISysAccel(client, nullptr));
    // The key state is not part of the fixture, so the test puts it back itself.
    setCurrentKeyState(0);
}

TEST_F(Mdi, TheKeysComeThroughTheQueue)
{
    HWND a = create("A");
    // Ctrl travels with the queued key. The test sets no key state itself, yet the accelerator
    // below sees Ctrl once PeekMessageA has taken the message out.
    ASSERT_TRUE(host.key(VK_F4, KEY_CONTROL, a));
    MSG m{};
    // The filter passes over anything else that is waiting in the queue.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_TRUE(TranslateMDISysAccel(client, &m));
    EXPECT_FALSE(IsWindow(a));
}

TEST_F(Mdi, FrameSizeResizesTheClient)
{
    SendMessageA(frame, WM_SIZE, 0, MAKELPARAM(500, 300));
    RECT r{};
    GetClientRect(client, &r);
    RECT f{};
    // The message only announces a size and does not resize the frame, so the client is measured
    // against the frame's real client area and not against 500 by 300.
    GetClientRect(frame, &f);
    EXPECT_EQ(r.right, f.right);
    EXPECT_EQ(r.bottom, f.bottom);
    // Closing the frame destroys it with its documents, no activation dance.
    create("A");
    log.clear();
    SendMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(frame));
    // The child procedure would have logged a WM_MDIACTIVATE, so an empty log means that none was
    // sent on the way down.
    EXPECT_TRUE(log.empty());
}

struct Bars {
    int hMin, hMax, vMin, vMax;
    bool hShown, vShown;
};

// Reads the ranges and whether the bars show. It expects the scroll information to be there even
// while the bars are hidden, and a page as large as the 600 by 400 client, so it suits only the
// fixture's client at that size.
Bars barsOf(HWND client)
{
    SCROLLINFO h{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    SCROLLINFO v{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_TRUE(GetScrollInfo(client, SB_HORZ, &h));
    EXPECT_TRUE(GetScrollInfo(client, SB_VERT, &v));
    EXPECT_EQ(h.nPage, 600u);
    EXPECT_EQ(v.nPage, 400u);
    const auto style = static_cast<DWORD>(GetWindowLongA(client, GWL_STYLE));
    // Showing and hiding a bar is reflected in the window's style bits, so they tell which bars
    // are up.
    return Bars{
        h.nMin, h.nMax, v.nMin, v.nMax, (style & WS_HSCROLL) != 0, (style & WS_VSCROLL) != 0};
}

TEST_F(Mdi, ScrollBarsShowWhileADocumentLiesOutsideAndGoWhenItComesBack)
{
    HWND a = create("A");
    HWND b = create("B");
    // A stays inside the client throughout, so B alone decides about the bars.
    MoveWindow(a, 10, 10, 200, 100, TRUE);
    MoveWindow(b, 50, 50, 200, 100, TRUE);
    struct Case {
        const char* name;
        RECT place;  // where B goes
        Bars want;
    };
    // A range covers the client and the documents together, and its upper end is inclusive. A
    // right edge at 700 gives a maximum of 699, a left edge at -120 a minimum of -120, and with
    // everything inside it is 0 to 599. Touching an edge exactly does not count as outside.
    const std::vector<Case> cases = {
        {"inside", {50, 50, 250, 150}, {0, 599, 0, 399, false, false}},
        {"past the left edge", {-120, 50, 80, 150}, {-120, 599, 0, 399, true, false}},
        {"past the right edge", {500, 50, 700, 150}, {0, 699, 0, 399, true, false}},
        {"below", {50, 350, 250, 450}, {0, 599, 0, 449, false, true}},
        {"above and to the right", {450, -30, 650, 70}, {0, 649, -30, 399, true, true}},
        {"on the edges exactly", {400, 300, 600, 400}, {0, 599, 0, 399, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table holds edges but MoveWindow wants a size: 700 - 500 makes B 200 wide.
        MoveWindow(b, c.place.left, c.place.top, c.place.right - c.place.left,
                   c.place.bottom - c.place.top, TRUE);
        const Bars got = barsOf(client);
        EXPECT_EQ((std::vector<int>{got.hMin, got.hMax, got.vMin, got.vMax}),
                  (std::vector<int>{c.want.hMin, c.want.hMax, c.want.vMin, c.want.vMax}));
        EXPECT_EQ(got.hShown, c.want.hShown);
        EXPECT_EQ(got.vShown, c.want.vShown);
    }
    // Hidden documents and maximised ones call for no bars.
    MoveWindow(b, -300, 0, 200, 100, TRUE);
    ShowWindow(b, SW_HIDE);
    EXPECT_FALSE(barsOf(client).hShown);
    ShowWindow(b, SW_SHOW);
    EXPECT_TRUE(barsOf(client).hShown);
    // B is still 300 to the left of the client. The maximised document suppresses the bars only
    // for as long as it is maximised, as the restore below shows.
    SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_FALSE(barsOf(client).hShown);
    SendMessageA(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_TRUE(barsOf(client).hShown);
    // Closing the one outside takes the bars away.
    SendMessageA(b, WM_CLOSE, 0, 0);
    EXPECT_FALSE(barsOf(client).hShown);
}

TEST_F(Mdi, ScrollingMovesTheDocumentsBack)
{
    HWND a = create("A");
    HWND b = create("B");
    MoveWindow(a, 0, 0, 200, 100, TRUE);
    // B spans -150 to 50 across and 500 to 600 down, so both bars are needed.
    MoveWindow(b, -150, 500, 200, 100, TRUE);  // left of the client and below it
    ASSERT_TRUE(barsOf(client).hShown);
    ASSERT_TRUE(barsOf(client).vShown);
    log.clear();
    SendMessageA(client, WM_HSCROLL, SB_LINELEFT, 0);  // a line: a caption's height
    // Scrolling to the left moves the contents right, and all the documents by the same amount,
    // which keeps their places relative to each other.
    EXPECT_EQ(rectOf(b).left, -150 + 24);
    EXPECT_EQ(rectOf(a).left, 24);
    SendMessageA(client, WM_HSCROLL, SB_LEFT, 0);
    // The leftmost edge was at -126 after the first line, so everything moves another 126: B to 0
    // and A from 24 to 150.
    EXPECT_EQ(rectOf(b).left, 0);
    EXPECT_EQ(rectOf(a).left, 150);
    EXPECT_FALSE(barsOf(client).hShown);
    // The thumb position is a coordinate in the range, so 50 moves the contents up by 50.
    SendMessageA(client, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 50), 0);
    EXPECT_EQ(rectOf(b).top, 450);
    EXPECT_EQ(rectOf(a).top, -50) << "the view went down 50: A is above it now";
    // A full page would be 400, but B's bottom edge is at 550 and only 150 lies below the client.
    // The move stops there, taking A from -50 to -200.
    SendMessageA(client, WM_VSCROLL, SB_PAGEDOWN, 0);  // no further than the last document
    EXPECT_EQ(rectOf(b).bottom, 400);
    EXPECT_EQ(rectOf(a).top, -200);
    EXPECT_EQ(barsOf(client).vMin, -200);
    // The toolkit's own scroll bars move them the same way.
    EXPECT_TRUE(hostMdiScrolled(client, 0, 200));
    EXPECT_EQ(rectOf(a).top, 0);
    EXPECT_EQ(rectOf(b).top, 500);
    EXPECT_EQ(barsOf(client).vMax, 599);
    // A document is not an MDI client, so the call is refused.
    EXPECT_FALSE(hostMdiScrolled(a, 1, 1));
}

TEST_F(Mdi, CascadeAndDefaultPlacesKeepEveryDocumentInside)
{
    auto inside = [this](HWND h) {
        const RECT r = rectOf(h);
        // Right and bottom edges are exclusive, so a document may touch 600 or 400 and still lie
        // inside.
        return r.left >= 0 && r.top >= 0 && r.right <= 600 && r.bottom <= 400;
    };
    std::vector<HWND> docs;
    // Enough documents to outrun a steady offset: steps of a caption's height, 24, would put the
    // last one at 31 * 24 = 744, beyond the client's width.
    for (int i = 0; i < 32; ++i) {
        // The temporary title lives until the end of the whole statement, which covers the
        // creation, since the message is sent and not posted.
        docs.push_back(create(("D" + std::to_string(i)).c_str()));
        ASSERT_NE(docs.back(), nullptr);
        EXPECT_TRUE(inside(docs.back())) << "new document " << i;
    }
    // A new document fills most of the client.
    EXPECT_GE(rectOf(docs[0]).right - rectOf(docs[0]).left, 450);
    EXPECT_GE(rectOf(docs[0]).bottom - rectOf(docs[0]).top, 300);
    EXPECT_FALSE(barsOf(client).hShown);
    SendMessageA(client, WM_MDICASCADE, 0, 0);
    for (HWND h : docs) {
        EXPECT_TRUE(inside(h)) << nameOf(h);
    }
    EXPECT_EQ(childrenOf(client).front(), active()) << "the active one on top";
    // Arranging the documents must not change which one is active.
    EXPECT_EQ(active(), docs.back());
    const Bars after = barsOf(client);
    EXPECT_FALSE(after.hShown);
    EXPECT_FALSE(after.vShown);
}

TEST_F(Mdi, AClientMadeWithoutScrollBarsNeverShowsThem)
{
    // Made without the scroll styles and without a CLIENTCREATESTRUCT. What counts is the style at
    // creation: the fixture's client answers GetScrollInfo even while its bars are hidden, and
    // this one does not.
    HWND plain = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
                                 frame, nullptr, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    SetLastError(0);
    EXPECT_FALSE(GetScrollInfo(plain, SB_HORZ, &si));
    EXPECT_EQ(GetLastError(), ERROR_NO_SCROLLBARS);
    EXPECT_FALSE(GetScrollInfo(frame, SB_VERT, &si));
    EXPECT_EQ(GetLastError(), ERROR_NO_SCROLLBARS);
    // Asked of the client that does have scroll information, so the null pointer is the only
    // possible cause of the failure.
    EXPECT_FALSE(GetScrollInfo(client, SB_VERT, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
