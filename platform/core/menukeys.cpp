// Menus driven by the keyboard. The state lives here and the host only shows
// it: the same keys give the same menus and commands on every host, and the
// headless tests can drive them.
//
// A menu opened from the keyboard is not a modal loop: the keys that drive it
// are taken out of the queue as GetMessage and PeekMessage retrieve them, so
// that no accelerator and no window sees them while the menu is open. What
// the program sees is the WM_SYSCOMMAND SC_KEYMENU that opens the menu, sent
// to the top-level window, and the WM_COMMAND of the chosen item, posted as
// for a mouse choice.
#include "platform/core/internal.h"
#include "platform/core/menu.h"

#include <cctype>

namespace vorn::platform {

namespace {

constexpr UINT kKeyFirst = WM_KEYDOWN;
constexpr UINT kKeyLast = 0x0109;  // the last keyboard message
constexpr UINT kMButtonDown = 0x0207;
constexpr UINT kMButtonDblClk = 0x0209;
constexpr UINT kRButtonDblClk = 0x0206;
constexpr LPARAM kRepeatBit = LPARAM(1) << 30;

struct Tracker {
    MenuTracking state;
    // Alt went down with nothing else since: its release selects the bar.
    bool altArmed = false;
    // Alt went down while a menu was open: its release closes the menu.
    bool altInMenu = false;
    // The key whose press closed the menu: its release goes nowhere either.
    WPARAM releaseToTake = 0;
};

Tracker& tracker()
{
    static Tracker t;
    return t;
}

void tellHost(HWND hwnd)
{
    if (findWindow(hwnd) != nullptr) {
        activeHost().menuTrackingChanged(hwnd);
    }
}

bool isButtonDown(UINT msg)
{
    return msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN ||
           msg == kRButtonDblClk || msg == kMButtonDown || msg == kMButtonDblClk;
}

bool isLetterOrDigit(WPARAM vk)
{
    return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
}

// Items that Up and Down stop on: neither separators nor greyed ones.
bool selectable(const MenuItemView& v)
{
    return v.kind != MenuItemView::Kind::Separator && !v.grayed;
}

// A bar item that opens a drop-down.
bool opens(const MenuItemView& v)
{
    return v.kind == MenuItemView::Kind::Popup && !v.grayed && isMenu(v.submenu);
}

std::vector<MenuItemView> barOf(HWND window)
{
    return menuItems(menuBarOf(window));
}

std::vector<MenuItemView> dropDownOf(const MenuTracking& t)
{
    const std::vector<MenuItemView> bar = barOf(t.window);
    if (t.popup < 0 || static_cast<std::size_t>(t.popup) >= bar.size() ||
        bar[static_cast<std::size_t>(t.popup)].kind != MenuItemView::Kind::Popup) {
        return {};
    }
    return menuItems(bar[static_cast<std::size_t>(t.popup)].submenu);
}

// The next selectable item from `from` in `step` direction, wrapping; -1
// when there is none. From -1 going down the first one is found.
int nextSelectable(const std::vector<MenuItemView>& items, int from, int step)
{
    const int n = static_cast<int>(items.size());
    if (n == 0) {
        return -1;
    }
    int at = from < 0 ? (step > 0 ? -1 : 0) : from;
    for (int k = 0; k < n; ++k) {
        at = ((at + step) % n + n) % n;
        if (selectable(items[static_cast<std::size_t>(at)])) {
            return at;
        }
    }
    return -1;
}

// The bar item of that mnemonic, or -1.
int barItemWithMnemonic(HWND window, char upper)
{
    const std::vector<MenuItemView> bar = barOf(window);
    for (std::size_t i = 0; i < bar.size(); ++i) {
        if (bar[i].kind != MenuItemView::Kind::Separator && !bar[i].grayed &&
            menuMnemonic(bar[i].text) == upper) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void postCommand(HWND window, UINT id)
{
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void end()
{
    Tracker& tr = tracker();
    const HWND was = tr.state.window;
    tr.state = MenuTracking{};
    tr.altInMenu = false;
    if (was != nullptr) {
        tellHost(was);
    }
}

// Selects bar item `index`; `open` shows its drop-down with its first
// selectable item highlighted (or the last one, `fromEnd`). A plain item of
// the bar is chosen at once when it is to be opened.
void select(int index, bool open, bool fromEnd = false)
{
    MenuTracking& t = tracker().state;
    const std::vector<MenuItemView> bar = barOf(t.window);
    if (index < 0 || static_cast<std::size_t>(index) >= bar.size()) {
        return;
    }
    const MenuItemView& item = bar[static_cast<std::size_t>(index)];
    if (open && item.kind == MenuItemView::Kind::Item && !item.grayed) {
        const HWND window = t.window;
        end();
        postCommand(window, item.id);
        return;
    }
    t.popup = index;
    t.open = open && opens(item);
    t.item = -1;
    if (t.open) {
        t.item = nextSelectable(menuItems(item.submenu), -1, fromEnd ? -1 : 1);
    }
    tellHost(t.window);
}

// The neighbour of the selected bar item, wrapping, separators skipped.
void moveAlongBar(int step)
{
    const MenuTracking& t = tracker().state;
    const std::vector<MenuItemView> bar = barOf(t.window);
    const int n = static_cast<int>(bar.size());
    int at = t.popup;
    for (int k = 0; k < n; ++k) {
        at = ((at + step) % n + n) % n;
        if (bar[static_cast<std::size_t>(at)].kind != MenuItemView::Kind::Separator) {
            select(at, t.open);
            return;
        }
    }
}

void choose(int index)
{
    MenuTracking& t = tracker().state;
    const std::vector<MenuItemView> items = dropDownOf(t);
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
        return;
    }
    const MenuItemView& item = items[static_cast<std::size_t>(index)];
    // A nested drop-down is not opened from the keyboard: the program's
    // menus have none.
    if (item.kind != MenuItemView::Kind::Item || item.grayed) {
        return;
    }
    const HWND window = t.window;
    end();
    postCommand(window, item.id);
}

// A letter or a digit while the menu is open: the item of that mnemonic is
// chosen when it is the only one, else the highlight goes to the next one.
void mnemonicKey(char upper)
{
    MenuTracking& t = tracker().state;
    if (!t.open) {
        const int index = barItemWithMnemonic(t.window, upper);
        if (index >= 0) {
            select(index, true);
        }
        return;
    }
    const std::vector<MenuItemView> items = dropDownOf(t);
    std::vector<int> matches;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (selectable(items[i]) && menuMnemonic(items[i].text) == upper) {
            matches.push_back(static_cast<int>(i));
        }
    }
    if (matches.size() == 1) {
        choose(matches.front());
        return;
    }
    for (int m : matches) {
        if (m > t.item) {
            t.item = m;
            tellHost(t.window);
            return;
        }
    }
    if (!matches.empty()) {
        t.item = matches.front();
        tellHost(t.window);
    }
}

// The tracked state still fits the bar, which the program may have changed
// meanwhile; false (and the menu closed) when it no longer does.
bool stillValid()
{
    MenuTracking& t = tracker().state;
    Window* w = findWindow(t.window);
    if (w == nullptr || w->destroying || !w->enabled || !w->visible) {
        end();
        return false;
    }
    const std::vector<MenuItemView> bar = barOf(t.window);
    if (t.popup < 0 || static_cast<std::size_t>(t.popup) >= bar.size()) {
        end();
        return false;
    }
    if (t.open) {
        const std::vector<MenuItemView> items = dropDownOf(t);
        if (!opens(bar[static_cast<std::size_t>(t.popup)])) {
            t.open = false;
            t.item = -1;
        } else if (t.item >= static_cast<int>(items.size()) ||
                   (t.item >= 0 && !selectable(items[static_cast<std::size_t>(t.item)]))) {
            t.item = nextSelectable(items, -1, 1);
        }
    }
    return true;
}

void trackKey(const MSG& m)
{
    Tracker& tr = tracker();
    if (!stillValid()) {
        return;
    }
    const WPARAM vk = m.wParam;
    if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
        if (vk == static_cast<WPARAM>(VK_MENU) && tr.altInMenu) {
            end();
        }
        return;
    }
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) {
        return;  // characters: the keys themselves drive the menu
    }
    if (vk == static_cast<WPARAM>(VK_MENU)) {
        if ((m.lParam & kRepeatBit) == 0) {
            tr.altInMenu = true;
        }
        return;
    }
    tr.altInMenu = false;
    MenuTracking& t = tr.state;
    switch (vk) {
        case VK_F10:
            end();
            return;
        case VK_ESCAPE:
            if (t.open) {
                t.open = false;
                t.item = -1;
                tellHost(t.window);
            } else {
                end();
            }
            return;
        case VK_LEFT:
            moveAlongBar(-1);
            return;
        case VK_RIGHT:
            moveAlongBar(1);
            return;
        case VK_DOWN:
        case VK_UP: {
            const int step = vk == static_cast<WPARAM>(VK_DOWN) ? 1 : -1;
            if (!t.open) {
                select(t.popup, true, step < 0);
                return;
            }
            const int next = nextSelectable(dropDownOf(t), t.item, step);
            if (next != t.item) {
                t.item = next;
                tellHost(t.window);
            }
            return;
        }
        case VK_RETURN:
            if (!t.open) {
                select(t.popup, true);
            } else {
                choose(t.item);
            }
            return;
        default:
            if (isLetterOrDigit(vk)) {
                mnemonicKey(static_cast<char>(vk));
            }
            return;
    }
}

// The top-level window whose bar a key for `hwnd` opens, or null.
HWND barOwnerFor(HWND hwnd)
{
    const HWND top = topLevelOf(hwnd);
    Window* w = findWindow(top);
    if (w == nullptr || w->menu == nullptr || !w->enabled || inputBlocked(top) ||
        barOf(top).empty()) {
        return nullptr;
    }
    return top;
}

// Asks the top-level window to open its menu, as the platform does: the
// window's procedure may act on it first, and its default processing opens
// the menu.
void sendKeyMenu(HWND top, WPARAM character)
{
    SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(character));
}

}  // namespace

// ---------------------------------------------------------------- queries

MenuTracking menuTracking()
{
    if (tracker().state.window != nullptr && !stillValid()) {
        return MenuTracking{};
    }
    return tracker().state;
}

char menuMnemonic(const std::string& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') {
            continue;
        }
        if (text[i + 1] == '&') {
            ++i;  // "&&" is a plain "&"
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i + 1]);
        return c < 0x80 ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
    }
    return 0;
}

// ---------------------------------------------------------------- host entry points

void hostMenuItemHighlighted(HWND window, int item)
{
    MenuTracking& t = tracker().state;
    if (t.window != window || !t.open || !stillValid()) {
        return;
    }
    const std::vector<MenuItemView> items = dropDownOf(t);
    if (item >= 0 && static_cast<std::size_t>(item) < items.size() &&
        selectable(items[static_cast<std::size_t>(item)])) {
        t.item = item;
    }
}

void hostMenuClosed(HWND window)
{
    if (tracker().state.window == window) {
        end();
    }
}

void hostMenuPopupShown(HWND window, int popup)
{
    MenuTracking& t = tracker().state;
    if (t.window != window || !stillValid()) {
        return;
    }
    const std::vector<MenuItemView> bar = barOf(window);
    if (popup < 0 || static_cast<std::size_t>(popup) >= bar.size() ||
        !opens(bar[static_cast<std::size_t>(popup)])) {
        return;
    }
    t.popup = popup;
    t.open = true;
    t.item = -1;
}

// ---------------------------------------------------------------- for the core

bool menuInputFilter(const MSG& m, KeyState keys)
{
    Tracker& tr = tracker();
    const bool key = m.message >= kKeyFirst && m.message <= kKeyLast;
    const bool button = isButtonDown(m.message);
    if (tr.state.window != nullptr && stillValid()) {
        if (key) {
            trackKey(m);
            const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
            tr.releaseToTake = (down && tr.state.window == nullptr) ? m.wParam : 0;
            return true;
        }
        if (button) {
            // The click that closes a menu does nothing else.
            end();
            return true;
        }
        return m.message == WM_MOUSEWHEEL;
    }
    if (button) {
        tr.altArmed = false;
        return false;
    }
    if (!key) {
        return false;
    }
    const WPARAM vk = m.wParam;
    const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    const bool up = m.message == WM_KEYUP || m.message == WM_SYSKEYUP;
    if (tr.releaseToTake != 0) {
        const bool taken = up && vk == tr.releaseToTake;
        if (taken || down) {
            tr.releaseToTake = 0;
        }
        if (taken) {
            return true;
        }
    }
    if (vk == static_cast<WPARAM>(VK_MENU)) {
        if (down && (m.lParam & kRepeatBit) == 0) {
            tr.altArmed = (keys & (KEY_SHIFT | KEY_CONTROL)) == 0;
        } else if (up) {
            const bool armed = tr.altArmed;
            tr.altArmed = false;
            if (armed) {
                if (const HWND top = barOwnerFor(m.hwnd)) {
                    sendKeyMenu(top, 0);
                    return true;
                }
            }
        }
        return false;
    }
    if (down) {
        tr.altArmed = false;
    }
    const bool shift = (keys & KEY_SHIFT) != 0;
    const bool ctrl = (keys & KEY_CONTROL) != 0;
    const bool alt = (keys & KEY_ALT) != 0;
    if (down && vk == static_cast<WPARAM>(VK_F10) && !shift && !ctrl && !alt) {
        if (const HWND top = barOwnerFor(m.hwnd)) {
            sendKeyMenu(top, 0);
            return true;
        }
        return false;
    }
    if (down && alt && !ctrl && isLetterOrDigit(vk)) {
        const HWND top = barOwnerFor(m.hwnd);
        if (top != nullptr && barItemWithMnemonic(top, static_cast<char>(vk)) >= 0) {
            sendKeyMenu(top, static_cast<WPARAM>(std::tolower(static_cast<int>(vk))));
            return true;
        }
    }
    return false;
}

void beginKeyboardMenu(HWND window, WPARAM character)
{
    Window* w = findWindow(window);
    if (w == nullptr || w->isChild() || w->menu == nullptr || !w->enabled || inputBlocked(window) ||
        barOf(window).empty()) {
        return;
    }
    Tracker& tr = tracker();
    if (tr.state.window != nullptr && tr.state.window != window) {
        end();
    }
    tr.altInMenu = false;
    tr.state.window = window;
    if (character == 0) {
        tr.state.open = false;
        tr.state.item = -1;
        tr.state.popup = -1;
        const std::vector<MenuItemView> bar = barOf(window);
        for (std::size_t i = 0; i < bar.size(); ++i) {
            if (bar[i].kind != MenuItemView::Kind::Separator) {
                tr.state.popup = static_cast<int>(i);
                break;
            }
        }
        if (tr.state.popup < 0) {
            tr.state = MenuTracking{};
            return;
        }
        tellHost(window);
        return;
    }
    const unsigned char c = static_cast<unsigned char>(character & 0xFF);
    const char upper = c < 0x80 ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
    const int index = barItemWithMnemonic(window, upper);
    if (index < 0) {
        tr.state = MenuTracking{};
        return;
    }
    select(index, true);
}

void endMenuTracking()
{
    tracker().altArmed = false;
    if (tracker().state.window != nullptr) {
        end();
    }
}

void resetMenuKeys()
{
    endMenuTracking();
    tracker() = Tracker{};
}

void endMenuTrackingOf(HWND hwnd)
{
    if (hwnd != nullptr && tracker().state.window == hwnd) {
        end();
    }
}

}  // namespace vorn::platform
