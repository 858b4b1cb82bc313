// "EDIT": one line of text, digits only with ES_NUMBER, a selection from an
// anchor to the caret, cut and moved on UTF-8 character boundaries; Enter and
// Escape in a dialog ask it for IDOK and IDCANCEL.
#include "platform/core/controlbase.h"
#include "platform/core/controls.h"
#include "platform/core/dialog.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace vorn::platform {

namespace controls {
namespace {

// Implements a one-line text control as a window procedure over two pieces of state: the window's
// title, which holds the text, and an EditData record with the selection and the length limit.
// editProc creates the record at WM_NCCREATE and looks it up for later messages. Typing and
// deleting go through replaceSelection, while WM_SETTEXT and hostEditTextChanged replace the whole
// text directly. These routes store the text and caret first and report EN_CHANGE to the parent
// last. editPaint draws from the same state, and editState copies it out.
constexpr std::size_t kDefaultEditLimit = 30000;

// Offsets count bytes of the title, not characters. Anchor and caret may stand in either order, so
// code that needs a range takes their min and max; equal values mean that nothing is selected.
struct EditData {
    std::size_t anchor = 0;  // selection from anchor to caret
    std::size_t caret = 0;
    std::size_t limit = kDefaultEditLimit;
};

// Steps back one byte, then over UTF-8 continuation bytes (binary 10xxxxxx) to the lead byte. In
// "a" followed by a two-byte character, 3 becomes 1; 0 stays 0.
std::size_t prevBoundary(const std::string& s, std::size_t pos)
{
    if (pos == 0) {
        return 0;
    }
    --pos;
    while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) {
        --pos;
    }
    return pos;
}

// The forward counterpart of prevBoundary. A position at or past the end gives the size, so a
// caller can tell from an unchanged position that nothing follows.
std::size_t nextBoundary(const std::string& s, std::size_t pos)
{
    if (pos >= s.size()) {
        return s.size();
    }
    ++pos;
    while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) {
        ++pos;
    }
    return pos;
}

// Replaces the selection with `insert`; false (nothing changed) when the
// result would break the control's limits.
bool replaceSelection(HWND hwnd, EditData& d, std::string_view insert)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        return false;
    }
    // The edit is tried on a copy, so a refusal below leaves title, caret and anchor as they were.
    std::string text = w->title;
    // Clamped because std::string::replace throws when the start lies beyond the end of the text.
    const std::size_t from = std::min(std::min(d.anchor, d.caret), text.size());
    const std::size_t to = std::min(std::max(d.anchor, d.caret), text.size());
    text.replace(from, to - from, insert);
    // Only insertions can be refused. A deletion must pass even when the text is already over the
    // limit, which WM_SETTEXT does not check.
    if (text.size() > d.limit && !insert.empty()) {
        return false;
    }
    if ((w->style & ES_AUTOHSCROLL) == 0 && !insert.empty()) {
        // Without horizontal scrolling the text must fit in the box.
        const SIZE area = clientSize(*w);
        // The 4 pixels are the 2-pixel margins that editPaint leaves on the left and right.
        if (activeHost().measureText(text).cx > area.cx - 4) {
            return false;
        }
    }
    w->title = std::move(text);
    d.caret = from + insert.size();
    // The caret ends up behind the inserted text with nothing selected. This is done before the
    // notifications, so code that reacts to EN_CHANGE reads a consistent state, and d is not used
    // after them.
    d.anchor = d.caret;
    notifyWindowChanged(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    notifyParent(hwnd, EN_CHANGE);
    return true;
}

void editPaint(HWND hwnd, const EditData& d)
{
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc == nullptr) {
        return;
    }
    Window* w = findWindow(hwnd);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
    if (w != nullptr && (w->style & WS_BORDER) != 0) {
        drawEdgeFrame(hdc, rc, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    }
    if (w != nullptr) {
        const std::string& text = w->title;
        // Scroll so that the caret stays inside the box.
        std::size_t first = 0;
        const LONG room = rc.right - rc.left - 4;
        const std::size_t caret = std::min(d.caret, text.size());
        // No scroll position is stored; each paint drops characters from the left until the part
        // before the caret fits. With characters 10 pixels wide, a box 54 wide and the caret at 8,
        // room is 50 and first stops at 3.
        while (first < caret &&
               activeHost().measureText(std::string_view(text).substr(first, caret - first)).cx >
                   room) {
            first = nextBoundary(text, first);
        }
        RECT tr{rc.left + 2, rc.top, rc.right - 2, rc.bottom};
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkMode(hdc, TRANSPARENT);
        std::string shown = text.substr(first);
        DrawTextA(hdc, shown.c_str(), static_cast<int>(shown.size()), &tr,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        // The caret is a plain line drawn by the control itself, and only while it has the focus.
        if (GetFocus() == hwnd) {
            LONG x =
                tr.left +
                activeHost().measureText(std::string_view(text).substr(first, caret - first)).cx;
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
            HGDIOBJ old = SelectObject(hdc, pen);
            drawLine(hdc, x, rc.top + 2, x, rc.bottom - 2);
            // The old pen goes back first, because GDI does not delete an object that is still
            // selected into a device context.
            SelectObject(hdc, old);
            DeleteObject(pen);
        }
    }
    EndPaint(hwnd, &ps);
}

std::size_t positionAt(HWND hwnd, int x)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr) {
        return 0;
    }
    const std::string& text = w->title;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = nextBoundary(text, pos);
        // The midpoint of the character decides whether the position before or after it is chosen.
        // With characters 10 pixels wide the midpoints are 7, 17 and 27, so x = 12 gives position
        // 1.
        LONG mid = 2 + (activeHost().measureText(std::string_view(text).substr(0, pos)).cx +
                        activeHost().measureText(std::string_view(text).substr(0, next)).cx) /
                           2;
        if (x < mid) {
            break;
        }
        pos = next;
    }
    return pos;
}

}  // namespace

LRESULT CALLBACK editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        if (Window* w = findWindow(hwnd)) {
            w->classData = std::make_shared<EditData>();
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    EditData* d = dataOf<EditData>(hwnd);
    Window* w = findWindow(hwnd);
    // Messages that find no window or no EditData get default handling, so the cases below may use
    // both pointers.
    if (d == nullptr || w == nullptr) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            // A null pointer counts as empty text. The digit, length and width rules are not
            // applied here; they restrict input, not what the program sets.
            w->title = text != nullptr ? text : "";
            d->anchor = d->caret = 0;
            notifyWindowChanged(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            notifyParent(hwnd, EN_CHANGE);
            return TRUE;
        }
        case WM_CHAR: {
            // Kept unsigned because std::isdigit is undefined for negative values, which bytes
            // above 0x7F could become as plain char.
            const auto c = static_cast<unsigned char>(wParam & 0xFF);
            if (c == '\b') {
                // With nothing selected, Backspace selects the previous character and then deletes
                // the selection. At position 0 the two offsets stay equal, so there is no change
                // and no EN_CHANGE.
                if (d->anchor == d->caret) {
                    d->anchor = prevBoundary(w->title, d->caret);
                }
                if (d->anchor != d->caret) {
                    replaceSelection(hwnd, *d, "");
                }
                return 0;
            }
            if (c < 0x20 || c == 0x7F) {
                return 0;  // Enter, Escape, Tab and other controls insert nothing
            }
            if ((w->style & ES_NUMBER) != 0 && !std::isdigit(c)) {
                return 0;  // digits only
            }
            const char ch = static_cast<char>(c);
            // A refused character is simply dropped. Each message inserts one byte, so a multibyte
            // UTF-8 character takes several messages.
            replaceSelection(hwnd, *d, std::string_view(&ch, 1));
            return 0;
        }
        case WM_KEYDOWN: {
            const bool shift = (currentKeyState() & KEY_SHIFT) != 0;
            const std::string& text = w->title;
            std::size_t caret = d->caret;
            switch (wParam) {
                case VK_RETURN:
                case VK_ESCAPE:
                    // In a dialog Enter asks for IDOK and Escape for IDCANCEL; what
                    // happens then is the dialog procedure's business.
                    if (isDialogWindow(w->parent)) {
                        // dialogKey leaves these two keys to edit controls, so the request has to
                        // come from here. The handler returns right after it, without using d or w
                        // again, since the dialog procedure may have run any code.
                        SendMessageA(w->parent, WM_COMMAND, wParam == VK_RETURN ? IDOK : IDCANCEL,
                                     0);
                    }
                    return 0;
                case VK_LEFT:
                    caret = prevBoundary(text, caret);
                    break;
                case VK_RIGHT:
                    caret = nextBoundary(text, caret);
                    break;
                case VK_HOME:
                    caret = 0;
                    break;
                case VK_END:
                    caret = text.size();
                    break;
                case VK_DELETE:
                    // Works like Backspace but moves the caret forward instead of the anchor;
                    // replaceSelection then puts both at the lower offset.
                    if (d->anchor == d->caret) {
                        d->caret = nextBoundary(text, d->caret);
                    }
                    if (d->anchor != d->caret) {
                        replaceSelection(hwnd, *d, "");
                    }
                    return 0;
                default:
                    return 0;
            }
            d->caret = caret;
            // Shift leaves the anchor in place and so extends the selection: from caret and anchor
            // 1 in "abc", Shift+Right selects "b".
            if (!shift) {
                d->anchor = caret;
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            // SetFocus sends messages that can run other code, so the data is looked up again
            // instead of trusting d.
            if (EditData* again = dataOf<EditData>(hwnd)) {
                again->caret = again->anchor = positionAt(hwnd, GET_X_LPARAM(lParam));
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Repainted because editPaint shows the caret line only with the focus.
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case EM_SETSEL: {
            // The cast through a signed type turns an all-ones wParam back into -1. focusControl
            // sends 0 and -1, which puts the anchor at 0 and the caret at the end, selecting
            // everything.
            const auto start = static_cast<long long>(static_cast<std::intptr_t>(wParam));
            const auto end = static_cast<long long>(lParam);
            const std::size_t size = w->title.size();
            if (start < 0) {
                d->anchor = d->caret;  // -1: no selection, the caret stays
            } else {
                d->anchor = utf8Prefix(w->title, static_cast<std::size_t>(start));
                d->caret = end < 0 ? size : utf8Prefix(w->title, static_cast<std::size_t>(end));
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        case EM_GETSEL: {
            const auto from = static_cast<DWORD>(std::min(d->anchor, d->caret));
            const auto to = static_cast<DWORD>(std::max(d->anchor, d->caret));
            if (wParam != 0) {
                *reinterpret_cast<DWORD*>(wParam) = from;
            }
            if (lParam != 0) {
                *reinterpret_cast<DWORD*>(lParam) = to;
            }
            // MAKELPARAM keeps 16 bits of each offset, so positions above 65535 arrive whole only
            // through the pointers.
            return static_cast<LRESULT>(MAKELPARAM(from, to));
        }
        case EM_LIMITTEXT:
            // Zero selects a very large limit instead of forbidding input. Text already present is
            // not shortened.
            d->limit = wParam == 0 ? static_cast<std::size_t>(0x7FFFFFFE)
                                   : static_cast<std::size_t>(wParam);
            return 0;
        case WM_PAINT:
            editPaint(hwnd, *d);
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace controls

using controls::dataOf;
using controls::EditData;
using controls::notifyParent;

// On failure `out` is left untouched. On success selStart is never greater than selEnd, whichever
// way the selection was made.
bool editState(HWND hwnd, EditState& out)
{
    if (controlKind(hwnd) != ControlKind::Edit) {
        return false;
    }
    Window* w = findWindow(hwnd);
    EditData* d = dataOf<EditData>(hwnd);
    if (w == nullptr || d == nullptr) {
        return false;
    }
    out.text = w->title;
    out.selStart = std::min(d->anchor, d->caret);
    out.selEnd = std::max(d->anchor, d->caret);
    out.numbersOnly = (w->style & ES_NUMBER) != 0;
    out.autoHScroll = (w->style & ES_AUTOHSCROLL) != 0;
    return true;
}

// Takes the complete new text from the host, not a single edit. A false result means that nothing
// was changed and no EN_CHANGE was sent.
bool hostEditTextChanged(HWND hwnd, std::string_view text)
{
    if (controlKind(hwnd) != ControlKind::Edit || inputBlocked(hwnd) || !IsWindowEnabled(hwnd)) {
        return false;
    }
    Window* w = findWindow(hwnd);
    EditData* d = dataOf<EditData>(hwnd);
    if (w == nullptr || d == nullptr) {
        return false;
    }
    // Empty text passes the digit test, since all_of is true for an empty range, so a number field
    // can be cleared.
    if ((w->style & ES_NUMBER) != 0 && !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        return false;
    }
    if (text.size() > d->limit) {
        return false;
    }
    w->title = std::string(text);
    // The caret goes to the end here, while WM_SETTEXT puts it at the start.
    d->anchor = d->caret = w->title.size();
    notifyWindowChanged(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    notifyParent(hwnd, EN_CHANGE);
    return true;
}

}  // namespace vorn::platform
