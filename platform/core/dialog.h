// Modal dialogs made from the registered templates, as the hosts and the rest
// of the core see them.
#pragma once

#include "platform/win32.h"

#include <vector>

namespace vorn::platform {

// True for a live dialog window (made by DialogBoxParamA).
bool isDialogWindow(HWND hwnd);
// The controls of a dialog in tab order (the template's order).
std::vector<HWND> dialogControls(HWND dialog);
// Dialog units to pixels with the host's font metrics: x * baseX / 4 and
// y * baseY / 8.
POINT dialogBaseUnits();

// ---- for the rest of the core
// Registers the dialog window class as built-in.
void registerDialogClass();
// A window is about to get WM_DESTROY: a dialog destroyed without EndDialog
// still ends its modal loop.
void dialogWindowDestroying(HWND hwnd);
void resetDialogs();

}  // namespace vorn::platform
