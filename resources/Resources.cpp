// The menus, accelerators, dialogs and icons of the program, as data for the
// platform's resource registry. Texts are the program's own, in UTF-8.
#include "resources/Resources.h"

#include "platform/resources.h"
#include "resources/IconImages.h"

#include <cstring>
#include <string>

namespace vorn {

namespace {

using platform::DialogControlTemplate;
using platform::DialogTemplate;
using platform::IconGroup;
using platform::IconImage;
using platform::MenuItemTemplate;
using platform::MenuTemplate;

// "Fichier" is the same popup in both menu bars, but for the picture export
// that only a document offers, after "Enregistrer Sous" (nothing finds these
// items by position).
MenuItemTemplate FichierPopup(bool document)
{
    std::vector<MenuItemTemplate> items = {
        MenuItemTemplate::item(IDM_NEW, "Nouveau"),
        MenuItemTemplate::item(IDM_OPEN, "Ouvrir"),
        MenuItemTemplate::item(IDM_SAVE, "Enregistrer"),
        MenuItemTemplate::item(IDM_SAVEAS, "Enregistrer Sous"),
    };
    // The export shifts what follows it: the separator moves from position 4 to 5 and Quitter from
    // 5 to 6.
    if (document) {
        items.push_back(MenuItemTemplate::item(IDM_EXPORT, "Exporter l'image…"));
    }
    items.push_back(MenuItemTemplate::separator());
    items.push_back(MenuItemTemplate::item(IDM_QUIT, "Quitter"));
    return MenuItemTemplate::popup("Fichier", std::move(items));
}

MenuTemplate MenuFrame()
{
    MenuTemplate m;
    m.items.push_back(FichierPopup(false));
    return m;
}

// The order of the push_back calls gives each popup its position: Fichier 0, Lignes 1, Carré 2,
// Fenêtres 3, Options 4. The text after a tab only displays a shortcut; the keys themselves are
// set in MenuAccelerators, so the two have to be changed together.
MenuTemplate MenuFrameChild()
{
    MenuTemplate m;
    m.items.push_back(FichierPopup(true));
    m.items.push_back(MenuItemTemplate::popup(
        "Lignes", {
                      MenuItemTemplate::item(IDM_ADDLIGNE, "Ajouter\t(F2/A)"),
                      MenuItemTemplate::item(IDM_DELLIGNE, "Suprimer\t(F4/D)"),
                      MenuItemTemplate::separator(),
                      MenuItemTemplate::item(IDM_HIDELIGNES, "Cacher\t(C)"),
                  }));
    // Separators count as positions, so kCornersItemText sits at 4, after Afficher 0, the
    // separator 1, Suivant 2 and Bloquer 3. An item inserted before it would break the position
    // given in Resources.h.
    m.items.push_back(MenuItemTemplate::popup(
        "Carré", {
                     MenuItemTemplate::item(IDM_SHOWCARRE, "Afficher\t(F5)"),
                     MenuItemTemplate::separator(),
                     MenuItemTemplate::item(IDM_NEXTCARRE, "Suivant\t(F3)"),
                     MenuItemTemplate::item(IDM_LOCKCARRE, "Bloquer\t(F6)"),
                     MenuItemTemplate::item(IDM_CORNERS, kCornersItemText),
                 }));
    // Holds the fixed commands only. Ids from IDM_FIRSTCHILD (200) up are kept for the open
    // documents, so no new command may take one.
    m.items.push_back(MenuItemTemplate::popup(
        "Fe&nêtres", {
                         MenuItemTemplate::item(IDM_CASCADE, "&Cascade"),
                         MenuItemTemplate::item(IDM_TILEHORZ, "Mosaïque &horizontale"),
                         MenuItemTemplate::item(IDM_TILEVERT, "Mosaïque &verticale"),
                         MenuItemTemplate::item(IDM_ARRANGE, "&Réorganiser les icônes"),
                     }));
    m.items.push_back(MenuItemTemplate::popup(
        "Options", {
                       MenuItemTemplate::item(IDM_UNITS, "Unitées"),
                       MenuItemTemplate::item(IDM_RANDOM, "Lacet Aleatoire"),
                       MenuItemTemplate::item(IDM_RANDOMVALID, "Lacet Aleatoire valide"),
                       MenuItemTemplate::item(IDM_FIT, "Ajuster à la fenêtre\t(F7)"),
                   }));
    // Popups 0 to 4 keep their places: start-up and the menu refresh find
    // them by position.
    m.items.push_back(MenuItemTemplate::popup(
        "Édition", {
                       MenuItemTemplate::item(IDM_UNDO, "Annuler\t(Ctrl+Z)"),
                       MenuItemTemplate::item(IDM_REDO, "Rétablir\t(Ctrl+Y)"),
                   }));
    m.items.push_back(MenuItemTemplate::popup(
        "Aide", {
                    MenuItemTemplate::item(IDM_SHORTCUTS, "Raccourcis clavier"),
                    MenuItemTemplate::item(IDM_ABOUT, "À propos de Vorn"),
                }));
    return m;
}

// FVIRTKEY makes the letters virtual-key codes, so 'A' stands for the key whether or not Caps Lock
// is on. Modifiers have to match exactly, which lets S alone give IDM_NEXTCARRE, Ctrl+S IDM_SAVE
// and Ctrl+Shift+S IDM_SAVEAS.
std::vector<ACCEL> MenuAccelerators()
{
    // Has to be constexpr: V | FCONTROL is an int, and the braces below accept narrowing to BYTE
    // only for a constant that fits.
    constexpr BYTE V = FVIRTKEY;
    return {
        {V | FCONTROL, 'N', IDM_NEW},
        {V | FCONTROL, 'O', IDM_OPEN},
        {V | FCONTROL, 'S', IDM_SAVE},
        {V | FCONTROL | FSHIFT, 'S', IDM_SAVEAS},
        {V, 'A', IDM_ADDLIGNE},
        {V, 'D', IDM_DELLIGNE},
        {V, VK_F2, IDM_ADDLIGNE},
        {V, VK_F4, IDM_DELLIGNE},
        {V, 'C', IDM_HIDELIGNES},
        {V, VK_F5, IDM_SHOWCARRE},
        {V, 'V', IDM_SHOWCARRE},
        {V, VK_F3, IDM_NEXTCARRE},
        {V, 'S', IDM_NEXTCARRE},
        {V, VK_F6, IDM_LOCKCARRE},
        {V, 'B', IDM_LOCKCARRE},
        {V, VK_F7, IDM_FIT},
        {V | FCONTROL, 'Z', IDM_UNDO},
        {V | FCONTROL, 'Y', IDM_REDO},
        {V | FCONTROL | FSHIFT, 'Z', IDM_REDO},
    };
}

constexpr DWORD kDialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
// ES_NUMBER limits typing to digits, so no minus sign can be typed. It sets no range: an empty
// field or 0 is left to the dialog's code.
constexpr DWORD kNumberStyle = ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kOkStyle = BS_PUSHBUTTON | WS_TABSTOP;

DialogControlTemplate Control(const char* cls, const char* text, int id, int x, int y, int cx,
                              int cy, DWORD style)
{
    DialogControlTemplate c;
    c.className = cls;
    c.text = text;
    c.id = id;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    c.style = style;
    return c;
}

// The label spans x 5 to 25 and the field begins at 25; both have their middle at y = 10 (5 + 10 /
// 2 and 4 + 12 / 2). The controls' order is the tab order, and the label has no tab stop, so the
// field comes first.
DialogTemplate UnitsDialog()
{
    DialogTemplate d;
    d.caption = "Units";
    d.style = kDialogStyle;
    d.exStyle = WS_EX_TOOLWINDOW;
    d.cx = 75;
    d.cy = 45;
    d.controls = {
        Control("STATIC", "Units", IDC_STATICUNITS, 5, 5, 20, 10, SS_LEFT | WS_GROUP),
        Control("EDIT", "", IDC_NUMBER, 25, 4, 20, 12, kNumberStyle),
        Control("BUTTON", "OK", IDC_OKBUTTON, 25, 25, 25, 15, kOkStyle),
    };
    return d;
}

// Reuses the control ids of UnitsDialog; an id has to be unique only inside its own dialog.
DialogTemplate RandomDialog()
{
    DialogTemplate d;
    d.caption = "Nombre de Ligne du Lacet";
    d.style = kDialogStyle;
    d.exStyle = WS_EX_TOOLWINDOW;
    d.cx = 75;
    d.cy = 25;
    d.controls = {
        Control("EDIT", "", IDC_NUMBER, 5, 5, 20, 12, kNumberStyle),
        Control("BUTTON", "OK", IDC_OKBUTTON, 40, 5, 25, 15, kOkStyle),
    };
    return d;
}

// Looks up one image per size, so "vorn-dark" with 16 asks for "vorn-dark-16". The images keep the
// order of the sizes, and the group is empty when none is found.
IconGroup Icons(const char* drawing, std::initializer_list<int> sizes)
{
    IconGroup g;
    for (int size : sizes) {
        const std::string name = std::string(drawing) + "-" + std::to_string(size);
        const EmbeddedPng* png = FindEmbeddedPng(name.c_str());
        if (png == nullptr) {
            continue;  // a missing image only makes the group smaller
        }
        IconImage image;
        // Width and height come from the size asked for, not from the PNG's own header, so an
        // image must really have the size its name gives.
        image.width = size;
        image.height = size;
        image.bitsPerPixel = 32;
        image.png.assign(png->data, png->data + png->size);
        g.images.push_back(std::move(image));
    }
    return g;
}

}  // namespace

// Compares names exactly, case included, and returns a pointer into the compiled-in table, which
// the caller must not free. The name must not be null, since strcmp reads it.
const EmbeddedPng* FindEmbeddedPng(const char* name)
{
    for (std::size_t i = 0; i < kEmbeddedPngCount; ++i) {
        if (std::strcmp(kEmbeddedPngs[i].name, name) == 0) {
            return &kEmbeddedPngs[i];
        }
    }
    return nullptr;
}

// The menu names are in capitals while Resources.h shows callers asking for "MenuFrame"; Win32
// resource names ignore case.
void RegisterResources()
{
    platform::registerMenu("MENUFRAME", MenuFrame());
    platform::registerMenu("MENUFRAMECHILD", MenuFrameChild());
    platform::registerAccelerators("MENUACCELERATORS", MenuAccelerators());
    platform::registerDialog(IDD_UNITS, UnitsDialog());
    platform::registerDialog(IDD_RANDOM, RandomDialog());
    // The frame and document groups share one drawing and differ only in sizes: 20, 40 and 128 are
    // in the frame's alone, 256 in the document's.
    platform::registerIconGroup(IDI_FRAME, Icons("vorn", {16, 20, 24, 32, 40, 48, 64, 128}));
    platform::registerIconGroup(IDI_DOCUMENT, Icons("vorn", {16, 24, 32, 48, 64, 256}));
    platform::registerIconGroup(IDI_VARIANT, Icons("vorn-dark", {16, 24, 32, 48, 64, 256}));
}

}  // namespace vorn
