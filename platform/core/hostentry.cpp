// Changes that the host's toolkit made by itself and reports back.
#include "platform/core/state.h"

namespace vorn::platform {

// Applies window changes the host has already made to the core's records, and clears that state
// for a fresh start. New insets are judged by the client size before and after, so WM_SIZE goes
// out only when it differs.
void hostMovedWindow(HWND hwnd, const RECT& rect)
{
    RECT r = rect;
    // Inverted edges collapse to zero size: left 50, right 30 is passed on with right 50.
    if (r.right < r.left) {
        r.right = r.left;
    }
    if (r.bottom < r.top) {
        r.bottom = r.top;
    }
    detail::applyRect(hwnd, r, true, false);
}

void hostSetClientInsets(HWND hwnd, const RECT& insets)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        return;
    }
    const SIZE before = clientSize(*w);
    w->insets = RECT{std::max<LONG>(insets.left, 0), std::max<LONG>(insets.top, 0),
                     std::max<LONG>(insets.right, 0), std::max<LONG>(insets.bottom, 0)};
    const SIZE after = clientSize(*w);
    detail::recheckOutOfView(hwnd);
    if (before.cx != after.cx || before.cy != after.cy) {
        const WPARAM kind = (w->style & WS_MAXIMIZE) != 0   ? SIZE_MAXIMIZED
                            : (w->style & WS_MINIMIZE) != 0 ? SIZE_MINIMIZED
                                                            : SIZE_RESTORED;
        invalidateWindow(hwnd, nullptr, true);
        // Sent last, since the window procedure may destroy the window; `w` is not used after it.
        SendMessageA(hwnd, WM_SIZE, kind,
                     MAKELPARAM(static_cast<unsigned>(after.cx), static_cast<unsigned>(after.cy)));
    }
}

void hostShowedWindow(HWND hwnd, bool visible)
{
    detail::applyVisibility(hwnd, visible);
}

void resetCore()
{
    detail::CoreState& s = detail::state();
    // Modal scopes of an aborted test must not block the next one.
    s.modalStack.clear();
    // Windows go before their classes, because a window record points to its WindowClass.
    detail::destroyAllWindows();
    s.focus = nullptr;
    s.active = nullptr;
    s.capture = nullptr;
    s.pressed = nullptr;
    s.graveyard.clear();
    detail::unregisterNonBuiltinClasses();
    detail::resetMessages();
    detail::resetGdi();
    resetExtensions();
    // Comes last so that no error set by the steps above remains.
    SetLastError(ERROR_SUCCESS);
}

}  // namespace vorn::platform
