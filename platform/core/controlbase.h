// What the built-in controls ("EDIT", "BUTTON", "STATIC") share inside the
// core: their procedures, for the registration, the state each keeps in its
// window record, and how they tell their parent of what the user did.
#pragma once

#include "platform/core/internal.h"

namespace vorn::platform::controls {

LRESULT CALLBACK editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK staticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The control's own state (EditData, ButtonData...) in its window record, or
// null for a dead window or one whose WM_NCCREATE has not made it yet.
template <typename T>
T* dataOf(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr || w->classData == nullptr) {
        return nullptr;
    }
    return static_cast<T*>(w->classData.get());
}

// WM_COMMAND (the control's id, `code`) to the control's parent, sent at once.
void notifyParent(HWND hwnd, WORD code);
// A line with the context's pen, from (x0, y0) up to (x1, y1).
void drawLine(HDC hdc, int x0, int y0, int x1, int y1);

}  // namespace vorn::platform::controls
