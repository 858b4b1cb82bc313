// The window manager's own records and services, shared by the files of
// platform/core (windows, messages, painting, menus, MDI, dialogs, controls).
// Nothing outside platform/ includes this; hosts use core.h.
//
// Everything runs on the one user-interface thread: no locks.
//
// Lifetime rule for code built on this file: a Window* is valid only until
// the next call that can run a window procedure (SendMessageA, DestroyWindow,
// SetFocus, ...). Look the handle up again afterwards. Destroyed records are
// kept (flagged) for a while, at least until the outermost message returns,
// so a pointer held across a procedure does not dangle at once; but it must
// be checked with `alive()`, and looking the handle up again is the rule.
#pragma once

#include "platform/core/core.h"
#include "platform/core/host.h"
#include "platform/input.h"
#include "platform/win32.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::platform {

// ---------------------------------------------------------------- key state
// The modifier and button state recorded with each input message; GetKeyState
// answers from the state of the message being handled.
// KeyState and its KEY_ bits are declared in core.h.
KeyState currentKeyState();
void setCurrentKeyState(KeyState state);

// ---------------------------------------------------------------- classes
struct WindowClass {
    ATOM atom = 0;
    std::string name;  // compared without regard to ASCII case
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;  // a brush handle or a COLOR_x + 1 value
    std::string menuName;
    bool builtin = false;  // survives resetCore()
};

// Registers a class; 0 + ERROR_CLASS_ALREADY_EXISTS for a duplicate name,
// 0 + ERROR_INVALID_PARAMETER for a missing name or procedure.
ATOM registerClassRecord(const WNDCLASSEXA& wc, bool builtin);
// The class of that name (case-insensitive), or null. Built-in classes are
// registered on first use (see registerBuiltinClasses).
const WindowClass* findClass(std::string_view name);

// ---------------------------------------------------------------- windows
struct Window;

// Siblings in z-order, linked through their own records: a window is raised,
// lowered or taken out in constant time, and an empty list costs no memory
// of its own (a loop of 65,536 segment windows has as many lists).
struct ZOrder {
    Window* top = nullptr;
    Window* bottom = nullptr;
    std::size_t count = 0;

    void pushTop(Window* w);
    void pushBottom(Window* w);
    // Puts `w` just below `anchor`, which is in this list.
    void insertBelow(Window* anchor, Window* w);
    // Takes `w` out of whatever list holds it (nothing when none does).
    static void unlink(Window* w);
};

struct Window {
    HWND hwnd = nullptr;
    const WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;  // current procedure (subclassing replaces it)
    HWND parent = nullptr;   // null for top-level windows
    HWND owner = nullptr;
    ZOrder children;             // z-order: children.top is the top
    ZOrder* siblings = nullptr;  // the list that holds this window
    Window* above = nullptr;     // the sibling just above (null: the top)
    Window* below = nullptr;     // the sibling just below (null: the bottom)
    // What the host keeps for this window (its mirror), set by the host.
    void* hostData = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;       // child id (the hMenu argument of a child)
    HMENU menu = nullptr;  // menu bar of a top-level window
    RECT rect{};           // in the parent's client coordinates; screen for top-level
    RECT insets{};         // non-client margins the host reports (client = rect - insets)
    bool visible = false;
    bool enabled = true;
    std::string title;  // UTF-8
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<unsigned char> extra;  // cbWndExtra bytes (DWLP_MSGRESULT at 0 for dialogs)

    // Painting
    bool invalid = false;
    bool erase = false;
    bool heldOutOfView = false;  // invalid, but nothing of it can be seen
    RECT invalidRect{};          // union of invalidated parts, client coordinates
    bool painting = false;

    // Life
    bool created = false;     // WM_CREATE answered
    bool destroying = false;  // DestroyWindow running on it
    bool destroyed = false;   // WM_NCDESTROY sent; the handle is dead

    // State kept by the implementation of the window's class (dialog, MDI
    // client, edit, status bar...). Freed once the window has had its
    // WM_NCDESTROY.
    std::shared_ptr<void> classData;

    bool alive() const { return !destroyed; }
    bool isChild() const { return (style & WS_CHILD) != 0 && parent != nullptr; }
};

// The live record of a handle, or null (never sets the last error).
Window* findWindow(HWND hwnd);
// As findWindow, but sets ERROR_INVALID_WINDOW_HANDLE when not found.
Window* windowOrError(HWND hwnd);

// Children of `parent` (null: the top-level windows), top of z-order first.
// A snapshot: safe to use while windows are created or destroyed.
std::vector<HWND> childrenOf(HWND parent);
// The windows of windowList() (core.h) that have a menu bar, in the same order:
// without a snapshot of the thousands of windows that have none.
std::vector<HWND> windowsWithMenus();
// True when `hwnd` is `ancestor` or lies below it.
bool isSelfOrDescendant(HWND ancestor, HWND hwnd);
// The top-level window that holds `hwnd` (itself when top-level).
HWND topLevelOf(HWND hwnd);

// Tells the host the window's state changed (geometry, visibility, text...).
void notifyWindowChanged(HWND hwnd, bool zOrderChanged = false);
WindowState windowStateOf(const Window& w);

// Client size (rect minus insets) and the client origin in screen coordinates.
SIZE clientSize(const Window& w);
POINT clientOriginOnScreen(const Window& w);

// ---------------------------------------------------------------- text
// The longest prefix of `text` of at most `maxBytes` bytes that ends on a
// UTF-8 character boundary.
std::size_t utf8Prefix(std::string_view text, std::size_t maxBytes);
// Copies `text` into `buffer` of `capacity` bytes as WM_GETTEXT does: cut at a
// character boundary, always NUL-terminated; returns the bytes copied (no
// NUL). Nothing is written when buffer is null or capacity is 0.
std::size_t copyTextOut(std::string_view text, char* buffer, std::size_t capacity);

// ---------------------------------------------------------------- painting
// Marks the window (or a part of it, client coordinates) as needing paint and
// tells the host. Returns false for a dead handle.
bool invalidateWindow(HWND hwnd, const RECT* rect, bool erase);

// ---------------------------------------------------------------- messages
// Queues a message with the key state that goes with it.
bool postMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, KeyState keys);

// ---------------------------------------------------------------- modality
// While a ModalScope lives, input (keys, mouse, wheel) goes only to `modal`
// and its descendants; input to other windows is dropped. A null `modal`
// (a message box with no window of ours) blocks all input. Scopes nest.
class ModalScope {
public:
    explicit ModalScope(HWND modal);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};
// inputBlocked() and modalRunning() (core.h) answer from the scopes.

// Pumps messages (posted ones, paints, then the host's input) and dispatches
// them until `done` becomes true. `preTranslate`, when given, sees every
// message first and returns true when it consumed it (dialog keys). Returns
// true when `done` was reached; false when WM_QUIT arrived (it is posted again
// for the outer loop) or the host can produce no more input (headless with
// nothing scripted), so a modal loop never hangs.
bool runModalLoop(const bool& done);
bool runModalLoop(const bool& done, const std::function<bool(MSG&)>& preTranslate);

// ---------------------------------------------------------------- host
// The installed host, or a built-in one that draws nothing, has no input and
// answers each box with its default button.
Host& activeHost();
// The default button of a box of that type (OK, Yes...).
int defaultMessageBoxButton(UINT type);

// ---------------------------------------------------------------- errors
// The platform's error number for an errno value (one table for every file
// and module service).
DWORD lastErrorFromErrno(int err);

// ---------------------------------------------------------------- extension points
// Defined in builtins.cpp: the one place that wires the classes and services
// of the other core files into the window manager, so that static linking
// keeps them. The built-in classes ("EDIT", "BUTTON", "STATIC", "MDICLIENT",
// "msctls_statusbar32") are registered from registerBuiltinClasses() with
// registerClassRecord(wc, true).
void registerBuiltinClasses();
// Called by resetCore() after every window and class is gone: menus,
// accelerators, dialogs and the like drop their records here.
void resetExtensions();
// Called by DestroyWindow for each window about to get WM_DESTROY (the
// window is still alive), for services that track windows (MDI, dialogs).
void windowDestroyingExtensions(HWND hwnd);
// Called after a window moved, was resized, shown or hidden (the MDI client
// follows its documents' places).
void windowGeometryExtensions(HWND hwnd);

// Destroys every window, unregisters every class that is not built-in, empties
// the queue and the modal stack, and resets focus, activation, key state and
// the last error; then resetExtensions(). Tests call it between cases.
void resetCore();

}  // namespace vorn::platform
