// What a window does with the messages its procedure leaves: the title from
// the creation data and WM_SETTEXT, closing, painting its class's background,
// the system commands and the wheel handed up to the parent.
#include "platform/core/menu.h"
#include "platform/core/state.h"

using namespace vorn::platform;

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (msg) {
        case WM_NCCREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
                w->title = cs->lpszName;
                notifyWindowChanged(hwnd);
            }
            return TRUE;
        }
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            if (BeginPaint(hwnd, &ps) != nullptr) {
                EndPaint(hwnd, &ps);
            }
            return 0;
        }
        case WM_ERASEBKGND: {
            if (w->cls == nullptr || w->cls->background == nullptr) {
                return 0;
            }
            RECT rc{};
            GetClientRect(hwnd, &rc);
            FillRect(reinterpret_cast<HDC>(wParam), &rc, w->cls->background);
            return 1;
        }
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            const std::string_view wanted = text != nullptr ? text : "";
            if (w->title != wanted) {
                w->title = wanted;
                notifyWindowChanged(hwnd);
            }
            return TRUE;
        }
        case WM_GETTEXT:
            return static_cast<LRESULT>(
                copyTextOut(w->title, reinterpret_cast<char*>(lParam), wParam));
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->title.size());
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                SendMessageA(hwnd, WM_CLOSE, 0, 0);
            } else if ((wParam & 0xFFF0) == SC_KEYMENU) {
                // A window without a bar of its own (a child) has no menu to
                // open: the key reached its top-level window already.
                beginKeyboardMenu(hwnd, static_cast<WPARAM>(lParam));
            }
            return 0;
        case WM_MOUSEWHEEL:
            // A child that leaves the wheel lets its parent have it.
            if ((w->style & WS_CHILD) != 0 && w->parent != nullptr) {
                return SendMessageA(w->parent, msg, wParam, lParam);
            }
            return 0;
        default:
            return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (proc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return proc(hwnd, msg, wParam, lParam);
}
