// The host without a toolkit, for tests, vorn-cli and the benchmarks: windows
// exist as records, painting is recorded command by command, boxes and file
// dialogs are answered by responders, and input comes from helpers or from a
// script of steps that runs whenever the window manager waits for input.
#pragma once

#include "platform/core/core.h"
#include "platform/core/host.h"
#include "platform/win32.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorn::platform::headless {

// One drawing command, in the client coordinates of its window. `order`
// numbers the commands of one painting from 0, across the three kinds.
struct RecordedLine {
    int order = 0;
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;  // the end point itself is not drawn
    int y1 = 0;
    Pen pen;
    // The pixels the line sets, as the platform draws it: from the start
    // towards the end, the end pixel itself excluded (a null pen sets none).
    std::vector<POINT> pixels() const;
};
struct RecordedText {
    int order = 0;
    RECT rect{};
    std::string text;
    COLORREF color = 0;
    COLORREF background = 0;
    bool opaque = false;
    bool centred = false;
};
struct RecordedFill {
    int order = 0;
    RECT rect{};
    COLORREF color = 0;
};

// What one painting (BeginPaint to EndPaint, or GetDC to ReleaseDC) drew.
struct Painting {
    std::vector<RecordedLine> lines;
    std::vector<RecordedText> texts;
    std::vector<RecordedFill> fills;
    int commands() const { return static_cast<int>(lines.size() + texts.size() + fills.size()); }
    // Whether any recorded line sets the pixel (x, y).
    bool lineSets(int x, int y) const;
    bool empty() const { return commands() == 0; }
};

// A message box that was shown, with the answer it got.
struct ShownBox {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
    int answer = 0;
    bool answered = false;  // by a responder (false: the default button)
};

class HeadlessHost : public Host {
public:
    using MessageBoxResponder = std::function<int(HWND owner, const std::string& text,
                                                  const std::string& caption, UINT type)>;
    using FileDialogResponder = std::function<FileDialogAnswer(const FileDialogRequest&)>;
    // Told about a box or dialog that no responder answered (tests make it a
    // failure; vorn-cli prints it). The box then gets its default button and
    // the dialog is cancelled: nothing ever waits.
    using UnansweredHandler = std::function<void(const std::string& what)>;
    using Step = std::function<void()>;

    HeadlessHost();
    ~HeadlessHost() override;

    // ---- responders
    void setMessageBoxResponder(MessageBoxResponder responder);
    void setFileDialogResponder(FileDialogResponder responder);
    void setUnansweredHandler(UnansweredHandler handler);
    const std::vector<ShownBox>& boxes() const { return boxes_; }
    const std::vector<FileDialogRequest>& fileDialogs() const { return fileDialogs_; }

    // ---- script: each step runs when the window manager waits for input
    // (a modal dialog, GetMessage), one step per wait.
    void script(Step step);
    std::size_t pendingSteps() const { return steps_.size(); }

    // ---- input: posted into the window manager's queue, as the toolkit
    // would. Points are client coordinates of the window. A null window means
    // the keyboard target (focus, else the active window). False when the
    // input was refused (dead window, blocked by a modal).
    bool click(HWND hwnd, int x, int y, KeyState keys = 0);
    bool doubleClick(HWND hwnd, int x, int y, KeyState keys = 0);
    bool rightClick(HWND hwnd, int x, int y, KeyState keys = 0);
    // The middle button pressed at (x0, y0), moved to (x1, y1) and let go
    // there, all in the client coordinates of `hwnd`.
    bool middleDrag(HWND hwnd, int x0, int y0, int x1, int y1, KeyState keys = 0);
    // The mouse moved to (x, y) with the buttons of `keys` (KEY_MBUTTON...).
    bool mouseMove(HWND hwnd, int x, int y, KeyState keys = 0);
    bool key(int virtualKey, KeyState keys = 0, HWND hwnd = nullptr);
    bool wheel(HWND hwnd, int delta, KeyState keys = 0, int x = 0, int y = 0);
    bool typeText(std::string_view text, HWND hwnd = nullptr);
    // Mouse input at a point of `root`'s client area, routed by the window
    // manager as the Qt host routes it (capture, the window that took the
    // press, else the window under the point). Returns the window it went
    // to, null when it was dropped.
    HWND mouseAt(HWND root, UINT msg, int x, int y, KeyState keys = 0);
    // A left click (press and release) at a point of `root`'s client area.
    HWND clickAt(HWND root, int x, int y, KeyState keys = 0);

    // Dispatches everything pending, paints included, as a message loop
    // would (translate, dispatch); stops at WM_QUIT (posted again) or after
    // `limit` messages (reported to the unanswered handler: something loops).
    // Returns the number of messages dispatched.
    int pump(int limit = 100000);

    // ---- what was mirrored
    bool knows(HWND hwnd) const { return windows_.count(hwnd) != 0; }
    const WindowState* mirrored(HWND hwnd) const;
    // The last finished painting of the window (empty when never painted).
    const Painting& lastPainting(HWND hwnd) const;
    int paintCount(HWND hwnd) const;
    int invalidations(HWND hwnd) const;
    int menuBarChanges(HWND hwnd) const;
    // How often the host was told that the keyboard's menu of the window changed.
    int menuTrackingChanges(HWND hwnd) const;
    int raisedCount(HWND hwnd) const;
    void setCursorPos(POINT pt) { cursor_ = pt; }
    // The screen area that new main windows are sized from (1920 x 1080 at
    // the origin unless set).
    void setWorkArea(RECT area) { workArea_ = area; }

    // ---- Host
    void windowCreated(const WindowState& state) override;
    void windowChanged(const WindowState& state, bool zOrderChanged) override;
    void windowDestroyed(HWND hwnd) override;
    void invalidate(HWND hwnd) override;
    std::unique_ptr<Canvas> canvasFor(HWND hwnd) override;
    void present(HWND hwnd) override;
    SIZE measureText(std::string_view text) override;
    bool waitForInput(bool block) override;
    int messageBox(HWND owner, const std::string& text, const std::string& caption,
                   UINT type) override;
    FileDialogAnswer fileDialog(const FileDialogRequest& request) override;
    void menuBarChanged(HWND hwnd) override;
    POINT cursorPos() override { return cursor_; }
    void menuTrackingChanged(HWND hwnd) override;
    RECT workArea() override { return workArea_; }
    void beep() override { ++beeps_; }
    // How many MessageBeep calls there were.
    int beeps() const { return beeps_; }

private:
    friend class RecordingCanvas;
    struct Mirror {
        WindowState state;
        Painting last;
        Painting pending;
        int paints = 0;
        int invalidations = 0;
        int menuChanges = 0;
        int trackingChanges = 0;
        int raised = 0;
    };
    void commit(HWND hwnd, Painting&& painting);
    void unanswered(const std::string& what);

    // Looked up at every move, invalidation and painting of every window:
    // hashed, since a big loop has thousands of them.
    std::unordered_map<HWND, Mirror> windows_;
    std::deque<Step> steps_;
    MessageBoxResponder boxResponder_;
    FileDialogResponder fileResponder_;
    UnansweredHandler unanswered_;
    std::vector<ShownBox> boxes_;
    std::vector<FileDialogRequest> fileDialogs_;
    POINT cursor_{0, 0};
    RECT workArea_{0, 0, 1920, 1080};
    int beeps_ = 0;
    std::shared_ptr<bool> alive_;
};

// Installs a headless host for the scope and gives the window manager a clean
// slate before and after (every window, class, menu and message gone), so
// that tests do not see each other's windows.
class ScopedHeadlessHost {
public:
    explicit ScopedHeadlessHost(HeadlessHost::UnansweredHandler onUnanswered = {});
    ~ScopedHeadlessHost();
    ScopedHeadlessHost(const ScopedHeadlessHost&) = delete;
    ScopedHeadlessHost& operator=(const ScopedHeadlessHost&) = delete;

    HeadlessHost& host() { return host_; }
    HeadlessHost* operator->() { return &host_; }

private:
    HeadlessHost host_;
    Host* previous_ = nullptr;
};

}  // namespace vorn::platform::headless
