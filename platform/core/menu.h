// Menus as the hosts see them: a read-only view of a menu tree to mirror into
// the toolkit's menu bar, and the entry points for what the user does with it.
// The menus themselves are the layer's objects (HMENU); the host never edits
// them, it rebuilds its bar whenever Host::menuBarChanged names the window.
#pragma once

#include "platform/win32.h"

#include <string>
#include <vector>

namespace vorn::platform {

struct MenuItemView {
    enum class Kind { Item, Popup, Separator };
    Kind kind = Kind::Item;
    UINT id = 0;       // command id of an Item; 0 for popups and separators
    std::string text;  // as stored: "&" marks the mnemonic, "\t" starts the key column
    bool checked = false;
    bool grayed = false;      // greyed or disabled: the user cannot choose it
    HMENU submenu = nullptr;  // a Popup's menu
};

// True for a live menu handle.
bool isMenu(HMENU menu);
// The items of a live menu, in order; empty for a dead handle.
std::vector<MenuItemView> menuItems(HMENU menu);
// The menu bar of a window (null when it has none or the handle is dead).
HMENU menuBarOf(HWND hwnd);

// The user chose the item `id` in the menu bar of `window`: posts WM_COMMAND
// (low word the id, high word 0, lParam 0) to the window. Refused (false)
// when the window is dead or its input is blocked by a modal dialog, or when
// the bar has no enabled item with that id.
bool hostMenuItemChosen(HWND window, UINT id);
// The user pressed the mouse button on the menu bar of `window`, before the
// menu opens: sends WM_SYSCOMMAND SC_MOUSEMENU | HTMENU (61589) at once, with
// the screen position in lParam. The program may change the menus while it
// handles it; the host mirrors those changes before it opens the menu.
// Returns false when the window is dead or blocked.
bool hostMenuBarPressed(HWND window, POINT screenPos = {0, 0});

// ---- for the rest of the core
// While one lives, menu changes are collected and the host hears of each
// window's bar once, when the last batch ends (the MDI window list rewrites
// several items at a time).
class MenuChangeBatch {
public:
    MenuChangeBatch();
    ~MenuChangeBatch();
    MenuChangeBatch(const MenuChangeBatch&) = delete;
    MenuChangeBatch& operator=(const MenuChangeBatch&) = delete;
};
// Drops every menu (resetCore).
void resetMenus();
// A top-level window is going away: its menu bar goes with it.
void menuWindowDestroying(HWND hwnd);

}  // namespace vorn::platform
