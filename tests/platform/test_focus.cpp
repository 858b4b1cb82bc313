// Keyboard focus: the messages sent inside SetFocus, focus handlers that move
// the focus on, the fallback to the parent when the focused window (or an
// ancestor) is destroyed, and activation of top-level windows.
#include "tests/platform/headless_fixture.h"
#include "tests/support/CaseName.h"

namespace vorn::test {
namespace {

using Focus = HeadlessTest;

TEST_F(Focus, SetFocusSendsKillThenSetInsideTheCallAndReturnsThePrevious)
{
    HWND p = top();
    HWND a = child(p, 1);
    HWND b = child(p, 2);
    EXPECT_EQ(SetFocus(a), p) << "the new top-level window had the focus";
    ASSERT_EQ(GetFocus(), a);
    journal().clear();
    HWND focusDuringSet = nullptr;
    // Samples the focus from inside the handler, because code reacting to WM_SETFOCUS must already
    // find the new window there and not just after SetFocus returns.
    hook() = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == b && msg == WM_SETFOCUS) {
            focusDuringSet = GetFocus();
        }
        return std::nullopt;
    };
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(journal().size(), 2u);
    EXPECT_EQ(journal()[0].hwnd, a);
    EXPECT_EQ(journal()[0].msg, WM_KILLFOCUS);
    // Each message names the other party in wParam: the loser learns who gains the focus, the
    // gainer who had it.
    EXPECT_EQ(journal()[0].wParam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(journal()[1].hwnd, b);
    EXPECT_EQ(journal()[1].msg, WM_SETFOCUS);
    EXPECT_EQ(journal()[1].wParam, reinterpret_cast<WPARAM>(a));
    EXPECT_EQ(focusDuringSet, b);
    EXPECT_EQ(GetFocus(), b);

    journal().clear();
    EXPECT_EQ(SetFocus(b), b) << "the same window again";
    EXPECT_TRUE(journal().empty());

    // Clearing the focus has a loser but no gainer, so a single WM_KILLFOCUS is sent.
    EXPECT_EQ(SetFocus(nullptr), b);
    EXPECT_EQ(messagesOf(b), std::vector<UINT>{WM_KILLFOCUS});
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Focus, ADeadHandleLeavesTheFocusWhereItIs)
{
    HWND p = top();
    HWND a = child(p, 1);
    HWND dead = child(p, 2);
    // Destroyed before the focus is set, so that its destruction cannot be what moves the focus
    // later.
    DestroyWindow(dead);
    SetFocus(a);
    journal().clear();
    // A null result is also what SetFocus gives when no window had the focus before, so the error
    // code is what tells a failure. It is reset to be sure that it comes from the call below.
    SetLastError(0);
    EXPECT_EQ(SetFocus(dead), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_TRUE(journal().empty());
}

TEST_F(Focus, AFocusHandlerMayPassTheFocusOn)
{
    HWND p = top();
    HWND a = child(p, 1);
    HWND collapsed = child(p, 2);
    HWND next = child(p, 3);
    SetFocus(a);
    hook() = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == collapsed && msg == WM_SETFOCUS) {
            // This call runs nested inside the outer SetFocus(collapsed), and completes its own
            // pair of messages before the outer call returns.
            SetFocus(next);
            return 0;
        }
        return std::nullopt;
    };
    journal().clear();
    // The outer call still reports the window that had the focus when it began, even though its
    // target has lost the focus again by now.
    EXPECT_EQ(SetFocus(collapsed), a);
    EXPECT_EQ(GetFocus(), next);
    const auto events = eventsAmong({WM_SETFOCUS, WM_KILLFOCUS});
    // The outer call contributes the first two entries and the nested one the last two. An outer
    // call that finished its work after the handler returned, without looking again, could put the
    // focus back on the wrong window.
    const std::vector<std::pair<HWND, UINT>> expected{{a, WM_KILLFOCUS},
                                                      {collapsed, WM_SETFOCUS},
                                                      {collapsed, WM_KILLFOCUS},
                                                      {next, WM_SETFOCUS}};
    EXPECT_EQ(events, expected);
}

struct DestroyCase {
    const char* name;
    int destroyLevel;  // 0: the focused window, 1: its parent
};

void PrintTo(const DestroyCase& c, std::ostream* os)
{
    *os << c.name;
}

class FocusOnDestroy : public HeadlessTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(FocusOnDestroy, TheFocusGoesToTheDestroyedWindowsParentFirst)
{
    HWND frame = top();
    HWND doc = child(frame, 1);
    HWND segment = child(doc, 2);
    HWND chain[] = {segment, doc};
    // Level 0 destroys the segment and expects the focus on doc; level 1 destroys doc, which takes
    // the focused segment with it, and expects the focus on frame.
    HWND destroyed = chain[GetParam().destroyLevel];
    // Asked before the destruction, since a dead handle has no parent to give.
    HWND expectedFocus = GetParent(destroyed);
    SetFocus(segment);
    journal().clear();
    ASSERT_TRUE(DestroyWindow(destroyed));
    EXPECT_EQ(GetFocus(), expectedFocus);
    const auto events = eventsAmong({WM_SETFOCUS, WM_KILLFOCUS, WM_DESTROY});
    // At level 1 the segment gets a WM_DESTROY too, so there may be more than three events. The
    // order of the first three is what counts.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], std::make_pair(segment, WM_KILLFOCUS));
    EXPECT_EQ(events[1], std::make_pair(expectedFocus, WM_SETFOCUS));
    EXPECT_EQ(events[2], std::make_pair(destroyed, WM_DESTROY)) << "focus moves before WM_DESTROY";
}

INSTANTIATE_TEST_SUITE_P(Levels, FocusOnDestroy,
                         ::testing::Values(DestroyCase{"FocusedChild", 0},
                                           DestroyCase{"Ancestor", 1}),
                         vorn::test::CaseName());

TEST_F(Focus, DestroyingAFocusedTopLevelWindowLeavesNoFocus)
{
    HWND w = top();
    SetFocus(w);
    DestroyWindow(w);
    // A top-level window has no parent to fall back to, so both the focus and the activation end
    // up empty.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(Focus, FocusActivatesTheTopLevelWindowThatHoldsIt)
{
    HWND a = top("a", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
    HWND b = top("b", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
    HWND bChild = child(b, 1);
    SetActiveWindow(a);
    ASSERT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a) << "activation focuses the window";
    journal().clear();
    SetFocus(bChild);
    EXPECT_EQ(GetActiveWindow(), b);
    const auto events = eventsAmong({WM_ACTIVATE});
    // One WM_ACTIVATE goes to the window that loses the activation and then one to the window that
    // gains it.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, a);
    EXPECT_EQ(events[1].first, b);
    EXPECT_EQ(GetFocus(), bChild) << "an activation does not take the focus from the child";
    // Activating the other window returns the one that was active and takes the focus along, away
    // from the child in b.
    EXPECT_EQ(SetActiveWindow(a), b);
    EXPECT_EQ(GetFocus(), a);
}

TEST_F(Focus, TheHostActivatesOnlyWindowsThatTakeInput)
{
    HWND a = top("a");
    HWND b = top("b");
    ASSERT_EQ(GetActiveWindow(), b);
    EnableWindow(a, FALSE);
    hostActivatedWindow(a);
    EXPECT_EQ(GetActiveWindow(), b) << "disabled";
    hostCloseRequest(a);
    EXPECT_TRUE(IsWindow(a)) << "a disabled window's close box does nothing";
    EnableWindow(a, TRUE);
    {
        // While this scope lives, b is the modal window and the host cannot activate a. The
        // closing brace lifts the block, so the same request succeeds right after it.
        ModalScope modal(b);
        hostActivatedWindow(a);
        EXPECT_EQ(GetActiveWindow(), b) << "blocked by a modal";
    }
    hostActivatedWindow(a);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
}

TEST_F(Focus, HidingTheFocusedWindowGivesTheFocusToItsParent)
{
    HWND p = top();
    HWND c = child(p, 1);
    SetFocus(c);
    // Left where it was, the focus would send the keys to a window the user cannot see.
    ShowWindow(c, SW_HIDE);
    EXPECT_EQ(GetFocus(), p);
}

TEST_F(Focus, KeysGoToTheFocus)
{
    HWND p = top();
    HWND c = child(p, 1);
    SetFocus(c);
    // Delivers what the set-up left in the queue before the journal is cleared, so that only the
    // key below is recorded.
    host().pump();
    journal().clear();
    EXPECT_TRUE(host().key(VK_RIGHT));
    host().pump();
    EXPECT_EQ(eventsAmong({WM_KEYDOWN}), (std::vector<std::pair<HWND, UINT>>{{c, WM_KEYDOWN}}));
    // The host's view of where keys go has to agree with the window that received WM_KEYDOWN.
    EXPECT_EQ(keyboardTarget(), c);
}

}  // namespace
}  // namespace vorn::test
