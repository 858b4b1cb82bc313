// The birth of a window, step by step. What a procedure sees keeps this
// order: WM_NCCREATE (a refusal ends with WM_NCDESTROY), WM_CREATE (a refusal
// destroys the window), then WM_SIZE and WM_MOVE with the first geometry,
// then the menu bar and, for WS_VISIBLE, the window shown and activated. Any
// procedure may destroy the window on the way: each step looks it up again.
#include "platform/core/basics.h"
#include "platform/core/state.h"

#include <algorithm>
#include <climits>

namespace vorn::platform {
namespace {

using detail::key;
using detail::state;

// The parent of a child, or the top-level owner of a top-level window.
struct Family {
    HWND parent = nullptr;
    HWND owner = nullptr;
};

// The family that `parent` and the style ask for; false with the last error
// set when the handle is dead or dying, or a child has no parent.
bool findFamily(HWND parent, DWORD style, Family& family)
{
    if (parent != nullptr && parent != state().desktop) {
        Window* p = findWindow(parent);
        if (p == nullptr || p->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        if ((style & WS_CHILD) != 0) {
            family.parent = parent;
        } else {
            family.owner = topLevelOf(parent);
        }
    } else if ((style & WS_CHILD) != 0) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return false;
    }
    return true;
}

struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What a desktop gives a new main window: three quarters of the room its
// panels leave, placed so that it lies whole inside that room.
void placeTopLevel(Placement& p)
{
    RECT work = activeHost().workArea();
    if (work.right - work.left < 64 || work.bottom - work.top < 64) {
        work = RECT{0, 0, 1920, 1080};
    }
    const int roomX = static_cast<int>(work.right - work.left);
    const int roomY = static_cast<int>(work.bottom - work.top);
    if (p.width == CW_USEDEFAULT) {
        p.width = roomX * 3 / 4;
        p.height = roomY * 3 / 4;
    } else if (p.height == CW_USEDEFAULT) {
        p.height = roomY * 3 / 4;
    }
    if (p.x == CW_USEDEFAULT) {
        // Cascade new top-level windows so that they do not stack exactly.
        const int step = 32 + static_cast<int>(state().topLevel.count % 8) * 24;
        p.x = static_cast<int>(work.left) + std::min(step, std::max(0, roomX - p.width));
        p.y = static_cast<int>(work.top) + std::min(step, std::max(0, roomY - p.height));
    }
}

// A child left to the defaults starts empty at its parent's origin.
void placeChild(Placement& p)
{
    if (p.x == CW_USEDEFAULT) {
        p.x = 0;
        p.y = 0;
    }
    if (p.width == CW_USEDEFAULT) {
        p.width = 0;
        p.height = 0;
    } else if (p.height == CW_USEDEFAULT) {
        p.height = 0;
    }
}

Placement placement(DWORD style, int x, int y, int width, int height)
{
    Placement p{x, y, width, height};
    if ((style & WS_CHILD) == 0) {
        placeTopLevel(p);
    } else {
        placeChild(p);
    }
    p.width = std::max(p.width, 0);
    p.height = std::max(p.height, 0);
    return p;
}

// The record, linked on top of its siblings; the host learns of it before
// any message reaches the procedure.
HWND addRecord(const WindowClass* cls, DWORD exStyle, DWORD style, const Family& family,
               const Placement& p, HMENU menu, HINSTANCE instance)
{
    detail::CoreState& s = state();
    auto rec = std::make_unique<Window>();
    const HWND hwnd = reinterpret_cast<HWND>(s.nextHandle++);
    rec->hwnd = hwnd;
    rec->cls = cls;
    rec->proc = cls->proc;
    rec->parent = family.parent;
    rec->owner = family.owner;
    rec->style = style & ~WS_VISIBLE;
    rec->exStyle = exStyle;
    if ((style & WS_CHILD) != 0) {
        rec->id = static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(menu));
    } else {
        rec->menu = menu;
    }
    rec->rect = RECT{p.x, p.y, clampLong(std::int64_t{p.x} + p.width),
                     clampLong(std::int64_t{p.y} + p.height)};
    rec->enabled = (style & WS_DISABLED) == 0;
    rec->instance = instance;
    rec->extra.assign(static_cast<std::size_t>(cls->wndExtra), 0);
    Window* created = rec.get();
    s.byHandle.insert(key(hwnd), created);
    s.windows.emplace(key(hwnd), std::move(rec));
    if (family.parent != nullptr) {
        findWindow(family.parent)->children.pushTop(created);
    } else {
        s.topLevel.pushTop(created);
    }
    activeHost().windowCreated(windowStateOf(*findWindow(hwnd)));
    return hwnd;
}

// The reason a creation failed: the one a refusing procedure set, or that
// it was cancelled.
void failCreation(DWORD err)
{
    SetLastError(err != ERROR_SUCCESS ? err : ERROR_CANCELLED);
}

// WM_NCCREATE; a refusal (or the window destroyed meanwhile) ends the window
// with WM_NCDESTROY alone, as it never had its WM_CREATE.
bool answerNcCreate(HWND hwnd, CREATESTRUCTA& cs)
{
    SetLastError(ERROR_SUCCESS);
    const LRESULT nc = SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs));
    if (findWindow(hwnd) != nullptr && nc != 0) {
        return true;
    }
    const DWORD err = GetLastError();
    if (findWindow(hwnd) != nullptr) {
        findWindow(hwnd)->destroying = true;
        SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
        detail::finishRecord(hwnd);
    }
    failCreation(err);
    return false;
}

// WM_CREATE; a refusal destroys the window the whole way.
bool answerCreate(HWND hwnd, CREATESTRUCTA& cs)
{
    const LRESULT cr = SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    if (findWindow(hwnd) != nullptr && cr != -1) {
        findWindow(hwnd)->created = true;
        return true;
    }
    const DWORD err = GetLastError();
    DestroyWindow(hwnd);
    failCreation(err);
    return false;
}

// The first geometry, as WM_SIZE then WM_MOVE; false when a procedure
// destroyed the window meanwhile.
bool tellFirstGeometry(HWND hwnd)
{
    if (Window* w = findWindow(hwnd)) {
        SendMessageA(hwnd, WM_SIZE, detail::sizeKind(*w), detail::sizeParam(*w));
    }
    if (Window* w = findWindow(hwnd)) {
        SendMessageA(hwnd, WM_MOVE, 0, detail::moveParam(*w));
    }
    return findWindow(hwnd) != nullptr;
}

// A window created with WS_VISIBLE shows without WM_SHOWWINDOW; a top-level
// one becomes the active window.
void showCreated(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        return;
    }
    w->visible = true;
    w->style |= WS_VISIBLE;
    notifyWindowChanged(hwnd);
    detail::invalidateTree(hwnd, true);
    if (w->parent == nullptr) {
        SetActiveWindow(hwnd);
    }
}

}  // namespace
}  // namespace vorn::platform

using namespace vorn::platform;

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param)
{
    GetDesktopWindow();
    const WindowClass* cls = detail::findClassByNameOrAtom(className);
    if (cls == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Family family;
    if (!findFamily(parent, style, family)) {
        return nullptr;
    }
    const Placement p = placement(style, x, y, width, height);
    const HWND hwnd = addRecord(cls, exStyle, style, family, p, menu, instance);

    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cy = p.height;
    cs.cx = p.width;
    cs.y = p.y;
    cs.x = p.x;
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.style = static_cast<LONG>(style);
    cs.dwExStyle = exStyle;
    if (!answerNcCreate(hwnd, cs) || !answerCreate(hwnd, cs)) {
        return nullptr;
    }
    if (!tellFirstGeometry(hwnd)) {
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    if (menu != nullptr && (style & WS_CHILD) == 0) {
        activeHost().menuBarChanged(hwnd);
    }
    if ((style & WS_VISIBLE) != 0) {
        showCreated(hwnd);
    }
    if (findWindow(hwnd) == nullptr) {
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return hwnd;
}
