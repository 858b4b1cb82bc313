// What a host (platform/qt, platform/headless) calls in the window manager:
// input it has turned into messages, geometry its toolkit changed, painting
// its toolkit asked for, close requests. All on the user-interface thread.
#pragma once

#include "platform/core/host.h"
#include "platform/win32.h"

#include <functional>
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
inline constexpr KeyState KEY_MBUTTON = 0x20;

// The MK_ bits of a mouse message's wParam for that key state.
constexpr WPARAM mouseKeysOf(KeyState keys)
{
    WPARAM mk = 0;
    if ((keys & KEY_SHIFT) != 0) {
        mk |= MK_SHIFT;
    }
    if ((keys & KEY_CONTROL) != 0) {
        mk |= MK_CONTROL;
    }
    if ((keys & KEY_LBUTTON) != 0) {
        mk |= MK_LBUTTON;
    }
    if ((keys & KEY_RBUTTON) != 0) {
        mk |= MK_RBUTTON;
    }
    if ((keys & KEY_MBUTTON) != 0) {
        mk |= MK_MBUTTON;
    }
    return mk;
}

// Posts an input message (WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_LBUTTONDOWN,
// WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_MOUSEMOVE,
// WM_MOUSEWHEEL, ...) for
// `hwnd`. A double-click for a class without CS_DBLCLKS is posted as a plain
// button-down. Input for a window that a modal dialog or box blocks is
// dropped (returns false), as is input for a dead handle or a disabled window.
bool postInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, KeyState keys);
// The window that receives keyboard input: the focus, else the active window.
HWND keyboardTarget();

// The deepest shown window under `pt`, a point in the client coordinates of
// `root`: the children are tried from the top of the z-order down, each only
// inside its parent's client area; `root` itself when no child is there.
// `local`, when given, gets the point in the found window's client
// coordinates. Both hosts route the mouse through it, so they always agree
// on the window under the mouse.
HWND windowAtPoint(HWND root, POINT pt, POINT* local = nullptr);

// Mouse input seen over the client area of `root` at `pt` (its client
// coordinates): `msg` is WM_MOUSEMOVE, a button's down, up or double-click,
// `mouseKeys` the MK_ bits held after the event. It goes to the window of
// SetCapture; else, while a button is held, to the window that took the
// press; else to the window under the point; posted there in its own client
// coordinates. Returns that window, or null when the input was dropped.
HWND hostMouseInput(HWND root, UINT msg, WPARAM mouseKeys, POINT pt, KeyState keys);

// What a host keeps for a window (its mirror), kept in the layer's record
// so that the host finds it again without a lookup of its own.
void setHostData(HWND hwnd, void* data);
void* hostDataOf(HWND hwnd);

// One child as the host composes it: its rectangle in the parent's client
// coordinates, its non-client margins, whether it is shown, and its host data.
struct ChildView {
    HWND hwnd = nullptr;
    void* hostData = nullptr;
    RECT rect{};
    RECT insets{};
    bool visible = false;
    bool hasChildren = false;
};
// Calls `visit` for each child of `parent`, from the bottom of the z-order
// to the top (the order in which they cover each other). `visit` must not
// create, destroy or move windows.
void forEachChildBottomUp(HWND parent, const std::function<void(const ChildView&)>& visit);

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
// True when some shown window in view waits to be painted.
bool anyPaintDue();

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
