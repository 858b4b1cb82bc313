// Window records: creation, destruction, geometry, visibility, z-order, text
// and the per-window values, and the default window procedure.
#include "platform/core/menu.h"
#include "platform/core/state.h"

#include <algorithm>
#include <climits>
#include <cstring>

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

constexpr std::size_t kGraveyardKept = 4096;

// A big loop has tens of thousands of segment windows: each record stays a
// few hundred bytes (its z-order list is links in the records themselves).
static_assert(sizeof(Window) <= 320, "a window record grew past a few hundred bytes");

LONG clampLong(long long v)
{
    return static_cast<LONG>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

ZOrder& siblingList(const Window& w)
{
    if (w.parent != nullptr) {
        if (Window* p = findWindow(w.parent)) {
            return p->children;
        }
    }
    return state().topLevel;
}

LRESULT CALLBACK desktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

WPARAM sizeKind(const Window& w)
{
    if ((w.style & WS_MINIMIZE) != 0) {
        return SIZE_MINIMIZED;
    }
    if ((w.style & WS_MAXIMIZE) != 0) {
        return SIZE_MAXIMIZED;
    }
    return SIZE_RESTORED;
}

LPARAM sizeParam(const Window& w)
{
    const SIZE sz = clientSize(w);
    return MAKELPARAM(static_cast<unsigned>(sz.cx), static_cast<unsigned>(sz.cy));
}

// WM_MOVE's lParam: the client origin in the parent's client coordinates.
LPARAM moveParam(const Window& w)
{
    return MAKELPARAM(static_cast<unsigned>(clampLong((long long)w.rect.left + w.insets.left)),
                      static_cast<unsigned>(clampLong((long long)w.rect.top + w.insets.top)));
}

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

void invalidateTree(HWND hwnd, bool erase)
{
    invalidateWindow(hwnd, nullptr, erase);
    for (HWND c : childrenOf(hwnd)) {
        if (Window* cw = findWindow(c); cw != nullptr && cw->visible) {
            invalidateTree(c, erase);
        }
    }
}

// The part of the parent that the window covered, so it paints there again.
void exposeInParent(const Window& w, const RECT& area)
{
    if (w.parent == nullptr) {
        return;
    }
    RECT r = area;
    if (Window* p = findWindow(w.parent)) {
        // The rect is in the parent's client coordinates already.
        invalidateWindow(p->hwnd, &r, true);
    }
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

HWND desktopWindow()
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

// ---------------------------------------------------------------- z-order lists

void ZOrder::pushTop(Window* w)
{
    unlink(w);
    w->siblings = this;
    w->above = nullptr;
    w->below = top;
    if (top != nullptr) {
        top->above = w;
    } else {
        bottom = w;
    }
    top = w;
    ++count;
}

void ZOrder::pushBottom(Window* w)
{
    unlink(w);
    w->siblings = this;
    w->below = nullptr;
    w->above = bottom;
    if (bottom != nullptr) {
        bottom->below = w;
    } else {
        top = w;
    }
    bottom = w;
    ++count;
}

void ZOrder::insertBelow(Window* anchor, Window* w)
{
    unlink(w);
    w->siblings = this;
    w->above = anchor;
    w->below = anchor->below;
    if (anchor->below != nullptr) {
        anchor->below->above = w;
    } else {
        bottom = w;
    }
    anchor->below = w;
    ++count;
}

void ZOrder::unlink(Window* w)
{
    ZOrder* list = w->siblings;
    if (list == nullptr) {
        return;
    }
    if (w->above != nullptr) {
        w->above->below = w->below;
    } else {
        list->top = w->below;
    }
    if (w->below != nullptr) {
        w->below->above = w->above;
    } else {
        list->bottom = w->above;
    }
    --list->count;
    w->siblings = nullptr;
    w->above = nullptr;
    w->below = nullptr;
}

namespace {
std::vector<HWND> snapshot(const ZOrder& list)
{
    std::vector<HWND> out;
    out.reserve(list.count);
    for (const Window* c = list.top; c != nullptr; c = c->below) {
        out.push_back(c->hwnd);
    }
    return out;
}
}  // namespace

std::vector<HWND> childrenOf(HWND parent)
{
    if (parent == nullptr || parent == state().desktop) {
        return snapshot(state().topLevel);
    }
    if (Window* w = findWindow(parent)) {
        return snapshot(w->children);
    }
    return {};
}

namespace {
void collectTree(const Window* w, std::vector<HWND>& out)
{
    out.push_back(w->hwnd);
    for (const Window* c = w->children.top; c != nullptr; c = c->below) {
        collectTree(c, out);
    }
}
}  // namespace

namespace {
void collectMenus(const Window* w, std::vector<HWND>& out)
{
    if (w->menu != nullptr) {
        out.push_back(w->hwnd);
    }
    for (const Window* c = w->children.top; c != nullptr; c = c->below) {
        collectMenus(c, out);
    }
}
}  // namespace

std::vector<HWND> windowsWithMenus()
{
    std::vector<HWND> out;
    for (const Window* w = state().topLevel.top; w != nullptr; w = w->below) {
        collectMenus(w, out);
    }
    return out;
}

std::vector<HWND> allWindows()
{
    std::vector<HWND> out;
    out.reserve(state().windows.size());
    for (const Window* w = state().topLevel.top; w != nullptr; w = w->below) {
        collectTree(w, out);
    }
    return out;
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

SIZE clientSize(const Window& w)
{
    const long long cx = (long long)w.rect.right - w.rect.left - w.insets.left - w.insets.right;
    const long long cy = (long long)w.rect.bottom - w.rect.top - w.insets.top - w.insets.bottom;
    return SIZE{clampLong(std::max<long long>(cx, 0)), clampLong(std::max<long long>(cy, 0))};
}

namespace {
POINT windowOriginOnScreen(const Window& w)
{
    long long x = w.rect.left;
    long long y = w.rect.top;
    if (w.parent != nullptr) {
        if (Window* p = findWindow(w.parent)) {
            const POINT po = clientOriginOnScreen(*p);
            x += po.x;
            y += po.y;
        }
    }
    return POINT{clampLong(x), clampLong(y)};
}
}  // namespace

POINT clientOriginOnScreen(const Window& w)
{
    const POINT o = windowOriginOnScreen(w);
    return POINT{clampLong((long long)o.x + w.insets.left),
                 clampLong((long long)o.y + w.insets.top)};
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

// ---------------------------------------------------------------- text helpers

std::size_t utf8Prefix(std::string_view text, std::size_t maxBytes)
{
    if (maxBytes >= text.size()) {
        return text.size();
    }
    std::size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
        --n;
    }
    return n;
}

int copyTextOut(std::string_view text, char* buffer, int maxCount)
{
    if (buffer == nullptr || maxCount <= 0) {
        return 0;
    }
    const std::size_t n = utf8Prefix(text, static_cast<std::size_t>(maxCount) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// ---------------------------------------------------------------- geometry (internal)

namespace detail {

bool inView(const Window& w)
{
    // The window's rectangle, clipped by each ancestor's client area in turn
    // and carried into that ancestor's parent's coordinates.
    long long left = w.rect.left;
    long long top = w.rect.top;
    long long right = w.rect.right;
    long long bottom = w.rect.bottom;
    for (const Window* c = &w; c->parent != nullptr;) {
        const Window* p = findWindow(c->parent);
        if (p == nullptr) {
            break;
        }
        const SIZE client = clientSize(*p);
        left = std::max<long long>(left, 0);
        top = std::max<long long>(top, 0);
        right = std::min<long long>(right, client.cx);
        bottom = std::min<long long>(bottom, client.cy);
        if (right <= left || bottom <= top) {
            return false;
        }
        const long long dx = (long long)p->rect.left + p->insets.left;
        const long long dy = (long long)p->rect.top + p->insets.top;
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        c = p;
    }
    return right > left && bottom > top;
}

// Sets the window's rectangle and sends WM_MOVE / WM_SIZE for what changed.
void applyRect(HWND hwnd, const RECT& r, bool repaint, bool tellHost)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        return;
    }
    const RECT old = w->rect;
    if (sameRect(old, r)) {
        return;
    }
    const SIZE oldClient = clientSize(*w);
    w->rect = r;
    const SIZE newClient = clientSize(*w);
    const bool moved = old.left != r.left || old.top != r.top;
    const bool sized = oldClient.cx != newClient.cx || oldClient.cy != newClient.cy;
    if (tellHost) {
        notifyWindowChanged(hwnd);
    }
    if (repaint && w->visible) {
        invalidateWindow(hwnd, nullptr, true);
        if (!contains(r, old)) {
            exposeInParent(*w, old);
        }
    }
    recheckOutOfView(hwnd);
    if (moved) {
        if (Window* again = findWindow(hwnd)) {
            sendMessage(hwnd, WM_MOVE, 0, moveParam(*again));
        }
    }
    if (sized) {
        if (Window* again = findWindow(hwnd)) {
            sendMessage(hwnd, WM_SIZE, sizeKind(*again), sizeParam(*again));
        }
    }
    windowGeometryExtensions(hwnd);
}

// Shows or hides; returns whether it was visible. Sends WM_SHOWWINDOW when
// the visibility changes.
bool applyVisibility(HWND hwnd, bool show)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        return false;
    }
    const bool was = w->visible;
    if (was == show) {
        return was;
    }
    sendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    w = findWindow(hwnd);
    if (w == nullptr) {
        return was;
    }
    w->visible = show;
    if (show) {
        w->style |= WS_VISIBLE;
    } else {
        w->style &= ~WS_VISIBLE;
    }
    notifyWindowChanged(hwnd);
    if (show) {
        invalidateTree(hwnd, true);
    } else {
        endMenuTrackingOf(hwnd);
        state().paintCandidates.erase(key(hwnd));
        if (Window* again = findWindow(hwnd)) {
            exposeInParent(*again, again->rect);
        }
        // A hidden window keeps no keyboard focus: it goes to the parent.
        if (isSelfOrDescendant(hwnd, state().focus)) {
            Window* again = findWindow(hwnd);
            SetFocus(again != nullptr ? again->parent : nullptr);
        }
        if (state().active == hwnd) {
            state().active = nullptr;
        }
    }
    windowGeometryExtensions(hwnd);
    return was;
}

}  // namespace detail

// ---------------------------------------------------------------- destruction (internal)

namespace {

void destroyPhaseOne(HWND hwnd, std::vector<HWND>& order)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr || w->destroying) {
        return;
    }
    w->destroying = true;
    order.push_back(hwnd);
    windowDestroyingExtensions(hwnd);
    sendMessage(hwnd, WM_DESTROY, 0, 0);
    for (HWND c : childrenOf(hwnd)) {
        destroyPhaseOne(c, order);
    }
}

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

void destroyPhaseTwo(HWND hwnd)
{
    auto it = state().windows.find(key(hwnd));
    if (it == state().windows.end() || it->second->destroyed) {
        return;
    }
    for (HWND c : childrenOf(hwnd)) {
        destroyPhaseTwo(c);
    }
    sendMessage(hwnd, WM_NCDESTROY, 0, 0);
    finishRecord(hwnd);
}

}  // namespace

// ---------------------------------------------------------------- reset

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
using vorn::platform::detail::state;

// ---------------------------------------------------------------- classes and windows

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param)
{
    desktopWindow();
    const WindowClass* cls = detail::findClassByNameOrAtom(className);
    if (cls == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    HWND parentHwnd = nullptr;
    HWND ownerHwnd = nullptr;
    if (parent != nullptr && parent != state().desktop) {
        Window* p = findWindow(parent);
        if (p == nullptr || p->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if ((style & WS_CHILD) != 0) {
            parentHwnd = parent;
        } else {
            ownerHwnd = topLevelOf(parent);
        }
    } else if ((style & WS_CHILD) != 0) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }

    detail::CoreState& s = state();
    if ((style & WS_CHILD) == 0) {
        // What a desktop gives a new main window: three quarters of the room
        // its panels leave, placed so that it lies whole inside that room.
        RECT work = activeHost().workArea();
        if (work.right - work.left < 64 || work.bottom - work.top < 64) {
            work = RECT{0, 0, 1920, 1080};
        }
        const int roomX = static_cast<int>(work.right - work.left);
        const int roomY = static_cast<int>(work.bottom - work.top);
        if (width == CW_USEDEFAULT) {
            width = roomX * 3 / 4;
            height = roomY * 3 / 4;
        } else if (height == CW_USEDEFAULT) {
            height = roomY * 3 / 4;
        }
        if (x == CW_USEDEFAULT) {
            // Cascade new top-level windows so that they do not stack exactly.
            const int step = 32 + static_cast<int>(s.topLevel.count % 8) * 24;
            x = static_cast<int>(work.left) + std::min(step, std::max(0, roomX - width));
            y = static_cast<int>(work.top) + std::min(step, std::max(0, roomY - height));
        }
    } else {
        if (x == CW_USEDEFAULT) {
            x = 0;
            y = 0;
        }
        if (width == CW_USEDEFAULT) {
            width = 0;
            height = 0;
        } else if (height == CW_USEDEFAULT) {
            height = 0;
        }
    }
    width = std::max(width, 0);
    height = std::max(height, 0);

    auto rec = std::make_unique<Window>();
    const HWND hwnd = reinterpret_cast<HWND>(s.nextHandle++);
    rec->hwnd = hwnd;
    rec->cls = cls;
    rec->proc = cls->proc;
    rec->parent = parentHwnd;
    rec->owner = ownerHwnd;
    rec->style = style & ~WS_VISIBLE;
    rec->exStyle = exStyle;
    if ((style & WS_CHILD) != 0) {
        rec->id = static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(menu));
    } else {
        rec->menu = menu;
    }
    rec->rect = RECT{x, y, clampLong((long long)x + width), clampLong((long long)y + height)};
    rec->enabled = (style & WS_DISABLED) == 0;
    rec->instance = instance;
    rec->extra.assign(static_cast<std::size_t>(cls->wndExtra), 0);
    Window* created = rec.get();
    s.byHandle.insert(key(hwnd), created);
    s.windows.emplace(key(hwnd), std::move(rec));
    if (parentHwnd != nullptr) {
        findWindow(parentHwnd)->children.pushTop(created);
    } else {
        s.topLevel.pushTop(created);
    }
    activeHost().windowCreated(windowStateOf(*findWindow(hwnd)));

    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cy = height;
    cs.cx = width;
    cs.y = y;
    cs.x = x;
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.style = static_cast<LONG>(style);
    cs.dwExStyle = exStyle;

    // A refusing procedure may set its own reason; otherwise the creation
    // reports that it was cancelled.
    SetLastError(ERROR_SUCCESS);
    const LRESULT nc = sendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs));
    if (findWindow(hwnd) == nullptr || nc == 0) {
        const DWORD err = GetLastError();
        if (findWindow(hwnd) != nullptr) {
            findWindow(hwnd)->destroying = true;
            sendMessage(hwnd, WM_NCDESTROY, 0, 0);
            finishRecord(hwnd);
        }
        SetLastError(err != ERROR_SUCCESS ? err : ERROR_CANCELLED);
        return nullptr;
    }
    const LRESULT cr = sendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    if (findWindow(hwnd) == nullptr || cr == -1) {
        const DWORD err = GetLastError();
        DestroyWindow(hwnd);
        SetLastError(err != ERROR_SUCCESS ? err : ERROR_CANCELLED);
        return nullptr;
    }
    findWindow(hwnd)->created = true;
    if (Window* w = findWindow(hwnd)) {
        sendMessage(hwnd, WM_SIZE, sizeKind(*w), sizeParam(*w));
    }
    if (Window* w = findWindow(hwnd)) {
        sendMessage(hwnd, WM_MOVE, 0, moveParam(*w));
    }
    if (findWindow(hwnd) == nullptr) {
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    if (menu != nullptr && (style & WS_CHILD) == 0) {
        activeHost().menuBarChanged(hwnd);
    }
    if ((style & WS_VISIBLE) != 0) {
        if (Window* w = findWindow(hwnd)) {
            w->visible = true;
            w->style |= WS_VISIBLE;
            notifyWindowChanged(hwnd);
            invalidateTree(hwnd, true);
            if (w->parent == nullptr) {
                SetActiveWindow(hwnd);
            }
        }
    }
    if (findWindow(hwnd) == nullptr) {
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return hwnd;
}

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
            sendMessage(h, WM_NCDESTROY, 0, 0);
            finishRecord(h);
        }
    }
    if (wasActive && owner != nullptr && findWindow(owner) != nullptr) {
        SetActiveWindow(owner);
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return findWindow(hwnd) != nullptr ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    for (; w != nullptr; w = findWindow(w->parent)) {
        if (!w->visible) {
            return FALSE;
        }
    }
    return TRUE;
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

HWND GetWindow(HWND hwnd, UINT cmd)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    if (cmd == GW_CHILD) {
        const std::vector<HWND> kids = childrenOf(hwnd);
        return kids.empty() ? nullptr : kids.front();
    }
    if (cmd == GW_OWNER) {
        return w->owner;
    }
    if (cmd > GW_HWNDPREV) {
        SetLastError(ERROR_INVALID_GW_COMMAND);
        return nullptr;
    }
    if (hwnd == state().desktop) {
        return nullptr;
    }
    const ZOrder& sib = siblingList(*w);
    const bool listed = w->siblings == &sib;
    switch (cmd) {
        case GW_HWNDFIRST:
            return sib.top != nullptr ? sib.top->hwnd : nullptr;
        case GW_HWNDLAST:
            return sib.bottom != nullptr ? sib.bottom->hwnd : nullptr;
        case GW_HWNDNEXT:
            return (listed && w->below != nullptr) ? w->below->hwnd : nullptr;
        default:  // GW_HWNDPREV
            return (listed && w->above != nullptr) ? w->above->hwnd : nullptr;
    }
}

BOOL ShowWindow(HWND hwnd, int cmdShow)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    bool show = true;
    bool activate = true;
    const DWORD before = w->style;
    switch (cmdShow) {
        case SW_HIDE:
            show = false;
            activate = false;
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            activate = cmdShow == SW_SHOWMINIMIZED;
            break;
        case SW_SHOWMAXIMIZED:
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            // No start-up information is handed to this program: the default
            // show state is the normal one.
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            break;
        case SW_SHOW:
            break;
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE:
            activate = false;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
    const bool styleChanged = before != w->style;
    const bool topLevel = w->parent == nullptr;
    const bool was = detail::applyVisibility(hwnd, show);
    if (styleChanged && findWindow(hwnd) != nullptr) {
        notifyWindowChanged(hwnd);
    }
    if (activate && topLevel && findWindow(hwnd) != nullptr) {
        SetActiveWindow(hwnd);
    }
    return was ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    const bool wasDisabled = !w->enabled;
    const bool want = enable != FALSE;
    if (w->enabled != want) {
        w->enabled = want;
        if (want) {
            w->style &= ~WS_DISABLED;
        } else {
            w->style |= WS_DISABLED;
            endMenuTrackingOf(hwnd);
            // A disabled window cannot keep the keyboard focus.
            if (isSelfOrDescendant(hwnd, state().focus)) {
                SetFocus(nullptr);
            }
        }
        notifyWindowChanged(hwnd);
        sendMessage(hwnd, WM_ENABLE, want ? TRUE : FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    return (w != nullptr && w->enabled) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    const RECT r{x, y, clampLong((long long)x + width), clampLong((long long)y + height)};
    detail::applyRect(hwnd, r, repaint != FALSE, true);
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (hwnd == state().desktop) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if ((flags & SWP_NOZORDER) == 0 && w->siblings != nullptr) {
        ZOrder& sib = *w->siblings;
        bool changed = false;
        if (insertAfter == HWND_TOP) {
            if (w->above != nullptr) {
                sib.pushTop(w);
                changed = true;
            }
        } else if (insertAfter == HWND_BOTTOM) {
            if (w->below != nullptr) {
                sib.pushBottom(w);
                changed = true;
            }
        } else if (insertAfter != hwnd) {
            Window* anchor = findWindow(insertAfter);
            if (anchor != nullptr && anchor->siblings == &sib && anchor->below != w) {
                sib.insertBelow(anchor, w);
                changed = true;
            }
        }
        if (changed) {
            notifyWindowChanged(hwnd, sib.top == w);
        }
    }
    w = findWindow(hwnd);
    RECT r = w->rect;
    if ((flags & SWP_NOMOVE) == 0) {
        const long long wdt = (long long)r.right - r.left;
        const long long hgt = (long long)r.bottom - r.top;
        r = RECT{x, y, clampLong(x + wdt), clampLong(y + hgt)};
    }
    if ((flags & SWP_NOSIZE) == 0) {
        r.right = clampLong((long long)r.left + std::max(cx, 0));
        r.bottom = clampLong((long long)r.top + std::max(cy, 0));
    }
    detail::applyRect(hwnd, r, (flags & SWP_NOREDRAW) == 0, true);
    if ((flags & SWP_SHOWWINDOW) != 0) {
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) != 0 ? SW_SHOWNA : SW_SHOW);
    } else if ((flags & SWP_HIDEWINDOW) != 0) {
        ShowWindow(hwnd, SW_HIDE);
    }
    return TRUE;
}

namespace {
// The window of a call that answers through an out pointer: nullptr with the
// last error set when the handle is bad or there is nowhere to answer.
Window* windowWithOutput(HWND hwnd, const void* out)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    if (out == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return w;
}
}  // namespace

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    const Window* w = windowWithOutput(hwnd, rect);
    if (w == nullptr) {
        return FALSE;
    }
    const POINT o = windowOriginOnScreen(*w);
    rect->left = o.x;
    rect->top = o.y;
    rect->right = clampLong((long long)o.x + ((long long)w->rect.right - w->rect.left));
    rect->bottom = clampLong((long long)o.y + ((long long)w->rect.bottom - w->rect.top));
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    const Window* w = windowWithOutput(hwnd, rect);
    if (w == nullptr) {
        return FALSE;
    }
    const SIZE sz = clientSize(*w);
    *rect = RECT{0, 0, sz.cx, sz.cy};
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt)
{
    const Window* w = windowWithOutput(hwnd, pt);
    if (w == nullptr) {
        return FALSE;
    }
    const POINT o = clientOriginOnScreen(*w);
    pt->x = clampLong((long long)pt->x - o.x);
    pt->y = clampLong((long long)pt->y - o.y);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt)
{
    const Window* w = windowWithOutput(hwnd, pt);
    if (w == nullptr) {
        return FALSE;
    }
    const POINT o = clientOriginOnScreen(*w);
    pt->x = clampLong((long long)pt->x + o.x);
    pt->y = clampLong((long long)pt->y + o.y);
    return TRUE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int maxCount)
{
    if (buffer != nullptr && maxCount > 0) {
        buffer[0] = '\0';
    }
    if (windowOrError(hwnd) == nullptr) {
        return 0;
    }
    if (buffer == nullptr || maxCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const LRESULT n = sendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                  reinterpret_cast<LPARAM>(buffer));
    // Whatever the procedure did, the buffer ends within maxCount.
    if (std::memchr(buffer, '\0', static_cast<std::size_t>(maxCount)) == nullptr) {
        buffer[maxCount - 1] = '\0';
    }
    if (n < 0 || n >= maxCount) {
        return static_cast<int>(std::strlen(buffer));
    }
    return static_cast<int>(n);
}

int GetWindowTextLengthA(HWND hwnd)
{
    if (windowOrError(hwnd) == nullptr) {
        return 0;
    }
    return static_cast<int>(sendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (windowOrError(hwnd) == nullptr) {
        return FALSE;
    }
    return sendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return 0;
    }
    switch (index) {
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWL_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) != 0 ? w->parent : w->owner);
        case GWL_STYLE:
            return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
        case GWL_USERDATA:
            return w->userData;
        case GWL_ID:
            return w->id;
        default:
            break;
    }
    if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v = 0;
        std::memcpy(&v, w->extra.data() + index, sizeof(v));
        return v;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
        case GWL_WNDPROC:
            if (value == 0) {
                // A window without a procedure could not answer anything.
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            old = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWL_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            return old;
        case GWL_HWNDPARENT:
            old = reinterpret_cast<LONG_PTR>(w->owner);
            if ((w->style & WS_CHILD) == 0) {
                w->owner = reinterpret_cast<HWND>(value);
            }
            return old;
        case GWL_STYLE: {
            old = static_cast<LONG_PTR>(static_cast<LONG>(w->style));
            const DWORD style = static_cast<DWORD>(value);
            w->style = style;
            w->visible = (style & WS_VISIBLE) != 0;
            w->enabled = (style & WS_DISABLED) == 0;
            notifyWindowChanged(hwnd);
            return old;
        }
        case GWL_EXSTYLE:
            old = static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
            w->exStyle = static_cast<DWORD>(value);
            notifyWindowChanged(hwnd);
            return old;
        case GWL_USERDATA:
            old = w->userData;
            w->userData = value;
            return old;
        case GWL_ID:
            old = w->id;
            w->id = value;
            return old;
        default:
            break;
    }
    if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        std::memcpy(&old, w->extra.data() + index, sizeof(old));
        std::memcpy(w->extra.data() + index, &value, sizeof(value));
        return old;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

namespace {
// Pointer-sized values do not fit the 32-bit calls; they are refused as on
// any 64-bit build of the platform rather than silently cut.
bool pointerIndex(int index)
{
    return index == GWL_WNDPROC || index == GWL_HINSTANCE || index == GWL_HWNDPARENT;
}

// True when a 32-bit call names a pointer-sized value; the window is still
// checked first, so a bad handle reports itself rather than the index.
bool refusedPointerIndex(HWND hwnd, int index)
{
    if (!pointerIndex(index) || sizeof(LONG_PTR) <= sizeof(LONG)) {
        return false;
    }
    if (windowOrError(hwnd) != nullptr) {
        SetLastError(ERROR_INVALID_INDEX);
    }
    return true;
}

// Where the 32-bit value at a non-negative index of the window's extra bytes
// lives, or nullptr with the last error set.
unsigned char* extraLong(HWND hwnd, int index)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    if (static_cast<std::size_t>(index) + sizeof(LONG) > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return nullptr;
    }
    return w->extra.data() + index;
}
}  // namespace

LONG GetWindowLongA(HWND hwnd, int index)
{
    if (refusedPointerIndex(hwnd, index)) {
        return 0;
    }
    if (index >= 0) {
        const unsigned char* slot = extraLong(hwnd, index);
        if (slot == nullptr) {
            return 0;
        }
        LONG v = 0;
        std::memcpy(&v, slot, sizeof(v));
        return v;
    }
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value)
{
    if (refusedPointerIndex(hwnd, index)) {
        return 0;
    }
    if (index >= 0) {
        unsigned char* slot = extraLong(hwnd, index);
        if (slot == nullptr) {
            return 0;
        }
        LONG old = 0;
        std::memcpy(&old, slot, sizeof(old));
        std::memcpy(slot, &value, sizeof(value));
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (msg) {
        case WM_NCCREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
                w->title = cs->lpszName;
                notifyWindowChanged(hwnd);
            }
            return TRUE;
        }
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            if (BeginPaint(hwnd, &ps) != nullptr) {
                EndPaint(hwnd, &ps);
            }
            return 0;
        }
        case WM_ERASEBKGND: {
            if (w->cls == nullptr || w->cls->background == nullptr) {
                return 0;
            }
            RECT rc{};
            GetClientRect(hwnd, &rc);
            FillRect(reinterpret_cast<HDC>(wParam), &rc, w->cls->background);
            return 1;
        }
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            const std::string_view wanted = text != nullptr ? text : "";
            if (w->title != wanted) {
                w->title = wanted;
                notifyWindowChanged(hwnd);
            }
            return TRUE;
        }
        case WM_GETTEXT:
            return copyTextOut(
                w->title, reinterpret_cast<char*>(lParam),
                wParam > static_cast<WPARAM>(INT_MAX) ? INT_MAX : static_cast<int>(wParam));
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->title.size());
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                sendMessage(hwnd, WM_CLOSE, 0, 0);
            } else if ((wParam & 0xFFF0) == SC_KEYMENU) {
                // A window without a bar of its own (a child) has no menu to
                // open: the key reached its top-level window already.
                beginKeyboardMenu(hwnd, static_cast<WPARAM>(lParam));
            }
            return 0;
        case WM_MOUSEWHEEL:
            // A child that leaves the wheel lets its parent have it.
            if ((w->style & WS_CHILD) != 0 && w->parent != nullptr) {
                return sendMessage(w->parent, msg, wParam, lParam);
            }
            return 0;
        default:
            return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (proc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return proc(hwnd, msg, wParam, lParam);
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
    return desktopWindow();
}
