// Input through the Qt host: Qt's key, mouse, wheel and close events become
// the layer's messages, addressed by the layer's focus, with the modifier
// state of the moment.
#include "platform/qt/QtWidgets.h"
#include "tests/platform_qt/QtTestSupport.h"

#include <ostream>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <vector>

namespace vorn::platform::qt::testing {
namespace {

// Sends Qt events straight to a top-level window's widgets and checks which layer messages come
// out, for which window and with which values. The three test windows share recordProc, which
// appends the messages picked by recorded() to g_seen, along with the Shift and Control state at
// that moment. A test sends its event, calls pump() so that queued messages are dispatched, and
// then reads the records by index or through first(). Tests that move the focus clear g_seen
// afterwards, so that only the event's own messages are left to check.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool shift;
    bool control;
};
// Global because a window procedure cannot reach the fixture. It outlives each test, so SetUp
// empties it.
std::vector<Seen> g_seen;

// Leaves out painting, focus and size messages, so tests can expect an exact number of records.
// Left and right button releases are not listed either: a test for those must add them here first.
bool recorded(UINT msg)
{
    return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR || msg == WM_SYSKEYDOWN ||
           msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN ||
           msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP || msg == WM_MBUTTONDBLCLK ||
           msg == WM_MOUSEMOVE || msg == WM_MOUSEWHEEL || msg == WM_CLOSE;
}

LRESULT CALLBACK recordProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (recorded(msg)) {
        // A negative key state means the key is down. It is read while the message is handled,
        // because the state may have changed by the time the test looks.
        g_seen.push_back(
            {hwnd, msg, wp, lp, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0});
        if (msg == WM_CLOSE) {
            return 0;  // refused: the window stays
        }
    }
    // Recorded messages get their default handling too, except WM_CLOSE, whose default would
    // destroy the window.
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// The earliest record of `msg`, or null. It points into g_seen, so it is valid only until the next
// message is recorded or the list is cleared; call it after pump().
const Seen* first(UINT msg)
{
    for (const Seen& s : g_seen) {
        if (s.msg == msg) {
            return &s;
        }
    }
    return nullptr;
}

class QtInputTest : public QtHostTest {
protected:
    // The base class must run first, as it installs the host that the windows need. The list is
    // cleared again at the end to drop whatever creating the windows recorded.
    void SetUp() override
    {
        QtHostTest::SetUp();
        g_seen.clear();
        top_ = makeTopLevel(recordProc, 300, 200);
        child_ = makeChild(top_, recordProc, RECT{20, 20, 80, 60});
        // Double-clicks are a class style, not a window style, so this child needs a class name of
        // its own. Its rectangle does not overlap the first child's, so a position belongs to one
        // of them at most.
        other_ = makeChild(top_, recordProc, RECT{120, 20, 180, 60}, "QtTestDbl", CS_DBLCLKS);
        ASSERT_NE(child_, nullptr);
        ASSERT_NE(other_, nullptr);
        g_seen.clear();
    }
    HWND top_ = nullptr;
    HWND child_ = nullptr;
    HWND other_ = nullptr;
};

// The Qt key and modifiers to send, then the virtual key and modifier state expected with
// WM_KEYDOWN.
struct KeyCase {
    int qtKey;
    Qt::KeyboardModifiers mods;
    WPARAM vk;
    bool shift;
    bool control;
};
// Found by GoogleTest through the argument's namespace, so a failing case is printed in words and
// not as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << "Qt key " << c.qtKey << " mods " << c.mods.toInt() << " -> vk " << c.vk;
}

class QtKeyTest : public QtInputTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(QtKeyTest, KeyReachesTheLayerFocusWithItsModifiers)
{
    const KeyCase& c = GetParam();
    // This is the layer's focus; the event below goes to the top-level window's widget, yet the
    // message must name the child.
    SetFocus(child_);
    g_seen.clear();
    // Delivered to the frame's widget: the layer's focus, not Qt's, decides.
    QKeyEvent press(QEvent::KeyPress, c.qtKey, c.mods);
    QApplication::sendEvent(host().widgetFor(top_), &press);
    pump();
    const Seen* key = first(WM_KEYDOWN);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->hwnd, child_);
    // Qt has a separate key for Shift+Tab, the layer does not: Key_Backtab must arrive as VK_TAB
    // with Shift down.
    EXPECT_EQ(key->wParam, c.vk);
    // No real key is held during the test, so this state can only come from the event's modifiers.
    EXPECT_EQ(key->shift, c.shift);
    EXPECT_EQ(key->control, c.control);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, QtKeyTest,
    ::testing::Values(KeyCase{Qt::Key_Right, Qt::ShiftModifier, VK_RIGHT, true, false},
                      KeyCase{Qt::Key_Left, Qt::NoModifier, VK_LEFT, false, false},
                      KeyCase{Qt::Key_Tab, Qt::NoModifier, VK_TAB, false, false},
                      KeyCase{Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB, true, false},
                      KeyCase{Qt::Key_F6, Qt::ControlModifier, VK_F6, false, true},
                      KeyCase{Qt::Key_A, Qt::ControlModifier, 'A', false, true},
                      KeyCase{Qt::Key_7, Qt::NoModifier, '7', false, false},
                      KeyCase{Qt::Key_Return, Qt::NoModifier, VK_RETURN, false, false},
                      KeyCase{Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE, false, false}));

TEST_F(QtInputTest, TypedLetterGivesKeyThenCharacter)
{
    SetFocus(other_);
    g_seen.clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
    QApplication::sendEvent(host().widgetFor(top_), &press);
    pump();
    // Exactly two, as no release is sent. The key message carries the virtual key 'D' whatever the
    // case, the character message the typed 'd'.
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].msg, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(g_seen[0].wParam, static_cast<WPARAM>('D'));
    EXPECT_EQ(g_seen[1].msg, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(g_seen[1].wParam, static_cast<WPARAM>('d'));
    EXPECT_EQ(g_seen[1].hwnd, other_);
}

// What is sent and the one message expected for it. The flag picks the child whose class has
// CS_DBLCLKS.
struct ClickCase {
    bool doubleClickClass;
    Qt::MouseButton button;
    QEvent::Type type;
    UINT expected;
};
void PrintTo(const ClickCase& c, std::ostream* os)
{
    *os << "event " << int(c.type) << " button " << int(c.button) << " dblclks "
        << c.doubleClickClass;
}

class QtClickTest : public QtInputTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(QtClickTest, ClickBecomesButtonMessageWithClientPosition)
{
    const ClickCase& c = GetParam();
    HWND target = c.doubleClickClass ? other_ : child_;
    // The children have no widget: the click lands on their parent's, over
    // the child, which the layer names.
    QWidget* w = host().clientFor(top_);
    ASSERT_NE(w, nullptr);
    const QPoint origin = host().shownRect(target).topLeft();
    // The offset must come back as the position in the child's own client area: for a child shown
    // at (20, 20), a click at (27, 29) arrives as (7, 9).
    const QPointF local = QPointF(origin) + QPointF(7, 9);
    QMouseEvent event(c.type, local, w->mapToGlobal(local), c.button, c.button, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
    pump();
    // One event, one message: an extra mouse move or a second button message would fail here.
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].hwnd, target);
    EXPECT_EQ(g_seen[0].msg, c.expected);
    EXPECT_EQ(GET_X_LPARAM(g_seen[0].lParam), 7);
    EXPECT_EQ(GET_Y_LPARAM(g_seen[0].lParam), 9);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, QtClickTest,
    ::testing::Values(
        ClickCase{false, Qt::LeftButton, QEvent::MouseButtonPress, WM_LBUTTONDOWN},
        ClickCase{false, Qt::RightButton, QEvent::MouseButtonPress, WM_RBUTTONDOWN},
        // Without CS_DBLCLKS the second click of a double-click is a click.
        ClickCase{false, Qt::LeftButton, QEvent::MouseButtonDblClick, WM_LBUTTONDOWN},
        ClickCase{true, Qt::LeftButton, QEvent::MouseButtonDblClick, WM_LBUTTONDBLCLK},
        // The middle button drags the drawing.
        ClickCase{false, Qt::MiddleButton, QEvent::MouseButtonPress, WM_MBUTTONDOWN},
        ClickCase{false, Qt::MiddleButton, QEvent::MouseButtonRelease, WM_MBUTTONUP},
        ClickCase{false, Qt::MiddleButton, QEvent::MouseButtonDblClick, WM_MBUTTONDOWN},
        ClickCase{true, Qt::MiddleButton, QEvent::MouseButtonDblClick, WM_MBUTTONDBLCLK}));

TEST_F(QtInputTest, AMoveWithTheMiddleButtonHeldSaysSo)
{
    QWidget* w = host().clientFor(top_);
    ASSERT_NE(w, nullptr);
    const QPointF local = QPointF(host().shownRect(child_).topLeft()) + QPointF(12, 5);
    // In a move no button changes, hence NoButton; the held button is given in the next argument,
    // the set of pressed ones.
    QMouseEvent move(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton,
                     Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    pump();
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].msg, static_cast<UINT>(WM_MOUSEMOVE));
    // Only this bit is compared, so other flags in wParam do not matter.
    EXPECT_EQ(g_seen[0].wParam & MK_MBUTTON, MK_MBUTTON);
    EXPECT_EQ(GET_X_LPARAM(g_seen[0].lParam), 12);
}

TEST_F(QtInputTest, WheelGoesToTheFocusWithSignedDeltaAndControl)
{
    SetFocus(other_);
    g_seen.clear();
    QWidget* w = host().clientFor(top_);
    // The pointer is over one child and the focus on the other, so the window that gets the
    // message shows which of the two decides.
    const QPointF local = QPointF(host().shownRect(child_).topLeft()) + QPointF(3, 3);
    QWheelEvent wheel(local, w->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    pump();
    const Seen* s = first(WM_MOUSEWHEEL);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->hwnd, other_);
    // The delta is the signed high word of wParam; read as unsigned, -120 would be 65416.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(s->wParam), -120);
    // The low word holds the keys and buttons that are down, here Control and nothing else.
    EXPECT_EQ(GET_KEYSTATE_WPARAM(s->wParam), MK_CONTROL);
    EXPECT_TRUE(s->control);
}

TEST_F(QtInputTest, CloseBoxAsksTheLayerAndLeavesTheDecisionToIt)
{
    QWidget* frame = host().widgetFor(top_);
    ASSERT_NE(frame, nullptr);
    QCloseEvent close;
    QApplication::sendEvent(frame, &close);
    pump();
    // Stops the test if no message came, since the next line dereferences the record.
    ASSERT_NE(first(WM_CLOSE), nullptr);
    EXPECT_EQ(first(WM_CLOSE)->hwnd, top_);
    // The procedure refused: the window and its widget are still there.
    EXPECT_TRUE(IsWindow(top_));
    EXPECT_TRUE(frame->isVisible());
}

}  // namespace
}  // namespace vorn::platform::qt::testing
