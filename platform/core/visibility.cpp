// Shown or hidden, enabled or disabled: WM_SHOWWINDOW and WM_ENABLE, the
// show commands (minimised, maximised, restored), and what a window that
// appears or goes away must paint again or give up (focus, activation).
#include "platform/core/menu.h"
#include "platform/core/state.h"

namespace vorn::platform::detail {

void invalidateTree(HWND hwnd, bool erase)
{
    invalidateWindow(hwnd, nullptr, erase);
    for (HWND c : childrenOf(hwnd)) {
        if (Window* cw = findWindow(c); cw != nullptr && cw->visible) {
            invalidateTree(c, erase);
        }
    }
}

// The part of the parent that the window covered, so it paints there again.
void exposeInParent(const Window& w, const RECT& area)
{
    if (w.parent == nullptr) {
        return;
    }
    RECT r = area;
    if (Window* p = findWindow(w.parent)) {
        // The rect is in the parent's client coordinates already.
        invalidateWindow(p->hwnd, &r, true);
    }
}

// Shows or hides; returns whether it was visible. Sends WM_SHOWWINDOW when
// the visibility changes.
bool applyVisibility(HWND hwnd, bool show)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        return false;
    }
    const bool was = w->visible;
    if (was == show) {
        return was;
    }
    SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    w = findWindow(hwnd);
    if (w == nullptr) {
        return was;
    }
    w->visible = show;
    if (show) {
        w->style |= WS_VISIBLE;
    } else {
        w->style &= ~WS_VISIBLE;
    }
    notifyWindowChanged(hwnd);
    if (show) {
        invalidateTree(hwnd, true);
    } else {
        endMenuTrackingOf(hwnd);
        state().paintCandidates.erase(key(hwnd));
        if (Window* again = findWindow(hwnd)) {
            exposeInParent(*again, again->rect);
        }
        // A hidden window keeps no keyboard focus: it goes to the parent.
        if (isSelfOrDescendant(hwnd, state().focus)) {
            Window* again = findWindow(hwnd);
            SetFocus(again != nullptr ? again->parent : nullptr);
        }
        if (state().active == hwnd) {
            state().active = nullptr;
        }
    }
    windowGeometryExtensions(hwnd);
    return was;
}

}  // namespace vorn::platform::detail

using namespace vorn::platform;
using vorn::platform::detail::state;

BOOL IsWindowVisible(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    for (; w != nullptr; w = findWindow(w->parent)) {
        if (!w->visible) {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int cmdShow)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    bool show = true;
    bool activate = true;
    const DWORD before = w->style;
    switch (cmdShow) {
        case SW_HIDE:
            show = false;
            activate = false;
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            activate = cmdShow == SW_SHOWMINIMIZED;
            break;
        case SW_SHOWMAXIMIZED:
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            // No start-up information is handed to this program: the default
            // show state is the normal one.
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            break;
        case SW_SHOW:
            break;
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE:
            activate = false;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
    const bool styleChanged = before != w->style;
    const bool topLevel = w->parent == nullptr;
    const bool was = detail::applyVisibility(hwnd, show);
    if (styleChanged && findWindow(hwnd) != nullptr) {
        notifyWindowChanged(hwnd);
    }
    if (activate && topLevel && findWindow(hwnd) != nullptr) {
        SetActiveWindow(hwnd);
    }
    return was ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    const bool wasDisabled = !w->enabled;
    const bool want = enable != FALSE;
    if (w->enabled != want) {
        w->enabled = want;
        if (want) {
            w->style &= ~WS_DISABLED;
        } else {
            w->style |= WS_DISABLED;
            endMenuTrackingOf(hwnd);
            // A disabled window cannot keep the keyboard focus.
            if (isSelfOrDescendant(hwnd, state().focus)) {
                SetFocus(nullptr);
            }
        }
        notifyWindowChanged(hwnd);
        SendMessageA(hwnd, WM_ENABLE, want ? TRUE : FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    return (w != nullptr && w->enabled) ? TRUE : FALSE;
}
