/*
 * Sets a loop's unit and start point so that it fits its window or follows a middle-button drag.
 * The record's View carries the state between messages: a fit is renewed at each usable resize
 * until a pan, a moved start point or another unit ends it. A pan runs from button down to button
 * up and works from the positions noted at its start.
 */
#include "app/DocumentView.h"

#include "loop/View.h"

namespace vorn {

namespace {

void Invalidate(HWND window)
{
    InvalidateRect(window, nullptr, TRUE);
}

}  // namespace

SIZE DrawingArea(HWND window, const MDIData<Lacet>* record)
{
    RECT client{};
    GetClientRect(window, &client);
    SIZE area{client.right - client.left, client.bottom - client.top};
    // The window itself may not be shown yet (its first resize): the status
    // bar's own style says whether it takes its room.
    if (record->hdStatus != nullptr &&
        (GetWindowLongA(record->hdStatus, GWL_STYLE) & static_cast<LONG>(WS_VISIBLE)) != 0) {
        RECT status{};
        GetWindowRect(record->hdStatus, &status);
        // A 400 by 300 client with a bar 20 high leaves 400 by 280; a very low window can leave
        // zero or less.
        area.cy -= status.bottom - status.top;
    }
    return area;
}

void FitToWindow(HWND window, MDIData<Lacet>* record)
{
    Lacet& loop = (*record)();
    const SIZE area = DrawingArea(window, record);
    const LoopView view = FitView(loop, area.cx, area.cy);
    loop.UnitX = view.unit;
    // The opposite sign makes lattice y grow upwards while pixel y grows downwards.
    loop.UnitY = -view.unit;
    loop.SetStart(view.startX, view.startY);
    record->View.Fitted = true;
    // Kept so that the next resize can tell whether the unit was changed after this fit.
    record->View.FittedUnit = view.unit;
    Invalidate(window);
}

void FitIfNotWhole(HWND window, MDIData<Lacet>* record)
{
    const SIZE area = DrawingArea(window, record);
    if (!ViewShowsLoop((*record)(), area.cx, area.cy)) {
        FitToWindow(window, record);
    }
}

void ViewResized(HWND window, MDIData<Lacet>* record, WPARAM sizeType)
{
    ViewState& view = record->View;
    // A zoom since the fit (Ctrl + wheel, the unit dialog) ends it, as a pan
    // does.
    if (view.Fitted && (*record)().UnitX != view.FittedUnit) {
        view.Fitted = false;
    }
    const SIZE area = DrawingArea(window, record);
    if (sizeType == SIZE_MINIMIZED || area.cx <= 0 || area.cy <= 0) {
        // FitWhenShown is still set here, so the request waits for a resize with room.
        return;  // nothing to fit into yet
    }
    bool fit = view.Fitted;
    if (view.FitWhenShown) {
        // Cleared whatever the outcome: a loop that already shows whole is not checked again at
        // later resizes.
        view.FitWhenShown = false;
        fit = fit || !ViewShowsLoop((*record)(), area.cx, area.cy);
    }
    if (fit) {
        FitToWindow(window, record);
    }
}

void ViewMoved(MDIData<Lacet>* record)
{
    record->View.Fitted = false;
}

bool PanInput(HWND window, MDIData<Lacet>* record, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ViewState& view = record->View;
    Lacet& loop = (*record)();
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (msg) {
        case WM_MBUTTONDOWN:
            view.Panning = true;
            view.Fitted = false;
            view.PanFromX = x;
            view.PanFromY = y;
            view.PanStartX = loop.StartX;
            view.PanStartY = loop.StartY;
            return true;
        case WM_MOUSEMOVE:
        case WM_MBUTTONUP:
            if (!view.Panning) {
                return false;
            }
            if (msg == WM_MOUSEMOVE && (wParam & MK_MBUTTON) == 0) {
                // The button went up where nobody saw it: the drag is over.
                view.Panning = false;
                return true;
            }
            // Measured from the press, not from the previous move, so steps don't add up: start
            // 200, pressed at 50, now at 80 gives 230.
            loop.SetStart(AddSaturated(view.PanStartX, x - view.PanFromX),
                          AddSaturated(view.PanStartY, y - view.PanFromY));
            // The release also moves the loop to its own position, then ends the drag.
            view.Panning = msg == WM_MOUSEMOVE;
            Invalidate(window);
            return true;
        default:
            return false;
    }
}

}  // namespace vorn
