// "STATIC": a label that paints its text on the dialog's face.
#include "platform/core/controlbase.h"

namespace vorn::platform::controls {

// Handles three messages of a label and leaves the rest to DefWindowProcA. A new text goes through
// the default handling first and the window is invalidated after it, so the next WM_PAINT reads
// the changed title from the window's record and draws it over a freshly filled face.
LRESULT CALLBACK staticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
        case WM_SETTEXT: {
            LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            HDC hdc = BeginPaint(hwnd, &ps);
            if (hdc == nullptr) {
                return 0;
            }
            RECT rc{};
            GetClientRect(hwnd, &rc);
            FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
            // The face is filled even when no record is found; only the text depends on it.
            if (Window* w = findWindow(hwnd)) {
                SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
                SetBkMode(hdc, TRANSPARENT);
                std::string text = w->title;
                DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &rc,
                          DT_LEFT | DT_TOP | DT_SINGLELINE);
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace vorn::platform::controls
