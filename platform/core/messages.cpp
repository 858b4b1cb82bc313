// The message queue and the sending of messages: posted messages, the quit
// flag, synthesised paints and the host's input, the key state recorded with
// each input message, and the modal loop.
#include "platform/core/menu.h"
#include "platform/core/state.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn::platform {
namespace {

using detail::state;

constexpr UINT WM_KEYLAST_ = 0x0109;
constexpr UINT WM_MOUSELAST_ = 0x020E;
constexpr UINT WM_RBUTTONDBLCLK_ = 0x0206;
constexpr std::size_t kRecentKept = 64;
constexpr int kPaintsBeforeHostRuns = 256;
constexpr int kMaxSendDepth = 400;
// A loop that ignores GetMessage's failure gets WM_QUIT after this many
// failures in a row, so that it ends instead of spinning.
constexpr int kFailuresBeforeQuit = 3;

int g_failuresInARow = 0;

// Messages posted from other threads wait here, behind a lock, until the
// user-interface thread takes them into its queue.
struct CrossThread {
    std::mutex lock;
    std::vector<MSG> posted;
};

CrossThread& crossThread()
{
    static CrossThread c;
    return c;
}

bool onUiThread()
{
    return std::this_thread::get_id() == state().uiThread;
}

void takeCrossThreadMessages()
{
    CrossThread& c = crossThread();
    std::vector<MSG> taken;
    {
        std::lock_guard<std::mutex> guard(c.lock);
        if (c.posted.empty()) {
            return;
        }
        taken.swap(c.posted);
    }
    for (const MSG& m : taken) {
        detail::KeyedMessage q;
        q.msg = m;
        q.msg.time = GetTickCount();
        state().queue.push_back(q);
    }
}

struct DepthGuard {
    DepthGuard() { ++state().sendDepth; }
    ~DepthGuard() { --state().sendDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

bool inRange(UINT msg, UINT min, UINT max)
{
    if (min == 0 && max == 0) {
        return true;
    }
    return msg >= min && msg <= max;
}

bool matches(const MSG& m, HWND filter, UINT min, UINT max)
{
    if (!inRange(m.message, min, max)) {
        return false;
    }
    if (filter == nullptr) {
        return true;
    }
    return m.hwnd != nullptr && isSelfOrDescendant(filter, m.hwnd);
}

bool enabledChain(HWND hwnd)
{
    for (Window* w = findWindow(hwnd); w != nullptr; w = findWindow(w->parent)) {
        if (!w->enabled) {
            return false;
        }
    }
    return true;
}

// Input that can no longer be delivered: its window died, is disabled, or a
// modal dialog or box blocks it.
bool undeliverable(const MSG& m)
{
    if (m.hwnd == nullptr) {
        return false;
    }
    if (findWindow(m.hwnd) == nullptr) {
        return true;
    }
    return isInputMessage(m.message) && (inputBlocked(m.hwnd) || !enabledChain(m.hwnd));
}

void remember(const MSG& m, KeyState keys)
{
    auto& recent = state().recent;
    recent.push_back(detail::KeyedMessage{m, keys});
    while (recent.size() > kRecentKept) {
        recent.pop_front();
    }
}

bool sameMsg(const MSG& a, const MSG& b)
{
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam &&
           a.lParam == b.lParam && a.time == b.time;
}

bool paintable(const Window& w)
{
    return w.invalid && !w.painting && IsWindowVisible(w.hwnd) &&
           state().paintDeferred.count(detail::key(w.hwnd)) == 0;
}

enum class Got { Message, Quit, NoMore, Stopped };

// Takes the next message: posted ones first, then the quit flag, then paints
// of invalid visible windows, then whatever the host produces.
Got retrieve(MSG* out, HWND filter, UINT min, UINT max, bool remove, bool wait, const bool* stop)
{
    detail::CoreState& s = state();
    bool polled = false;
    bool exhausted = false;
    for (;;) {
        detail::collectGraveyard();
        takeCrossThreadMessages();
        bool consumed = false;
        for (auto it = s.queue.begin(); it != s.queue.end();) {
            if (undeliverable(it->msg)) {
                it = s.queue.erase(it);
                continue;
            }
            if (!matches(it->msg, filter, min, max)) {
                ++it;
                continue;
            }
            *out = it->msg;
            const KeyState keys = it->keys;
            if (remove) {
                s.queue.erase(it);
                remember(*out, keys);
                // New activity: windows held back may paint once more.
                s.paintDeferred.clear();
            }
            if (isInputMessage(out->message)) {
                s.keys = keys;
            }
            // The keys that open or drive a menu go to the menu alone.
            if (remove && isInputMessage(out->message) && menuInputFilter(*out, keys)) {
                consumed = true;
                break;
            }
            return Got::Message;
        }
        if (consumed) {
            continue;
        }
        if (s.quitPosted) {
            *out = MSG{};
            out->message = WM_QUIT;
            out->wParam = static_cast<WPARAM>(s.quitCode);
            out->time = GetTickCount();
            if (remove) {
                s.quitPosted = false;
            }
            return Got::Quit;
        }
        // Windows that keep invalidating each other cannot starve the host:
        // after many paints in a row it runs once before the next paint.
        if (inRange(WM_PAINT, min, max) && s.paintsSinceWait < kPaintsBeforeHostRuns) {
            HWND found = nullptr;
            for (auto it = s.paintCandidates.begin(); it != s.paintCandidates.end();) {
                const HWND h = reinterpret_cast<HWND>(*it);
                Window* w = findWindow(h);
                if (w == nullptr || !w->invalid || !w->visible) {
                    it = s.paintCandidates.erase(it);
                    continue;
                }
                if (paintable(*w) && (filter == nullptr || isSelfOrDescendant(filter, h))) {
                    found = h;
                    break;
                }
                ++it;
            }
            if (found != nullptr) {
                const HWND h = found;
                *out = MSG{};
                out->hwnd = h;
                out->message = WM_PAINT;
                out->time = GetTickCount();
                if (remove) {
                    ++s.paintsSinceWait;
                    remember(*out, s.keys);
                }
                return Got::Message;
            }
        }
        if (stop != nullptr && *stop) {
            return Got::Stopped;
        }
        if (exhausted) {
            return Got::NoMore;
        }
        if (!wait) {
            if (polled) {
                return Got::NoMore;
            }
            polled = true;
            s.paintsSinceWait = 0;
            activeHost().waitForInput(false);
            continue;
        }
        s.paintsSinceWait = 0;
        const bool more = activeHost().waitForInput(true);
        if (stop != nullptr && *stop) {
            return Got::Stopped;
        }
        if (more) {
            s.paintDeferred.clear();
        } else {
            // Take what the host left in the queue, then give up.
            exhausted = true;
        }
    }
}

char charForKey(WPARAM vk, KeyState keys)
{
    const bool shift = (keys & KEY_SHIFT) != 0;
    const bool ctrl = (keys & KEY_CONTROL) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) {
            return static_cast<char>(vk - 'A' + 1);
        }
        return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    }
    if (vk >= '0' && vk <= '9') {
        return ctrl ? '\0' : static_cast<char>(vk);
    }
    if (vk >= 0x60 && vk <= 0x69) {  // numeric keypad digits
        return static_cast<char>('0' + (vk - 0x60));
    }
    switch (vk) {
        case VK_SPACE:
            return ' ';
        case VK_RETURN:
            return '\r';
        case VK_BACK:
            return '\b';
        case VK_TAB:
            return '\t';
        case VK_ESCAPE:
            return '\x1b';
        default:
            return '\0';
    }
}

}  // namespace

KeyState currentKeyState()
{
    return state().keys;
}

void setCurrentKeyState(KeyState keys)
{
    state().keys = keys;
}

bool isInputMessage(UINT msg)
{
    return (msg >= WM_KEYDOWN && msg <= WM_KEYLAST_) ||
           (msg >= WM_MOUSEMOVE && msg <= WM_MOUSELAST_);
}

bool postMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, KeyState keys)
{
    if (hwnd != nullptr && findWindow(hwnd) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    detail::KeyedMessage q;
    q.msg.hwnd = hwnd;
    q.msg.message = msg;
    q.msg.wParam = wParam;
    q.msg.lParam = lParam;
    q.msg.time = GetTickCount();
    q.keys = keys;
    state().queue.push_back(q);
    return true;
}

// ---------------------------------------------------------------- modality

ModalScope::ModalScope(HWND modal)
{
    // A box or a dialog closes the menu the keyboard opened.
    endMenuTracking();
    state().modalStack.push_back(modal);
}

ModalScope::~ModalScope()
{
    if (!state().modalStack.empty()) {
        state().modalStack.pop_back();
    }
}

bool inputBlocked(HWND target)
{
    const auto& stack = state().modalStack;
    if (stack.empty()) {
        return false;
    }
    const HWND modal = stack.back();
    return modal == nullptr || !isSelfOrDescendant(modal, target);
}

bool modalRunning()
{
    return !state().modalStack.empty();
}

bool runModalLoop(const bool& done)
{
    return runModalLoop(done, {});
}

bool runModalLoop(const bool& done, const std::function<bool(MSG&)>& preTranslate)
{
    // The handler that opened the loop reads the key state of its own message
    // again once the loop is over.
    const KeyState saved = state().keys;
    bool reached = true;
    while (!done) {
        MSG m{};
        const Got got = retrieve(&m, nullptr, 0, 0, true, true, &done);
        if (got == Got::Stopped) {
            break;
        }
        if (got == Got::NoMore) {
            reached = false;
            break;
        }
        if (got == Got::Quit || m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            reached = false;
            break;
        }
        if (preTranslate && preTranslate(m)) {
            continue;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    state().keys = saved;
    return reached && done;
}

// ---------------------------------------------------------------- host entry points

bool postInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, KeyState keys)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if ((msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK_ || msg == WM_MBUTTONDBLCLK) &&
        (w->cls == nullptr || (w->cls->style & CS_DBLCLKS) == 0)) {
        // Without CS_DBLCLKS the second click is just another click.
        msg = msg == WM_LBUTTONDBLCLK    ? WM_LBUTTONDOWN
              : msg == WM_RBUTTONDBLCLK_ ? WM_RBUTTONDOWN
                                         : WM_MBUTTONDOWN;
    }
    if (inputBlocked(hwnd) || !enabledChain(hwnd)) {
        return false;
    }
    return postMessage(hwnd, msg, wParam, lParam, keys);
}

HWND keyboardTarget()
{
    if (findWindow(state().focus) != nullptr) {
        return state().focus;
    }
    if (findWindow(state().active) != nullptr) {
        return state().active;
    }
    return nullptr;
}

WindowState queryWindowState(HWND hwnd)
{
    if (Window* w = findWindow(hwnd)) {
        return windowStateOf(*w);
    }
    return WindowState{};
}

UINT classStyleOf(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    return (w != nullptr && w->cls != nullptr) ? w->cls->style : 0;
}

void hostCloseRequest(HWND hwnd)
{
    if (findWindow(hwnd) == nullptr || inputBlocked(hwnd) || !enabledChain(hwnd)) {
        return;
    }
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

namespace detail {
void resetMessages()
{
    CoreState& s = state();
    {
        std::lock_guard<std::mutex> guard(crossThread().lock);
        crossThread().posted.clear();
    }
    s.queue.clear();
    s.quitPosted = false;
    s.quitCode = 0;
    s.recent.clear();
    s.paintDeferred.clear();
    s.paintCandidates.clear();
    s.outOfView = 0;
    s.keys = 0;
    s.modalStack.clear();
    g_failuresInARow = 0;
}
}  // namespace detail

}  // namespace vorn::platform

using namespace vorn::platform;
using vorn::platform::detail::state;

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (state().sendDepth >= kMaxSendDepth) {
        // Procedures that keep sending to each other (two focus handlers
        // passing the focus back and forth) stop here instead of overflowing
        // the stack.
        SetLastError(ERROR_STACK_OVERFLOW);
        return 0;
    }
    const WNDPROC proc = w->proc != nullptr ? w->proc : DefWindowProcA;
    DepthGuard depth;
    return proc(hwnd, msg, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!onUiThread()) {
        // No window record is read here: whether the window still exists is
        // seen when the message is taken.
        {
            CrossThread& c = crossThread();
            std::lock_guard<std::mutex> guard(c.lock);
            c.posted.push_back(MSG{hwnd, msg, wParam, lParam, 0, POINT{0, 0}});
        }
        activeHost().wakeFromAnyThread();
        return TRUE;
    }
    return postMessage(hwnd, msg, wParam, lParam, state().keys) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode)
{
    state().quitPosted = true;
    state().quitCode = exitCode;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (msg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hwnd != nullptr && findWindow(hwnd) == nullptr) {
        *msg = MSG{};
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    const Got got = retrieve(msg, hwnd, filterMin, filterMax, true, true, nullptr);
    if (got == Got::Message && msg->message != WM_QUIT) {
        g_failuresInARow = 0;
        return TRUE;
    }
    if (got == Got::Quit || got == Got::Message) {  // WM_QUIT posted as a message
        g_failuresInARow = 0;
        return FALSE;
    }
    // Nothing queued, nothing to paint, and the host has no more input: fail
    // rather than wait forever.
    *msg = MSG{};
    if (++g_failuresInARow >= kFailuresBeforeQuit) {
        g_failuresInARow = 0;
        msg->message = WM_QUIT;
        return FALSE;
    }
    SetLastError(ERROR_BROKEN_PIPE);
    return -1;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    if (msg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Got got =
        retrieve(msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0, false, nullptr);
    return (got == Got::Message || got == Got::Quit) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (msg == nullptr) {
        return FALSE;
    }
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
        return (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) ? TRUE : FALSE;
    }
    const KeyState keys = state().keys;
    const char c = charForKey(msg->wParam, keys);
    if (c != '\0' && msg->message == WM_KEYDOWN && findWindow(msg->hwnd) != nullptr) {
        // The character comes next, before anything queued after the key.
        detail::KeyedMessage q;
        q.msg = *msg;
        q.msg.message = WM_CHAR;
        q.msg.wParam = static_cast<WPARAM>(static_cast<unsigned char>(c));
        q.keys = keys;
        state().queue.push_front(q);
    }
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (msg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (msg->hwnd == nullptr) {
        return 0;
    }
    const KeyState saved = state().keys;
    for (auto it = state().recent.rbegin(); it != state().recent.rend(); ++it) {
        if (sameMsg(it->msg, *msg)) {
            state().keys = it->keys;
            break;
        }
    }
    const unsigned long long paintsBefore = state().beginPaints;
    const LRESULT r = SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    state().keys = saved;
    if (msg->message == WM_PAINT && state().beginPaints == paintsBefore) {
        // A procedure that answered WM_PAINT without painting would get it
        // again at once, forever: it waits for new input instead.
        if (Window* w = findWindow(msg->hwnd); w != nullptr && w->invalid) {
            state().paintDeferred.insert(detail::key(msg->hwnd));
        }
    }
    return r;
}

SHORT GetKeyState(int virtualKey)
{
    KeyState bit = 0;
    switch (virtualKey) {
        case VK_SHIFT:
            bit = KEY_SHIFT;
            break;
        case VK_CONTROL:
            bit = KEY_CONTROL;
            break;
        case VK_MENU:
            bit = KEY_ALT;
            break;
        case VK_LBUTTON:
            bit = KEY_LBUTTON;
            break;
        case VK_RBUTTON:
            bit = KEY_RBUTTON;
            break;
        case VK_MBUTTON:
            bit = KEY_MBUTTON;
            break;
        default:
            return 0;
    }
    return (state().keys & bit) != 0 ? static_cast<SHORT>(0xFF80) : 0;
}

DWORD GetTickCount()
{
    static const auto start = std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    return static_cast<DWORD>(ms);
}
