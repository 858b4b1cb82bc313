// Window records and their handles: the state they live in, the lookups from
// a handle to its record, the desktop, the family of a window (parent, owner,
// top-level window, child ids) and what the host is told of a window's state.
#include "platform/core/state.h"

namespace vorn::platform {
namespace detail {

CoreState& makeState()
{
    static CoreState s;
    madeState = &s;
    return s;
}

void collectGraveyard()
{
    // Only when no procedure is running can no one hold a dead record.
    if (state().sendDepth == 0) {
        state().graveyard.clear();
    }
}

}  // namespace detail

namespace {

using detail::key;
using detail::state;

// A big loop has tens of thousands of segment windows: each record stays a
// few hundred bytes (its z-order list is links in the records themselves).
static_assert(sizeof(Window) <= 320, "a window record grew past a few hundred bytes");

LRESULT CALLBACK desktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// ---------------------------------------------------------------- lookups

Window* findWindow(HWND hwnd)
{
    if (hwnd == nullptr) {
        return nullptr;
    }
    Window* w = state().byHandle.find(key(hwnd));
    return (w == nullptr || w->destroyed) ? nullptr : w;
}

Window* windowOrError(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return w;
}

bool isSelfOrDescendant(HWND ancestor, HWND hwnd)
{
    if (ancestor == nullptr) {
        return false;
    }
    for (Window* w = findWindow(hwnd); w != nullptr; w = findWindow(w->parent)) {
        if (w->hwnd == ancestor) {
            return true;
        }
    }
    return false;
}

HWND topLevelOf(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    while (w != nullptr && w->parent != nullptr) {
        Window* p = findWindow(w->parent);
        if (p == nullptr) {
            break;
        }
        w = p;
    }
    return w != nullptr ? w->hwnd : nullptr;
}

WindowState windowStateOf(const Window& w)
{
    WindowState st;
    st.hwnd = w.hwnd;
    st.parent = w.parent;
    st.className = w.cls != nullptr ? w.cls->name : std::string();
    st.title = w.title;
    st.style = w.style;
    st.exStyle = w.exStyle;
    st.rect = w.rect;
    st.visible = w.visible;
    st.enabled = w.enabled;
    if (w.cls != nullptr) {
        st.icon = w.cls->icon != nullptr ? w.cls->icon : w.cls->iconSmall;
    }
    return st;
}

void notifyWindowChanged(HWND hwnd, bool zOrderChanged)
{
    if (Window* w = findWindow(hwnd); w != nullptr && hwnd != state().desktop) {
        activeHost().windowChanged(windowStateOf(*w), zOrderChanged);
    }
}

}  // namespace vorn::platform

using namespace vorn::platform;
using vorn::platform::detail::state;

BOOL IsWindow(HWND hwnd)
{
    return findWindow(hwnd) != nullptr ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    if (parent == nullptr || parent == hwnd) {
        return FALSE;
    }
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    return isSelfOrDescendant(parent, w->parent) ? TRUE : FALSE;
}

HWND GetParent(HWND hwnd)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    return (w->style & WS_CHILD) != 0 ? w->parent : w->owner;
}

HWND GetDlgItem(HWND dialog, int id)
{
    if (windowOrError(dialog) == nullptr) {
        return nullptr;
    }
    for (HWND c : childrenOf(dialog)) {
        if (Window* cw = findWindow(c); cw != nullptr && cw->id == id) {
            return c;
        }
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return 0;
    }
    return static_cast<int>(w->id);
}

HWND GetDesktopWindow()
{
    detail::CoreState& s = state();
    if (s.desktop == nullptr) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = desktopProc;
        wc.lpszClassName = "#32769";
        registerClassRecord(wc, true);
        auto w = std::make_unique<Window>();
        w->hwnd = reinterpret_cast<HWND>(s.nextHandle++);
        w->cls = findClass("#32769");
        w->proc = desktopProc;
        w->rect = RECT{0, 0, 1920, 1080};
        w->visible = true;
        w->style = WS_VISIBLE | WS_POPUP;
        w->created = true;
        s.desktop = w->hwnd;
        s.byHandle.insert(key(w->hwnd), w.get());
        s.windows.emplace(key(w->hwnd), std::move(w));
    }
    return s.desktop;
}
