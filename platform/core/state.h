// The window manager's global state, private to the files of the core that
// implement windows, messages, focus and painting.
#pragma once

#include "platform/core/internal.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <memory_resource>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorn::platform::detail {

// A message with the key state that went with it (GetKeyState answers from
// it while the message is handled): queued, then kept once retrieved.
struct KeyedMessage {
    MSG msg{};
    KeyState keys = 0;
};

// Live window records by handle number, found without hashing: numbers are
// handed out in order and never again, so a table from the oldest number in
// use answers with one index. Windows that outlive many younger ones (a
// frame, under which loops of 65,536 segment windows come and go) move to a
// map when the table drops a front part that has mostly died.
struct HandleTable {
    std::uintptr_t base = 0;
    std::vector<Window*> recent;
    std::size_t recentLive = 0;
    std::unordered_map<std::uintptr_t, Window*> older;

    Window* find(std::uintptr_t k) const
    {
        if (k >= base && k - base < recent.size()) {
            return recent[k - base];
        }
        auto it = older.find(k);
        return it == older.end() ? nullptr : it->second;
    }
    void insert(std::uintptr_t k, Window* w)
    {
        if (recent.empty() && recentLive == 0) {
            base = k;
        }
        if (k < base) {
            older[k] = w;
            return;
        }
        if (k - base >= recent.size()) {
            recent.resize(k - base + 1, nullptr);
        }
        recent[k - base] = w;
        ++recentLive;
    }
    void erase(std::uintptr_t k)
    {
        if (k >= base && k - base < recent.size()) {
            if (recent[k - base] != nullptr) {
                recent[k - base] = nullptr;
                --recentLive;
            }
            if (recent.size() >= 4096 && recentLive * 4 < recent.size()) {
                dropFront();
            }
            return;
        }
        older.erase(k);
    }
    // The first half of the table goes; its live windows move to the map.
    void dropFront()
    {
        const std::size_t half = recent.size() / 2;
        for (std::size_t i = 0; i < half; ++i) {
            if (recent[i] != nullptr) {
                older[base + i] = recent[i];
                --recentLive;
            }
        }
        recent.erase(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(half));
        base += half;
    }
};

struct CoreState {
    // The thread that first used the window manager: the user-interface
    // thread, the only one that touches windows.
    std::thread::id uiThread = std::this_thread::get_id();

    // Windows, by handle number. Numbers are never reused, even across resets.
    std::unordered_map<std::uintptr_t, std::unique_ptr<Window>> windows;
    HandleTable byHandle;  // the same live records, for lookups
    ZOrder topLevel;       // z-order, top first
    std::vector<std::unique_ptr<Window>> graveyard;
    std::uintptr_t nextHandle = 0x10000;
    HWND desktop = nullptr;

    // Classes
    std::vector<std::unique_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;
    bool builtinsRegistered = false;

    // Queue
    std::deque<KeyedMessage> queue;
    bool quitPosted = false;
    int quitCode = 0;
    std::deque<KeyedMessage> recent;  // last retrieved, for DispatchMessageA
    // Windows that answered WM_PAINT without painting: painted again only
    // after new input or a new invalidation, so they cannot spin the loop.
    std::unordered_set<std::uintptr_t> paintDeferred;
    int paintsSinceWait = 0;
    unsigned long long beginPaints = 0;  // BeginPaint calls so far
    // Invalid windows that may be due a paint, by handle number: parents are
    // created before their children, so this order paints parents first. A
    // hidden window leaves the set (showing it invalidates it again); the
    // scan drops entries that are no longer invalid.
    // Its nodes come from a pool of their own: every move of a big loop's
    // windows adds thousands of them and every painting takes them out.
    std::pmr::unsynchronized_pool_resource paintPool;
    std::pmr::set<std::uintptr_t> paintCandidates{&paintPool};
    // Invalid windows that lie wholly outside their parents' client areas
    // (a segment window far off the visible part of its loop) are not
    // painted until a move or a resize brings them into view; each carries
    // the flag Window::heldOutOfView, and this counts them.
    std::size_t outOfView = 0;
    KeyState keys = 0;
    int sendDepth = 0;

    // Focus and activation
    HWND focus = nullptr;
    HWND active = nullptr;

    // Mouse: the window of SetCapture, and the one that took a button press
    // and keeps the mouse until the last button comes up (as toolkits do).
    HWND capture = nullptr;
    HWND pressed = nullptr;

    // Modal scopes: the window that may still get input (null: none).
    std::vector<HWND> modalStack;
};

// The state, made at first use. Every call of the layer asks for it, often
// several times: after the first, that is one load of a pointer.
CoreState& makeState();
inline CoreState* madeState = nullptr;
inline CoreState& state()
{
    return madeState != nullptr ? *madeState : makeState();
}

inline std::uintptr_t key(HWND h)
{
    return reinterpret_cast<std::uintptr_t>(h);
}

// A class named by a string or by its atom (MAKEINTRESOURCE form), or null.
const WindowClass* findClassByNameOrAtom(LPCSTR name);
bool classInUse(const WindowClass* c);
void unregisterNonBuiltinClasses();

// Frees the records of destroyed windows once no procedure can hold them.
void collectGraveyard();
// Device contexts (gdi.cpp): one over a canvas of a window (null: the screen,
// which draws nothing).
HDC createDC(HWND hwnd, std::unique_ptr<Canvas> canvas, bool forPaint, const RECT& clip);
// Frees the context; false for an unknown handle. `owner` gets its window.
bool releaseDC(HDC hdc, HWND* owner, bool* forPaint);
// A canvas that draws nothing and measures with the fixed font metrics.
std::unique_ptr<Canvas> makeNullCanvas();

// Whether any part of the window lies inside the client areas of all its
// ancestors (top-level windows always are).
bool inView(const Window& w);
// After `hwnd` moved or its client area changed: the invalid windows held
// back out of view (it and its descendants) that have come into view are
// due a paint again.
void recheckOutOfView(HWND hwnd);
// The window is no longer held out of view (painted, or in view again).
void releaseOutOfView(Window& w);

// Geometry and visibility changes shared by the window calls and the host.
void applyRect(HWND hwnd, const RECT& r, bool repaint, bool tellHost);
bool applyVisibility(HWND hwnd, bool show);
void destroyAllWindows();

// What WM_SIZE (its kind and client size) and WM_MOVE (the client origin in
// the parent's client coordinates) tell a window of its geometry.
WPARAM sizeKind(const Window& w);
LPARAM sizeParam(const Window& w);
LPARAM moveParam(const Window& w);
// The window and its visible descendants are to be painted again.
void invalidateTree(HWND hwnd, bool erase);
// The part of the parent that the window covered (`area`, in the parent's
// client coordinates) is painted again.
void exposeInParent(const Window& w, const RECT& area);
// Moves the window in its siblings' z-order as SetWindowPos's insertAfter
// says (HWND_TOP, HWND_BOTTOM or a sibling to go below); true when it moved.
bool restack(HWND hwnd, HWND insertAfter);
// Takes a window that has had its WM_NCDESTROY out of every list and hands
// its record to the graveyard.
void finishRecord(HWND hwnd);

// Releases every device context and created GDI object (reset).
void resetGdi();
// Empties the queue and the message state (reset).
void resetMessages();

}  // namespace vorn::platform::detail
