#include "platform/headless/HeadlessHost.h"

#include "platform/core/basics.h"
#include "platform/linesteps.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vorn::platform::headless {

// Records into a painting of its own; the painting reaches the window's
// record when the device context is released (before EndPaint presents it).
class RecordingCanvas final : public Canvas {
public:
    RecordingCanvas(HeadlessHost* host, std::shared_ptr<bool> hostAlive, HWND hwnd)
        : host_(host), hostAlive_(std::move(hostAlive)), hwnd_(hwnd)
    {
    }
    ~RecordingCanvas() override
    {
        if (*hostAlive_) {
            host_->commit(hwnd_, std::move(painting_));
        }
    }
    RecordingCanvas(const RecordingCanvas&) = delete;
    RecordingCanvas& operator=(const RecordingCanvas&) = delete;

    void line(int x0, int y0, int x1, int y1, const Pen& pen) override
    {
        painting_.lines.push_back(RecordedLine{next(), x0, y0, x1, y1, pen});
    }
    void fillRect(const RECT& rect, COLORREF color) override
    {
        painting_.fills.push_back(RecordedFill{next(), rect, color});
    }
    void text(const RECT& rect, std::string_view text, COLORREF color, COLORREF background,
              bool opaque, bool centred) override
    {
        painting_.texts.push_back(
            RecordedText{next(), rect, std::string(text), color, background, opaque, centred});
    }
    SIZE measureText(std::string_view text) override { return fixedMetrics(text); }

private:
    int next() { return order_++; }

    HeadlessHost* host_;
    std::shared_ptr<bool> hostAlive_;
    HWND hwnd_;
    Painting painting_;
    int order_ = 0;
};

namespace {

const Painting& emptyPainting()
{
    static const Painting empty;
    return empty;
}

void append(Painting& into, Painting&& more)
{
    const int base = into.commands();
    for (auto& l : more.lines) {
        l.order += base;
        into.lines.push_back(std::move(l));
    }
    for (auto& t : more.texts) {
        t.order += base;
        into.texts.push_back(std::move(t));
    }
    for (auto& f : more.fills) {
        f.order += base;
        into.fills.push_back(std::move(f));
    }
}

// Client coordinates to the screen, for the lParam of the wheel.
LPARAM screenParam(HWND hwnd, int x, int y)
{
    POINT pt{x, y};
    ClientToScreen(hwnd, &pt);
    return pointParam(pt);
}

HWND targetOr(HWND hwnd)
{
    return hwnd != nullptr ? hwnd : keyboardTarget();
}

}  // namespace

std::vector<POINT> RecordedLine::pixels() const
{
    std::vector<POINT> out;
    if (pen.style == PS_NULL) {
        return out;
    }
    // The walk the screen uses (platform/linesteps.h), so that what is
    // recorded here sets the pixels a window shows; a line longer than a
    // million pixels gives its first million.
    constexpr long long kMost = 1 << 20;
    const long long dx = std::llabs(static_cast<long long>(x1) - x0);
    const long long dy = std::llabs(static_cast<long long>(y1) - y0);
    const bool xMajor = dx > dy;
    const long long start = xMajor ? x0 : y0;
    const bool forward = xMajor ? x0 < x1 : y0 < y1;
    const long long low = forward ? start : start - kMost + 1;
    const long long high = forward ? start + kMost : start + 1;
    constexpr long long kAll = 1LL << 40;
    out.reserve(static_cast<std::size_t>(std::min(std::max(dx, dy), kMost)));
    lineStepsIn(x0, y0, x1, y1, xMajor ? low : -kAll, xMajor ? -kAll : low, xMajor ? high : kAll,
                xMajor ? kAll : high, [&out](long long, int x, int y) {
                    out.push_back(POINT{x, y});
                });
    return out;
}

bool Painting::lineSets(int x, int y) const
{
    for (const RecordedLine& l : lines) {
        for (const POINT& p : l.pixels()) {
            if (p.x == x && p.y == y) {
                return true;
            }
        }
    }
    return false;
}

HeadlessHost::HeadlessHost() : alive_(std::make_shared<bool>(true)) {}

HeadlessHost::~HeadlessHost()
{
    *alive_ = false;
    if (vorn::platform::host() == this) {
        setHost(nullptr);
    }
}

void HeadlessHost::setMessageBoxResponder(MessageBoxResponder responder)
{
    boxResponder_ = std::move(responder);
}

void HeadlessHost::setFileDialogResponder(FileDialogResponder responder)
{
    fileResponder_ = std::move(responder);
}

void HeadlessHost::setUnansweredHandler(UnansweredHandler handler)
{
    unanswered_ = std::move(handler);
}

void HeadlessHost::unanswered(const std::string& what)
{
    if (unanswered_) {
        unanswered_(what);
    }
}

void HeadlessHost::script(Step step)
{
    if (step) {
        steps_.push_back(std::move(step));
    }
}

// ---------------------------------------------------------------- input

bool HeadlessHost::click(HWND hwnd, int x, int y, KeyState keys)
{
    const LPARAM lp = pointParam(POINT{x, y});
    const bool down =
        postInput(hwnd, WM_LBUTTONDOWN, (mouseKeysOf(keys) | MK_LBUTTON), lp, keys | KEY_LBUTTON);
    postInput(hwnd, WM_LBUTTONUP, mouseKeysOf(keys), lp, keys);
    return down;
}

bool HeadlessHost::doubleClick(HWND hwnd, int x, int y, KeyState keys)
{
    const LPARAM lp = pointParam(POINT{x, y});
    const bool first = click(hwnd, x, y, keys);
    // The core turns the second press into a plain one for classes without
    // CS_DBLCLKS.
    const bool second =
        postInput(hwnd, WM_LBUTTONDBLCLK, (mouseKeysOf(keys) | MK_LBUTTON), lp, keys | KEY_LBUTTON);
    postInput(hwnd, WM_LBUTTONUP, mouseKeysOf(keys), lp, keys);
    return first && second;
}

bool HeadlessHost::rightClick(HWND hwnd, int x, int y, KeyState keys)
{
    const LPARAM lp = pointParam(POINT{x, y});
    const bool down =
        postInput(hwnd, WM_RBUTTONDOWN, (mouseKeysOf(keys) | MK_RBUTTON), lp, keys | KEY_RBUTTON);
    postInput(hwnd, WM_RBUTTONUP, mouseKeysOf(keys), lp, keys);
    return down;
}

bool HeadlessHost::middleDrag(HWND hwnd, int x0, int y0, int x1, int y1, KeyState keys)
{
    const auto at = [](int x, int y) { return pointParam(POINT{x, y}); };
    const bool down = postInput(hwnd, WM_MBUTTONDOWN, (mouseKeysOf(keys) | MK_MBUTTON), at(x0, y0),
                                keys | KEY_MBUTTON);
    postInput(hwnd, WM_MOUSEMOVE, (mouseKeysOf(keys) | MK_MBUTTON), at(x1, y1), keys | KEY_MBUTTON);
    postInput(hwnd, WM_MBUTTONUP, mouseKeysOf(keys), at(x1, y1), keys);
    return down;
}

bool HeadlessHost::mouseMove(HWND hwnd, int x, int y, KeyState keys)
{
    return postInput(hwnd, WM_MOUSEMOVE, mouseKeysOf(keys), pointParam(POINT{x, y}), keys);
}

bool HeadlessHost::key(int virtualKey, KeyState keys, HWND hwnd)
{
    const HWND target = targetOr(hwnd);
    if (target == nullptr) {
        return false;
    }
    const bool alt = (keys & KEY_ALT) != 0;
    // Repeat count 1; bit 29 says Alt was held; key-up has bits 30 and 31.
    const LPARAM down = 1 | (alt ? (1 << 29) : 0);
    const LPARAM up = static_cast<LPARAM>(static_cast<DWORD>(down) | 0xC0000000u);
    const bool posted = postInput(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN,
                                  static_cast<WPARAM>(virtualKey), down, keys);
    postInput(target, alt ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(virtualKey), up, keys);
    return posted;
}

bool HeadlessHost::wheel(HWND hwnd, int delta, KeyState keys, int x, int y)
{
    const HWND target = targetOr(hwnd);
    if (target == nullptr) {
        return false;
    }
    const WPARAM wp =
        MAKEWPARAM(static_cast<unsigned>(mouseKeysOf(keys)),
                   static_cast<unsigned>(static_cast<WORD>(static_cast<SHORT>(delta))));
    return postInput(target, WM_MOUSEWHEEL, wp, screenParam(target, x, y), keys);
}

HWND HeadlessHost::mouseAt(HWND root, UINT msg, int x, int y, KeyState keys)
{
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
        keys |= KEY_LBUTTON;
    } else if (msg == WM_RBUTTONDOWN) {
        keys |= KEY_RBUTTON;
    }
    return hostMouseInput(root, msg, mouseKeysOf(keys), POINT{x, y}, keys);
}

HWND HeadlessHost::clickAt(HWND root, int x, int y, KeyState keys)
{
    const HWND down = mouseAt(root, WM_LBUTTONDOWN, x, y, keys);
    mouseAt(root, WM_LBUTTONUP, x, y, keys);
    return down;
}

bool HeadlessHost::typeText(std::string_view text, HWND hwnd)
{
    const HWND target = targetOr(hwnd);
    if (target == nullptr) {
        return false;
    }
    bool all = true;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= '0' && c <= '9') {
            all = key(c, 0, target) && all;
        } else if (c >= 'a' && c <= 'z') {
            all = key(c - 'a' + 'A', 0, target) && all;
        } else if (c >= 'A' && c <= 'Z') {
            all = key(c, KEY_SHIFT, target) && all;
        } else if (c == ' ') {
            all = key(VK_SPACE, 0, target) && all;
        } else {
            // No key for it on the keyboard we pretend to have: the character
            // alone (each byte of a UTF-8 sequence).
            all = postInput(target, WM_CHAR, c, 1, 0) && all;
        }
    }
    return all;
}

int HeadlessHost::pump(int limit)
{
    int dispatched = 0;
    MSG msg{};
    while (dispatched < limit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ++dispatched;
    }
    if (dispatched >= limit) {
        // Windows that keep posting or invalidating each other for ever.
        unanswered("pump stopped after " + std::to_string(limit) + " messages");
    }
    return dispatched;
}

// ---------------------------------------------------------------- mirror

const WindowState* HeadlessHost::mirrored(HWND hwnd) const
{
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second.state;
}

const Painting& HeadlessHost::lastPainting(HWND hwnd) const
{
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? emptyPainting() : it->second.last;
}

int HeadlessHost::paintCount(HWND hwnd) const
{
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? 0 : it->second.paints;
}

int HeadlessHost::invalidations(HWND hwnd) const
{
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? 0 : it->second.invalidations;
}

int HeadlessHost::menuBarChanges(HWND hwnd) const
{
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? 0 : it->second.menuChanges;
}

int HeadlessHost::menuTrackingChanges(HWND hwnd) const
{
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? 0 : it->second.trackingChanges;
}

int HeadlessHost::raisedCount(HWND hwnd) const
{
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? 0 : it->second.raised;
}

void HeadlessHost::windowCreated(const WindowState& state)
{
    windows_[state.hwnd].state = state;
}

void HeadlessHost::windowChanged(const WindowState& state, bool zOrderChanged)
{
    Mirror& m = windows_[state.hwnd];
    m.state = state;
    if (zOrderChanged) {
        ++m.raised;
    }
}

void HeadlessHost::windowDestroyed(HWND hwnd)
{
    windows_.erase(hwnd);
}

void HeadlessHost::invalidate(HWND hwnd)
{
    ++windows_[hwnd].invalidations;
}

std::unique_ptr<Canvas> HeadlessHost::canvasFor(HWND hwnd)
{
    return std::make_unique<RecordingCanvas>(this, alive_, hwnd);
}

void HeadlessHost::commit(HWND hwnd, Painting&& painting)
{
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) {
        return;
    }
    if (it->second.pending.empty()) {
        it->second.pending = std::move(painting);  // the same orders, without a copy
    } else {
        append(it->second.pending, std::move(painting));
    }
}

void HeadlessHost::present(HWND hwnd)
{
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) {
        return;
    }
    it->second.last = std::move(it->second.pending);
    it->second.pending = Painting{};
    ++it->second.paints;
}

SIZE HeadlessHost::measureText(std::string_view text)
{
    return fixedMetrics(text);
}

bool HeadlessHost::waitForInput(bool block)
{
    // Nothing happens by itself here: only a blocking wait runs the script,
    // one step at a time.
    if (!block || steps_.empty()) {
        return false;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step();
    return true;
}

int HeadlessHost::messageBox(HWND owner, const std::string& text, const std::string& caption,
                             UINT type)
{
    ShownBox box{owner, text, caption, type, 0, false};
    if (boxResponder_) {
        box.answer = boxResponder_(owner, text, caption, type);
        box.answered = true;
    } else {
        unanswered("message box \"" + caption + "\": " + text);
    }
    if (box.answer == 0) {
        box.answer = defaultMessageBoxButton(type);
    }
    boxes_.push_back(box);
    return box.answer;
}

FileDialogAnswer HeadlessHost::fileDialog(const FileDialogRequest& request)
{
    fileDialogs_.push_back(request);
    if (fileResponder_) {
        return fileResponder_(request);
    }
    unanswered(std::string(request.save ? "save" : "open") + " dialog (" + request.filterPattern +
               ")");
    return FileDialogAnswer{};
}

void HeadlessHost::menuBarChanged(HWND hwnd)
{
    ++windows_[hwnd].menuChanges;
}

void HeadlessHost::menuTrackingChanged(HWND hwnd)
{
    ++windows_[hwnd].trackingChanges;
}

// ---------------------------------------------------------------- scoped

ScopedHeadlessHost::ScopedHeadlessHost(HeadlessHost::UnansweredHandler onUnanswered)
    : previous_(vorn::platform::host())
{
    host_.setUnansweredHandler(std::move(onUnanswered));
    setHost(nullptr);
    resetCore();
    setHost(&host_);
}

ScopedHeadlessHost::~ScopedHeadlessHost()
{
    // Windows destroyed here may still open boxes; nobody is left to answer.
    host_.setUnansweredHandler({});
    host_.setMessageBoxResponder({});
    resetCore();
    setHost(previous_);
}

}  // namespace vorn::platform::headless
