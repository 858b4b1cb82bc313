// Random sequences of window calls, live and dead handles mixed, with
// procedures that destroy and refocus windows from inside their messages:
// nothing may crash, and the window manager's invariants hold throughout.
#include "tests/platform/headless_fixture.h"

#include <random>

namespace vorn::test {
namespace {

// Runs 1500 random steps of window calls, input and pumping for each seed and checks the window
// manager's state after each step. One generator drives both the step loop and the message hook,
// so the order in which messages arrive also shapes what comes next. Created handles go into a
// list that is never pruned, and later calls draw from it, which is how dead handles reach the
// API. The hook adds nested calls from inside window procedures; the check then looks at the state
// left once the outer call has returned.
class RandomUse : public HeadlessTest, public ::testing::WithParamInterface<unsigned> {
protected:
    std::mt19937 rng{GetParam()};
    std::vector<HWND> handles;  // live and dead

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    HWND any()
    {
        // The empty test comes first so that pick is never asked for a range of zero. With handles
        // present, one draw in ten gives null.
        if (handles.empty() || pick(10) == 0) {
            return nullptr;
        }
        return handles[static_cast<std::size_t>(pick(static_cast<int>(handles.size())))];
    }

    // The ASSERT macros return from this function only, so the caller has to look at
    // HasFatalFailure to stop the run.
    void checkInvariants()
    {
        const HWND focus = GetFocus();
        ASSERT_TRUE(focus == nullptr || IsWindow(focus));
        const HWND active = GetActiveWindow();
        ASSERT_TRUE(active == nullptr || IsWindow(active));
        for (HWND h : windowList()) {
            ASSERT_TRUE(IsWindow(h));
            ASSERT_TRUE(host().knows(h)) << "the host mirrors every live window";
            const HWND parent = GetParent(h);
            ASSERT_TRUE(parent == nullptr || IsWindow(parent));
            if ((GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) != 0) {
                bool listed = false;
                for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr;
                     c = GetWindow(c, GW_HWNDNEXT)) {
                    listed = listed || c == h;
                }
                ASSERT_TRUE(listed) << "a child is among its parent's children";
            }
        }
    }
};

TEST_P(RandomUse, NothingCrashesAndTheInvariantsHold)
{
    // Random painting may keep moving windows for a while; a pump that stops
    // at its limit is not a failure here.
    host().setUnansweredHandler([](const std::string&) {});
    hook() = [this](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Procedures that act on other windows from inside their messages.
        if (msg == WM_SETFOCUS && pick(4) == 0) {
            SetFocus(any());
        } else if (msg == WM_DESTROY && pick(3) == 0) {
            // The target may be null, already dead or the very window now being destroyed, so this
            // exercises re-entry into destruction.
            DestroyWindow(any());
        } else if (msg == WM_LBUTTONDOWN && pick(2) == 0) {
            DestroyWindow(h);
        } else if (msg == WM_PAINT && pick(2) == 0) {
            PAINTSTRUCT ps{};
            HDC dc = BeginPaint(h, &ps);
            MoveToEx(dc, 0, 0, nullptr);
            LineTo(dc, 5, 5);
            if (pick(4) == 0) {
                // The move falls between BeginPaint and EndPaint and may hit h itself, so a window
                // can change while it is being painted.
                MoveWindow(any(), pick(50), pick(50), pick(60), pick(60), TRUE);
            }
            EndPaint(h, &ps);
            return 0;
        } else if (msg == WM_KEYDOWN && pick(3) == 0) {
            ShowWindow(any(), pick(2) == 0 ? SW_HIDE : SW_SHOW);
        }
        return std::nullopt;
    };
    for (int step = 0; step < 1500; ++step) {
        switch (pick(12)) {
            case 0:
            case 1: {
                HWND parent = any();
                // A parent passed without WS_CHILD becomes the owner of a top-level window. A
                // non-null parent gives a child two times in three.
                const bool asChild = parent != nullptr && pick(3) != 0;
                HWND h = CreateWindowExA(
                    0, pick(2) == 0 ? "Rec" : "RecDbl", "w",
                    (asChild ? WS_CHILD : WS_OVERLAPPEDWINDOW) | (pick(2) == 0 ? WS_VISIBLE : 0),
                    pick(100), pick(100), pick(80), pick(80), parent, nullptr, nullptr, nullptr);
                if (h != nullptr) {
                    handles.push_back(h);
                }
                break;
            }
            case 2:
                DestroyWindow(any());
                break;
            case 3:
                SetFocus(any());
                break;
            case 4:
                ShowWindow(any(), pick(11));
                break;
            case 5:
                MoveWindow(any(), pick(200) - 50, pick(200) - 50, pick(120), pick(120), pick(2));
                break;
            case 6:
                // The flags cover every mix of the low eight SWP bits, such as showing and hiding
                // at once, and the insert-after window may be dead or the moved window itself.
                SetWindowPos(any(), pick(2) == 0 ? HWND_TOP : any(), pick(50), pick(50), pick(50),
                             pick(50), static_cast<UINT>(pick(256)));
                break;
            case 7:
                host().click(any(), pick(20), pick(20));
                break;
            case 8:
                host().key(VK_TAB, static_cast<KeyState>(pick(8)), any());
                break;
            case 9:
                InvalidateRect(any(), nullptr, pick(2));
                break;
            case 10:
                host().pump(500);
                break;
            default:
                EnableWindow(any(), pick(3) != 0);
                break;
        }
        checkInvariants();
        if (HasFatalFailure()) {
            FAIL() << "at step " << step;
        }
    }
    // The hook goes first, so the last pump makes no new random calls and the captured this is not
    // used again.
    hook() = nullptr;
    host().pump();
    checkInvariants();
    // About 1500 * 2 / 12 = 250 creations are tried, so the floors below leave wide room for
    // refused ones.
    int dead = 0;
    for (HWND h : handles) {
        dead += IsWindow(h) ? 0 : 1;
    }
    // The sequence did exercise creation and destruction.
    EXPECT_GT(handles.size(), 50u);
    EXPECT_GT(dead, 10);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomUse, ::testing::Values(1u, 2u, 3u, 12345u));

}  // namespace
}  // namespace vorn::test
