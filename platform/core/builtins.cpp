// The one place that wires the classes and services of the other core files
// into the window manager. Each line here also keeps the file it names in the
// link, which registration from static initialisers would not.
#include "platform/core/internal.h"

namespace vorn::platform {

void registerBuiltinClasses()
{
    // One registerClassRecord(wc, true) per built-in class ("EDIT", "BUTTON",
    // "STATIC", "MDICLIENT", "msctls_statusbar32"), or one call per file
    // that registers its own.
}

void resetExtensions()
{
    // Menus, accelerators, dialogs: drop their records between tests.
}

void windowDestroyingExtensions(HWND /*hwnd*/)
{
    // Services that track windows hear of each one before its WM_DESTROY.
}

}  // namespace vorn::platform
