// The contract between the window manager (platform/core) and a host that
// shows its windows (platform/qt) or only records them (platform/headless).
//
// The core is the authority on every semantic: window records, classes,
// procedures, the message queue, focus, invalidation, menus, MDI, dialogs.
// A host only mirrors windows into pixels and reports input back. All calls
// happen on the one user-interface thread.
#pragma once

#include "platform/win32.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::platform {

// One pen as the device context knows it.
struct Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = RGB(0, 0, 0);
};

// A drawing target in the client coordinates of one window. The core's device
// context keeps the state (selected pen, text colour, current position) and
// calls these primitives.
class Canvas {
public:
    virtual ~Canvas() = default;
    // The painting may only change `rect` (the part that was invalid): the
    // canvas need not draw anything outside it. Called once, before any
    // drawing, by BeginPaint.
    virtual void clipTo(const RECT& /*rect*/) {}
    // A line from (x0, y0) towards (x1, y1); the end pixel itself is not set.
    virtual void line(int x0, int y0, int x1, int y1, const Pen& pen) = 0;
    virtual void fillRect(const RECT& rect, COLORREF color) = 0;
    // Text (UTF-8) laid out at the rectangle's top left, or centred when
    // `centred`; `opaque` fills the text's box with `background` first.
    virtual void text(const RECT& rect, std::string_view text, COLORREF color, COLORREF background,
                      bool opaque, bool centred) = 0;
    // Width and height of one line of text in the default font.
    virtual SIZE measureText(std::string_view text) = 0;
};

// The text metrics of a host without fonts (the stand-in host, the headless
// one): 8 pixels a character (UTF-8 characters, not bytes), 16 pixels a line.
inline constexpr int kFixedCharWidth = 8;
inline constexpr int kFixedLineHeight = 16;
SIZE fixedMetrics(std::string_view text);

// What the host is told about a window when it is created or changed.
struct WindowState {
    HWND hwnd = nullptr;
    HWND parent = nullptr;
    std::string className;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};  // in the parent's client coordinates (screen for top-level windows)
    bool visible = false;
    bool enabled = true;
    HICON icon = nullptr;  // the class icon (see iconGroupOf in platform/resources.h)
};

// Answers for the modal services; the headless host gets them from a
// responder installed by the test, the Qt host from the user.
struct FileDialogRequest {
    bool save = false;
    HWND owner = nullptr;
    std::string filterDescription;  // first filter entry
    std::string filterPattern;      // e.g. "*.qv"
    // Every entry of the filter list, the first one included, and the one
    // to start with (1 for the first).
    std::vector<std::pair<std::string, std::string>> filters;
    int filterIndex = 1;
    std::string title;             // the dialog's caption; empty: the host's own
    std::string defaultExtension;  // without the point, may be empty
    bool fileMustExist = false;
    bool overwritePrompt = false;
};
struct FileDialogAnswer {
    bool chosen = false;
    std::string path;     // full path in the platform's file name encoding
    int filterIndex = 0;  // the filter chosen, from 1; 0 when the host does not say
};

class Host {
public:
    virtual ~Host() = default;

    // Window mirror. `windowChanged` is called after any change of geometry,
    // visibility, title, enabled state or z-order (the core passes the new
    // state; `zOrderChanged` says the window went to the top of its siblings).
    virtual void windowCreated(const WindowState& state) = 0;
    virtual void windowChanged(const WindowState& state, bool zOrderChanged) = 0;
    virtual void windowDestroyed(HWND hwnd) = 0;

    // The window's client area needs painting; the host arranges for the core
    // to paint it (see Core::paintWindow) and shows the result.
    virtual void invalidate(HWND hwnd) = 0;
    // A canvas for painting the client area of `hwnd` now (inside
    // BeginPaint/EndPaint or GetDC/ReleaseDC). Never null.
    virtual std::unique_ptr<Canvas> canvasFor(HWND hwnd) = 0;
    // Painting of `hwnd` has ended; show it.
    virtual void present(HWND hwnd) = 0;
    // Width and height of text in the default font, outside any painting.
    virtual SIZE measureText(std::string_view text) = 0;

    // Run the toolkit until input has been posted to the core's queue (or,
    // with block false, process what is pending and return). Returns false
    // when the host cannot produce any more input (headless with nothing
    // scripted), so that a waiting GetMessage fails instead of hanging.
    virtual bool waitForInput(bool block) = 0;

    // Modal services. Other windows keep painting; input to the owner is
    // blocked for the duration.
    virtual int messageBox(HWND owner, const std::string& text, const std::string& caption,
                           UINT type) = 0;
    virtual FileDialogAnswer fileDialog(const FileDialogRequest& request) = 0;

    // A menu attached to a top-level window, or one of its items, changed:
    // mirror the whole bar of `hwnd` again (the core offers the menu tree).
    virtual void menuBarChanged(HWND hwnd) = 0;

    // Called from another thread after it posted a message: the toolkit's
    // loop, when it waits, must wake up and let the layer take it. Must be
    // safe to call from any thread.
    virtual void wakeFromAnyThread() {}

    // The mouse position in screen coordinates.
    virtual POINT cursorPos() = 0;

    // The keyboard drives the menu bar of `hwnd`, or stopped driving it: show
    // what menuTracking() says (the selected bar item, the open drop-down,
    // its highlighted item). Hosts without menus ignore it.
    virtual void menuTrackingChanged(HWND /*hwnd*/) {}

    // The part of the screen that windows may take (the screen without the
    // desktop's panels), in screen coordinates; CW_USEDEFAULT sizes a new
    // main window from it.
    virtual RECT workArea() { return RECT{0, 0, 1920, 1080}; }

    // MessageBeep: the short warning sound of a refused key. Hosts without
    // sound ignore it.
    virtual void beep() {}
};

// Install the host (the editor's main, a test fixture, vorn-cli). The core
// never owns it. Passing null removes it; without a host the core behaves as
// a headless host that answers every box with its default button.
void setHost(Host* host);
Host* host();

}  // namespace vorn::platform
