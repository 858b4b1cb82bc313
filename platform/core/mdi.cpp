// The MDI client window, the frame's and the documents' default processing,
// activation order, the window list of the window menu, and the arrangements
// (cascade, tiles, icons) with the minimised and maximised states.
#include "platform/core/mdi.h"

#include "platform/core/internal.h"
#include "platform/core/menu.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace vorn::platform {

namespace {

struct ChildInfo {
    bool minimized = false;
    bool maximized = false;
    RECT restore{};  // the normal-state rectangle while minimised or maximised
};

struct ClientData {
    HWND client = nullptr;
    HMENU windowMenu = nullptr;
    UINT firstId = 0;
    std::vector<HWND> children;  // window list order (ids from firstId)
    std::vector<HWND> zorder;    // activation order, front() is the active one
    HWND active = nullptr;
    std::map<HWND, ChildInfo> info;
    int cascadeNext = 0;
    bool dying = false;
    // The window list as last appended: in which menu, from which position.
    HMENU listMenu = nullptr;
    int listBase = -1;
    // The scroll bars the client was made with (WS_HSCROLL, WS_VSCROLL); it
    // shows them only while a document lies partly outside.
    DWORD scrollBars = 0;
    bool updatingBars = false;
    // While a document is maximised the frame's title is its own followed
    // by the document's in brackets; this is the frame's own.
    std::string frameTitle;
    bool titleMerged = false;
};

std::map<HWND, std::shared_ptr<ClientData>>& clients()
{
    static std::map<HWND, std::shared_ptr<ClientData>> c;
    return c;
}

std::shared_ptr<ClientData> clientData(HWND client)
{
    auto& c = clients();
    auto it = c.find(client);
    if (it == c.end() || findWindow(client) == nullptr) {
        return nullptr;
    }
    return it->second;
}

// The client whose document `child` is, or null.
std::shared_ptr<ClientData> clientOfChild(HWND child)
{
    Window* w = findWindow(child);
    if (w == nullptr) {
        return nullptr;
    }
    auto data = clientData(w->parent);
    if (data == nullptr || data->info.count(child) == 0) {
        return nullptr;
    }
    return data;
}

bool usable(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    return w != nullptr && !w->destroying;
}

void forget(ClientData& d, HWND child)
{
    auto drop = [child](std::vector<HWND>& v) {
        v.erase(std::remove(v.begin(), v.end(), child), v.end());
    };
    drop(d.children);
    drop(d.zorder);
    d.info.erase(child);
    if (d.active == child) {
        d.active = nullptr;
    }
}

// Documents destroyed behind the client's back (DestroyWindow) leave the lists.
void prune(ClientData& d)
{
    std::vector<HWND> dead;
    for (HWND h : d.children) {
        if (!usable(h)) {
            dead.push_back(h);
        }
    }
    for (HWND h : dead) {
        forget(d, h);
    }
}

SIZE clientAreaOf(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    return w == nullptr ? SIZE{0, 0} : clientSize(*w);
}

// The offset between cascaded windows: a caption's height.
int captionStep()
{
    SIZE s = activeHost().measureText("M");
    int step = static_cast<int>(s.cy) + 8;
    return step < 8 ? 24 : step;
}

// How many cascade places windows of w x h have in the area, a step apart
// down and to the right, each window whole inside; the next one after the
// last goes back to the top left.
int cascadeSlots(SIZE area, int w, int h, int step)
{
    const int across = (static_cast<int>(area.cx) - w) / step;
    const int down = (static_cast<int>(area.cy) - h) / step;
    return std::max(1, std::min(across, down) + 1);
}

// The size CW_USEDEFAULT gives a document: most of the client, leaving room
// for a few cascade steps.
SIZE defaultDocumentSize(SIZE area, int step)
{
    if (area.cx <= 0 || area.cy <= 0) {
        return SIZE{400, 300};
    }
    const LONG cx = std::max<LONG>(area.cx * 3 / 4, area.cx - 6 * step);
    const LONG cy = std::max<LONG>(area.cy * 3 / 4, area.cy - 6 * step);
    return SIZE{std::max<LONG>(cx, 1), std::max<LONG>(cy, 1)};
}

RECT windowRect(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    return w == nullptr ? RECT{} : w->rect;
}

void setStateBits(HWND hwnd, bool minimized, bool maximized)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        return;
    }
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    if (minimized) {
        w->style |= WS_MINIMIZE;
    }
    if (maximized) {
        w->style |= WS_MAXIMIZE;
    }
}

void place(HWND hwnd, const RECT& r)
{
    MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void raise(HWND hwnd)
{
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ------------------------------------------------------------ scroll bars

// Where the documents lie, in the client's coordinates; empty (right <= left)
// when no document is shown.
RECT documentsExtent(ClientData& d)
{
    RECT ext{0, 0, 0, 0};
    bool any = false;
    for (HWND h : d.children) {
        Window* w = findWindow(h);
        if (w == nullptr || w->destroying || !w->visible) {
            continue;
        }
        if (!any) {
            ext = w->rect;
            any = true;
            continue;
        }
        ext.left = std::min(ext.left, w->rect.left);
        ext.top = std::min(ext.top, w->rect.top);
        ext.right = std::max(ext.right, w->rect.right);
        ext.bottom = std::max(ext.bottom, w->rect.bottom);
    }
    return ext;
}

bool anyMaximized(const ClientData& d)
{
    for (const auto& [h, inf] : d.info) {
        if (inf.maximized && usable(h)) {
            return true;
        }
    }
    return false;
}

// The scroll range of one bar: from the leftmost (topmost) edge of the
// documents or the client's, to the rightmost (lowest); a page is the
// client's size, and the client's own edge is always at position 0, because
// scrolling moves the documents. With a maximised document nothing scrolls.
SCROLLINFO scrollInfo(ClientData& d, int bar)
{
    const SIZE area = clientAreaOf(d.client);
    const LONG size = bar == SB_HORZ ? area.cx : area.cy;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    si.nMin = 0;
    si.nMax = std::max<LONG>(size, 1) - 1;
    si.nPage = static_cast<UINT>(size);
    si.nPos = 0;
    si.nTrackPos = 0;
    const RECT ext = documentsExtent(d);
    if (anyMaximized(d) || ext.right <= ext.left) {
        return si;
    }
    const LONG low = bar == SB_HORZ ? ext.left : ext.top;
    const LONG high = bar == SB_HORZ ? ext.right : ext.bottom;
    si.nMin = std::min<LONG>(0, low);
    si.nMax = std::max<LONG>(size, high) - 1;
    return si;
}

bool needsBar(ClientData& d, int bar)
{
    const SCROLLINFO si = scrollInfo(d, bar);
    return static_cast<long long>(si.nMax) - si.nMin + 1 > static_cast<long long>(si.nPage);
}

// Shows the bars that the documents need and hides the others; the window's
// WS_HSCROLL and WS_VSCROLL bits say which are shown, and the host hears of
// a change like any other.
void updateScrollBars(ClientData& d)
{
    if (d.updatingBars || d.dying || d.scrollBars == 0) {
        return;
    }
    d.updatingBars = true;
    // Showing a bar takes room from the client (in the host), which may call
    // for the other one: a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        Window* w = findWindow(d.client);
        if (w == nullptr || w->destroying) {
            break;
        }
        DWORD want = 0;
        if ((d.scrollBars & WS_HSCROLL) != 0 && needsBar(d, SB_HORZ)) {
            want |= WS_HSCROLL;
        }
        if ((d.scrollBars & WS_VSCROLL) != 0 && needsBar(d, SB_VERT)) {
            want |= WS_VSCROLL;
        }
        if ((w->style & (WS_HSCROLL | WS_VSCROLL)) == want) {
            break;
        }
        w->style = (w->style & ~(WS_HSCROLL | WS_VSCROLL)) | want;
        notifyWindowChanged(d.client);
    }
    d.updatingBars = false;
}

// Moves every document by (dx, dy): what scrolling the client does.
void scrollDocuments(std::shared_ptr<ClientData> dp, int dx, int dy)
{
    if (dx == 0 && dy == 0) {
        return;
    }
    ClientData& d = *dp;
    prune(d);
    const std::vector<HWND> docs = d.children;
    d.updatingBars = true;
    for (HWND h : docs) {
        if (Window* w = findWindow(h)) {
            const RECT r = w->rect;
            MoveWindow(h, r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top, TRUE);
        }
    }
    d.updatingBars = false;
    updateScrollBars(d);
}

// WM_HSCROLL / WM_VSCROLL: the view moves by a line, a page, to an end or to
// the thumb's position; the documents move the other way.
void scrollRequest(std::shared_ptr<ClientData> dp, int bar, WPARAM wParam)
{
    const SCROLLINFO si = scrollInfo(*dp, bar);
    const int line = captionStep();
    const int page = std::max(static_cast<int>(si.nPage), 1);
    const int lastPos = std::max(si.nMin, si.nMax - page + 1);
    int target = si.nPos;
    switch (LOWORD(wParam)) {
        case SB_LINEUP:
            target -= line;
            break;
        case SB_LINEDOWN:
            target += line;
            break;
        case SB_PAGEUP:
            target -= page;
            break;
        case SB_PAGEDOWN:
            target += page;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            target = static_cast<SHORT>(HIWORD(wParam));
            break;
        case SB_TOP:
            target = si.nMin;
            break;
        case SB_BOTTOM:
            target = lastPos;
            break;
        default:
            return;
    }
    target = std::clamp(target, si.nMin, lastPos);
    const int delta = target - si.nPos;
    if (bar == SB_HORZ) {
        scrollDocuments(dp, -delta, 0);
    } else {
        scrollDocuments(dp, 0, -delta);
    }
}

// ------------------------------------------------------------ window list

void removeWindowList(ClientData& d)
{
    if (d.listMenu != nullptr && d.listBase >= 0 && isMenu(d.listMenu)) {
        int count = GetMenuItemCount(d.listMenu);
        for (int pos = count - 1; pos >= d.listBase; --pos) {
            DeleteMenu(d.listMenu, static_cast<UINT>(pos), MF_BYPOSITION);
        }
    }
    d.listMenu = nullptr;
    d.listBase = -1;
}

// Renumbers the documents and appends them to the window menu after a
// separator: "&1 title", "&2 title", ... with ids from the first child id,
// the active one checked.
void refreshWindowList(ClientData& d)
{
    MenuChangeBatch once;
    prune(d);
    removeWindowList(d);
    for (std::size_t k = 0; k < d.children.size(); ++k) {
        if (Window* w = findWindow(d.children[k])) {
            w->id = static_cast<LONG_PTR>(d.firstId + k);
        }
    }
    if (d.windowMenu == nullptr || !isMenu(d.windowMenu) || d.children.empty()) {
        return;
    }
    d.listMenu = d.windowMenu;
    d.listBase = GetMenuItemCount(d.windowMenu);
    AppendMenuA(d.windowMenu, MF_SEPARATOR, 0, nullptr);
    for (std::size_t k = 0; k < d.children.size(); ++k) {
        Window* w = findWindow(d.children[k]);
        std::string text = "&" + std::to_string(k + 1) + " " + (w != nullptr ? w->title : "");
        UINT flags = MF_STRING | (d.children[k] == d.active ? MF_CHECKED : 0);
        AppendMenuA(d.windowMenu, flags, d.firstId + k, text.c_str());
    }
}

// ------------------------------------------------------------ the frame's title

HWND maximizedDocument(ClientData& d)
{
    for (HWND h : d.children) {
        auto it = d.info.find(h);
        if (it != d.info.end() && it->second.maximized && usable(h)) {
            return h;
        }
    }
    return nullptr;
}

// A maximised document shares the frame's caption: "Frame - [Document]",
// as the document's own caption is not shown. The text is set on the frame
// directly, as its default processing would: the frame's procedure hears of
// no WM_SETTEXT it did not ask for.
void updateFrameTitle(ClientData& d)
{
    if (d.dying) {
        return;
    }
    Window* client = findWindow(d.client);
    Window* frame = client != nullptr ? findWindow(client->parent) : nullptr;
    if (frame == nullptr || frame->destroying) {
        return;
    }
    const HWND frameHwnd = frame->hwnd;
    const HWND maxed = maximizedDocument(d);
    std::string want;
    if (maxed != nullptr) {
        if (!d.titleMerged) {
            d.frameTitle = frame->title;
            d.titleMerged = true;
        }
        Window* doc = findWindow(maxed);
        want = d.frameTitle + " - [" + (doc != nullptr ? doc->title : std::string()) + "]";
    } else if (d.titleMerged) {
        d.titleMerged = false;
        want = d.frameTitle;
    } else {
        return;
    }
    if (frame->title != want) {
        frame->title = want;
        notifyWindowChanged(frameHwnd);
    }
}

// ------------------------------------------------------------ states

void restoreChild(ClientData& d, HWND child)
{
    auto it = d.info.find(child);
    if (it == d.info.end() || (!it->second.minimized && !it->second.maximized)) {
        return;
    }
    RECT r = it->second.restore;
    it->second.minimized = false;
    it->second.maximized = false;
    setStateBits(child, false, false);
    place(child, r);
    updateFrameTitle(d);
}

void maximizeChild(ClientData& d, HWND child)
{
    auto it = d.info.find(child);
    if (it == d.info.end() || it->second.maximized) {
        return;
    }
    // Only one document is maximised at a time.
    for (auto& [other, inf] : d.info) {
        if (other != child && inf.maximized) {
            restoreChild(d, other);
        }
    }
    it = d.info.find(child);
    if (it == d.info.end()) {
        return;
    }
    if (!it->second.minimized) {
        it->second.restore = windowRect(child);
    }
    it->second.minimized = false;
    it->second.maximized = true;
    setStateBits(child, false, true);
    SIZE s = clientAreaOf(d.client);
    MoveWindow(child, 0, 0, s.cx, s.cy, TRUE);
    updateFrameTitle(d);
}

RECT iconSlot(ClientData& d, int index)
{
    SIZE s = clientAreaOf(d.client);
    const int ih = captionStep();
    const int iw = 160;
    const int perRow = std::max(1, static_cast<int>(s.cx) / iw);
    int row = index / perRow;
    int col = index % perRow;
    RECT r{col * iw, static_cast<LONG>(s.cy) - (row + 1) * ih, 0, 0};
    r.right = r.left + iw;
    r.bottom = r.top + ih;
    return r;
}

void minimizeChild(ClientData& d, HWND child)
{
    auto it = d.info.find(child);
    if (it == d.info.end() || it->second.minimized) {
        return;
    }
    if (!it->second.maximized) {
        it->second.restore = windowRect(child);
    }
    it->second.maximized = false;
    it->second.minimized = true;
    int index = 0;
    for (const auto& [other, inf] : d.info) {
        if (other != child && inf.minimized) {
            ++index;
        }
    }
    setStateBits(child, true, false);
    place(child, iconSlot(d, index));
    updateFrameTitle(d);
}

// ------------------------------------------------------------ activation

// Makes `child` (or nobody) the active document: WM_MDIACTIVATE to the one
// that loses (wParam itself, lParam the one activated), then to the one that
// gains, then the focus.
void activate(std::shared_ptr<ClientData> dp, HWND child)
{
    ClientData& d = *dp;
    HWND old = d.active;
    if (old != nullptr && !usable(old)) {
        old = nullptr;
    }
    if (old == child) {
        return;
    }
    bool oldMax = false;
    if (old != nullptr) {
        auto it = d.info.find(old);
        oldMax = it != d.info.end() && it->second.maximized;
    }
    if (old != nullptr) {
        SendMessageA(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old),
                     reinterpret_cast<LPARAM>(child));
    }
    if (child != nullptr && !usable(child)) {
        child = nullptr;
    }
    d.active = child;
    if (child != nullptr) {
        d.zorder.erase(std::remove(d.zorder.begin(), d.zorder.end(), child), d.zorder.end());
        d.zorder.insert(d.zorder.begin(), child);
        // A maximised document hands its state to the one that takes over.
        if (oldMax && usable(old)) {
            restoreChild(d, old);
            maximizeChild(d, child);
        }
        raise(child);
        SendMessageA(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old),
                     reinterpret_cast<LPARAM>(child));
    }
    refreshWindowList(d);
    if (child != nullptr && usable(child)) {
        HWND focus = GetFocus();
        HWND top = topLevelOf(d.client);
        // The focus follows the activation inside the frame, never out of
        // another top-level window (a dialog that is open).
        if (!isSelfOrDescendant(child, focus) && (focus == nullptr || topLevelOf(focus) == top)) {
            SetFocus(child);
        }
    }
}

// The document that takes over when `leaving` goes: the one that was active
// before it.
HWND successor(ClientData& d, HWND leaving)
{
    for (HWND h : d.zorder) {
        if (h != leaving && usable(h)) {
            return h;
        }
    }
    return nullptr;
}

void destroyChild(std::shared_ptr<ClientData> dp, HWND child)
{
    ClientData& d = *dp;
    if (d.info.count(child) == 0) {
        return;
    }
    if (d.active == child) {
        activate(dp, successor(d, child));
    }
    forget(d, child);
    refreshWindowList(d);
    updateFrameTitle(d);
    DestroyWindow(child);
    updateScrollBars(d);
}

LRESULT createChild(std::shared_ptr<ClientData> dp, const MDICREATESTRUCTA* mcs)
{
    ClientData& d = *dp;
    if (mcs == nullptr || mcs->szClass == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    prune(d);
    SIZE area = clientAreaOf(d.client);
    int x = mcs->x;
    int y = mcs->y;
    int cx = mcs->cx;
    int cy = mcs->cy;
    const int step = captionStep();
    if (cx == CW_USEDEFAULT || cy == CW_USEDEFAULT) {
        const SIZE size = defaultDocumentSize(area, step);
        cx = static_cast<int>(size.cx);
        cy = static_cast<int>(size.cy);
    }
    if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) {
        // Each new document a caption lower and to the right, back to the
        // top left before it would leave the client.
        const int k = d.cascadeNext++ % cascadeSlots(area, cx, cy, step);
        x = k * step;
        y = k * step;
    }
    const DWORD wanted = mcs->style;
    DWORD style = (wanted & ~(WS_MINIMIZE | WS_MAXIMIZE | WS_POPUP)) | WS_CHILD | WS_VISIBLE |
                  WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;
    const UINT id = d.firstId + static_cast<UINT>(d.children.size());
    HWND child =
        CreateWindowExA(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style, x, y, cx, cy, d.client,
                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)),
                        static_cast<HINSTANCE>(mcs->hOwner), const_cast<MDICREATESTRUCTA*>(mcs));
    if (child == nullptr || !usable(child) || findWindow(d.client) == nullptr) {
        return 0;
    }
    d.children.push_back(child);
    d.zorder.push_back(child);
    d.info[child] = ChildInfo{};
    bool maximize = (wanted & WS_MAXIMIZE) != 0;
    if (d.active != nullptr) {
        auto it = d.info.find(d.active);
        maximize = maximize || (it != d.info.end() && it->second.maximized);
    }
    activate(dp, child);
    if (usable(child) && maximize) {
        maximizeChild(d, child);
    } else if (usable(child) && (wanted & WS_MINIMIZE) != 0) {
        minimizeChild(d, child);
    }
    refreshWindowList(d);
    updateScrollBars(d);
    return usable(child) ? reinterpret_cast<LRESULT>(child) : 0;
}

// ------------------------------------------------------------ arrangements

std::vector<HWND> arrangeable(ClientData& d, bool minimized)
{
    prune(d);
    std::vector<HWND> out;
    for (HWND h : d.zorder) {
        auto it = d.info.find(h);
        if (it != d.info.end() && it->second.minimized == minimized && IsWindowVisible(h)) {
            out.push_back(h);
        }
    }
    return out;
}

bool anyMinimized(ClientData& d)
{
    for (const auto& [h, inf] : d.info) {
        if (inf.minimized) {
            return true;
        }
    }
    return false;
}

void restoreMaximized(ClientData& d)
{
    std::vector<HWND> maxed;
    for (const auto& [h, inf] : d.info) {
        if (inf.maximized) {
            maxed.push_back(h);
        }
    }
    for (HWND h : maxed) {
        restoreChild(d, h);
    }
}

void cascade(ClientData& d)
{
    restoreMaximized(d);
    std::vector<HWND> wins = arrangeable(d, false);
    if (wins.empty()) {
        return;
    }
    SIZE area = clientAreaOf(d.client);
    const int step = captionStep();
    const int n = static_cast<int>(wins.size());
    int w = std::max(static_cast<int>(area.cx) - step * (n - 1), static_cast<int>(area.cx) / 2);
    int h = std::max(static_cast<int>(area.cy) - step * (n - 1), static_cast<int>(area.cy) / 2);
    // More documents than places: the cascade starts again at the top left,
    // so that every one of them, the active one last and on top, lies
    // inside the client.
    const int slots = cascadeSlots(area, w, h, step);
    for (int i = 0; i < n; ++i) {
        HWND hwnd = wins[static_cast<std::size_t>(n - 1 - i)];
        const int k = i % slots;
        MoveWindow(hwnd, k * step, k * step, w, h, TRUE);
        raise(hwnd);
    }
}

void tile(ClientData& d, WPARAM how)
{
    restoreMaximized(d);
    std::vector<HWND> wins = arrangeable(d, false);
    if (wins.empty()) {
        return;
    }
    SIZE area = clientAreaOf(d.client);
    int height = static_cast<int>(area.cy);
    if (anyMinimized(d)) {
        height = std::max(0, height - captionStep());  // keep the icon row free
    }
    const int n = static_cast<int>(wins.size());
    for (int i = 0; i < n; ++i) {
        HWND hwnd = wins[static_cast<std::size_t>(i)];
        if ((how & MDITILE_HORIZONTAL) != 0) {
            // One above the other, each the full width.
            int top = height * i / n;
            int bottom = height * (i + 1) / n;
            MoveWindow(hwnd, 0, top, static_cast<int>(area.cx), bottom - top, TRUE);
        } else {
            // Side by side, each the full height.
            int left = static_cast<int>(area.cx) * i / n;
            int right = static_cast<int>(area.cx) * (i + 1) / n;
            MoveWindow(hwnd, left, 0, right - left, height, TRUE);
        }
    }
}

void arrangeIcons(ClientData& d)
{
    std::vector<HWND> icons;
    for (HWND h : d.children) {
        auto it = d.info.find(h);
        if (it != d.info.end() && it->second.minimized) {
            icons.push_back(h);
        }
    }
    for (std::size_t i = 0; i < icons.size(); ++i) {
        place(icons[i], iconSlot(d, static_cast<int>(i)));
    }
}

void nextChild(std::shared_ptr<ClientData> dp, HWND from, bool previous)
{
    ClientData& d = *dp;
    prune(d);
    if (from == nullptr) {
        from = d.active;
    }
    auto it = std::find(d.zorder.begin(), d.zorder.end(), from);
    if (it == d.zorder.end() || d.zorder.size() < 2) {
        return;
    }
    const std::size_t n = d.zorder.size();
    const std::size_t i = static_cast<std::size_t>(it - d.zorder.begin());
    HWND target = previous ? d.zorder[(i + n - 1) % n] : d.zorder[(i + 1) % n];
    activate(dp, target);
    if (!previous && usable(from)) {
        // The one left goes to the back, so that repeated steps visit all.
        d.zorder.erase(std::remove(d.zorder.begin(), d.zorder.end(), from), d.zorder.end());
        d.zorder.push_back(from);
    }
}

// ------------------------------------------------------------ the client

LRESULT CALLBACK mdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        auto data = std::make_shared<ClientData>();
        data->client = hwnd;
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        if (cs != nullptr && cs->lpCreateParams != nullptr) {
            const auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
            data->windowMenu = static_cast<HMENU>(ccs->hWindowMenu);
            data->firstId = ccs->idFirstChild;
        }
        if (cs != nullptr) {
            data->scrollBars = static_cast<DWORD>(cs->style) & (WS_HSCROLL | WS_VSCROLL);
        }
        // The bars show only once a document lies outside.
        if (Window* w = findWindow(hwnd)) {
            w->style &= ~(WS_HSCROLL | WS_VSCROLL);
        }
        clients()[hwnd] = data;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    auto data = clientData(hwnd);
    if (data == nullptr) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
        case WM_MDICREATE:
            return createChild(data, reinterpret_cast<const MDICREATESTRUCTA*>(lParam));
        case WM_MDIDESTROY:
            destroyChild(data, reinterpret_cast<HWND>(wParam));
            return 0;
        case WM_MDIACTIVATE: {
            HWND child = reinterpret_cast<HWND>(wParam);
            if (data->info.count(child) != 0) {
                activate(data, child);
            }
            return 0;
        }
        case WM_MDIGETACTIVE: {
            prune(*data);
            if (lParam != 0) {
                auto it = data->info.find(data->active);
                *reinterpret_cast<BOOL*>(lParam) =
                    (it != data->info.end() && it->second.maximized) ? TRUE : FALSE;
            }
            return reinterpret_cast<LRESULT>(data->active);
        }
        case WM_MDINEXT:
            nextChild(data, reinterpret_cast<HWND>(wParam), lParam != 0);
            return 0;
        case WM_MDIMAXIMIZE: {
            HWND child = reinterpret_cast<HWND>(wParam);
            if (data->info.count(child) != 0) {
                maximizeChild(*data, child);
                activate(data, child);
            }
            return 0;
        }
        case WM_MDIRESTORE: {
            HWND child = reinterpret_cast<HWND>(wParam);
            restoreChild(*data, child);
            return 0;
        }
        case WM_MDISETMENU: {
            HMENU frameMenu = reinterpret_cast<HMENU>(wParam);
            HMENU windowMenu = reinterpret_cast<HMENU>(lParam);
            if ((frameMenu != nullptr && !isMenu(frameMenu)) ||
                (windowMenu != nullptr && !isMenu(windowMenu))) {
                SetLastError(ERROR_INVALID_MENU_HANDLE);
                return 0;
            }
            HWND frame = GetParent(hwnd);
            HMENU previous = menuBarOf(frame);
            if (windowMenu != nullptr && windowMenu != data->windowMenu) {
                removeWindowList(*data);
                data->windowMenu = windowMenu;
            }
            if (frameMenu != nullptr && frame != nullptr) {
                SetMenu(frame, frameMenu);
            }
            refreshWindowList(*data);
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_MDICASCADE:
            cascade(*data);
            return TRUE;
        case WM_MDITILE:
            tile(*data, wParam);
            return TRUE;
        case WM_MDIICONARRANGE:
            arrangeIcons(*data);
            return 0;
        case WM_SIZE: {
            std::vector<HWND> maxed;
            for (const auto& [h, inf] : data->info) {
                if (inf.maximized) {
                    maxed.push_back(h);
                }
            }
            for (HWND h : maxed) {
                MoveWindow(h, 0, 0, LOWORD(static_cast<std::uintptr_t>(lParam)),
                           HIWORD(static_cast<std::uintptr_t>(lParam)), TRUE);
            }
            updateScrollBars(*data);
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        }
        case WM_HSCROLL:
        case WM_VSCROLL:
            if ((data->scrollBars & (msg == WM_HSCROLL ? WS_HSCROLL : WS_VSCROLL)) != 0) {
                scrollRequest(data, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, wParam);
            }
            return 0;
        case WM_SETFOCUS:
            if (data->active != nullptr && usable(data->active)) {
                SetFocus(data->active);
            }
            return 0;
        case WM_NCDESTROY: {
            removeWindowList(*data);
            clients().erase(hwnd);
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        }
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

// ---------------------------------------------------------------- queries

bool isMdiClient(HWND hwnd)
{
    return clientData(hwnd) != nullptr;
}

std::vector<HWND> mdiChildren(HWND client)
{
    auto data = clientData(client);
    if (data == nullptr) {
        return {};
    }
    prune(*data);
    return data->children;
}

HWND mdiActiveChild(HWND client)
{
    auto data = clientData(client);
    if (data == nullptr) {
        return nullptr;
    }
    prune(*data);
    return data->active;
}

bool mdiIsMaximized(HWND child)
{
    auto data = clientOfChild(child);
    return data != nullptr && data->info[child].maximized;
}

bool mdiIsMinimized(HWND child)
{
    auto data = clientOfChild(child);
    return data != nullptr && data->info[child].minimized;
}

HWND mdiMaximizedDocumentOf(HWND frame)
{
    for (HWND c : childrenOf(frame)) {
        if (auto data = clientData(c)) {
            prune(*data);
            if (HWND maxed = maximizedDocument(*data)) {
                return maxed;
            }
        }
    }
    return nullptr;
}

bool hostMdiChildActivated(HWND child)
{
    auto data = clientOfChild(child);
    if (data == nullptr || inputBlocked(child)) {
        return false;
    }
    activate(data, child);
    return true;
}

bool hostMdiScrolled(HWND client, int dx, int dy)
{
    auto data = clientData(client);
    if (data == nullptr || inputBlocked(client)) {
        return false;
    }
    scrollDocuments(data, dx, dy);
    return true;
}

void mdiWindowGeometryChanged(HWND hwnd)
{
    if (auto own = clientData(hwnd)) {
        updateScrollBars(*own);
        return;
    }
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        return;
    }
    auto data = clientData(w->parent);
    if (data != nullptr && data->info.count(hwnd) != 0) {
        updateScrollBars(*data);
    }
}

void registerMdiClass()
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = mdiClientProc;
    wc.hbrBackground =
        reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_APPWORKSPACE + 1));
    wc.lpszClassName = "MDICLIENT";
    registerClassRecord(wc, true);
}

void mdiWindowDestroying(HWND hwnd)
{
    auto& all = clients();
    auto own = all.find(hwnd);
    if (own != all.end()) {
        // The client goes first: its documents follow without activations.
        own->second->dying = true;
        return;
    }
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        return;
    }
    auto it = all.find(w->parent);
    if (it == all.end()) {
        return;
    }
    std::shared_ptr<ClientData> data = it->second;
    if (data->info.count(hwnd) == 0) {
        return;
    }
    if (!data->dying && data->active == hwnd) {
        activate(data, successor(*data, hwnd));
    }
    forget(*data, hwnd);
    if (!data->dying) {
        refreshWindowList(*data);
        updateFrameTitle(*data);
        updateScrollBars(*data);
    }
}

void resetMdi()
{
    clients().clear();
}

}  // namespace vorn::platform

// ---------------------------------------------------------------- default procedures

using namespace vorn::platform;

LRESULT DefFrameProcA(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto data = clientData(client);
    if (data != nullptr) {
        switch (msg) {
            case WM_COMMAND: {
                // A document chosen from the window list.
                prune(*data);
                const UINT id = LOWORD(wParam);
                if (id >= data->firstId && id - data->firstId < data->children.size()) {
                    HWND child = data->children[id - data->firstId];
                    restoreChild(*data, child);
                    activate(data, child);
                    return 0;
                }
                break;
            }
            case WM_SIZE: {
                RECT rc{};
                GetClientRect(frame, &rc);
                MoveWindow(client, 0, 0, rc.right - rc.left, rc.bottom - rc.top, TRUE);
                return 0;
            }
            case WM_SETFOCUS:
                SetFocus(client);
                return 0;
            case WM_SETTEXT:
                if (data->titleMerged) {
                    // The frame's own title changes; the document's stays
                    // after it while it is maximised.
                    const char* text = reinterpret_cast<const char*>(lParam);
                    data->frameTitle = text != nullptr ? text : "";
                    data->titleMerged = false;
                    const LRESULT r = DefWindowProcA(frame, msg, wParam, lParam);
                    updateFrameTitle(*data);
                    return r;
                }
                break;
            default:
                break;
        }
    }
    return DefWindowProcA(frame, msg, wParam, lParam);
}

LRESULT DefMDIChildProcA(HWND child, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto data = clientOfChild(child);
    if (data == nullptr) {
        return DefWindowProcA(child, msg, wParam, lParam);
    }
    HWND client = data->client;
    switch (msg) {
        case WM_CLOSE:
            SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
            return 0;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    SendMessageA(child, WM_CLOSE, 0, 0);
                    return 0;
                case SC_NEXTWINDOW:
                    SendMessageA(client, WM_MDINEXT, reinterpret_cast<WPARAM>(child), 0);
                    return 0;
                case SC_PREVWINDOW:
                    SendMessageA(client, WM_MDINEXT, reinterpret_cast<WPARAM>(child), 1);
                    return 0;
                case SC_MAXIMIZE:
                    SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0);
                    return 0;
                case SC_RESTORE:
                    SendMessageA(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0);
                    return 0;
                case SC_MINIMIZE:
                    minimizeChild(*data, child);
                    return 0;
                default:
                    break;
            }
            break;
        case WM_SETFOCUS:
            if (data->active != child) {
                activate(data, child);
            }
            return 0;
        case WM_SETTEXT: {
            // The same title again (a document marks itself modified at
            // every change of its loop) changes no menu and no caption.
            const Window* w = findWindow(child);
            const char* text = reinterpret_cast<const char*>(lParam);
            const bool same = w != nullptr && w->title == (text != nullptr ? text : "");
            LRESULT r = DefWindowProcA(child, msg, wParam, lParam);
            if (auto again = clientOfChild(child); again && !same) {
                refreshWindowList(*again);
                updateFrameTitle(*again);
            }
            return r;
        }
        default:
            break;
    }
    return DefWindowProcA(child, msg, wParam, lParam);
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
    if (windowOrError(hwnd) == nullptr) {
        return FALSE;
    }
    if (info == nullptr || (bar != SB_HORZ && bar != SB_VERT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto data = clientData(hwnd);
    if (data == nullptr || (data->scrollBars & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) == 0) {
        SetLastError(ERROR_NO_SCROLLBARS);
        return FALSE;
    }
    prune(*data);
    const SCROLLINFO si = scrollInfo(*data, bar);
    const UINT mask = info->fMask;
    if ((mask & SIF_RANGE) != 0) {
        info->nMin = si.nMin;
        info->nMax = si.nMax;
    }
    if ((mask & SIF_PAGE) != 0) {
        info->nPage = si.nPage;
    }
    if ((mask & SIF_POS) != 0) {
        info->nPos = si.nPos;
    }
    if ((mask & SIF_TRACKPOS) != 0) {
        info->nTrackPos = si.nTrackPos;
    }
    return TRUE;
}
