// Dialogs 700 (unit size) and 800 (segments of a random loop). Both open at
// the mouse cursor, take digits only, and let the wheel step the number, never
// below a floor.
#include "app/Fonctions.h"

#include "resources/Resources.h"

#include <climits>

int OptionUnit = 0;
HWND OptHwnd = nullptr;
WNDPROC OrigEditProc = nullptr;

namespace {

struct DialogConstants {
    int defaultValue;  // shown when OptionUnit is negative
    int width;         // pixels, set at start
    int height;
    bool closeKeepsValue;  // close box: OptionUnit, else 0
    WNDPROC editProc;
};

INT_PTR OptionDialog(const DialogConstants& k, HWND hDlg, UINT msg, WPARAM wParam)
{
    switch (msg) {
        case WM_INITDIALOG: {
            if (OptionUnit < 0) {
                OptionUnit = k.defaultValue;
            }
            SetDlgItemInt(hDlg, vorn::IDC_NUMBER, static_cast<UINT>(OptionUnit), FALSE);
            OrigEditProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(GetDlgItem(hDlg, vorn::IDC_NUMBER), GWL_WNDPROC,
                                  reinterpret_cast<LONG_PTR>(k.editProc)));
            OptHwnd = hDlg;
            POINT cursor{0, 0};
            GetCursorPos(&cursor);
            MoveWindow(hDlg, cursor.x, cursor.y, k.width, k.height, FALSE);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == vorn::IDC_OKBUTTON) {
                const UINT typed = GetDlgItemInt(OptHwnd, vorn::IDC_NUMBER, nullptr, FALSE);
                EndDialog(hDlg, static_cast<INT_PTR>(static_cast<int>(typed)));
            }
            // Enter arrives as IDOK (the edit field's own id) and Escape as
            // IDCANCEL: neither closes the dialog, only OK and the close box do.
            return TRUE;
        case WM_CLOSE:
            EndDialog(hDlg, k.closeKeepsValue ? OptionUnit : 0);
            return TRUE;
        default:
            return FALSE;
    }
}

LRESULT WheelEdit(int floor, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_MOUSEWHEEL) {
        return CallWindowProcA(OrigEditProc, hwnd, msg, wParam, lParam);
    }
    const int value = static_cast<int>(GetDlgItemInt(OptHwnd, GetDlgCtrlID(hwnd), nullptr, FALSE));
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    // Computed wide: the field may hold up to 4294967295, which must neither
    // overflow here nor be written back as something else.
    const long long next = static_cast<long long>(value) + (delta / WHEEL_DELTA == 1 ? 1 : -1);
    if (next >= floor && next <= INT_MAX) {
        SetDlgItemInt(OptHwnd, GetDlgCtrlID(hwnd), static_cast<UINT>(next), FALSE);
    }
    return 1;
}

}  // namespace

INT_PTR CALLBACK MainProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM)
{
    static const DialogConstants k{20, 155, 110, true, NewEditProc};
    return OptionDialog(k, hDlg, msg, wParam);
}

LRESULT CALLBACK NewEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return WheelEdit(20, hwnd, msg, wParam, lParam);
}

INT_PTR CALLBACK ProcRand(HWND hDlg, UINT msg, WPARAM wParam, LPARAM)
{
    static const DialogConstants k{4, 170, 70, false, NewEditRandProc};
    return OptionDialog(k, hDlg, msg, wParam);
}

LRESULT CALLBACK NewEditRandProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return WheelEdit(4, hwnd, msg, wParam, lParam);
}
