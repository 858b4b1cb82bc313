// The built-in controls: "EDIT" (one line of text, digits only with
// ES_NUMBER), "BUTTON" (push buttons) and "STATIC" (a label), each in a file
// of its own (edit.cpp, button.cpp, static.cpp). Each keeps its text in the
// window's title, so that GetWindowTextA, the host's mirror and WM_GETTEXT
// all see the same string. Here: what they share, their kinds and their
// registration.
#include "platform/core/controls.h"

#include "platform/core/basics.h"
#include "platform/core/controlbase.h"

namespace vorn::platform {

namespace controls {

void notifyParent(HWND hwnd, WORD code)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr || w->parent == nullptr) {
        return;
    }
    const HWND parent = w->parent;
    const auto id = static_cast<unsigned>(w->id);
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(hwnd));
}

void drawLine(HDC hdc, int x0, int y0, int x1, int y1)
{
    MoveToEx(hdc, x0, y0, nullptr);
    LineTo(hdc, x1, y1);
}

}  // namespace controls

namespace {

bool classIs(const Window& w, std::string_view name)
{
    return w.cls != nullptr && equalsIgnoringCase(w.cls->name, name);
}

void registerBuiltin(const char* name, WNDPROC proc, UINT style, int background)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(background + 1));
    wc.lpszClassName = name;
    registerClassRecord(wc, true);
}

}  // namespace

using controls::drawLine;

void drawEdgeFrame(HDC hdc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r.right - r.left < 2 || r.bottom - r.top < 2) {
        return;
    }
    HPEN light = CreatePen(PS_SOLID, 1, topLeft);
    HPEN dark = CreatePen(PS_SOLID, 1, bottomRight);
    HGDIOBJ old = SelectObject(hdc, light);
    drawLine(hdc, r.left, r.bottom - 1, r.left, r.top);
    drawLine(hdc, r.left, r.top, r.right, r.top);
    SelectObject(hdc, dark);
    drawLine(hdc, r.right - 1, r.top + 1, r.right - 1, r.bottom - 1);
    drawLine(hdc, r.left, r.bottom - 1, r.right, r.bottom - 1);
    SelectObject(hdc, old);
    DeleteObject(light);
    DeleteObject(dark);
}

ControlKind controlKind(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        return ControlKind::None;
    }
    if (classIs(*w, "EDIT")) {
        return ControlKind::Edit;
    }
    if (classIs(*w, "BUTTON")) {
        return ControlKind::Button;
    }
    if (classIs(*w, "STATIC")) {
        return ControlKind::Static;
    }
    if (classIs(*w, "msctls_statusbar32")) {
        return ControlKind::StatusBar;
    }
    return ControlKind::None;
}

void registerControlClasses()
{
    registerBuiltin("EDIT", controls::editProc, CS_DBLCLKS, COLOR_WINDOW);
    registerBuiltin("BUTTON", controls::buttonProc, CS_DBLCLKS, COLOR_BTNFACE);
    registerBuiltin("STATIC", controls::staticProc, 0, COLOR_BTNFACE);
}

}  // namespace vorn::platform
