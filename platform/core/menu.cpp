// Menus: the HMENU objects, their items, the menu bar of a window and the
// notifications that keep the host's mirror in step.
#include "platform/core/menu.h"

#include "platform/core/internal.h"
#include "platform/resources.h"

#include <algorithm>
#include <map>
#include <memory>

namespace vorn::platform {

namespace {

// One item of a menu. A separator carries only MF_SEPARATOR, with id 0 and no text. A drop-down
// item has MF_POPUP, keeps the menu it opens in sub and has the id 0xFFFFFFFF, so code tests the
// flags before it trusts id.
struct MenuEntry {
    UINT flags = 0;  // MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_SEPARATOR, MF_POPUP
    UINT id = 0;
    HMENU sub = nullptr;
    std::string text;
};

struct MenuRecord {
    bool popup = false;
    std::vector<MenuEntry> items;
};

// The state bits an item keeps from a caller's flags or a template. MF_BYPOSITION and other
// request bits are masked off, so they never end up in an item.
constexpr UINT kStateFlags = MF_CHECKED | MF_GRAYED | MF_DISABLED;
// A menu tree deeper than this is refused: it can only come from a cycle.
constexpr int kMaxDepth = 32;

// Owns every menu. Records sit behind unique_ptr, so a MenuRecord pointer stays valid while other
// menus are added or erased and dies only with its own entry.
struct MenuTable {
    std::map<std::uintptr_t, std::unique_ptr<MenuRecord>> menus;
    // Handles are never reused, so a destroyed menu's handle stays dead.
    std::uintptr_t next = 0x1000000;
};

MenuTable& table()
{
    static MenuTable t;
    return t;
}

MenuRecord* findMenuRecord(HMENU menu)
{
    auto& menus = table().menus;
    auto it = menus.find(reinterpret_cast<std::uintptr_t>(menu));
    return it == menus.end() ? nullptr : it->second.get();
}

// Lookup for the API calls: a dead or null handle also sets the last error, which findMenuRecord
// leaves alone.
MenuRecord* menuOrError(HMENU menu)
{
    MenuRecord* rec = findMenuRecord(menu);
    if (rec == nullptr) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
    }
    return rec;
}

HMENU newMenu(bool popup)
{
    MenuTable& t = table();
    auto rec = std::make_unique<MenuRecord>();
    rec->popup = popup;
    std::uintptr_t key = t.next;
    // Keys go up in steps of 0x10: the first menu is 0x1000000, the second 0x1000010.
    t.next += 0x10;
    t.menus.emplace(key, std::move(rec));
    return reinterpret_cast<HMENU>(key);
}

// Depth-first search for a handle. The root counts as part of its own tree, and a handle that is
// no longer a menu ends its branch. The depth limit makes the search end even if the menus form a
// loop.
bool treeContains(HMENU root, HMENU wanted, int depth)
{
    if (root == wanted) {
        return true;
    }
    if (depth > kMaxDepth) {
        return false;
    }
    MenuRecord* rec = findMenuRecord(root);
    if (rec == nullptr) {
        return false;
    }
    for (const MenuEntry& e : rec->items) {
        if (e.sub != nullptr && treeContains(e.sub, wanted, depth + 1)) {
            return true;
        }
    }
    return false;
}

// Holds back host notifications while at least one MenuChangeBatch is alive. depth counts the
// nested batches, and pending keeps the order in which windows first changed.
struct Batch {
    int depth = 0;
    std::vector<HWND> pending;  // windows whose bar changed meanwhile
};

Batch& batch()
{
    static Batch b;
    return b;
}

void tellHost(HWND hwnd)
{
    Batch& b = batch();
    if (b.depth > 0) {
        // A window is queued once however often its bar changes: ten AppendMenuA calls inside a
        // batch lead to one menuBarChanged. The list is short, so a linear search is enough.
        if (std::find(b.pending.begin(), b.pending.end(), hwnd) == b.pending.end()) {
            b.pending.push_back(hwnd);
        }
        return;
    }
    activeHost().menuBarChanged(hwnd);
}

// Every window whose menu bar shows `menu` (directly or as a sub-menu) is
// told to mirror its bar again.
void notifyMenuChanged(HMENU menu)
{
    for (HWND hwnd : windowsWithMenus()) {
        Window* w = findWindow(hwnd);
        if (w != nullptr && w->menu != nullptr && treeContains(w->menu, menu, 0)) {
            tellHost(hwnd);
        }
    }
}

// Where a lookup found an item. handle is the menu that really holds it, which may be a sub-menu
// of the one the caller named, so change notices and cycle checks use it. The reference holds a
// raw pointer and an index: it must not be used after items are inserted or erased in that menu,
// or after the menu is destroyed.
struct ItemRef {
    MenuRecord* menu = nullptr;
    std::size_t index = 0;
    HMENU handle = nullptr;
    MenuEntry& entry() const { return menu->items[index]; }
    explicit operator bool() const { return menu != nullptr; }
};

// Searches by command id through all sub-menus, in item order, and the first match wins. If a bar
// holds a drop-down containing id 101 and then a plain item 101, the one inside the drop-down is
// found. Drop-downs and separators never match themselves and can be reached only by position.
ItemRef findByCommand(HMENU handle, UINT id, int depth)
{
    MenuRecord* rec = findMenuRecord(handle);
    if (rec == nullptr || depth > kMaxDepth) {
        return {};
    }
    for (std::size_t i = 0; i < rec->items.size(); ++i) {
        const MenuEntry& e = rec->items[i];
        if ((e.flags & MF_POPUP) != 0) {
            if (ItemRef inner = findByCommand(e.sub, id, depth + 1)) {
                return inner;
            }
        } else if ((e.flags & MF_SEPARATOR) == 0 && e.id == id) {
            return {rec, i, handle};
        }
    }
    return {};
}

// The item named by `item` and the MF_BYPOSITION bit of `flags`.
ItemRef findItem(HMENU handle, UINT item, UINT flags)
{
    MenuRecord* rec = findMenuRecord(handle);
    if (rec == nullptr) {
        return {};
    }
    if ((flags & MF_BYPOSITION) != 0) {
        // Positions count from 0 within this one menu; unlike a search by id, a position never
        // reaches into sub-menus.
        if (item >= rec->items.size()) {
            return {};
        }
        return {rec, item, handle};
    }
    return findByCommand(handle, item, 0);
}

void destroyMenuTree(HMENU handle, int depth)
{
    auto& menus = table().menus;
    auto it = menus.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == menus.end()) {
        return;
    }
    // The record leaves the table before its children are visited. A handle met a second time is
    // then simply not found, and the local pointer keeps the items alive for the loop below.
    std::unique_ptr<MenuRecord> rec = std::move(it->second);
    menus.erase(it);
    if (depth > kMaxDepth) {
        return;
    }
    for (const MenuEntry& e : rec->items) {
        if (e.sub != nullptr) {
            destroyMenuTree(e.sub, depth + 1);
        }
    }
}

// Fills an entry from AppendMenuA / ModifyMenuA arguments; false when the
// popup handle is not a menu (or would make the tree contain itself).
bool makeEntry(HMENU owner, UINT flags, UINT_PTR idOrPopup, LPCSTR text, MenuEntry& out)
{
    MenuEntry e;
    e.flags = flags & (kStateFlags | MF_SEPARATOR | MF_POPUP);
    // Separator wins over every other flag: state bits, popup handle, id and text are dropped.
    if ((flags & MF_SEPARATOR) != 0) {
        e.flags = MF_SEPARATOR;
        out = e;
        return true;
    }
    if ((flags & MF_POPUP) != 0) {
        HMENU sub = reinterpret_cast<HMENU>(idOrPopup);
        if (findMenuRecord(sub) == nullptr) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return false;
        }
        // Putting sub under owner closes a loop when owner can already be reached from sub. With
        // menu A holding B, adding A to B is refused, and so is adding A to itself.
        if (treeContains(sub, owner, 0)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        e.sub = sub;
        e.id = static_cast<UINT>(-1);
    } else {
        e.id = static_cast<UINT>(idOrPopup);
    }
    // A null text is stored as an empty string, since std::string cannot be built from null. The
    // result goes to out only on success, so a refused call leaves the caller's entry as it was.
    e.text = text != nullptr ? text : "";
    out = std::move(e);
    return true;
}

// Builds a menu and, recursively, its drop-downs, each as a record of its own in the table. The
// host hears nothing, because no window shows the new menu yet.
HMENU buildFromTemplate(const std::vector<MenuItemTemplate>& items, bool popup, int depth)
{
    HMENU menu = newMenu(popup);
    MenuRecord* rec = findMenuRecord(menu);
    for (const MenuItemTemplate& t : items) {
        MenuEntry e;
        switch (t.kind) {
            case MenuItemTemplate::Kind::Separator:
                e.flags = MF_SEPARATOR;
                break;
            case MenuItemTemplate::Kind::Popup:
                if (depth >= kMaxDepth) {
                    // Continues the loop, not just the switch, so a drop-down nested too deeply is
                    // left out entirely instead of being added without a menu.
                    continue;
                }
                e.flags = MF_POPUP | (t.state & kStateFlags);
                e.id = static_cast<UINT>(-1);
                e.text = t.text;
                e.sub = buildFromTemplate(t.children, true, depth + 1);
                rec = findMenuRecord(menu);  // the table may have moved nothing, but be safe
                break;
            case MenuItemTemplate::Kind::Item:
                e.flags = t.state & kStateFlags;
                e.id = t.id;
                e.text = t.text;
                break;
        }
        rec->items.push_back(std::move(e));
    }
    return menu;
}

// True when at least one enabled item with this id can be reached. A grayed or disabled drop-down
// hides everything under it: id 101 inside a grayed drop-down does not count, but a second,
// enabled 101 elsewhere in the tree still does.
bool anyEnabledItem(HMENU root, UINT id, int depth)
{
    MenuRecord* rec = findMenuRecord(root);
    if (rec == nullptr || depth > kMaxDepth) {
        return false;
    }
    for (const MenuEntry& e : rec->items) {
        if ((e.flags & (MF_GRAYED | MF_DISABLED)) != 0) {
            continue;
        }
        if ((e.flags & MF_POPUP) != 0) {
            if (anyEnabledItem(e.sub, id, depth + 1)) {
                return true;
            }
        } else if ((e.flags & MF_SEPARATOR) == 0 && e.id == id) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- host view

bool isMenu(HMENU menu)
{
    return findMenuRecord(menu) != nullptr;
}

// A snapshot of one level for the host, which goes deeper by calling this again with each submenu.
// Grayed and disabled are merged into one flag, and an unknown handle gives an empty list.
std::vector<MenuItemView> menuItems(HMENU menu)
{
    std::vector<MenuItemView> out;
    MenuRecord* rec = findMenuRecord(menu);
    if (rec == nullptr) {
        return out;
    }
    for (const MenuEntry& e : rec->items) {
        MenuItemView v;
        if ((e.flags & MF_SEPARATOR) != 0) {
            v.kind = MenuItemView::Kind::Separator;
        } else if ((e.flags & MF_POPUP) != 0) {
            v.kind = MenuItemView::Kind::Popup;
            v.submenu = e.sub;
        } else {
            v.kind = MenuItemView::Kind::Item;
            v.id = e.id;
        }
        v.text = e.text;
        v.checked = (e.flags & MF_CHECKED) != 0;
        v.grayed = (e.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        out.push_back(std::move(v));
    }
    return out;
}

// Unlike GetMenu, this does not turn child windows away.
HMENU menuBarOf(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    return w == nullptr ? nullptr : w->menu;
}

// The user picked an item in the host's mirror of the bar. That mirror may lag behind, so the id
// is checked against the current menu before a command goes out.
bool hostMenuItemChosen(HWND window, UINT id)
{
    Window* w = findWindow(window);
    if (w == nullptr || w->menu == nullptr || inputBlocked(window)) {
        return false;
    }
    if (!anyEnabledItem(w->menu, id, 0)) {
        return false;
    }
    endMenuTracking();
    // Posted, not sent, so the program handles the command from its message loop and not inside
    // the host's callback. The zero high word marks WM_COMMAND as coming from a menu.
    return PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0) != FALSE;
}

bool hostMenuBarPressed(HWND window, POINT screenPos)
{
    if (findWindow(window) == nullptr || inputBlocked(window)) {
        return false;
    }
    // The mouse takes over a menu that the keyboard had opened.
    endMenuTracking();
    // Sent, not posted, so the window has handled the press before this returns. MAKELPARAM keeps
    // the low 16 bits of each coordinate, so an x of -5, left of the primary monitor, travels as
    // 0xFFFB and reads back as -5 when taken as a signed short.
    SendMessageA(
        window, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU,
        MAKELPARAM(static_cast<unsigned>(screenPos.x), static_cast<unsigned>(screenPos.y)));
    return true;
}

MenuChangeBatch::MenuChangeBatch()
{
    ++batch().depth;
}

// Only the outermost batch delivers. The list is moved out first and depth is already 0, so a menu
// change made during a host callback goes straight to the host and does not disturb this loop.
MenuChangeBatch::~MenuChangeBatch()
{
    Batch& b = batch();
    if (--b.depth > 0) {
        return;
    }
    std::vector<HWND> windows = std::move(b.pending);
    b.pending.clear();
    for (HWND hwnd : windows) {
        // The window may have been destroyed while its notice was waiting.
        if (findWindow(hwnd) != nullptr) {
            activeHost().menuBarChanged(hwnd);
        }
    }
}

// The handle counter is not reset, so a handle kept from before the reset cannot name a menu
// created after it.
void resetMenus()
{
    resetMenuKeys();
    MenuTable& t = table();
    t.menus.clear();
}

// A window takes its current menu with it, sub-menus included. The field is cleared first, so the
// window never refers to a menu that is being torn down.
void menuWindowDestroying(HWND hwnd)
{
    endMenuTrackingOf(hwnd);
    Window* w = findWindow(hwnd);
    if (w == nullptr || w->menu == nullptr) {
        return;
    }
    HMENU menu = w->menu;
    w->menu = nullptr;
    destroyMenuTree(menu, 0);
}

}  // namespace vorn::platform

// ---------------------------------------------------------------- the calls

using namespace vorn::platform;

HMENU CreateMenu()
{
    return newMenu(false);
}

HMENU CreatePopupMenu()
{
    return newMenu(true);
}

// The result is a bar, and the caller owns it until SetMenu attaches it to a window.
HMENU LoadMenuA(HINSTANCE /*instance*/, LPCSTR name)
{
    const MenuTemplate* tmpl = findMenu(ResourceName(name));
    if (tmpl == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return buildFromTemplate(tmpl->items, false, 0);
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuRecord* rec = menuOrError(menu);
    if (rec == nullptr) {
        return FALSE;
    }
    MenuEntry e;
    if (!makeEntry(menu, flags, idOrPopup, text, e)) {
        return FALSE;
    }
    // rec is still valid here: makeEntry looks menus up but neither adds nor destroys one.
    rec->items.push_back(std::move(e));
    notifyMenuChanged(menu);
    return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    MenuRecord* rec = menuOrError(menu);
    if (rec == nullptr || position < 0 || static_cast<std::size_t>(position) >= rec->items.size()) {
        return nullptr;
    }
    const MenuEntry& e = rec->items[static_cast<std::size_t>(position)];
    return (e.flags & MF_POPUP) != 0 ? e.sub : nullptr;
}

HMENU GetMenu(HWND hwnd)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr || w->isChild()) {
        return nullptr;
    }
    return w->menu;
}

// Attaches a menu, or removes the bar when menu is null. The previous menu is not destroyed and
// stays with the caller; only the menu attached at the end goes with the window.
BOOL SetMenu(HWND hwnd, HMENU menu)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (w->isChild()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (menu != nullptr && menuOrError(menu) == nullptr) {
        return FALSE;
    }
    // Setting the same menu again keeps keyboard or mouse tracking alive, yet the host is still
    // told to mirror the bar.
    if (w->menu != menu) {
        endMenuTrackingOf(hwnd);
    }
    w->menu = menu;
    tellHost(hwnd);
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    MenuRecord* rec = menuOrError(menu);
    return rec == nullptr ? -1 : static_cast<int>(rec->items.size());
}

// Returns 0xFFFFFFFF for a bad position and for a drop-down, and 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position)
{
    MenuRecord* rec = menuOrError(menu);
    if (rec == nullptr || position < 0 || static_cast<std::size_t>(position) >= rec->items.size()) {
        return static_cast<UINT>(-1);
    }
    const MenuEntry& e = rec->items[static_cast<std::size_t>(position)];
    if ((e.flags & MF_POPUP) != 0) {
        return static_cast<UINT>(-1);
    }
    return (e.flags & MF_SEPARATOR) != 0 ? 0 : e.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    if (menuOrError(menu) == nullptr) {
        return static_cast<UINT>(-1);
    }
    ItemRef ref = findItem(menu, item, flags);
    if (!ref) {
        return static_cast<UINT>(-1);
    }
    const MenuEntry& e = ref.entry();
    UINT state = e.flags & (kStateFlags | MF_SEPARATOR | MF_POPUP);
    if ((e.flags & MF_POPUP) != 0) {
        // A popup also reports how many items it holds, in the high byte.
        MenuRecord* sub = findMenuRecord(e.sub);
        std::size_t n = sub == nullptr ? 0 : sub->items.size();
        // The count is capped at 255 to stay in its byte. A plain drop-down with 3 items gives
        // 0x310: 0x300 for the count and 0x10 for MF_POPUP. Callers must test MF_POPUP first,
        // because 8 items give 0x800, the same bit as MF_SEPARATOR.
        state |= static_cast<UINT>(n > 0xFF ? 0xFF : n) << 8;
    }
    return state;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags)
{
    if (menuOrError(menu) == nullptr) {
        return 0;
    }
    ItemRef ref = findItem(menu, item, flags);
    if (!ref) {
        if (buffer != nullptr && maxCount > 0) {
            buffer[0] = '\0';
        }
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return 0;
    }
    const std::string& text = ref.entry().text;
    // Without a usable buffer the call reports the full text length, not counting the terminator,
    // so a caller can size its buffer.
    if (buffer == nullptr || maxCount <= 0) {
        return static_cast<int>(text.size());
    }
    return static_cast<int>(copyTextOut(text, buffer, static_cast<std::size_t>(maxCount)));
}

// check carries both the new state and the MF_BYPOSITION bit. The result is the earlier MF_CHECKED
// bit or 0, and 0xFFFFFFFF when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    if (menuOrError(menu) == nullptr) {
        return static_cast<DWORD>(-1);
    }
    ItemRef ref = findItem(menu, item, check);
    if (!ref) {
        return static_cast<DWORD>(-1);
    }
    MenuEntry& e = ref.entry();
    DWORD previous = e.flags & MF_CHECKED;
    if ((check & MF_CHECKED) != 0) {
        e.flags |= MF_CHECKED;
    } else {
        e.flags &= ~MF_CHECKED;
    }
    notifyMenuChanged(ref.handle);
    return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    if (menuOrError(menu) == nullptr) {
        return -1;
    }
    ItemRef ref = findItem(menu, item, enable);
    if (!ref) {
        return -1;
    }
    MenuEntry& e = ref.entry();
    BOOL previous = static_cast<BOOL>(e.flags & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together and the check mark is kept. Enabling a grayed item (enable
    // is 0) clears both and returns the old value, 1; a missing item gives -1, so 0 means it was
    // enabled before.
    e.flags = (e.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    notifyMenuChanged(ref.handle);
    return previous;
}

// Fills only the fields that fMask asks for and leaves the rest of the caller's record untouched.
// MIIM_TYPE asks for type and text at once, while MIIM_FTYPE and MIIM_STRING ask for one each.
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info)
{
    if (menuOrError(menu) == nullptr) {
        return FALSE;
    }
    // Both sizes name the same record here: 44 is what callers of the older
    // layout write, and this layer's record has no field beyond that layout.
    if (info == nullptr ||
        (info->cbSize != MENUITEMINFO_SIZE_VERSION_400 && info->cbSize != sizeof(MENUITEMINFOA))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ItemRef ref = findItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!ref) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    const MenuEntry& e = ref.entry();
    const UINT mask = info->fMask;
    if ((mask & MIIM_STATE) != 0) {
        info->fState = e.flags & kStateFlags;
    }
    if ((mask & MIIM_ID) != 0) {
        info->wID = e.id;
    }
    if ((mask & MIIM_SUBMENU) != 0) {
        info->hSubMenu = e.sub;
    }
    if ((mask & (MIIM_FTYPE | MIIM_TYPE)) != 0) {
        info->fType = (e.flags & MF_SEPARATOR) != 0 ? MFT_SEPARATOR : MFT_STRING;
    }
    if ((mask & (MIIM_STRING | MIIM_TYPE)) != 0 && (e.flags & MF_SEPARATOR) == 0) {
        // On entry cch is the buffer's capacity. With no buffer it comes back as the full text
        // length without the terminator. For a separator neither the text nor cch is touched.
        if (info->dwTypeData != nullptr && info->cch > 0) {
            info->cch = static_cast<UINT>(copyTextOut(e.text, info->dwTypeData, info->cch));
        } else {
            info->cch = static_cast<UINT>(e.text.size());
        }
    }
    return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newId, LPCSTR newItem)
{
    if (menuOrError(menu) == nullptr) {
        return FALSE;
    }
    ItemRef ref = findItem(menu, position, flags);
    if (!ref) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    MenuEntry e;
    // The entry is built in full before the old one is replaced, so a refused popup handle leaves
    // the item unchanged. The owner is the menu that holds the item, so the cycle check starts
    // from the right place.
    if (!makeEntry(ref.handle, flags, newId, newItem, e)) {
        return FALSE;
    }
    HMENU oldSub = ref.entry().sub;
    ref.entry() = std::move(e);
    // A replaced drop-down menu goes with its item.
    if (oldSub != nullptr && oldSub != ref.entry().sub) {
        destroyMenuTree(oldSub, 0);
    }
    notifyMenuChanged(ref.handle);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    if (menuOrError(menu) == nullptr) {
        return FALSE;
    }
    ItemRef ref = findItem(menu, position, flags);
    if (!ref) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    // Both handles are copied before the erase, because afterwards the reference would name the
    // next item or lie past the end.
    HMENU oldSub = ref.entry().sub;
    HMENU owner = ref.handle;
    ref.menu->items.erase(ref.menu->items.begin() + static_cast<std::ptrdiff_t>(ref.index));
    if (oldSub != nullptr) {
        destroyMenuTree(oldSub, 0);
    }
    notifyMenuChanged(owner);
    return TRUE;
}

// Nothing is drawn here: the host is asked to mirror the bar again, or is queued to be asked when
// a batch is open.
BOOL DrawMenuBar(HWND hwnd)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    tellHost(hwnd);
    return TRUE;
}

BOOL DestroyMenu(HMENU menu)
{
    if (menuOrError(menu) == nullptr) {
        return FALSE;
    }
    // Windows that show it lose their bar rather than keep a dead handle.
    for (HWND hwnd : windowList()) {
        Window* w = findWindow(hwnd);
        if (w != nullptr && w->menu == menu) {
            w->menu = nullptr;
            tellHost(hwnd);
        }
    }
    // Windows that reach the menu as a sub-menu are collected now, since once the items below are
    // unlinked the search would no longer find it. They are told last, when the host can read the
    // finished state.
    std::vector<HWND> showing;
    for (HWND hwnd : windowList()) {
        Window* w = findWindow(hwnd);
        if (w != nullptr && w->menu != nullptr && treeContains(w->menu, menu, 0)) {
            showing.push_back(hwnd);
        }
    }
    // A destroyed sub-menu also leaves the items that opened it.
    for (auto& entry : table().menus) {
        auto& rec = entry.second;
        for (MenuEntry& e : rec->items) {
            if (e.sub == menu) {
                e.sub = nullptr;
                // The item itself stays as a plain entry with its text, so the positions of its
                // neighbours do not shift.
                e.flags &= ~MF_POPUP;
            }
        }
    }
    destroyMenuTree(menu, 0);
    for (HWND hwnd : showing) {
        tellHost(hwnd);
    }
    return TRUE;
}
