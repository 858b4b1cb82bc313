// "BUTTON": a push button, pressed by the mouse (a press and a release over
// it), by Space or Enter while it has the focus, or by BM_CLICK; each click is
// BN_CLICKED to its parent.
#include "platform/core/controlbase.h"
#include "platform/core/controls.h"

#include <memory>

namespace vorn::platform {

namespace controls {
namespace {

// Keeps a button's pressed state, draws it and decides when it counts as clicked. The state is
// attached at WM_NCCREATE, and buttonProc leaves messages to DefWindowProcA as long as there is
// none. Mouse messages change the flag and invalidate the window, and the next WM_PAINT shows the
// result; keys and BM_CLICK go straight to click() without a pressed look. hostButtonClicked
// bypasses the window procedure and notifies the parent itself.
struct ButtonData {
    bool pressed = false;
};

void click(HWND hwnd)
{
    if (IsWindowEnabled(hwnd)) {
        notifyParent(hwnd, BN_CLICKED);
    }
}

void buttonPaint(HWND hwnd, const ButtonData& d)
{
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc == nullptr) {
        return;
    }
    RECT rc{};
    GetClientRect(hwnd, &rc);
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    const COLORREF hi = RGB(255, 255, 255);
    const COLORREF lo = RGB(64, 64, 64);
    // Swapping the light and dark edge colours is the whole difference between the pressed and the
    // released look.
    if (d.pressed) {
        drawEdgeFrame(hdc, rc, lo, hi);
    } else {
        drawEdgeFrame(hdc, rc, hi, lo);
    }
    if (Window* w = findWindow(hwnd)) {
        SetTextColor(
            hdc, IsWindowEnabled(hwnd) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
        SetBkMode(hdc, TRANSPARENT);
        std::string text = w->title;
        DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &rc,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (GetFocus() == hwnd) {
        HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(hdc, pen);
        // The dotted focus frame lies 3 pixels inside the client area: for 80 by 24 it runs from
        // (3, 3) to (77, 21).
        RECT f{rc.left + 3, rc.top + 3, rc.right - 3, rc.bottom - 3};
        drawLine(hdc, f.left, f.top, f.right, f.top);
        drawLine(hdc, f.right, f.top, f.right, f.bottom);
        drawLine(hdc, f.right, f.bottom, f.left, f.bottom);
        drawLine(hdc, f.left, f.bottom, f.left, f.top);
        // The old pen goes back first, as GDI objects must not be deleted while selected into a
        // device context.
        SelectObject(hdc, old);
        DeleteObject(pen);
    }
    EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        if (Window* w = findWindow(hwnd)) {
            w->classData = std::make_shared<ButtonData>();
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    ButtonData* d = dataOf<ButtonData>(hwnd);
    if (d == nullptr) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
        // The second press of a quick pair can arrive as a double-click message; taking it as a
        // press lets two fast clicks notify twice.
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            d->pressed = true;
            SetFocus(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_LBUTTONUP: {
            // The flag is read and cleared before click() runs the parent's handler, and `d` is
            // not used after that call, since the handler may destroy the button.
            const bool was = d->pressed;
            d->pressed = false;
            InvalidateRect(hwnd, nullptr, FALSE);
            // The right and bottom edges are outside: in a client area 80 wide, a release at x =
            // 79 counts and one at x = 80 does not.
            RECT rc{};
            GetClientRect(hwnd, &rc);
            const int x = GET_X_LPARAM(lParam);
            const int y = GET_Y_LPARAM(lParam);
            // A click is a press and a release over the button.
            if (was && x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom) {
                click(hwnd);
            }
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_SPACE || wParam == VK_RETURN) {
                click(hwnd);
            }
            // Other keys end here too and do not reach DefWindowProcA.
            return 0;
        case BM_CLICK:
            click(hwnd);
            return 0;
        case WM_SETTEXT: {
            // The default handling stores the new text first, so that the repaint requested next
            // draws it.
            LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_PAINT:
            buttonPaint(hwnd, *d);
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace controls

using controls::notifyParent;

// True means that the parent has been notified; a window that is no button, is disabled or has its
// input blocked gives false and sends nothing.
bool hostButtonClicked(HWND hwnd)
{
    if (controlKind(hwnd) != ControlKind::Button || inputBlocked(hwnd) || !IsWindowEnabled(hwnd)) {
        return false;
    }
    notifyParent(hwnd, BN_CLICKED);
    return true;
}

}  // namespace vorn::platform
