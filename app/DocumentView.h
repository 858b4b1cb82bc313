// How a document window looks at its loop, apart from the loop itself:
// fitting the drawing to the window (F7), panning it with the middle button,
// and fitting once a loop opened or made at random that would not show
// whole. None of it is the document's: no modified mark, no undo step.
#pragma once

#include "app/MDIData.h"
#include "loop/Lacet.h"
#include "platform/win32.h"

namespace vorn {

// The part of the client area that the loop is drawn in: above the status
// bar.
SIZE DrawingArea(HWND window, const MDIData<Lacet>* record);

// Picks the unit and the start point that show every lattice point of the
// loop inside the drawing area, a margin all round, and repaints. The view
// stays fitted, and a resize fits it again, until it is panned or zoomed.
void FitToWindow(HWND window, MDIData<Lacet>* record);

// Fits the view when the loop as it is now drawn would not show whole (a
// random loop just made).
void FitIfNotWhole(HWND window, MDIData<Lacet>* record);

// WM_SIZE, after the start point has been put in the middle: a fitted view
// fits again, and a loop just opened fits once when it would not show whole.
void ViewResized(HWND window, MDIData<Lacet>* record, WPARAM sizeType);

// The start point was moved by hand (a right click): the view is no longer
// fitted.
void ViewMoved(MDIData<Lacet>* record);

// WM_MBUTTONDOWN, WM_MOUSEMOVE and WM_MBUTTONUP of the document window (the
// segment windows pass theirs on): dragging with the middle button moves the
// start point, and the segment windows follow at the repaint. True when the
// message was the drag's.
bool PanInput(HWND window, MDIData<Lacet>* record, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace vorn
