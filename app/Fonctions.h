// The small services of the document windows: the option dialogs, the status
// bar and the open and save dialogs for loop files.
#pragma once

#include "platform/win32.h"

// ---------------------------------------------------------------- option dialogs
// Value handed in and out of the two dialogs (only one is ever open).
extern int OptionUnit;
// The dialog being shown.
extern HWND OptHwnd;
// The edit field's procedure before the dialog replaced it.
extern WNDPROC OrigEditProc;

// Dialog 700, the unit size; result: the number typed, or the value handed in
// when closed with the close box.
INT_PTR CALLBACK MainProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK NewEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Dialog 800, the number of segments of a random loop; result: the number
// typed, or 0 when closed with the close box.
INT_PTR CALLBACK ProcRand(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK NewEditRandProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------- status bar
HWND CreateStatusBar(HWND parent, int id, HINSTANCE instance);
// Divides `status` into `parts` equal parts across the client width of `window`.
void StatusPart(HWND window, HWND status, int parts);

// ---------------------------------------------------------------- file dialogs
// True with `path` and `title` pointing into buffers of the dialog that stay
// valid until the same dialog runs again; false, after a box, when nothing
// was chosen.
bool GetOpenPath(HWND owner, char*& path, char*& title);
bool GetSavePath(HWND owner, char*& path, char*& title);
