// Invalidation and the painting cycle: InvalidateRect marks, the host (or
// GetMessage) asks for WM_PAINT, BeginPaint erases and hands out a context
// over the host's canvas, EndPaint presents it.
#include "platform/core/basics.h"
#include "platform/core/state.h"

#include <algorithm>
#include <vector>

namespace vorn::platform {
namespace {

RECT unite(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

}  // namespace

bool invalidateWindow(HWND hwnd, const RECT* rect, bool erase)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        return false;
    }
    const SIZE sz = clientSize(*w);
    const RECT client{0, 0, sz.cx, sz.cy};
    const RECT part = rect != nullptr ? intersect(*rect, client) : client;
    if (emptyRect(part)) {
        return true;
    }
    w->invalidRect = w->invalid ? unite(w->invalidRect, part) : part;
    w->invalid = true;
    w->erase = w->erase || erase;
    detail::CoreState& s = detail::state();
    // Asked for again: a window that had answered WM_PAINT without painting
    // is no longer held back.
    if (!s.paintDeferred.empty()) {
        s.paintDeferred.erase(detail::key(hwnd));
    }
    if (w->visible && !detail::inView(*w)) {
        // Nothing of it can be seen: it keeps its invalid part and paints
        // once it comes into view, so that a loop's segment windows far off
        // the screen cost no painting.
        if (!w->heldOutOfView) {
            s.paintCandidates.erase(detail::key(hwnd));
            w->heldOutOfView = true;
            ++s.outOfView;
        }
        return true;
    }
    detail::releaseOutOfView(*w);
    if (w->visible) {
        s.paintCandidates.insert(detail::key(hwnd));
    }
    activeHost().invalidate(hwnd);
    return true;
}

namespace detail {

void releaseOutOfView(Window& w)
{
    if (w.heldOutOfView) {
        w.heldOutOfView = false;
        --state().outOfView;
    }
}

namespace {
// The held windows of the tree under `w` (itself included) now in view.
void collectInView(const Window* w, std::vector<HWND>& due)
{
    if (w->heldOutOfView && inView(*w)) {
        due.push_back(w->hwnd);
    }
    for (const Window* c = w->children.top; c != nullptr; c = c->below) {
        collectInView(c, due);
    }
}
}  // namespace

void recheckOutOfView(HWND hwnd)
{
    CoreState& s = state();
    if (s.outOfView == 0) {
        return;
    }
    const Window* moved = findWindow(hwnd);
    if (moved == nullptr) {
        return;
    }
    std::vector<HWND> due;
    collectInView(moved, due);
    for (HWND h : due) {
        if (Window* w = findWindow(h)) {
            releaseOutOfView(*w);
        }
        if (Window* w = findWindow(h); w != nullptr && w->invalid) {
            if (w->visible) {
                s.paintCandidates.insert(key(h));
            }
            activeHost().invalidate(h);
        }
    }
}

}  // namespace detail

bool paintWindow(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr || w->painting) {
        return false;
    }
    if (!w->invalid) {
        // The toolkit shows the window anew: all of it, background included.
        invalidateWindow(hwnd, nullptr, true);
    }
    SendMessageA(hwnd, WM_PAINT, 0, 0);
    return true;
}

bool anyPaintDue()
{
    for (std::uintptr_t k : detail::state().paintCandidates) {
        if (needsPaint(reinterpret_cast<HWND>(k))) {
            return true;
        }
    }
    return false;
}

bool needsPaint(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    return w != nullptr && w->invalid && !w->heldOutOfView && IsWindowVisible(hwnd);
}

}  // namespace vorn::platform

using namespace vorn::platform;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (hwnd == nullptr) {
        // The whole screen: every window of ours.
        for (HWND h : windowList()) {
            invalidateWindow(h, nullptr, erase != FALSE);
        }
        return TRUE;
    }
    if (!invalidateWindow(hwnd, rect, erase != FALSE)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (w->invalid && !w->painting && IsWindowVisible(hwnd)) {
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    }
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    if (ps == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    *ps = PAINTSTRUCT{};
    ++detail::state().beginPaints;
    std::unique_ptr<Canvas> canvas = activeHost().canvasFor(hwnd);
    w = findWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    ps->rcPaint = w->invalid ? w->invalidRect : RECT{0, 0, 0, 0};
    // What was not invalid is left as it is shown.
    if (canvas != nullptr) {
        canvas->clipTo(ps->rcPaint);
    }
    const HDC hdc = detail::createDC(hwnd, std::move(canvas), true, ps->rcPaint);
    ps->hdc = hdc;
    const bool erase = w->erase;
    // Validated first: what the painting invalidates again paints next time.
    w->invalid = false;
    w->erase = false;
    w->painting = true;
    detail::state().paintCandidates.erase(detail::key(hwnd));
    detail::releaseOutOfView(*w);
    if (erase) {
        ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0;
        if (findWindow(hwnd) == nullptr) {
            // Destroyed while erasing: nothing left to paint.
            detail::releaseDC(hdc, nullptr, nullptr);
            ps->hdc = nullptr;
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (ps == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HWND owner = nullptr;
    bool forPaint = false;
    const bool released = detail::releaseDC(ps->hdc, &owner, &forPaint);
    if (Window* w = findWindow(hwnd)) {
        w->painting = false;
        if (released) {
            activeHost().present(hwnd);
        }
    }
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    if (hwnd == nullptr) {
        return detail::createDC(nullptr, detail::makeNullCanvas(), false, RECT{0, 0, 0, 0});
    }
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    const SIZE client = clientSize(*w);
    return detail::createDC(hwnd, activeHost().canvasFor(hwnd), false,
                            RECT{0, 0, client.cx, client.cy});
}

int ReleaseDC(HWND /*hwnd*/, HDC hdc)
{
    HWND owner = nullptr;
    bool forPaint = false;
    if (!detail::releaseDC(hdc, &owner, &forPaint)) {
        return 0;
    }
    if (owner != nullptr && findWindow(owner) != nullptr) {
        activeHost().present(owner);
    }
    return 1;
}
