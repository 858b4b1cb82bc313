// What a host (platform/qt, platform/headless) calls in the window manager:
// input it has turned into messages, geometry its toolkit changed, painting
// its toolkit asked for, close requests. All on the user-interface thread.
#pragma once

#include "platform/core/host.h"
#include "platform/win32.h"

#include <vector>

namespace vorn::platform {

// Modifier and button state that goes with an input message (GetKeyState
// answers from it while the message is handled). Same bits as internal.h.
using KeyState = unsigned;
inline constexpr KeyState KEY_SHIFT = 0x01;
inline constexpr KeyState KEY_CONTROL = 0x02;
inline constexpr KeyState KEY_ALT = 0x04;
inline constexpr KeyState KEY_LBUTTON = 0x08;
inline constexpr KeyState KEY_RBUTTON = 0x10;

// Posts an input message (WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_LBUTTONDOWN,
// WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_MOUSEMOVE, WM_MOUSEWHEEL, ...) for
// `hwnd`. A double-click for a class without CS_DBLCLKS is posted as a plain
// button-down. Input for a window that a modal dialog or box blocks is
// dropped (returns false), as is input for a dead handle or a disabled window.
bool postInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, KeyState keys);
// The window that receives keyboard input: the focus, else the active window.
HWND keyboardTarget();

// The toolkit moved or resized a window (the user dragged it, a layout
// changed it): `rect` in the parent's client coordinates (screen for
// top-level windows). Sends WM_MOVE / WM_SIZE as MoveWindow would, without
// telling the host back.
void hostMovedWindow(HWND hwnd, const RECT& rect);
// Non-client margins (caption, frame, menu bar) the toolkit puts around the
// client area of `hwnd`; GetClientRect and the coordinate conversions use them.
void hostSetClientInsets(HWND hwnd, const RECT& insets);
// The toolkit shows or hides a window by itself (minimise, a closed widget).
void hostShowedWindow(HWND hwnd, bool visible);
// The toolkit activated a top-level window (the user clicked it).
void hostActivatedWindow(HWND hwnd);

// Paints `hwnd` now: sends WM_PAINT (BeginPaint then draws into
// host()->canvasFor(hwnd)). Refused (false) for a dead handle, or while the
// same window is already being painted. Call it from the toolkit's paint event.
bool paintWindow(HWND hwnd);
// True when the window has an invalid part waiting to be painted.
bool needsPaint(HWND hwnd);

// The user asked to close a window (close box): WM_SYSCOMMAND SC_CLOSE, which
// DefWindowProcA turns into WM_CLOSE. Ignored while input to it is blocked.
void hostCloseRequest(HWND hwnd);

// Every live window, parents before their children (for the host's mirror).
std::vector<HWND> windowList();
// The state that the host mirrors, for a live window (hwnd null when dead).
WindowState queryWindowState(HWND hwnd);
// The window's class style (CS_DBLCLKS...), 0 for a dead handle.
UINT classStyleOf(HWND hwnd);

// True while a modal dialog or box blocks input to `hwnd`.
bool inputBlocked(HWND hwnd);
// True while any modal loop or box runs.
bool modalRunning();

// The button a box of that type answers when nobody chooses (OK, Yes...,
// moved by MB_DEFBUTTON2 / MB_DEFBUTTON3).
int defaultMessageBoxButton(UINT type);

// Destroys every window, class (except built-in ones), menu and queued
// message, and resets focus, key state and last error. Between tests.
void resetCore();

}  // namespace vorn::platform
