// Windows: creation and its refusal, destruction order and dead handles,
// subclassing, z-order, geometry, visibility, text and window values.
#include "tests/platform/headless_fixture.h"
#include "tests/support/CaseName.h"

#include <cstring>

namespace vorn::test {
namespace {

using WindowLife = HeadlessTest;

// The hook copies what it needs while each creation message runs and returns nullopt so that
// normal handling goes on and the window really gets made.
TEST_F(WindowLife, CreationSendsNcCreateWithTheParameterThenCreateThenSizeAndMove)
{
    int param = 42;
    void* seenNc = nullptr;
    void* seenCreate = nullptr;
    std::string ncName;
    hook() = [&](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        // The cast is made for each message, but cs is read only under WM_NCCREATE and WM_CREATE,
        // where lParam points to a CREATESTRUCT. For WM_SIZE and WM_MOVE it holds packed numbers,
        // and reading through it would crash.
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
        if (msg == WM_NCCREATE) {
            seenNc = cs->lpCreateParams;
            // Copied into a std::string, since the structure is good only while the message runs.
            ncName = cs->lpszName;
            EXPECT_EQ(cs->x, 7);
            EXPECT_EQ(cs->cy, 90);
        } else if (msg == WM_CREATE) {
            seenCreate = cs->lpCreateParams;
        }
        return std::nullopt;
    };
    HWND w = CreateWindowExA(0, "Rec", "Carré", WS_OVERLAPPEDWINDOW, 7, 8, 120, 90, nullptr,
                             nullptr, nullptr, &param);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(seenNc, &param);
    EXPECT_EQ(seenCreate, &param);
    EXPECT_EQ(ncName, "Carré");
    const std::vector<UINT> expected{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE};
    EXPECT_EQ(messagesOf(w), expected);
    // Entry 2 is WM_SIZE by the order checked just above. The width goes in the low word and the
    // height in the high word: 90 * 65536 + 120.
    EXPECT_EQ(journal()[2].lParam, MAKELPARAM(120, 90));
    EXPECT_TRUE(host().knows(w));
    char title[16];
    // The count is in bytes without the terminator: four plain letters plus two bytes for 'é' make
    // 6.
    EXPECT_EQ(GetWindowTextA(w, title, sizeof title), 6);
    EXPECT_STREQ(title, "Carré");
}

// One way for a window procedure to refuse its own creation, with the error and the messages that
// must follow.
struct Refusal {
    const char* name;
    UINT refusedMessage;
    LRESULT answer;
    // Zero means the procedure sets no error, so creation has to supply one itself.
    DWORD errorSetByProc;
    DWORD expectedError;
    std::vector<UINT> expectedMessages;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refusal.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Refusal& c, std::ostream* os)
{
    *os << c.name;
}

class CreationRefused : public HeadlessTest, public ::testing::WithParamInterface<Refusal> {};

// The handle can be learned only from inside the messages, because the creating call returns null.
// The hook notes each handle other than the parent, and the checks afterwards show that it is dead
// for the core and the host alike.
TEST_P(CreationRefused, ReturnsNullWithLastErrorAndLeavesNoWindow)
{
    const Refusal& c = GetParam();
    HWND parent = top();
    journal().clear();
    HWND seen = nullptr;
    hook() = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h != parent) {
            seen = h;
        }
        // The chosen message gets the refusing answer; the others fall through to normal handling,
        // so creation runs exactly as far as the case wants.
        if (msg == c.refusedMessage) {
            if (c.errorSetByProc != 0) {
                SetLastError(c.errorSetByProc);
            }
            return c.answer;
        }
        return std::nullopt;
    };
    // Cleared so that an error left by an earlier call cannot pass for the expected one.
    SetLastError(0);
    HWND w = child(parent, 3);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(GetLastError(), c.expectedError);
    // A null handle here would make the checks below pass without testing anything, so the test
    // stops.
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(messagesOf(seen), c.expectedMessages);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_FALSE(host().knows(seen));
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
    EXPECT_EQ(SendMessageA(seen, WM_USER, 0, 0), 0);
}

// A refusal at WM_NCCREATE is followed by WM_NCDESTROY alone, while one at WM_CREATE also brings
// WM_DESTROY first. ERROR_CANCELLED is the fallback: in the second case the procedure's own
// ERROR_FILE_NOT_FOUND survives.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreationRefused,
    ::testing::Values(
        Refusal{"NcCreateZero", WM_NCCREATE, 0, 0, ERROR_CANCELLED, {WM_NCCREATE, WM_NCDESTROY}},
        Refusal{"NcCreateZeroKeepsProcError",
                WM_NCCREATE,
                0,
                ERROR_FILE_NOT_FOUND,
                ERROR_FILE_NOT_FOUND,
                {WM_NCCREATE, WM_NCDESTROY}},
        Refusal{"CreateMinusOne",
                WM_CREATE,
                -1,
                0,
                ERROR_CANCELLED,
                {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}}),
    vorn::test::CaseName());

// Each case fails before a window exists, and each has its own error. A child style with a null
// parent is told apart from a parent handle that was valid once and has since been destroyed.
TEST_F(WindowLife, BadCreationsFailWithTheirErrors)
{
    HWND parent = top();
    HWND dead = top();
    ASSERT_TRUE(DestroyWindow(dead));
    struct Case {
        const char* name;
        std::function<HWND()> create;
        DWORD error;
    };
    const Case cases[] = {
        {"unknown class",
         [] {
             return CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                    nullptr);
         },
         ERROR_CANNOT_FIND_WND_CLASS},
        {"null class",
         [] {
             return CreateWindowExA(0, nullptr, "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                    nullptr);
         },
         ERROR_CANNOT_FIND_WND_CLASS},
        {"child without parent",
         [] {
             return CreateWindowExA(0, "Rec", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                    nullptr);
         },
         ERROR_TLW_WITH_WSCHILD},
        {"dead parent",
         [&] {
             return CreateWindowExA(0, "Rec", "", WS_CHILD, 0, 0, 1, 1, dead, nullptr, nullptr,
                                    nullptr);
         },
         ERROR_INVALID_WINDOW_HANDLE},
    };
    for (const Case& c : cases) {
        // Reset for each case, so an error left by the case before cannot satisfy this one.
        SetLastError(0);
        EXPECT_EQ(c.create(), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
}

// The steps depend on their order: the class must exist for the duplicate check, have a window for
// the refused removal, and lose that window before the removal that works.
TEST_F(WindowLife, ClassRegistration)
{
    SetLastError(0);
    EXPECT_EQ(registerRecordingClass("REC"), 0) << "names ignore case";
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    // Only the name is filled in, so the null procedure is the reason for the refusal.
    WNDCLASSA noProc{};
    noProc.lpszClassName = "NoProc";
    EXPECT_EQ(RegisterClassA(&noProc), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegisterClassA(nullptr), 0);
    HWND w = top();
    // A class stays registered while one of its windows lives. After the window goes, removal
    // succeeds, and top() then fails because it creates windows of this very class.
    EXPECT_FALSE(UnregisterClassA("Rec", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassA("Rec", nullptr));
    EXPECT_EQ(top(), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

// The tree is p with children a and b, and a1 below a. WM_DESTROY travels down from parent to
// child, while WM_NCDESTROY comes back up, so p has both the first and the last event.
TEST_F(WindowLife, DestroySendsDestroyParentFirstAndNcDestroyLast)
{
    HWND p = top();
    HWND a = child(p, 1);
    HWND b = child(p, 2);
    HWND a1 = child(a, 3);
    journal().clear();
    ASSERT_TRUE(DestroyWindow(p));
    const auto events = eventsAmong({WM_DESTROY, WM_NCDESTROY});
    // Four windows with two messages each. This is an assertion because the indexing below relies
    // on eight entries.
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events.front(), std::make_pair(p, WM_DESTROY));
    EXPECT_EQ(events.back(), std::make_pair(p, WM_NCDESTROY));
    // Every WM_DESTROY comes before any WM_NCDESTROY, and each child ends
    // after its own children.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].second, WM_DESTROY);
    }
    // Gives the position of an event in the journal, so a smaller number means earlier.
    auto at = [&](HWND h, UINT m) {
        return std::find(events.begin(), events.end(), std::make_pair(h, m)) - events.begin();
    };
    EXPECT_LT(at(a, WM_DESTROY), at(a1, WM_DESTROY));
    EXPECT_LT(at(a1, WM_NCDESTROY), at(a, WM_NCDESTROY));
    for (HWND h : {p, a, b, a1}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_FALSE(host().knows(h));
    }
}

// Runs a table of calls against three bad handles. Each call must return its own failure value,
// set ERROR_INVALID_WINDOW_HANDLE and send no message. A new handle-taking function can be covered
// by adding a row.
TEST_F(WindowLife, DeadAndNullHandlesFailWithoutEffect)
{
    HWND dead = top();
    ASSERT_TRUE(DestroyWindow(dead));
    journal().clear();
    struct Call {
        const char* name;
        std::function<bool(HWND)> failed;  // true when the call returned its failure value
    };
    RECT r{};
    POINT pt{};
    PAINTSTRUCT ps{};
    // Starts non-empty so that the GetWindowTextA row can see an empty string being written on
    // failure.
    char buf[8] = "x";
    const Call calls[] = {
        {"SendMessageA", [](HWND h) { return SendMessageA(h, WM_USER, 1, 2) == 0; }},
        {"PostMessageA", [](HWND h) { return PostMessageA(h, WM_USER, 1, 2) == FALSE; }},
        {"DestroyWindow", [](HWND h) { return DestroyWindow(h) == FALSE; }},
        {"ShowWindow", [](HWND h) { return ShowWindow(h, SW_SHOW) == FALSE; }},
        {"MoveWindow", [](HWND h) { return MoveWindow(h, 1, 2, 3, 4, TRUE) == FALSE; }},
        {"SetWindowPos", [](HWND h) { return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, 0) == FALSE; }},
        {"GetWindowRect", [&](HWND h) { return GetWindowRect(h, &r) == FALSE; }},
        {"GetClientRect", [&](HWND h) { return GetClientRect(h, &r) == FALSE; }},
        {"ClientToScreen", [&](HWND h) { return ClientToScreen(h, &pt) == FALSE; }},
        {"SetWindowTextA", [](HWND h) { return SetWindowTextA(h, "t") == FALSE; }},
        {"GetWindowTextA",
         [&](HWND h) { return GetWindowTextA(h, buf, sizeof buf) == 0 && buf[0] == 0; }},
        {"GetWindowLongPtrA", [](HWND h) { return GetWindowLongPtrA(h, GWL_USERDATA) == 0; }},
        {"SetWindowLongPtrA", [](HWND h) { return SetWindowLongPtrA(h, GWL_USERDATA, 5) == 0; }},
        {"InvalidateRect", [](HWND h) { return InvalidateRect(h, nullptr, TRUE) == FALSE; }},
        {"UpdateWindow", [](HWND h) { return UpdateWindow(h) == FALSE; }},
        {"BeginPaint", [&](HWND h) { return BeginPaint(h, &ps) == nullptr; }},
        {"GetDC", [](HWND h) { return GetDC(h) == nullptr; }},
        {"SetFocus", [](HWND h) { return SetFocus(h) == nullptr; }},
        {"GetParent", [](HWND h) { return GetParent(h) == nullptr; }},
        {"GetWindow", [](HWND h) { return GetWindow(h, GW_CHILD) == nullptr; }},
        {"EnableWindow", [](HWND h) { return EnableWindow(h, FALSE) == FALSE; }},
        {"GetDlgCtrlID", [](HWND h) { return GetDlgCtrlID(h) == 0; }},
        {"GetDlgItem", [](HWND h) { return GetDlgItem(h, 1) == nullptr; }},
        {"SetActiveWindow", [](HWND h) { return SetActiveWindow(h) == nullptr; }},
    };
    // One handle that was valid and then destroyed, the null handle, and a made-up value that no
    // creation here returned.
    for (HWND h : {dead, static_cast<HWND>(nullptr),
                   reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0xDEAD0))}) {
        for (const Call& c : calls) {
            if (h == nullptr && std::strcmp(c.name, "SetFocus") == 0) {
                continue;  // SetFocus(null) is a valid request
            }
            if (h == nullptr &&
                (std::strcmp(c.name, "PostMessageA") == 0 ||
                 std::strcmp(c.name, "InvalidateRect") == 0 || std::strcmp(c.name, "GetDC") == 0)) {
                continue;  // null means the thread or the screen for these
            }
            // Cleared before each call, so the error checked below belongs to this call and not to
            // the row before.
            SetLastError(0);
            EXPECT_TRUE(c.failed(h)) << c.name;
            EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE) << c.name;
        }
    }
    // The journal was cleared after the destruction, so an empty one shows that no window
    // procedure ran for these calls, SendMessageA included.
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(host().pump(), 0);
}

// Destruction is re-entered in several ways: a window destroys itself while handling input, and
// another destroys its sibling and itself again from its own WM_DESTROY. Each of the four windows
// must still end once.
TEST_F(WindowLife, ProceduresMayDestroyWindowsFromInsideMessages)
{
    HWND p = top();
    HWND self = child(p, 1);
    HWND a = child(p, 2);
    HWND b = child(p, 3);
    hook() = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == self && msg == WM_LBUTTONDOWN) {
            EXPECT_TRUE(DestroyWindow(h));
            EXPECT_FALSE(DestroyWindow(h)) << "the handle is dead once destroyed";
            EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
            // A definite answer keeps the message from going on to the normal handling with a
            // handle that is already dead.
            return 0;
        }
        if (h == a && msg == WM_DESTROY) {
            DestroyWindow(b);  // a sibling
            DestroyWindow(a);  // itself, while already on its way out
        }
        if (h == p && msg == WM_DESTROY) {
            // Parents commonly destroy their children themselves.
            DestroyWindow(GetWindow(p, GW_CHILD));
        }
        return std::nullopt;
    };
    host().click(self, 1, 1);
    host().pump();
    EXPECT_FALSE(IsWindow(self));
    // This starts the chain in the hook: a's WM_DESTROY takes b along and asks for a again, and
    // that nested request must not start a second teardown.
    DestroyWindow(a);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
    EXPECT_TRUE(DestroyWindow(p));
    EXPECT_FALSE(IsWindow(p));
    const auto nc = eventsAmong({WM_NCDESTROY});
    // The four are p, self, a and b. A nested destroy that ran the teardown twice would raise the
    // count.
    EXPECT_EQ(nc.size(), 4u) << "each window ends exactly once";
}

LRESULT CALLBACK subclassProc(HWND, UINT, WPARAM, LPARAM);
// The procedure that subclassProc forwards to. It is a global because a WNDPROC is a plain
// function pointer and cannot capture state.
WNDPROC g_original = nullptr;
std::vector<UINT> g_subclassSaw;

// Logs each message, answers WM_USER + 7 itself and forwards the rest. g_original must be set
// before this procedure is installed, as the first forwarded message already uses it.
LRESULT CALLBACK subclassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    g_subclassSaw.push_back(msg);
    if (msg == WM_USER + 7) {
        return 77;
    }
    return CallWindowProcA(g_original, h, msg, wp, lp);
}

// Takes the windows in turn: save the old procedure, install the new one, show that both take
// part, then restore. The answer 77 can come only from the new procedure, the stored text from the
// old one.
TEST_F(WindowLife, SubclassingReplacesTheProcedureAndCallsTheOldOne)
{
    std::vector<HWND> windows{top()};
    // Built-in classes are subclassed the same way.
    for (const char* builtin : {"STATIC", "EDIT", "BUTTON"}) {
        // A built-in class that is not registered is left out, so the test still runs without it.
        if (findClass(builtin) != nullptr) {
            windows.push_back(CreateWindowExA(0, builtin, "x", WS_CHILD, 0, 0, 30, 20, windows[0],
                                              nullptr, nullptr, nullptr));
        }
    }
    for (HWND w : windows) {
        ASSERT_NE(w, nullptr);
        g_subclassSaw.clear();
        g_original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWL_WNDPROC));
        ASSERT_NE(g_original, nullptr);
        // Setting the procedure returns the one it replaced, which must equal what was read just
        // before.
        const LONG_PTR old =
            SetWindowLongPtrA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc));
        EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(g_original));
        EXPECT_EQ(SendMessageA(w, WM_USER + 7, 0, 0), 77);
        EXPECT_TRUE(SetWindowTextA(w, "abc"));
        char buf[8];
        EXPECT_EQ(GetWindowTextA(w, buf, sizeof buf), 3) << "the old procedure still answers";
        EXPECT_STREQ(buf, "abc");
        EXPECT_EQ(g_subclassSaw.front(), WM_USER + 7u);
        // At least three: the direct message, then WM_SETTEXT and WM_GETTEXT, which the two text
        // calls send through the new procedure.
        EXPECT_GE(g_subclassSaw.size(), 3u);
        // Restored before the next turn overwrites g_original. A window left subclassed would then
        // forward its messages, those of its destruction included, to the procedure of another
        // class.
        SetWindowLongPtrA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_original));
    }
    EXPECT_EQ(SetWindowLongPtrA(windows[0], GWL_WNDPROC, 0), 0) << "a null procedure is refused";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

using ZOrder = HeadlessTest;

// Walks from the topmost child down with GW_HWNDNEXT. A parent without children gives an empty
// list.
std::vector<HWND> siblingsTopFirst(HWND parent)
{
    std::vector<HWND> out;
    for (HWND h = GetWindow(parent, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
        out.push_back(h);
    }
    return out;
}

// The steps build on one another. From c, b, a, raising a gives a, c, b; sending it to the bottom
// gives c, b, a; placing c behind b gives b, c, a. The last step asks for the top, but
// SWP_NOZORDER leaves the order alone.
TEST_F(ZOrder, NewChildrenGoOnTopAndSetWindowPosReorders)
{
    HWND p = top();
    HWND a = child(p, 1);
    HWND b = child(p, 2);
    HWND c = child(p, 3);
    EXPECT_EQ(siblingsTopFirst(p), (std::vector<HWND>{c, b, a}));
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), nullptr);
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), c);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), a);

    // One SetWindowPos call and the whole sibling order it must leave, topmost first.
    struct Step {
        HWND window;
        HWND after;
        UINT flags;
        std::vector<HWND> expected;
    };
    const Step steps[] = {
        {a, HWND_TOP, SWP_NOMOVE | SWP_NOSIZE, {a, c, b}},
        {a, HWND_BOTTOM, SWP_NOMOVE | SWP_NOSIZE, {c, b, a}},
        {c, b, SWP_NOMOVE | SWP_NOSIZE, {b, c, a}},
        {a, HWND_TOP, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER, {b, c, a}},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(SetWindowPos(s.window, s.after, 0, 0, 0, 0, s.flags));
        EXPECT_EQ(siblingsTopFirst(p), s.expected);
    }
    // Compared as a difference, because the steps above have already moved a to the top once.
    const int raised = host().raisedCount(a);
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(host().raisedCount(a), raised + 1) << "the host hears that it went to the top";
    EXPECT_EQ(GetWindow(a, 99), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_GW_COMMAND);
}

using Geometry = HeadlessTest;

// The insets shift the client origin of p by 4 and 30, so g starts at 100 + 4 + 10 + 3 = 117
// across and 50 + 30 + 20 + 4 = 104 down. The child c adds just its own position, since it has no
// insets.
TEST_F(Geometry, RectsAccumulateTheParentsClientOrigins)
{
    HWND p = top("p", 100, 50, 400, 300);
    hostSetClientInsets(p, RECT{4, 30, 4, 4});
    HWND c = child(p, 1, 10, 20, 100, 80);
    HWND g = child(c, 2, 3, 4, 20, 10);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(g, &r));
    EXPECT_EQ(r.left, 100 + 4 + 10 + 3);
    EXPECT_EQ(r.top, 50 + 30 + 20 + 4);
    EXPECT_EQ(r.right - r.left, 20);
    EXPECT_EQ(r.bottom - r.top, 10);
    ASSERT_TRUE(GetClientRect(p, &r));
    // The client area is the window less the insets on both sides: 400 - 4 - 4 = 392 across and
    // 300 - 30 - 4 = 266 down.
    EXPECT_EQ(r.right, 392);
    EXPECT_EQ(r.bottom, 266);
    POINT pt{5, 5};
    ASSERT_TRUE(ClientToScreen(g, &pt));
    EXPECT_EQ(pt.x, 100 + 4 + 10 + 3 + 5);
    // Converting back must undo the step above exactly, so the point returns to 5, 5.
    ASSERT_TRUE(ScreenToClient(g, &pt));
    EXPECT_EQ(pt.x, 5);
    EXPECT_EQ(pt.y, 5);
    EXPECT_FALSE(GetWindowRect(g, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Each row starts from the rectangle the row before left. The first repeats the creation values
// and must send nothing; the next two change x alone, then the width alone; the last changes both
// place and size.
TEST_F(Geometry, MoveWindowSendsMoveAndSizeForWhatChanged)
{
    HWND p = top();
    HWND c = child(p, 1, 10, 10, 50, 40);
    struct Case {
        int x, y, w, h;
        std::vector<UINT> expected;
    };
    const Case cases[] = {
        {10, 10, 50, 40, {}},
        {12, 10, 50, 40, {WM_MOVE}},
        {12, 10, 60, 40, {WM_SIZE}},
        {0, 0, 5, 5, {WM_MOVE, WM_SIZE}},
    };
    for (const Case& k : cases) {
        journal().clear();
        EXPECT_TRUE(MoveWindow(c, k.x, k.y, k.w, k.h, FALSE));
        EXPECT_EQ(messagesOf(c), k.expected);
        // The packed values must be the new ones: width and height for WM_SIZE, x and y relative
        // to the parent for WM_MOVE.
        for (const Logged& l : journal()) {
            if (l.msg == WM_SIZE) {
                EXPECT_EQ(l.lParam,
                          MAKELPARAM(static_cast<unsigned>(k.w), static_cast<unsigned>(k.h)));
            }
            if (l.msg == WM_MOVE) {
                EXPECT_EQ(l.lParam,
                          MAKELPARAM(static_cast<unsigned>(k.x), static_cast<unsigned>(k.y)));
            }
        }
    }
    // Lets the paint requests from creation finish, so that a pending paint seen below can come
    // only from the next move.
    host().pump();
    EXPECT_FALSE(needsPaint(c));
    MoveWindow(c, 1, 1, 5, 5, TRUE);
    EXPECT_TRUE(needsPaint(c)) << "the repaint flag invalidates";
    EXPECT_TRUE(needsPaint(p)) << "the uncovered part of the parent paints again";
    RECT r{};
    // With SWP_NOSIZE the two zeros are ignored and the window stays 5 by 5. The parent's corner
    // is subtracted below because GetWindowRect answers in screen coordinates.
    SetWindowPos(c, HWND_TOP, 30, 31, 0, 0, SWP_NOSIZE);
    GetWindowRect(c, &r);
    RECT pr{};
    GetWindowRect(p, &pr);
    EXPECT_EQ(r.left - pr.left, 30);
    EXPECT_EQ(r.right - r.left, 5);
    // The reverse case: SWP_NOMOVE ignores the zero position, so x stays 30 while the size
    // changes.
    SetWindowPos(c, HWND_TOP, 0, 0, 70, 71, SWP_NOMOVE);
    GetWindowRect(c, &r);
    EXPECT_EQ(r.left - pr.left, 30);
    EXPECT_EQ(r.bottom - r.top, 71);
    EXPECT_TRUE(MoveWindow(c, 0, 0, -5, -5, FALSE));
    GetClientRect(c, &r);
    EXPECT_EQ(r.right, 0) << "negative sizes become empty";
}

// A top-level window gets a real place and size for CW_USEDEFAULT, while a child gets an empty
// size instead.
TEST_F(Geometry, DefaultPositionsAndSizes)
{
    HWND w = CreateWindowExA(0, "Rec", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(w, &r));
    EXPECT_GT(r.right - r.left, 0);
    EXPECT_GT(r.bottom - r.top, 0);
    // CW_USEDEFAULT is the lowest 32-bit integer, so it would show up here as the position if it
    // were not replaced.
    EXPECT_NE(r.left, CW_USEDEFAULT);
    HWND c = CreateWindowExA(0, "Rec", "", WS_CHILD, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, w, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(GetClientRect(c, &r));
    EXPECT_EQ(r.right, 0);
}

// A work area 1280 by 1024 gives 1280 * 3 / 4 = 960 by 1024 * 3 / 4 = 768. The second row has the
// same size at an offset, which shows that the position is taken from the area's corner and not
// from zero.
TEST_F(Geometry, DefaultMainWindowsTakeThreeQuartersOfTheWorkAreaAndLieInsideIt)
{
    struct Case {
        const char* name;
        RECT work;
        SIZE want;
    };
    const std::vector<Case> cases = {
        {"1280 x 1024", {0, 0, 1280, 1024}, {960, 768}},
        {"a panel above and one at the left", {64, 32, 1344, 1056}, {960, 768}},
        {"a small screen", {0, 0, 800, 600}, {600, 450}},
        {"nothing sensible: the full screen size", {0, 0, 0, 0}, {1440, 810}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().setWorkArea(c.work);
        // Repeats the fallback the core must use: an empty work area counts as 1920 by 1080, which
        // gives 1440 by 810.
        const RECT work = c.work.right > 0 ? c.work : RECT{0, 0, 1920, 1080};
        // Several windows are opened in a row because default positions may differ from one to the
        // next, and each must still lie inside the area.
        for (int i = 0; i < 10; ++i) {
            HWND w =
                CreateWindowExA(0, "Rec", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
            RECT r{};
            ASSERT_TRUE(GetWindowRect(w, &r));
            EXPECT_EQ(r.right - r.left, c.want.cx);
            EXPECT_EQ(r.bottom - r.top, c.want.cy);
            EXPECT_TRUE(r.left >= work.left && r.top >= work.top && r.right <= work.right &&
                        r.bottom <= work.bottom)
                << "window " << i << " at " << r.left << ", " << r.top;
        }
        // Gives each row a fresh start. The reset also drops the registered classes, so "Rec" has
        // to be registered again before the next window.
        resetCore();
        ASSERT_NE(registerRecordingClass("Rec"), 0);
    }
    // A given width keeps; a default height alone is three quarters too.
    host().setWorkArea(RECT{0, 0, 1280, 1024});
    // Just the height is left to the default: the right edge is 5 + 300 = 305 and the bottom 6 +
    // 768 = 774.
    HWND w = CreateWindowExA(0, "Rec", "", WS_OVERLAPPEDWINDOW, 5, 6, 300, CW_USEDEFAULT, nullptr,
                             nullptr, nullptr, nullptr);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(w, &r));
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{5, 6, 305, 6 + 768}));
}

using Visibility = HeadlessTest;

// The return value is the visibility before the call, so the first show answers false and the
// second true. WM_SHOWWINDOW is sent once, as the second show changes nothing.
TEST_F(Visibility, ShowWindowReportsThePreviousStateAndSendsShowWindowOnChange)
{
    HWND p = top("p", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
    HWND c = child(p, 1);
    EXPECT_FALSE(IsWindowVisible(c)) << "a hidden parent hides its children";
    journal().clear();
    EXPECT_FALSE(ShowWindow(p, SW_SHOWNORMAL));
    EXPECT_TRUE(ShowWindow(p, SW_SHOW));
    EXPECT_EQ(eventsAmong({WM_SHOWWINDOW}).size(), 1u);
    // The child was not touched: its own style was visible all along, and showing the parent is
    // enough.
    EXPECT_TRUE(IsWindowVisible(c));
    EXPECT_TRUE(host().mirrored(p)->visible);
    EXPECT_TRUE(ShowWindow(p, SW_SHOWMAXIMIZED));
    EXPECT_NE(GetWindowLongPtrA(p, GWL_STYLE) & WS_MAXIMIZE, 0);
    // The window is visible before and after, so the answer is true, but the maximized style bit
    // must be gone.
    EXPECT_TRUE(ShowWindow(p, SW_SHOWDEFAULT));
    EXPECT_EQ(GetWindowLongPtrA(p, GWL_STYLE) & WS_MAXIMIZE, 0);
    EXPECT_TRUE(ShowWindow(c, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(c));
    EXPECT_FALSE(ShowWindow(c, SW_HIDE));
    EXPECT_FALSE(ShowWindow(c, 99));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // SetWindowPos can show and hide as well, and it has to keep the WS_VISIBLE bit in step with
    // what IsWindowVisible answers.
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    EXPECT_TRUE(IsWindowVisible(c));
    EXPECT_NE(GetWindowLongPtrA(c, GWL_STYLE) & WS_VISIBLE, 0);
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
    EXPECT_FALSE(IsWindowVisible(c));
    EXPECT_EQ(GetWindowLongPtrA(c, GWL_STYLE) & WS_VISIBLE, 0);
}

// Both windows are created hidden. Showing a normally gives it activation and focus, and b then
// appears without taking the activation away.
TEST_F(Visibility, ShowingATopLevelWindowActivatesAndFocusesIt)
{
    HWND a = top("a", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
    ShowWindow(a, SW_SHOWNORMAL);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    HWND b = top("b", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
    ShowWindow(b, SW_SHOWNA);
    EXPECT_EQ(GetActiveWindow(), a) << "SW_SHOWNA does not activate";
}

// The answer describes the state before the call: false for an enabled window, true once it is
// disabled, false again after that. The last call changes nothing, which is why just two WM_ENABLE
// messages are expected.
TEST_F(Visibility, EnableWindowAnswersWhetherItWasDisabled)
{
    HWND p = top();
    HWND c = child(p, 1);
    // Gives the child the focus first, so that losing it below can be seen.
    SetFocus(c);
    journal().clear();
    EXPECT_FALSE(EnableWindow(c, FALSE));
    EXPECT_FALSE(IsWindowEnabled(c));
    EXPECT_NE(GetFocus(), c) << "a disabled window loses the focus";
    EXPECT_FALSE(host().click(c, 1, 1)) << "and gets no input";
    EXPECT_TRUE(EnableWindow(c, TRUE));
    EXPECT_FALSE(EnableWindow(c, TRUE));
    EXPECT_EQ(eventsAmong({WM_ENABLE}).size(), 2u);
}

using TextAndValues = HeadlessTest;

// maxCount includes the terminator. With 6 there is room for five bytes, which would split the
// 'é', so the result stops at "Carr"; with 7 the whole character fits.
TEST_F(TextAndValues, WindowTextIsCutAtACharacterBoundaryAndAlwaysTerminated)
{
    HWND w = top();
    ASSERT_TRUE(SetWindowTextA(w, "Carré!"));  // 'é' is two bytes
    EXPECT_EQ(GetWindowTextLengthA(w), 7);
    EXPECT_EQ(host().mirrored(w)->title, "Carré!");
    struct Case {
        int maxCount;
        const char* expected;
    };
    const Case cases[] = {{1, ""},      {4, "Car"},    {5, "Carr"},   {6, "Carr"},
                          {7, "Carré"}, {8, "Carré!"}, {64, "Carré!"}};
    for (const Case& c : cases) {
        char buf[64];
        // A known filler makes a write past the allowed count visible.
        std::memset(buf, 'Z', sizeof buf);
        const int n = GetWindowTextA(w, buf, c.maxCount);
        EXPECT_STREQ(buf, c.expected) << c.maxCount;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected))) << c.maxCount;
        // At 64 the index would lie outside the buffer itself.
        if (c.maxCount < 64) {
            EXPECT_EQ(buf[c.maxCount], 'Z') << "nothing written past maxCount";
        }
    }
    // A count of zero leaves no room even for the terminator, so the byte must stay as it was.
    char one = 'Z';
    EXPECT_EQ(GetWindowTextA(w, &one, 0), 0);
    EXPECT_EQ(one, 'Z');
    // Null text is accepted and empties the title.
    EXPECT_TRUE(SetWindowTextA(w, nullptr));
    EXPECT_EQ(GetWindowTextLengthA(w), 0);
}

// Each index must give back what was stored. The child is created with id 9, so finding it under
// 31 below shows that GWL_ID feeds the dialog lookups too.
TEST_F(TextAndValues, WindowLongsReadBackAndBadIndexesFail)
{
    HWND p = top();
    HWND c = child(p, 9);
    struct Case {
        int index;
        LONG_PTR value;
    };
    const Case cases[] = {{GWL_USERDATA, 0x12345678},
                          {GWL_ID, 31},
                          {GWL_EXSTYLE, WS_EX_TOOLWINDOW},
                          {GWL_HINSTANCE, 0x400000}};
    for (const Case& k : cases) {
        SetWindowLongPtrA(c, k.index, k.value);
        EXPECT_EQ(GetWindowLongPtrA(c, k.index), k.value) << k.index;
    }
    EXPECT_EQ(GetDlgCtrlID(c), 31);
    EXPECT_EQ(GetDlgItem(p, 31), c);
    EXPECT_EQ(GetDlgItem(p, 32), nullptr);
    EXPECT_NE(GetWindowLongPtrA(c, GWL_STYLE) & WS_CHILD, 0);
    EXPECT_EQ(GetWindowLongA(c, GWL_USERDATA), 0x12345678);
    // Indexes from zero up address the extra bytes of the class. "Rec" has none, so 0 fails just
    // like the unknown negative ones.
    for (int bad : {-100, -1, 0, 1000}) {
        SetLastError(0);
        EXPECT_EQ(GetWindowLongPtrA(c, bad), 0) << bad;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX) << bad;
        SetLastError(0);
        EXPECT_EQ(SetWindowLongPtrA(c, bad, 3), 0) << bad;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX) << bad;
    }
    SetLastError(0);
    // On a 64-bit build the 32-bit call refuses the procedure index and does not return half a
    // pointer.
    EXPECT_EQ(GetWindowLongA(c, GWL_WNDPROC), 0) << "a pointer does not fit 32 bits";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
}

// The class asks for two pointer-sized slots, which makes 16 bytes when LONG_PTR has 8. An access
// is valid if its index plus its width stays within them.
TEST_F(TextAndValues, ExtraBytesOfTheClassHoldValues)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.cbWndExtra = static_cast<int>(2 * sizeof(LONG_PTR));
    wc.lpszClassName = "Extra";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND w = CreateWindowExA(0, "Extra", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetWindowLongPtrA(w, 0), 0) << "zero at first";
    // DWLP_MSGRESULT is index 0, so this is the first slot. The call returns the previous value,
    // still zero.
    EXPECT_EQ(SetWindowLongPtrA(w, DWLP_MSGRESULT, 11), 0);
    EXPECT_EQ(SetWindowLongPtrA(w, sizeof(LONG_PTR), 22), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, 0), 11);
    EXPECT_EQ(GetWindowLongPtrA(w, sizeof(LONG_PTR)), 22);
    SetLastError(0);
    // Index 9 plus 8 bytes would end at 17, one past the 16 available.
    EXPECT_EQ(GetWindowLongPtrA(w, sizeof(LONG_PTR) + 1), 0) << "would read past the bytes";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    // The 32-bit calls need four bytes: 12 + 4 = 16 just fits, while 13 + 4 = 17 does not.
    EXPECT_EQ(SetWindowLongA(w, 12, 5), 0);
    EXPECT_EQ(GetWindowLongA(w, 12), 5);
    EXPECT_EQ(GetWindowLongA(w, 13), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
}

// The popup is created with the child c as its owner, but the core climbs to the top-level window
// and records p. Ownership is not parenthood, so IsChild denies it, yet destroying p still takes
// the popup along.
TEST_F(TextAndValues, ParentsOwnersAndTheDesktop)
{
    HWND p = top();
    HWND c = child(p, 1);
    HWND g = child(c, 2);
    HWND popup =
        CreateWindowExA(0, "Rec", "", WS_POPUP, 0, 0, 10, 10, c, nullptr, nullptr, nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetParent(c), p);
    EXPECT_EQ(GetParent(p), nullptr);
    EXPECT_EQ(GetParent(popup), p) << "an owned window names its top-level owner";
    EXPECT_EQ(GetWindow(popup, GW_OWNER), p);
    EXPECT_TRUE(IsChild(p, g));
    EXPECT_FALSE(IsChild(g, p));
    EXPECT_FALSE(IsChild(p, p));
    EXPECT_FALSE(IsChild(p, popup));
    HWND desktop = GetDesktopWindow();
    EXPECT_TRUE(IsWindow(desktop));
    // The desktop is a valid handle that callers may use but not destroy.
    EXPECT_FALSE(DestroyWindow(desktop));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    DestroyWindow(p);
    EXPECT_FALSE(IsWindow(popup)) << "owned windows go with their owner";
}

using DefaultProc = HeadlessTest;

// The hook refuses WM_CLOSE alone, and this saves the window from all three requests. The system
// command and the host's close box must therefore go through WM_CLOSE and not destroy the window
// directly.
TEST_F(DefaultProc, CloseRequestsDestroyTheWindowUnlessRefused)
{
    struct Case {
        const char* name;
        std::function<void(HWND)> request;
    };
    const Case cases[] = {
        {"WM_CLOSE", [](HWND h) { SendMessageA(h, WM_CLOSE, 0, 0); }},
        {"SC_CLOSE", [](HWND h) { SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"host close box", [](HWND h) { hostCloseRequest(h); }},
    };
    for (const Case& c : cases) {
        HWND w = top();
        // Removes the refusing hook of the previous round, which would keep this window open.
        hook() = nullptr;
        c.request(w);
        EXPECT_FALSE(IsWindow(w)) << c.name;
        HWND keep = top();
        hook() = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (msg == WM_CLOSE) {
                return 1;  // the window stays
            }
            return std::nullopt;
        };
        c.request(keep);
        EXPECT_TRUE(IsWindow(keep)) << c.name;
    }
}

// The first two calls go straight to the default procedure. It answers TRUE to WM_NCCREATE because
// zero there would refuse the creation.
TEST_F(DefaultProc, UnhandledMessagesAnswerZeroAndTheWheelGoesToTheParent)
{
    HWND p = top();
    HWND c = child(p, 1);
    EXPECT_EQ(DefWindowProcA(c, WM_USER + 3, 1, 2), 0);
    EXPECT_EQ(DefWindowProcA(c, WM_NCCREATE, 0, 0), TRUE);
    journal().clear();
    // The wheel distance sits in the high word. The child leaves the message to the default
    // procedure, which passes it up, so the parent sees it exactly once.
    SendMessageA(c, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(messagesOf(p), std::vector<UINT>{WM_MOUSEWHEEL});
}

}  // namespace
}  // namespace vorn::test
