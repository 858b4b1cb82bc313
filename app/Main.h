// Start-up, the frame window and the creation of document windows.
#pragma once

#include "app/MDIData.h"
#include "loop/Lacet.h"
#include "platform/win32.h"

// Program-wide handles, set at start-up.
extern HWND hdFrame;
extern HWND hdMDIClient;
extern HMENU hMenuFrame;
extern HMENU hMenuFrameChild;
extern HMENU hMenuChild;
extern HMENU hMenuCarre;
// The instance that WinMain was given.
extern HINSTANCE hInst;

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, char* cmdLine, int nCmdShow);
LRESULT CALLBACK ProcFrame(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ProcChild(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The new document window, or null. `param` is an MDIData<Lacet>* or 0.
HWND CreateMDIChild(HINSTANCE instance, HWND hClient, char* title, LPARAM param);

namespace vorn {

// WinMain in its pieces, so that tests can run start-up, feed the command
// line and pump the loop themselves.
//
// Steps 1 to 7: classes, menus, frame, accelerators. False after the error
// box when start-up failed (WinMain then returns 0).
bool StartUp(HINSTANCE hInstance, int nCmdShow);
// Step 8: the command line, when it is longer than 4 characters.
void OpenCommandLine(char* cmdLine);
// Step 9: the message loop, until the quit message.
void MessageLoop();
// One message as the loop handles it: MDI system keys, then the accelerator
// table, then translation and dispatch.
void Dispatch(MSG& msg);
// Step 10: the menus go.
void ShutDown();

// True, once, when `record` is the one the frame has just handed to a window
// being created: from then on the window owns it.
bool TakePendingRecord(MDIData<Lacet>* record);

}  // namespace vorn
