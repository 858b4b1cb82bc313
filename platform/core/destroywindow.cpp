// The end of a window: WM_DESTROY down the tree (parents first), then
// WM_NCDESTROY up from the leaves, and the record taken out of every list the
// window manager keeps; the windows a top-level window owns go before it.
#include "platform/core/state.h"

namespace vorn::platform {
namespace {

using detail::key;
using detail::state;

constexpr std::size_t kGraveyardKept = 4096;

void destroyPhaseOne(HWND hwnd, std::vector<HWND>& order)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr || w->destroying) {
        return;
    }
    w->destroying = true;
    order.push_back(hwnd);
    windowDestroyingExtensions(hwnd);
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    for (HWND c : childrenOf(hwnd)) {
        destroyPhaseOne(c, order);
    }
}

}  // namespace

namespace detail {

void finishRecord(HWND hwnd)
{
    detail::CoreState& s = state();
    auto it = s.windows.find(key(hwnd));
    if (it == s.windows.end() || it->second->destroyed) {
        return;
    }
    Window* w = it->second.get();
    w->destroyed = true;
    w->visible = false;
    ZOrder::unlink(w);
    while (Window* c = w->children.top) {
        // Children created too late for the first phase lose their parent link.
        ZOrder::unlink(c);
        c->parent = nullptr;
    }
    if (s.focus == hwnd) {
        s.focus = nullptr;
    }
    if (s.active == hwnd) {
        s.active = nullptr;
    }
    if (s.capture == hwnd) {
        s.capture = nullptr;
    }
    if (s.pressed == hwnd) {
        s.pressed = nullptr;
    }
    s.paintDeferred.erase(key(hwnd));
    s.paintCandidates.erase(key(hwnd));
    detail::releaseOutOfView(*w);
    std::unique_ptr<Window> rec = std::move(it->second);
    s.windows.erase(it);
    s.byHandle.erase(key(hwnd));
    // A dead record is kept for a while in case a caller up the stack still
    // points at it; thousands of destructions later nobody can.
    rec->classData.reset();
    s.graveyard.push_back(std::move(rec));
    if (s.graveyard.size() > kGraveyardKept) {
        s.graveyard.erase(s.graveyard.begin(),
                          s.graveyard.begin() + static_cast<std::ptrdiff_t>(kGraveyardKept / 2));
    }
    activeHost().windowDestroyed(hwnd);
}

}  // namespace detail

namespace {

using detail::finishRecord;

void destroyPhaseTwo(HWND hwnd)
{
    auto it = state().windows.find(key(hwnd));
    if (it == state().windows.end() || it->second->destroyed) {
        return;
    }
    for (HWND c : childrenOf(hwnd)) {
        destroyPhaseTwo(c);
    }
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    finishRecord(hwnd);
}

}  // namespace

namespace detail {
void destroyAllWindows()
{
    // Destroy through the normal path so procedures free their records.
    for (int guard = 0; guard < 1000 && state().topLevel.bottom != nullptr; ++guard) {
        DestroyWindow(state().topLevel.bottom->hwnd);
    }
    // Whatever refused to go (a procedure recreating windows) is dropped.
    while (state().topLevel.bottom != nullptr) {
        finishRecord(state().topLevel.bottom->hwnd);
    }
}
}  // namespace detail

}  // namespace vorn::platform

using namespace vorn::platform;
using vorn::platform::detail::key;
using vorn::platform::detail::state;

BOOL DestroyWindow(HWND hwnd)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (hwnd == state().desktop) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (w->destroying) {
        // Already on its way out (a procedure destroying itself again).
        return TRUE;
    }
    // Windows owned by a top-level window go first (its dialogs).
    if (w->parent == nullptr) {
        std::vector<HWND> owned;
        for (const Window* tw = state().topLevel.top; tw != nullptr; tw = tw->below) {
            if (tw->owner == hwnd) {
                owned.push_back(tw->hwnd);
            }
        }
        for (HWND o : owned) {
            DestroyWindow(o);
        }
        w = findWindow(hwnd);
        if (w == nullptr || w->destroying) {
            return TRUE;
        }
    }
    const HWND parent = w->parent;
    const HWND owner = w->owner;
    if (isSelfOrDescendant(hwnd, state().focus)) {
        SetFocus(parent);
    }
    const bool wasActive = state().active == hwnd;
    if (wasActive) {
        state().active = nullptr;
    }
    std::vector<HWND> order;
    destroyPhaseOne(hwnd, order);
    destroyPhaseTwo(hwnd);
    // A phase-one window that the tree no longer holds (reparented) still ends.
    for (HWND h : order) {
        auto it = state().windows.find(key(h));
        if (it != state().windows.end() && !it->second->destroyed) {
            SendMessageA(h, WM_NCDESTROY, 0, 0);
            finishRecord(h);
        }
    }
    if (wasActive && owner != nullptr && findWindow(owner) != nullptr) {
        SetActiveWindow(owner);
    }
    return TRUE;
}
