// The program's menus, accelerator table, option dialogs and icon groups.
#pragma once

namespace vorn {

// Registers every resource of the program with the platform's registry, so
// that LoadMenuA("MenuFrame"), LoadAcceleratorsA("MenuAccelerators"),
// DialogBoxParamA(700 / 800) and LoadIconA(1 / 2 / 3) find them. Called once
// by the program's entry before anything loads a resource; calling it again
// registers the same data again, which is harmless.
void RegisterResources();

// Command ids of the menus and accelerators.
enum CommandId : unsigned {
    IDM_NEW = 101,
    IDM_OPEN = 102,
    IDM_SAVE = 103,
    IDM_SAVEAS = 104,
    IDM_EXPORT = 105,
    IDM_QUIT = 109,
    IDM_ADDLIGNE = 111,
    IDM_DELLIGNE = 112,
    IDM_NOTHING = 113,
    IDM_HIDELIGNES = 114,
    IDM_SHOWCARRE = 121,
    IDM_NEXTCARRE = 122,
    IDM_LOCKCARRE = 123,
    IDM_CORNERS = 124,
    IDM_CASCADE = 131,
    IDM_TILEHORZ = 132,
    IDM_TILEVERT = 133,
    IDM_ARRANGE = 134,
    IDM_UNITS = 141,
    IDM_RANDOM = 142,
    IDM_RANDOMVALID = 143,
    IDM_FIT = 144,
    IDM_UNDO = 151,
    IDM_REDO = 152,
    IDM_SHORTCUTS = 161,
    IDM_ABOUT = 162,
    // The "Fenêtres" list of open documents: the first one's id, the next
    // ones' following it.
    IDM_FIRSTCHILD = 200,
};

// The text of the "Carré" item that marks the missing corners, at position 4
// after "Bloquer" (its text stays when the menu bar rewrites the others).
inline constexpr const char* kCornersItemText = "Coins manquants";

// Dialog template ids.
constexpr unsigned IDD_UNITS = 700;
constexpr unsigned IDD_RANDOM = 800;

// Control ids inside both dialogs.
constexpr int IDC_STATICUNITS = 0;
constexpr int IDC_NUMBER = 1;
constexpr int IDC_OKBUTTON = 4;

// Icon groups: the frame class, the document class, and a spare variant.
constexpr unsigned IDI_FRAME = 1;
constexpr unsigned IDI_DOCUMENT = 2;
constexpr unsigned IDI_VARIANT = 3;

}  // namespace vorn
