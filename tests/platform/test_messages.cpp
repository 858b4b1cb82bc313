// Messages: sending, the queue's order, GetMessage that never hangs, key
// translation, the key state of the message being handled, double-clicks,
// modal loops and message boxes.
#include "tests/platform/headless_fixture.h"

namespace vorn::test {
namespace {

using Queue = HeadlessTest;

TEST_F(Queue, SendMessageRunsTheProcedureAtOnceAndReturnsItsResult)
{
    // The class brush, margins and styles play no part here; a plain top-level window from the
    // fixture is enough to receive the message.
    HWND w = top();
    // A value returned by the hook becomes the result of the message, so 40 and 2 come back as 42.
    // An empty optional leaves the message to the handling it would have had without the hook.
    hook() = [](HWND, UINT msg, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
        if (msg == WM_COMMAND) {
            return static_cast<LRESULT>(wp) + lp;
        }
        return std::nullopt;
    };
    // Creating the window may already have logged messages. They must go, because the check below
    // expects the journal to hold WM_COMMAND and nothing else.
    journal().clear();
    EXPECT_EQ(SendMessageA(w, WM_COMMAND, 40, 2), 42);
    EXPECT_EQ(messagesOf(w), std::vector<UINT>{WM_COMMAND});
}

TEST_F(Queue, PostedMessagesComeFirstInOrderThenQuitThenPaints)
{
    HWND w = top();
    // Works off what creating the window left behind, so that the queue holds just what is put
    // into it below.
    host().pump();
    // Asked for first but expected last: a paint is handed out when no posted message and no quit
    // is waiting.
    InvalidateRect(w, nullptr, TRUE);
    PostMessageA(w, WM_USER + 1, 1, 0);
    PostMessageA(w, WM_USER + 2, 2, 0);
    PostQuitMessage(5);
    MSG m{};
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, WM_USER + 1u);
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, WM_USER + 2u);
    // FALSE is the answer for WM_QUIT, yet the MSG is still filled in, with the exit code in
    // wParam. This call also uses the quit up, otherwise the next one could not return the paint.
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 5u);
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, WM_PAINT);
    EXPECT_EQ(m.hwnd, w);
    // Dispatching is what clears the invalid state, through the window procedure. Retrieving
    // WM_PAINT does not by itself count as painting.
    DispatchMessageA(&m);
    EXPECT_FALSE(needsPaint(w));
}

TEST_F(Queue, AQuitPostedAsAMessageEndsTheLoopToo)
{
    // No window and no PostQuitMessage: the FALSE below must come from the message number itself,
    // and the 9 in wParam must pass through unchanged.
    PostMessageA(nullptr, WM_QUIT, 9, 0);
    MSG m{};
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.wParam, 9u);
}

TEST_F(Queue, EndlessMutualSendingStopsInsteadOfOverflowingTheStack)
{
    HWND a = top();
    HWND b = top();
    // SetFocus sends WM_SETFOCUS before it returns, so a's handler focuses b, whose handler
    // focuses a, each call nested in the one before. The nesting has to be cut off by the window
    // manager, since the hook has no end of its own.
    hook() = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_SETFOCUS) {
            SetFocus(h == a ? b : a);  // each passes the focus back
            return 0;
        }
        return std::nullopt;
    };
    SetFocus(a);
    // Which of the two holds the focus depends on the depth at which the nesting was cut, so
    // either is accepted.
    EXPECT_TRUE(GetFocus() == a || GetFocus() == b);
    // Removed before the window is destroyed, because a focus change during the destruction would
    // otherwise start the exchange again.
    hook() = nullptr;
    EXPECT_EQ(SendMessageA(a, WM_USER, 0, 0), 0) << "sending works again afterwards";
    EXPECT_TRUE(DestroyWindow(a));
}

TEST_F(Queue, GetMessageFailsInsteadOfHangingWhenNothingCanCome)
{
    top();
    host().pump();
    MSG m{};
    // Cleared so that a non-zero code afterwards can come only from the failing GetMessageA.
    SetLastError(0);
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), -1);
    EXPECT_NE(GetLastError(), 0u);
    // A loop that treats -1 as a message still ends.
    int rounds = 0;
    // -1 is not 0, so a failed call enters the body as if it had brought a message. To leave with
    // rounds below 100, GetMessageA must in the end return 0 after repeated failures.
    while (GetMessageA(&m, nullptr, 0, 0) != 0 && rounds < 100) {
        ++rounds;
    }
    EXPECT_LT(rounds, 100);
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
}

TEST_F(Queue, GetMessageRunsTheScriptOneStepPerWait)
{
    HWND w = top();
    host().pump();
    int ran = 0;
    // A script step runs when GetMessageA finds nothing to return. The first call runs this step
    // and returns what it posted, leaving the second step alone, hence ran is 1. The second call
    // runs the other step, which posts nothing, and with no step left it fails with -1.
    host().script([&] {
        ++ran;
        PostMessageA(w, WM_USER + 9, 0, 0);
    });
    host().script([&] { ++ran; });
    MSG m{};
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, WM_USER + 9u);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), -1);
    EXPECT_EQ(ran, 2);
}

TEST_F(Queue, PumpStopsAndReportsAWindowThatPostsForEver)
{
    HWND w = top();
    host().pump();
    std::vector<std::string> reported;
    host().setUnansweredHandler([&](const std::string& what) { reported.push_back(what); });
    // Each WM_USER handled posts its successor, so the queue is never empty and pump can end only
    // through its limit. With a limit of 50 it returns 50 and calls the handler once, not once per
    // message.
    hook() = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_USER) {
            PostMessageA(h, WM_USER, 0, 0);
            return 0;
        }
        return std::nullopt;
    };
    PostMessageA(w, WM_USER, 0, 0);
    EXPECT_EQ(host().pump(50), 50);
    EXPECT_EQ(reported.size(), 1u);
    // One WM_USER is still queued at this point. Without the hook, handling it posts no other and
    // the chain ends.
    hook() = nullptr;
}

TEST_F(Queue, PeekMessageRemovesOnlyWhenAsked)
{
    HWND w = top();
    host().pump();
    PostMessageA(w, WM_USER, 0, 0);
    MSG m{};
    // The message stays queued, so the next call finds the same one. The third call finds nothing,
    // which shows that PM_REMOVE took it out.
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    PostMessageA(w, WM_USER + 1, 0, 0);
    // WM_USER + 1 lies just below the range, so it is passed over but kept. The next call relies
    // on that: its 0, 0 means no range, and the message matches by its window.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 5, PM_REMOVE)) << "range filter";
    EXPECT_TRUE(PeekMessageA(&m, w, 0, 0, PM_REMOVE)) << "window filter";
}

TEST_F(Queue, MessagesForWindowsThatDiedMeanwhileAreDropped)
{
    HWND a = top();
    HWND b = top();
    host().pump();
    PostMessageA(a, WM_USER, 0, 0);
    PostMessageA(b, WM_USER, 0, 0);
    // The window dies between posting and delivery, so its message has no receiver left. The
    // journal is cleared after this, which keeps the messages of the destruction itself out of the
    // check.
    DestroyWindow(a);
    journal().clear();
    host().pump();
    EXPECT_EQ(eventsAmong({WM_USER}), (std::vector<std::pair<HWND, UINT>>{{b, WM_USER}}));
}

// One key press with the modifiers held and the character it should give. As 0 stands for no
// character, a case cannot expect the character 0 itself.
struct KeyCase {
    WPARAM vk;
    KeyState keys;
    int expectedChar;  // 0: no WM_CHAR
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << "vk " << c.vk << " keys " << c.keys;
}

class Translation : public HeadlessTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Translation, KeyDownOfPrintableKeysGivesACharacter)
{
    const KeyCase& k = GetParam();
    HWND w = top();
    host().pump();
    journal().clear();
    // The key is posted with its modifiers and handled in the pump below, where it is translated
    // into a character before it is dispatched.
    host().key(static_cast<int>(k.vk), k.keys, w);
    host().pump();
    std::vector<WPARAM> chars;
    for (const Logged& l : journal()) {
        if (l.msg == WM_CHAR) {
            chars.push_back(l.wParam);
        }
    }
    if (k.expectedChar == 0) {
        EXPECT_TRUE(chars.empty());
    } else {
        EXPECT_EQ(chars, std::vector<WPARAM>{static_cast<WPARAM>(k.expectedChar)});
        // The character comes right after its key.
        const std::vector<UINT> order = messagesOf(w);
        // Stops the test here when fewer than two messages were logged, because the next lines
        // index the first two.
        ASSERT_GE(order.size(), 2u);
        EXPECT_EQ(order[0], WM_KEYDOWN);
        EXPECT_EQ(order[1], WM_CHAR);
    }
}

// Letter keys have the code of the capital, so 'A' without shift must give 'a'. Control with a
// letter gives its place in the alphabet, 3 for 'C'. Return counts as a character key, while F5
// and the left arrow give none.
INSTANTIATE_TEST_SUITE_P(Keys, Translation,
                         ::testing::Values(KeyCase{'A', 0, 'a'}, KeyCase{'A', KEY_SHIFT, 'A'},
                                           KeyCase{'5', 0, '5'}, KeyCase{VK_SPACE, 0, ' '},
                                           KeyCase{VK_RETURN, 0, '\r'}, KeyCase{VK_F5, 0, 0},
                                           KeyCase{VK_LEFT, 0, 0}, KeyCase{'C', KEY_CONTROL, 3}));

// The modifiers posted with a key, and what GetKeyState should then say of each of the three
// modifier keys.
struct StateCase {
    KeyState keys;
    bool shift, control, alt;
};

void PrintTo(const StateCase& c, std::ostream* os)
{
    *os << "keys " << c.keys;
}

class KeyStateOfTheMessage : public HeadlessTest,
                             public ::testing::WithParamInterface<StateCase> {};

TEST_P(KeyStateOfTheMessage, GetKeyStateAnswersFromThePostedInput)
{
    const StateCase& c = GetParam();
    HWND w = top();
    host().pump();
    int seen = 0;
    hook() = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // A key pressed with Alt held arrives as WM_SYSKEYDOWN. Listening for WM_KEYDOWN alone
        // would leave seen at 0 in the KEY_ALT case.
        if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
            ++seen;
            // GetKeyState returns a signed 16-bit value whose top bit means that the key is down,
            // so a held key reads as negative. The last check of the four tests that bit directly.
            EXPECT_EQ(GetKeyState(VK_SHIFT) < 0, c.shift);
            EXPECT_EQ(GetKeyState(VK_CONTROL) < 0, c.control);
            EXPECT_EQ(GetKeyState(VK_MENU) < 0, c.alt);
            EXPECT_EQ((GetKeyState(VK_SHIFT) & 0x8000) != 0, c.shift) << "high bit";
        }
        return std::nullopt;
    };
    host().key(VK_TAB, c.keys, w);
    MSG m{};
    // Taken out by hand instead of pumped, which gives the test a place to look between retrieval
    // and dispatch.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    // Between retrieval and dispatch (where accelerators are translated) the
    // state is the message's already.
    EXPECT_EQ(GetKeyState(VK_CONTROL) < 0, c.control);
    DispatchMessageA(&m);
    host().pump();
    EXPECT_EQ(seen, 1);
}

INSTANTIATE_TEST_SUITE_P(Modifiers, KeyStateOfTheMessage,
                         ::testing::Values(StateCase{0, false, false, false},
                                           StateCase{KEY_SHIFT, true, false, false},
                                           StateCase{KEY_CONTROL, false, true, false},
                                           StateCase{KEY_ALT, false, false, true},
                                           StateCase{KEY_SHIFT | KEY_CONTROL, true, true, false}));

TEST_F(Queue, TheKeyStateFollowsEachMessageNotTheLatestPosted)
{
    HWND w = top();
    host().pump();
    std::vector<bool> shiftSeen;
    hook() = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_KEYDOWN) {
            shiftSeen.push_back(GetKeyState(VK_SHIFT) < 0);
        }
        return std::nullopt;
    };
    // All three keys are queued before the first is handled. If the state followed the latest
    // posted input, each handler would see shift held; following the message gives true, false,
    // true.
    host().key(VK_TAB, KEY_SHIFT, w);
    host().key(VK_TAB, 0, w);
    host().key(VK_TAB, KEY_SHIFT, w);
    host().pump();
    EXPECT_EQ(shiftSeen, (std::vector<bool>{true, false, true}));
}

TEST_F(Queue, DoubleClicksOnlyForClassesThatAskForThem)
{
    HWND plain = top("plain");
    // Gets the same input as the other window but belongs to the class "RecDbl". Its second press
    // arrives as WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN.
    HWND dbl = top("dbl", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "RecDbl");
    host().pump();
    journal().clear();
    host().doubleClick(plain, 3, 4);
    host().doubleClick(dbl, 3, 4);
    host().pump();
    const auto clicks = eventsAmong({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    const std::vector<std::pair<HWND, UINT>> expected{{plain, WM_LBUTTONDOWN},
                                                      {plain, WM_LBUTTONDOWN},
                                                      {dbl, WM_LBUTTONDOWN},
                                                      {dbl, WM_LBUTTONDBLCLK}};
    EXPECT_EQ(clicks, expected);
    for (const Logged& l : journal()) {
        if (l.msg == WM_LBUTTONDOWN) {
            EXPECT_EQ(GET_X_LPARAM(l.lParam), 3);
            EXPECT_EQ(GET_Y_LPARAM(l.lParam), 4);
        }
    }
}

TEST_F(Queue, TheWheelCarriesTheSignedDeltaAndTheModifiers)
{
    HWND w = top();
    host().pump();
    journal().clear();
    // The delta is the signed high word of wParam and the key flags are the low word. -120 is
    // stored as 0xFF88, which would read as 65416 if the sign were lost.
    host().wheel(w, -120, KEY_CONTROL);
    host().wheel(w, 240);
    host().pump();
    std::vector<int> deltas;
    std::vector<bool> ctrl;
    for (const Logged& l : journal()) {
        if (l.msg == WM_MOUSEWHEEL) {
            deltas.push_back(GET_WHEEL_DELTA_WPARAM(l.wParam));
            ctrl.push_back((GET_KEYSTATE_WPARAM(l.wParam) & MK_CONTROL) != 0);
        }
    }
    EXPECT_EQ(deltas, (std::vector<int>{-120, 240}));
    EXPECT_EQ(ctrl, (std::vector<bool>{true, false}));
}

using Modal = HeadlessTest;

TEST_F(Modal, InputGoesOnlyToTheModalWindowWhilePaintingGoesOn)
{
    HWND owner = top("owner");
    HWND dialog = top("dialog");
    HWND field = child(dialog, 5);
    host().pump();
    bool done = false;
    std::vector<bool> posted;
    // Runs inside the modal loop. The click on the owner is refused and posts nothing, the one on
    // the dialog's child is accepted, and the owner is then made invalid.
    host().script([&] {
        posted.push_back(host().click(owner, 1, 1));
        posted.push_back(host().click(field, 1, 1));
        InvalidateRect(owner, nullptr, TRUE);
    });
    // Comes after the loop has worked off the first step's click and paint, so the owner must be
    // painted by now. Setting done is what ends the loop.
    host().script([&] {
        EXPECT_FALSE(needsPaint(owner)) << "the owner was painted during the modal loop";
        done = true;
    });
    journal().clear();
    bool reached = false;
    {
        // The owner is blocked for as long as this object lives. The inner braces end it before
        // the checks that the owner takes input again.
        ModalScope scope(dialog);
        EXPECT_TRUE(inputBlocked(owner));
        EXPECT_FALSE(inputBlocked(field));
        reached = runModalLoop(done);
    }
    EXPECT_TRUE(reached);
    EXPECT_EQ(posted, (std::vector<bool>{false, true}));
    EXPECT_TRUE(eventsAmong({WM_LBUTTONDOWN}) ==
                (std::vector<std::pair<HWND, UINT>>{{field, WM_LBUTTONDOWN}}));
    EXPECT_FALSE(inputBlocked(owner));
    EXPECT_FALSE(modalRunning());
}

TEST_F(Modal, AModalLoopEndsWhenTheScriptRunsOutOrQuitArrives)
{
    HWND dialog = top();
    bool done = false;
    {
        ModalScope scope(dialog);
        // Nothing sets done, so false tells the caller that the loop gave up and was not finished.
        EXPECT_FALSE(runModalLoop(done)) << "no step left: no more input can come";
    }
    host().script([] { PostQuitMessage(3); });
    {
        ModalScope scope(dialog);
        EXPECT_FALSE(runModalLoop(done));
    }
    MSG m{};
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE) << "the quit is left for the outer loop";
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(Modal, PreTranslateSeesMessagesFirst)
{
    HWND dialog = top();
    host().pump();
    bool done = false;
    host().script([&] { host().key(VK_RETURN, 0, dialog); });
    journal().clear();
    ModalScope scope(dialog);
    // The filter is asked before a message is dispatched, and true means it has dealt with it.
    // Setting done here also ends the loop, so Return closes the dialog without its window
    // procedure seeing the key.
    runModalLoop(done, [&](MSG& m) {
        if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN) {
            done = true;
            return true;
        }
        return false;
    });
    EXPECT_TRUE(done);
    EXPECT_TRUE(eventsAmong({WM_KEYDOWN}).empty()) << "consumed before dispatch";
}

using Boxes = HeadlessTest;

TEST_F(Boxes, TheResponderAnswersAndInputIsBlockedMeanwhile)
{
    HWND w = top();
    host().pump();
    // Starts as true, so the false expected later can come only from the refused click inside the
    // responder.
    bool clickPosted = true;
    host().setMessageBoxResponder(
        [&](HWND owner, const std::string& text, const std::string& caption, UINT type) {
            EXPECT_EQ(owner, w);
            EXPECT_EQ(text, "Enregistrer ?");
            EXPECT_EQ(caption, "Erreur");
            // The low four bits name the set of buttons. The icon flag lies above them and has to
            // be masked off before comparing.
            EXPECT_EQ(type & 0x0F, MB_YESNOCANCEL);
            EXPECT_TRUE(modalRunning());
            clickPosted = host().click(w, 1, 1);
            return IDNO;
        });
    EXPECT_EQ(MessageBoxA(w, "Enregistrer ?", "Erreur", MB_YESNOCANCEL | MB_ICONWARNING), IDNO);
    EXPECT_FALSE(clickPosted);
    ASSERT_EQ(host().boxes().size(), 1u);
    EXPECT_EQ(host().boxes()[0].answer, IDNO);
    EXPECT_FALSE(modalRunning());
    EXPECT_TRUE(host().click(w, 1, 1));
}

TEST_F(Boxes, UnansweredBoxesAreReportedAndGetTheirDefaultButton)
{
    std::vector<std::string> reported;
    host().setUnansweredHandler([&](const std::string& what) { reported.push_back(what); });
    struct Case {
        UINT type;
        int expected;
    };
    // No responder is set, so the default button answers: the first one unless an MB_DEFBUTTON
    // flag names another. The third of Yes, No, Cancel and the second of OK, Cancel are both
    // Cancel.
    const Case cases[] = {{MB_OK, IDOK},
                          {MB_YESNOCANCEL, IDYES},
                          {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                          {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}};
    for (const Case& c : cases) {
        EXPECT_EQ(MessageBoxA(nullptr, "texte", "Titre", c.type), c.expected);
    }
    ASSERT_EQ(reported.size(), 4u);
    EXPECT_NE(reported[0].find("texte"), std::string::npos);
    // A handle that names no window makes the call fail with 0, which is no button's value.
    EXPECT_EQ(
        MessageBoxA(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0xBAD00)), "x", "y", MB_OK),
        0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(NoHost, BoxesGetTheirDefaultButtonAndGetMessageDoesNotWait)
{
    // There is no fixture here, so the test removes the host and resets the core itself. Without a
    // host nobody can supply input, and GetMessageA has to fail at once.
    setHost(nullptr);
    resetCore();
    EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_YESNO), IDYES);
    MSG m{};
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), -1);
    // Leaves no state from this test in the core for the next one.
    resetCore();
}

}  // namespace
}  // namespace vorn::test
