// The program's resources as data: menu templates, accelerator tables, dialog
// templates and icon groups, kept in one registry that LoadMenuA,
// LoadAcceleratorsA, DialogBoxParamA and LoadIconA read.
//
// There is no resource compiler: resources/ describes the program's menus,
// keys, dialogs and icons with these types and registers them once at start-up
// (an explicit call from the program's entry, not a static initialiser, so
// that the linker cannot drop it from the static library). A name registered
// twice replaces the first registration.
//
// Names are matched without regard to case ("MenuFrame" finds "MENUFRAME");
// a numeric id (MAKEINTRESOURCEA(700)) only finds what was registered under
// that number. A string of the form "#700" is the same as the number 700.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorn::platform {

// The key of one resource: a number or a name.
class ResourceName {
public:
    ResourceName() = default;
    ResourceName(unsigned id) : isId_(true), id_(id & 0xFFFFu) {}
    ResourceName(int id) : ResourceName(static_cast<unsigned>(id)) {}
    // Accepts MAKEINTRESOURCEA values as well as NUL-terminated names; a null
    // pointer gives an empty name, which matches nothing.
    ResourceName(LPCSTR nameOrId);
    ResourceName(const std::string& name) : ResourceName(name.c_str()) {}

    bool isId() const { return isId_; }
    unsigned id() const { return id_; }
    const std::string& name() const { return name_; }  // as given, for messages
    bool empty() const { return !isId_ && name_.empty(); }

    // Equality without regard to case for names; ids compare as numbers.
    bool matches(const ResourceName& other) const;
    // A text for traces and tests: the name, or "#id".
    std::string toString() const;

private:
    bool isId_ = false;
    unsigned id_ = 0;
    std::string name_;
};

// ---------------------------------------------------------------- menus

struct MenuItemTemplate {
    enum class Kind { Item, Popup, Separator };
    Kind kind = Kind::Item;
    UINT id = 0;                             // command id of an Item (popups and separators: 0)
    std::string text;                        // "&" marks the mnemonic, "\t" starts the key column
    UINT state = 0;                          // MF_CHECKED and/or MF_GRAYED as first shown
    std::vector<MenuItemTemplate> children;  // a Popup's items

    static MenuItemTemplate item(UINT id, std::string text, UINT state = 0)
    {
        MenuItemTemplate m;
        m.kind = Kind::Item;
        m.id = id;
        m.text = std::move(text);
        m.state = state;
        return m;
    }
    static MenuItemTemplate popup(std::string text, std::vector<MenuItemTemplate> children)
    {
        MenuItemTemplate m;
        m.kind = Kind::Popup;
        m.text = std::move(text);
        m.children = std::move(children);
        return m;
    }
    static MenuItemTemplate separator()
    {
        MenuItemTemplate m;
        m.kind = Kind::Separator;
        return m;
    }
};

// A menu bar: its top-level items, usually all popups.
struct MenuTemplate {
    std::vector<MenuItemTemplate> items;
};

// ---------------------------------------------------------------- dialogs

struct DialogControlTemplate {
    std::string className;  // "EDIT", "BUTTON", "STATIC" or any registered class
    std::string text;
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD style = 0;                   // WS_CHILD | WS_VISIBLE are added when the control is made
    DWORD exStyle = 0;
};

struct DialogTemplate {
    std::string caption;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string font;                  // empty: the system font
    int pointSize = 0;
    // In tab order: the order of creation is the order of the list.
    std::vector<DialogControlTemplate> controls;
};

// ---------------------------------------------------------------- icons

struct IconImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    std::vector<std::uint8_t> png;  // the image as PNG bytes, or empty when `path` is used
    std::string path;               // a PNG file, read by the host when it needs the image
};

struct IconGroup {
    std::vector<IconImage> images;
};

// ---------------------------------------------------------------- registration

void registerMenu(const ResourceName& name, MenuTemplate tmpl);
void registerAccelerators(const ResourceName& name, std::vector<ACCEL> entries);
void registerDialog(const ResourceName& idOrName, DialogTemplate tmpl);
void registerIconGroup(const ResourceName& id, IconGroup group);

// Lookups; null when nothing of that kind is registered under the name. The
// pointers stay valid until the same name is registered again or the registry
// is cleared.
const MenuTemplate* findMenu(const ResourceName& name);
const std::vector<ACCEL>* findAccelerators(const ResourceName& name);
const DialogTemplate* findDialog(const ResourceName& idOrName);
const IconGroup* findIconGroup(const ResourceName& id);
// The images of an icon that LoadIconA gave, or null for an icon that has
// none registered (the platform's own, IDI_APPLICATION). The host shows them
// as the windows' icons.
const IconGroup* iconGroupOf(HICON icon);

// Forget every registration (tests start from an empty registry).
void clearResources();

}  // namespace vorn::platform
