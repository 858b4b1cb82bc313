// Where a window is and how big: its rectangle in its parent's client
// coordinates, its client area inside the host's insets, the screen origin of
// both, the moves and resizes with the WM_MOVE and WM_SIZE they send, and
// whether any part of it can be seen through its ancestors.
#include "platform/core/basics.h"
#include "platform/core/state.h"

namespace vorn::platform {
// Answers geometry questions from one stored fact per window, its rectangle relative to the
// parent, and derives client sizes and screen positions from it on demand. Screen origins come
// from two functions that call each other up the parent chain. MoveWindow and SetWindowPos each
// build a new rectangle and hand it to applyRect, which stores it before telling the host,
// invalidating and sending messages. The query and conversion calls only read, after one shared
// check of handle and pointer. Sums are done in 64 bits and clamped when they go back into LONG
// fields.
SIZE clientSize(const Window& w)
{
    const long long cx = std::int64_t{w.rect.right} - w.rect.left - w.insets.left - w.insets.right;
    const long long cy = std::int64_t{w.rect.bottom} - w.rect.top - w.insets.top - w.insets.bottom;
    // Insets wider than the window give a negative extent, which becomes zero: a width of 10 with
    // insets of 8 and 8 yields 0, not -6.
    return SIZE{clampLong(std::max<long long>(cx, 0)), clampLong(std::max<long long>(cy, 0))};
}

namespace {
// Recurses through clientOriginOnScreen until a window has no parent or the parent is not found. A
// child at left 10, in a top-level parent at left 100 with a left inset of 4, starts at 10 + 104 =
// 114.
POINT windowOriginOnScreen(const Window& w)
{
    long long x = w.rect.left;
    long long y = w.rect.top;
    if (w.parent != nullptr) {
        if (Window* p = findWindow(w.parent)) {
            const POINT po = clientOriginOnScreen(*p);
            x += po.x;
            y += po.y;
        }
    }
    return POINT{clampLong(x), clampLong(y)};
}
}  // namespace

POINT clientOriginOnScreen(const Window& w)
{
    const POINT o = windowOriginOnScreen(w);
    return POINT{clampLong(std::int64_t{o.x} + w.insets.left),
                 clampLong(std::int64_t{o.y} + w.insets.top)};
}

namespace detail {

// Minimized is tested first, so it wins when both style bits are set.
WPARAM sizeKind(const Window& w)
{
    if ((w.style & WS_MINIMIZE) != 0) {
        return SIZE_MINIMIZED;
    }
    if ((w.style & WS_MAXIMIZE) != 0) {
        return SIZE_MAXIMIZED;
    }
    return SIZE_RESTORED;
}

LPARAM sizeParam(const Window& w)
{
    // Width goes in the low word and height in the high word, each cut to 16 bits.
    const SIZE sz = clientSize(w);
    return MAKELPARAM(static_cast<unsigned>(sz.cx), static_cast<unsigned>(sz.cy));
}

// WM_MOVE's lParam: the client origin in the parent's client coordinates.
LPARAM moveParam(const Window& w)
{
    return pointParam(POINT{clampLong(std::int64_t{w.rect.left} + w.insets.left),
                            clampLong(std::int64_t{w.rect.top} + w.insets.top)});
}

// Purely geometric: neither the visible flag nor overlapping siblings are consulted. A window
// without a parent only needs a rectangle that isn't empty.
bool inView(const Window& w)
{
    // The window's rectangle, clipped by each ancestor's client area in turn
    // and carried into that ancestor's parent's coordinates.
    long long left = w.rect.left;
    long long top = w.rect.top;
    long long right = w.rect.right;
    long long bottom = w.rect.bottom;
    for (const Window* c = &w; c->parent != nullptr;) {
        const Window* p = findWindow(c->parent);
        if (p == nullptr) {
            break;
        }
        const SIZE client = clientSize(*p);
        // With edges 50 to 250 and a parent client width of 200, 50 to 200 remains; a parent at
        // left 30 with a left inset of 5 then carries that to 85 to 235.
        left = std::max<long long>(left, 0);
        top = std::max<long long>(top, 0);
        right = std::min<long long>(right, client.cx);
        bottom = std::min<long long>(bottom, client.cy);
        // Later clipping can only shrink the rectangle, so once empty it stays empty and the walk
        // can stop.
        if (right <= left || bottom <= top) {
            return false;
        }
        const long long dx = std::int64_t{p->rect.left} + p->insets.left;
        const long long dy = std::int64_t{p->rect.top} + p->insets.top;
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        c = p;
    }
    return right > left && bottom > top;
}

// Sets the window's rectangle and sends WM_MOVE / WM_SIZE for what changed.
void applyRect(HWND hwnd, const RECT& r, bool repaint, bool tellHost)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        return;
    }
    const RECT old = w->rect;
    // An unchanged rectangle causes no host call, repaint or message.
    if (sameRect(old, r)) {
        return;
    }
    // Must be measured before the new rectangle is stored, or the comparison below would find no
    // change.
    const SIZE oldClient = clientSize(*w);
    w->rect = r;
    const SIZE newClient = clientSize(*w);
    const bool moved = old.left != r.left || old.top != r.top;
    // Compares client sizes, so growth swallowed entirely by the insets sends no WM_SIZE.
    const bool sized = oldClient.cx != newClient.cx || oldClient.cy != newClient.cy;
    if (tellHost) {
        notifyWindowChanged(hwnd);
    }
    if (repaint && w->visible) {
        invalidateWindow(hwnd, nullptr, true);
        // The parent shows through only where the old rectangle sticks out of the new one; growing
        // in place uncovers nothing.
        if (!rectContains(r, old)) {
            exposeInParent(*w, old);
        }
    }
    recheckOutOfView(hwnd);
    if (moved) {
        // Looked up afresh before each message, because a window procedure may destroy the window
        // or move it again; the parameters then describe the current state.
        if (Window* again = findWindow(hwnd)) {
            SendMessageA(hwnd, WM_MOVE, 0, moveParam(*again));
        }
    }
    if (sized) {
        if (Window* again = findWindow(hwnd)) {
            SendMessageA(hwnd, WM_SIZE, sizeKind(*again), sizeParam(*again));
        }
    }
    windowGeometryExtensions(hwnd);
}

}  // namespace detail

}  // namespace vorn::platform

using namespace vorn::platform;
using vorn::platform::detail::state;

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    const RECT r{x, y, clampLong(std::int64_t{x} + width), clampLong(std::int64_t{y} + height)};
    detail::applyRect(hwnd, r, repaint != FALSE, true);
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (hwnd == state().desktop) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if ((flags & SWP_NOZORDER) == 0) {
        detail::restack(hwnd, insertAfter);
    }
    w = findWindow(hwnd);
    // Starting from the current rectangle lets SWP_NOMOVE keep the position and SWP_NOSIZE keep
    // the size.
    RECT r = w->rect;
    if ((flags & SWP_NOMOVE) == 0) {
        const long long wdt = std::int64_t{r.right} - r.left;
        const long long hgt = std::int64_t{r.bottom} - r.top;
        r = RECT{x, y, clampLong(x + wdt), clampLong(y + hgt)};
    }
    // Must follow the move, since the far edges are measured from the new left and top. Edges 10
    // to 110 with x = 50 and cx = 30 become 50 to 150, then 50 to 80.
    if ((flags & SWP_NOSIZE) == 0) {
        r.right = clampLong(std::int64_t{r.left} + std::max(cx, 0));
        r.bottom = clampLong(std::int64_t{r.top} + std::max(cy, 0));
    }
    detail::applyRect(hwnd, r, (flags & SWP_NOREDRAW) == 0, true);
    // Showing comes after the geometry, so the window appears in its new place; SWP_SHOWWINDOW
    // wins if both flags are given.
    if ((flags & SWP_SHOWWINDOW) != 0) {
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) != 0 ? SW_SHOWNA : SW_SHOW);
    } else if ((flags & SWP_HIDEWINDOW) != 0) {
        ShowWindow(hwnd, SW_HIDE);
    }
    return TRUE;
}

namespace {
// The window of a call that answers through an out pointer: nullptr with the
// last error set when the handle is bad or there is nowhere to answer.
Window* windowWithOutput(HWND hwnd, const void* out)
{
    // The handle is checked before the pointer, so a bad handle determines the error even when
    // both are bad.
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    if (out == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return w;
}
}  // namespace

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    const Window* w = windowWithOutput(hwnd, rect);
    if (w == nullptr) {
        return FALSE;
    }
    const POINT o = windowOriginOnScreen(*w);
    rect->left = o.x;
    rect->top = o.y;
    rect->right = clampLong(std::int64_t{o.x} + (std::int64_t{w->rect.right} - w->rect.left));
    rect->bottom = clampLong(std::int64_t{o.y} + (std::int64_t{w->rect.bottom} - w->rect.top));
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    const Window* w = windowWithOutput(hwnd, rect);
    if (w == nullptr) {
        return FALSE;
    }
    const SIZE sz = clientSize(*w);
    *rect = RECT{0, 0, sz.cx, sz.cy};
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt)
{
    const Window* w = windowWithOutput(hwnd, pt);
    if (w == nullptr) {
        return FALSE;
    }
    const POINT o = clientOriginOnScreen(*w);
    pt->x = clampLong(std::int64_t{pt->x} - o.x);
    pt->y = clampLong(std::int64_t{pt->y} - o.y);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt)
{
    const Window* w = windowWithOutput(hwnd, pt);
    if (w == nullptr) {
        return FALSE;
    }
    const POINT o = clientOriginOnScreen(*w);
    pt->x = clampLong(std::int64_t{pt->x} + o.x);
    pt->y = clampLong(std::int64_t{pt->y} + o.y);
    return TRUE;
}
