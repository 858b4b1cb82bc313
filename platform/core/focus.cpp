// Keyboard focus and activation. The focus moves inside SetFocus: the old
// window hears WM_KILLFOCUS and the new one WM_SETFOCUS before it returns.
#include "platform/core/menu.h"
#include "platform/core/state.h"

#include <algorithm>

namespace vorn::platform {
namespace {

using detail::state;

constexpr WPARAM kInactive = 0;  // WA_INACTIVE
constexpr WPARAM kActive = 1;    // WA_ACTIVE

HWND aliveOrNull(HWND h)
{
    return findWindow(h) != nullptr ? h : nullptr;
}

HWND activate(HWND top, bool focusIt)
{
    detail::CoreState& s = state();
    const HWND old = aliveOrNull(s.active);
    if (top == old) {
        return old;
    }
    s.active = top;
    // Another window taking over closes the menu the keyboard opened.
    if (menuTracking().window != nullptr && menuTracking().window != top) {
        endMenuTracking();
    }
    // The active window comes to the top of the top-level windows.
    if (Window* w = findWindow(top); w != nullptr && w->siblings == &s.topLevel && w->above) {
        s.topLevel.pushTop(w);
        notifyWindowChanged(top, true);
    }
    if (old != nullptr) {
        SendMessageA(old, WM_ACTIVATE, kInactive, reinterpret_cast<LPARAM>(top));
    }
    if (findWindow(top) != nullptr) {
        SendMessageA(top, WM_ACTIVATE, kActive, reinterpret_cast<LPARAM>(old));
    }
    if (focusIt && findWindow(top) != nullptr && state().active == top &&
        !isSelfOrDescendant(top, state().focus)) {
        SetFocus(top);
    }
    return old;
}

}  // namespace
}  // namespace vorn::platform

using namespace vorn::platform;
using vorn::platform::detail::state;

HWND SetFocus(HWND hwnd)
{
    detail::CoreState& s = state();
    const HWND previous = aliveOrNull(s.focus);
    if (hwnd == nullptr) {
        s.focus = nullptr;
        if (previous != nullptr) {
            SendMessageA(previous, WM_KILLFOCUS, 0, 0);
        }
        return previous;
    }
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    if (w->destroying || hwnd == state().desktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (hwnd == previous) {
        return previous;
    }
    const HWND top = topLevelOf(hwnd);
    if (top != nullptr && top != aliveOrNull(s.active)) {
        activate(top, false);
        if (findWindow(hwnd) == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    // Activation may have moved the focus already.
    const HWND losing = aliveOrNull(s.focus);
    if (losing == hwnd) {
        return previous;
    }
    // The focus is nowhere while the old window hears that it lost it, so a
    // handler that moves the focus again cannot loop back into this one.
    s.focus = nullptr;
    if (losing != nullptr) {
        SendMessageA(losing, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    Window* again = findWindow(hwnd);
    if (again == nullptr || again->destroying) {
        return previous;
    }
    if (s.focus != nullptr) {
        // The losing window's handler chose another window; it stands.
        return previous;
    }
    s.focus = hwnd;
    SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(aliveOrNull(losing)), 0);
    return previous;
}

HWND GetFocus()
{
    return aliveOrNull(state().focus);
}

HWND GetActiveWindow()
{
    return aliveOrNull(state().active);
}

HWND SetActiveWindow(HWND hwnd)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    const HWND top = topLevelOf(hwnd);
    if (top == nullptr || top == state().desktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return activate(top, true);
}

namespace vorn::platform {
void hostActivatedWindow(HWND hwnd)
{
    const HWND top = topLevelOf(hwnd);
    // A window that takes no input (a modal elsewhere, or disabled while a
    // progress window runs) is not activated by a click either.
    if (top == nullptr || inputBlocked(top) || !IsWindowEnabled(top)) {
        return;
    }
    activate(top, true);
}
}  // namespace vorn::platform
