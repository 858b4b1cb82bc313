// Modal dialogs: DialogBoxParamA builds the window and its controls from a
// registered template, runs the dialog procedure in a modal loop until
// EndDialog, and the dialog-item helpers read and write the controls.
#include "platform/core/dialog.h"

#include "platform/core/controls.h"
#include "platform/core/internal.h"
#include "platform/resources.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <memory>
#include <string>

namespace vorn::platform {

namespace {

constexpr const char* kDialogClass = "#32770";

struct DialogData {
    DLGPROC proc = nullptr;
    bool stop = false;   // the modal loop ends
    bool ended = false;  // EndDialog was called
    INT_PTR result = 0;
    std::vector<HWND> controls;  // tab order
    HWND lastFocus = nullptr;    // the control to give the focus back to
};

std::map<HWND, std::shared_ptr<DialogData>>& dialogs()
{
    static std::map<HWND, std::shared_ptr<DialogData>> d;
    return d;
}

// The dialog being created: its first messages arrive before the handle is
// known to the caller.
std::shared_ptr<DialogData>& pendingDialog()
{
    static std::shared_ptr<DialogData> p;
    return p;
}

std::shared_ptr<DialogData> dialogData(HWND hwnd)
{
    auto& d = dialogs();
    auto it = d.find(hwnd);
    if (it == d.end() || findWindow(hwnd) == nullptr) {
        return nullptr;
    }
    return it->second;
}

bool canTakeFocus(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    return w != nullptr && !w->destroying && w->visible && w->enabled &&
           (w->style & WS_TABSTOP) != 0;
}

// Focus moved by the dialog into an edit field selects its whole text, so
// that typing replaces what was shown.
void focusControl(HWND control)
{
    if (auto data = dialogData(GetParent(control))) {
        data->lastFocus = control;
    }
    SetFocus(control);
    if (controlKind(control) == ControlKind::Edit && GetFocus() == control) {
        SendMessageA(control, EM_SETSEL, 0, -1);
    }
}

HWND firstTabStop(const DialogData& d)
{
    for (HWND h : d.controls) {
        if (canTakeFocus(h)) {
            return h;
        }
    }
    return nullptr;
}

void moveFocus(const DialogData& d, bool backwards)
{
    std::vector<HWND> stops;
    for (HWND h : d.controls) {
        if (canTakeFocus(h)) {
            stops.push_back(h);
        }
    }
    if (stops.empty()) {
        return;
    }
    HWND focus = GetFocus();
    std::size_t at = stops.size();
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (isSelfOrDescendant(stops[i], focus)) {
            at = i;
        }
    }
    std::size_t next = 0;
    if (at == stops.size()) {
        next = backwards ? stops.size() - 1 : 0;
    } else if (backwards) {
        next = (at + stops.size() - 1) % stops.size();
    } else {
        next = (at + 1) % stops.size();
    }
    focusControl(stops[next]);
}

// The dialog's own keys, before the focused control sees them: Tab moves
// through the tab stops; Escape and Enter outside an edit field (which
// handles them itself) and outside a button (Enter clicks it) ask for
// IDCANCEL and IDOK. Nothing here ends the dialog.
bool dialogKey(HWND dialog, MSG& m)
{
    // The control that has the focus while the user works in the dialog gets
    // it back when the dialog is activated again.
    const HWND focus = GetFocus();
    if (focus != dialog && isSelfOrDescendant(dialog, focus)) {
        if (auto data = dialogData(dialog)) {
            data->lastFocus = focus;
        }
    }
    if (m.message != WM_KEYDOWN || !isSelfOrDescendant(dialog, m.hwnd)) {
        return false;
    }
    auto data = dialogData(dialog);
    if (data == nullptr) {
        return false;
    }
    const ControlKind kind = controlKind(m.hwnd);
    switch (m.wParam) {
        case VK_TAB:
            moveFocus(*data, (currentKeyState() & KEY_SHIFT) != 0);
            return true;
        case VK_ESCAPE:
            if (kind == ControlKind::Edit) {
                return false;
            }
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            return true;
        case VK_RETURN:
            if (kind == ControlKind::Edit || kind == ControlKind::Button) {
                return false;
            }
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
            return true;
        default:
            return false;
    }
}

LRESULT CALLBACK dialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        if (auto pending = pendingDialog()) {
            dialogs()[hwnd] = pending;
            pendingDialog().reset();
        }
    }
    auto data = dialogData(hwnd);
    if (data == nullptr) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    INT_PTR handled = FALSE;
    if (data->proc != nullptr && msg != WM_NCCREATE && msg != WM_NCDESTROY) {
        handled = data->proc(hwnd, msg, wParam, lParam);
    }
    if (handled != FALSE) {
        return handled;
    }
    // Default processing of a dialog. It never ends the dialog by itself:
    // the close box asks for IDCANCEL, and IDOK / IDCANCEL are the dialog
    // procedure's to act on.
    switch (msg) {
        case WM_CLOSE:
            SendMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
            return 0;
        case WM_COMMAND:
            return 0;
        case WM_SETFOCUS: {
            // Back to the control that had it, else the first tab stop.
            if (auto again = dialogData(hwnd)) {
                HWND target =
                    canTakeFocus(again->lastFocus) ? again->lastFocus : firstTabStop(*again);
                if (target != nullptr) {
                    focusControl(target);
                }
            }
            return 0;
        }
        case WM_NCDESTROY: {
            LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
            if (auto again = dialogData(hwnd)) {
                again->stop = true;
            }
            dialogs().erase(hwnd);
            return r;
        }
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

int scale(int v, int base, int div)
{
    const long long r = static_cast<long long>(v) * base / div;
    return static_cast<int>(std::clamp<long long>(r, INT_MIN / 2, INT_MAX / 2));
}

// Reads a whole number as GetDlgItemInt does: blanks around it, a minus sign
// only when signed, and nothing else; out of range is not a number.
bool parseNumber(const std::string& text, bool isSigned, long long& out)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (isSigned && i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) {
        return false;
    }
    unsigned long long v = 0;
    const unsigned long long limit =
        isSigned ? (negative ? 2147483648ull : 2147483647ull) : 4294967295ull;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        v = v * 10 + static_cast<unsigned>(text[i] - '0');
        if (v > limit) {
            return false;
        }
        ++i;
    }
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    if (i != text.size()) {
        return false;
    }
    out = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    return true;
}

std::string controlText(HWND control)
{
    const LRESULT n = SendMessageA(control, WM_GETTEXTLENGTH, 0, 0);
    if (n <= 0) {
        return {};
    }
    std::string buf(static_cast<std::size_t>(n) + 1, '\0');
    const LRESULT got =
        SendMessageA(control, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()));
    buf.resize(got > 0 ? std::min(static_cast<std::size_t>(got), buf.size() - 1) : 0);
    return buf;
}

}  // namespace

bool isDialogWindow(HWND hwnd)
{
    return dialogData(hwnd) != nullptr;
}

std::vector<HWND> dialogControls(HWND dialog)
{
    auto data = dialogData(dialog);
    if (data == nullptr) {
        return {};
    }
    std::vector<HWND> out;
    for (HWND h : data->controls) {
        if (findWindow(h) != nullptr) {
            out.push_back(h);
        }
    }
    return out;
}

POINT dialogBaseUnits()
{
    // The average width of the alphabet and the height of a line, the
    // classic way of deriving the dialog base units from a font.
    const SIZE s = activeHost().measureText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    LONG x = (s.cx / 26 + 1) / 2;
    LONG y = s.cy;
    if (x <= 0) {
        x = 8;
    }
    if (y <= 0) {
        y = 16;
    }
    return POINT{x, y};
}

void registerDialogClass()
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = 0;
    wc.lpfnWndProc = dialogProc;
    wc.cbWndExtra = static_cast<int>(3 * sizeof(LONG_PTR));  // DWLP_MSGRESULT and friends
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kDialogClass;
    registerClassRecord(wc, true);
}

void dialogWindowDestroying(HWND hwnd)
{
    if (auto data = dialogData(hwnd)) {
        data->stop = true;
    }
}

void resetDialogs()
{
    dialogs().clear();
    pendingDialog().reset();
}

}  // namespace vorn::platform

using namespace vorn::platform;

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM initParam)
{
    const DialogTemplate* tmpl = findDialog(ResourceName(templateName));
    if (tmpl == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    if (owner != nullptr && findWindow(owner) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // The template may be registered again while the dialog runs; work on a copy.
    const DialogTemplate t = *tmpl;
    const POINT base = dialogBaseUnits();
    POINT origin{0, 0};
    if (owner != nullptr) {
        if (Window* ow = findWindow(owner)) {
            origin = clientOriginOnScreen(*ow);
        }
    }
    const HWND previousFocus = GetFocus();

    auto data = std::make_shared<DialogData>();
    data->proc = proc;
    pendingDialog() = data;
    const DWORD style = t.style & ~(WS_VISIBLE | WS_CHILD);
    HWND dlg = CreateWindowExA(t.exStyle, kDialogClass, t.caption.c_str(), style,
                               origin.x + scale(t.x, base.x, 4), origin.y + scale(t.y, base.y, 8),
                               scale(t.cx, base.x, 4), scale(t.cy, base.y, 8), owner, nullptr,
                               instance, nullptr);
    pendingDialog().reset();
    if (dlg == nullptr) {
        return -1;
    }
    for (const DialogControlTemplate& c : t.controls) {
        HWND ctl = CreateWindowExA(
            c.exStyle, c.className.c_str(), c.text.c_str(), c.style | WS_CHILD | WS_VISIBLE,
            scale(c.x, base.x, 4), scale(c.y, base.y, 8), scale(c.cx, base.x, 4),
            scale(c.cy, base.y, 8), dlg,
            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(static_cast<unsigned>(c.id))),
            instance, nullptr);
        if (ctl == nullptr || findWindow(dlg) == nullptr) {
            const DWORD err = GetLastError();
            DestroyWindow(dlg);
            SetLastError(err != ERROR_SUCCESS ? err : ERROR_CANNOT_FIND_WND_CLASS);
            return -1;
        }
        data->controls.push_back(ctl);
    }

    INT_PTR result = -1;
    {
        // Input goes to the dialog only while it runs; other windows paint on.
        ModalScope modal(dlg);
        HWND first = firstTabStop(*data);
        const LRESULT init =
            SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
        if (!data->stop && init != FALSE) {
            first = firstTabStop(*data);
            if (first != nullptr) {
                focusControl(first);
            }
        }
        if (!data->stop && (t.style & WS_VISIBLE) != 0 && findWindow(dlg) != nullptr) {
            ShowWindow(dlg, SW_SHOW);
        }
        if (!data->stop) {
            runModalLoop(data->stop, [dlg](MSG& m) { return dialogKey(dlg, m); });
        }
        if (data->ended) {
            result = data->result;
        } else {
            // The loop ended without EndDialog: the program is quitting, the
            // dialog was destroyed, or no more input can come.
            SetLastError(ERROR_CANCELLED);
        }
    }
    if (findWindow(dlg) != nullptr) {
        DestroyWindow(dlg);
    }
    if (previousFocus != nullptr && findWindow(previousFocus) != nullptr) {
        SetFocus(previousFocus);
    }
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    auto data = dialogData(dialog);
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    data->result = result;
    data->ended = true;
    data->stop = true;
    // Hidden at once; destroyed when its loop returns.
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated != nullptr) {
        *translated = FALSE;
    }
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        return 0;
    }
    long long v = 0;
    if (!parseNumber(controlText(control), isSigned != FALSE, v)) {
        return 0;
    }
    if (translated != nullptr) {
        *translated = TRUE;
    }
    return static_cast<UINT>(v);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    const std::string text =
        isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemTextA(dialog, id, text.c_str());
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int maxCount)
{
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr || buffer == nullptr || maxCount <= 0) {
        if (buffer != nullptr && maxCount > 0) {
            buffer[0] = '\0';
        }
        return 0;
    }
    buffer[0] = '\0';
    const LRESULT n = SendMessageA(control, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                   reinterpret_cast<LPARAM>(buffer));
    return n > 0 ? static_cast<UINT>(n) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        return FALSE;
    }
    return SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        return 0;
    }
    return SendMessageA(control, msg, wParam, lParam);
}
