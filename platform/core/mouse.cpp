// The mouse: which window is under a point, where mouse input goes (the
// capture, the window that took a press, or the one under the mouse), and
// the capture itself. Child windows that the host draws without a widget of
// their own get their mouse input through here, in both hosts alike.
#include "platform/core/basics.h"
#include "platform/core/state.h"

namespace vorn::platform {
namespace {

using detail::state;

constexpr WPARAM kButtons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;

// A double click counts as a press, because it is the second press of the button; postInput may
// still turn it into a plain one.
bool isButtonDown(UINT msg)
{
    return msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN ||
           msg == 0x0206 || msg == 0x0207 || msg == 0x0209;  // right and middle variants
}

// The right and bottom edges lie outside: with left 10 and right 20, x = 19 is in and x = 20 is
// not.
bool inside(const RECT& r, long long x, long long y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// `pt` in the client coordinates of `from`, carried to those of `to`.
POINT carry(HWND from, HWND to, POINT pt)
{
    if (from == to) {
        return pt;
    }
    ClientToScreen(from, &pt);
    ScreenToClient(to, &pt);
    return pt;
}

}  // namespace

// Walks down from `root`, one level per turn, keeping x and y in the client coordinates of the
// current window. A point outside the root's client area still yields `root`, so null means only
// that `root` does not exist.
HWND windowAtPoint(HWND root, POINT pt, POINT* local)
{
    const Window* w = findWindow(root);
    if (w == nullptr) {
        return nullptr;
    }
    long long x = pt.x;
    long long y = pt.y;
    for (;;) {
        const SIZE client = clientSize(*w);
        // On a child's insets the point is in its rect but outside its client area: the child is
        // the answer, and its own children are not searched.
        if (!inside(RECT{0, 0, client.cx, client.cy}, x, y)) {
            break;
        }
        const Window* hit = nullptr;
        // Siblings are tried from the top, so where two overlap the upper one gets the point.
        for (const Window* c = w->children.top; c != nullptr; c = c->below) {
            if (c->visible && inside(c->rect, x, y)) {
                hit = c;
                break;
            }
        }
        if (hit == nullptr) {
            break;
        }
        // With x = 30, a child at left 10 with a left inset of 2 gets x = 18. The sum is made in
        // 64 bits so that it cannot overflow.
        x -= std::int64_t{hit->rect.left} + hit->insets.left;
        y -= std::int64_t{hit->rect.top} + hit->insets.top;
        w = hit;
    }
    if (local != nullptr) {
        *local = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
    }
    return w->hwnd;
}

HWND hostMouseInput(HWND root, UINT msg, WPARAM mouseKeys, POINT pt, KeyState keys)
{
    detail::CoreState& s = state();
    if (findWindow(root) == nullptr) {
        return nullptr;
    }
    if (findWindow(s.pressed) == nullptr) {
        s.pressed = nullptr;
    }
    HWND target = nullptr;
    POINT local = pt;
    if (findWindow(s.capture) != nullptr) {
        target = s.capture;
        // A new press skips this branch and goes by the point, even while another button is held.
        local = carry(root, target, pt);
    } else if (s.pressed != nullptr && !isButtonDown(msg)) {
        target = s.pressed;
        local = carry(root, target, pt);
    } else {
        target = windowAtPoint(root, pt, &local);
    }
    if (isButtonDown(msg)) {
        s.pressed = target;
    } else if ((mouseKeys & kButtons) == 0) {
        // Cleared only after the target is chosen, so the release of the last button still reaches
        // the window that took the press.
        s.pressed = nullptr;
    }
    if (target == nullptr || !postInput(target, msg, mouseKeys, pointParam(local), keys)) {
        return nullptr;
    }
    return target;
}

void setHostData(HWND hwnd, void* data)
{
    if (Window* w = findWindow(hwnd)) {
        w->hostData = data;
    }
}

void* hostDataOf(HWND hwnd)
{
    const Window* w = findWindow(hwnd);
    return w != nullptr ? w->hostData : nullptr;
}

// Hidden children are visited too, with `visible` false. The link to the next sibling is read
// after `visit` returns, so `visit` must not reorder or destroy the children.
void forEachChildBottomUp(HWND parent, const std::function<void(const ChildView&)>& visit)
{
    const Window* p = findWindow(parent);
    if (p == nullptr) {
        return;
    }
    for (const Window* c = p->children.bottom; c != nullptr; c = c->above) {
        ChildView v;
        v.hwnd = c->hwnd;
        v.hostData = c->hostData;
        v.rect = c->rect;
        v.insets = c->insets;
        v.visible = c->visible;
        v.hasChildren = c->children.count != 0;
        visit(v);
    }
}

}  // namespace vorn::platform

using namespace vorn::platform;
using vorn::platform::detail::state;

HWND SetCapture(HWND hwnd)
{
    detail::CoreState& s = state();
    const HWND previous = findWindow(s.capture) != nullptr ? s.capture : nullptr;
    if (findWindow(hwnd) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return previous;
    }
    // Stored before the message goes out, so that the old window's handler already sees the new
    // capture.
    s.capture = hwnd;
    if (previous != nullptr && previous != hwnd) {
        SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    return previous;
}

BOOL ReleaseCapture()
{
    detail::CoreState& s = state();
    const HWND previous = findWindow(s.capture) != nullptr ? s.capture : nullptr;
    // Cleared first: a handler that calls ReleaseCapture again finds no capture and sends nothing
    // more.
    s.capture = nullptr;
    if (previous != nullptr) {
        SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture()
{
    const HWND h = state().capture;
    return findWindow(h) != nullptr ? h : nullptr;
}
