// The one place that wires the classes and services of the other core files
// into the window manager. Each line here also keeps the file it names in the
// link, which registration from static initialisers would not.
#include "platform/core/accel.h"
#include "platform/core/commdlg.h"
#include "platform/core/controls.h"
#include "platform/core/dialog.h"
#include "platform/core/internal.h"
#include "platform/core/mdi.h"
#include "platform/core/menu.h"

namespace vorn::platform {

void registerBuiltinClasses()
{
    // "msctls_statusbar32" is registered by InitCommonControls, as programs
    // expect of the common controls.
    registerControlClasses();
    registerMdiClass();
    registerDialogClass();
}

void resetExtensions()
{
    resetDialogs();
    resetMdi();
    resetMenus();
    resetAccelerators();
    resetCommDlg();
}

void windowGeometryExtensions(HWND hwnd)
{
    mdiWindowGeometryChanged(hwnd);
}

void windowDestroyingExtensions(HWND hwnd)
{
    dialogWindowDestroying(hwnd);
    mdiWindowDestroying(hwnd);
    menuWindowDestroying(hwnd);
}

}  // namespace vorn::platform
