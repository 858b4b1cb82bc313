// Menus as the hosts see them: a read-only view of a menu tree to mirror into
// the toolkit's menu bar, and the entry points for what the user does with it.
// The menus themselves are the layer's objects (HMENU); the host never edits
// them, it rebuilds its bar whenever Host::menuBarChanged names the window.
#pragma once

#include "platform/core/core.h"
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

// ---- menus driven by the keyboard
// Alt alone or F10 selects the menu bar of the window with the keyboard
// focus; Alt and a letter opens the drop-down whose text has that letter
// after "&". From then on the keys drive the menu (Left and Right between the
// drop-downs, Up and Down between their items, Enter chooses, Escape backs
// out, a letter chooses by mnemonic) and reach neither a window nor an
// accelerator, until the menu closes.
struct MenuTracking {
    HWND window = nullptr;  // whose bar is selected; null while no menu is driven
    int popup = -1;         // the selected item of the bar
    bool open = false;      // its drop-down is shown
    int item = -1;          // the highlighted item of the drop-down, -1 for none
};
MenuTracking menuTracking();
// The character after the first single "&" of a menu text, upper case for
// ASCII letters; 0 when the text has none.
char menuMnemonic(const std::string& text);
// The user moved the mouse onto item `item` of the open drop-down (the host
// shows the menu and reports what the pointer does in it).
void hostMenuItemHighlighted(HWND window, int item);
// The toolkit closed the menu by itself (a click elsewhere).
void hostMenuClosed(HWND window);
// The toolkit opened drop-down `popup` of the bar by itself (the pointer went
// over another title of the bar while a menu was open).
void hostMenuPopupShown(HWND window, int popup);

// ---- for the rest of the core
// Takes the input that drives the menus before any accelerator or window sees
// it, as GetMessage and PeekMessage retrieve it; true when `msg` was consumed.
bool menuInputFilter(const MSG& msg, KeyState keys);
// DefWindowProc's answer to WM_SYSCOMMAND SC_KEYMENU: the bar of `window`
// (a top-level window with a menu) is selected, and with `character` not 0
// the drop-down of that mnemonic is opened.
void beginKeyboardMenu(HWND window, WPARAM character);
// Closes a menu that the keyboard drives (a modal box opens, another window
// is activated, the bar goes).
void endMenuTracking();
// Ends the menu of `hwnd` if the keyboard drives one (the window goes, is
// disabled, or its bar is replaced).
void endMenuTrackingOf(HWND hwnd);
// Forgets every key state of the menus (resetCore).
void resetMenuKeys();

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
