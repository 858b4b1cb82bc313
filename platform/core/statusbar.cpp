// The status bar control "msctls_statusbar32": parts with right edges, a text
// and a drawing type per part, docked along the bottom of its parent.
#include "platform/core/statusbar.h"

#include "platform/core/controls.h"
#include "platform/core/internal.h"

#include <algorithm>
#include <memory>

namespace vorn::platform {

namespace {

// Keeps a status bar's parts in the classData of its window record and turns the control's
// messages into layout, text and painting. WM_NCCREATE attaches the data, and later messages reach
// it through dataOf; without it they fall to DefWindowProcA. SB_SETPARTS and SB_SETTEXTA change
// the parts and invalidate the bar, and paint then draws what statusBarParts lays out, the same
// layout the hosts read. InitCommonControls registers the class, which has to happen before a bar
// can be created by its name.
constexpr const char* kStatusClass = "msctls_statusbar32";
constexpr int kMaxParts = 256;

struct Part {
    // A negative edge means the bar's full width. It is stored unresolved, so the part follows the
    // bar when it is resized.
    int right = -1;
    std::string text;
    WORD type = 0;
};

struct StatusData {
    // A new bar already has one full-width part, so text can be set at index 0 before any
    // SB_SETPARTS.
    std::vector<Part> parts = std::vector<Part>(1);
    // True while dock moves the bar. The move can send WM_SIZE back to statusProc, which calls
    // dock again; the flag ends that recursion.
    bool docking = false;
};

// classData carries no type of its own, so the control kind is checked before the cast. The record
// owns the result: don't keep the pointer across calls that may destroy the window.
StatusData* dataOf(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr || w->classData == nullptr || controlKind(hwnd) != ControlKind::StatusBar) {
        return nullptr;
    }
    return static_cast<StatusData*>(w->classData.get());
}

// Text height plus 6 pixels: a measured 13 gives 19, and a host that measures nothing gives 16 + 6
// = 22.
int barHeight()
{
    const SIZE s = activeHost().measureText("Xg");
    return static_cast<int>(s.cy > 0 ? s.cy : 16) + 6;
}

// Full width of the parent's client area, a fixed height, at its bottom.
void dock(HWND hwnd, StatusData& d)
{
    Window* w = findWindow(hwnd);
    if (w == nullptr || w->parent == nullptr || d.docking) {
        return;
    }
    Window* p = findWindow(w->parent);
    if (p == nullptr) {
        return;
    }
    const SIZE area = clientSize(*p);
    const int h = barHeight();
    d.docking = true;
    // In a parent area of 400 by 300 with a height of 19, the bar lands at y 281 and is 400 wide.
    MoveWindow(hwnd, 0, static_cast<int>(area.cy) - h, static_cast<int>(area.cx), h, TRUE);
    // The move can run window procedures, so the data is looked up afresh instead of trusting d.
    if (StatusData* again = dataOf(hwnd)) {
        again->docking = false;
    }
}

constexpr LONG kGripWidth = 14;

// With a grip on a bar 200 wide, a part from 100 to 200 gets text from 104 to 186 rather than 198.
// A part from 190 to 200 would end before it starts, so its right side is raised to 194 and the
// rectangle is empty, never inverted.
RECT statusTextRect(LONG left, LONG right, const RECT& bar, bool grip)
{
    RECT tr{left + 4, bar.top + 2, right - 2, bar.bottom};
    if (grip) {
        tr.right = std::min(tr.right, bar.right - kGripWidth);
    }
    tr.right = std::max(tr.right, tr.left);
    return tr;
}

void paint(HWND hwnd)
{
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc == nullptr) {
        return;
    }
    RECT rc{};
    GetClientRect(hwnd, &rc);
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    const COLORREF shadow = RGB(128, 128, 128);
    const COLORREF light = RGB(255, 255, 255);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    Window* w = findWindow(hwnd);
    for (const StatusPart& part : statusBarParts(hwnd)) {
        RECT pr{part.left, rc.top + 2, part.right, rc.bottom};
        // Edges need not ascend: after an edge of 100, one of 80 gives a part from 100 to 80,
        // which is not drawn.
        if (pr.right <= pr.left) {
            continue;
        }
        // SBT_NOBORDERS wins over SBT_POPOUT when both are set.
        if ((part.type & SBT_NOBORDERS) == 0) {
            if ((part.type & SBT_POPOUT) != 0) {
                drawEdgeFrame(hdc, pr, light, shadow);
            } else {
                drawEdgeFrame(hdc, pr, shadow, light);  // sunken
            }
        }
        // Each part writes inside itself only, the size grip left free, and
        // a text too long for it ends in an ellipsis.
        RECT tr = part.textRect;
        DrawTextA(hdc, part.text.c_str(), static_cast<int>(part.text.size()), &tr,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    if (w != nullptr && (w->style & SBARS_SIZEGRIP) != 0) {
        // Three diagonal strokes in the bottom right corner.
        HPEN pen = CreatePen(PS_SOLID, 1, shadow);
        HGDIOBJ old = SelectObject(hdc, pen);
        // The strokes lie 4 pixels apart; the longest starts 13 pixels from the right edge, inside
        // the width that statusTextRect keeps free.
        for (int k = 1; k <= 3; ++k) {
            MoveToEx(hdc, rc.right - 1, rc.bottom - 1 - 4 * k, nullptr);
            LineTo(hdc, rc.right - 1 - 4 * k, rc.bottom - 1);
        }
        // A pen must not be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(hdc, old);
        DeleteObject(pen);
    }
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK statusProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        if (Window* w = findWindow(hwnd)) {
            // Attached this early because WM_CREATE already needs the data to dock the bar.
            w->classData = std::make_shared<StatusData>();
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    StatusData* d = dataOf(hwnd);
    if (d == nullptr) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
        case WM_CREATE:
            dock(hwnd, *d);
            return 0;
        case WM_SIZE:
            // The parent sends WM_SIZE after it has been resized: dock again.
            dock(hwnd, *d);
            return 0;
        case SB_SETPARTS: {
            const int count = static_cast<int>(wParam);
            const int* edges = reinterpret_cast<const int*>(lParam);
            // Checked before anything changes, so a refused call leaves the old parts in place.
            if (count <= 0 || count > kMaxParts || edges == nullptr) {
                return FALSE;
            }
            std::vector<Part> parts(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                parts[static_cast<std::size_t>(i)].right = edges[i];
                // Text and type carry over by index: going from three parts to two drops the
                // third's text, and added parts start empty.
                if (static_cast<std::size_t>(i) < d->parts.size()) {
                    parts[static_cast<std::size_t>(i)].text =
                        d->parts[static_cast<std::size_t>(i)].text;
                    parts[static_cast<std::size_t>(i)].type =
                        d->parts[static_cast<std::size_t>(i)].type;
                }
            }
            d->parts = std::move(parts);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case SB_GETPARTS: {
            const int count = static_cast<int>(wParam);
            int* edges = reinterpret_cast<int*>(lParam);
            if (edges != nullptr) {
                // Copies no more edges than the caller has room for or the bar has parts. The
                // result is the full number of parts either way, so a null array just asks for the
                // count.
                for (int i = 0; i < count && static_cast<std::size_t>(i) < d->parts.size(); ++i) {
                    edges[i] = d->parts[static_cast<std::size_t>(i)].right;
                }
            }
            return static_cast<LRESULT>(d->parts.size());
        }
        case SB_SETTEXTA: {
            // The low byte is the index and the next byte the drawing type: 0x0102 addresses part
            // 2 with type 0x0100.
            const std::size_t index = wParam & 0xFF;
            if (index >= d->parts.size()) {
                return FALSE;
            }
            const char* text = reinterpret_cast<const char*>(lParam);
            d->parts[index].text = text != nullptr ? text : "";
            d->parts[index].type = static_cast<WORD>(wParam & 0xFF00);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case SB_GETTEXTLENGTHA:
        case SB_GETTEXTA: {
            const std::size_t index = wParam & 0xFF;
            if (index >= d->parts.size()) {
                return 0;
            }
            const Part& p = d->parts[index];
            if (msg == SB_GETTEXTA && lParam != 0) {
                // The message carries no buffer size: the caller sizes the buffer
                // with SB_GETTEXTLENGTH first, as the control's callers must.
                char* out = reinterpret_cast<char*>(lParam);
                // std::string::copy writes no terminator, so the buffer needs one byte more than
                // the length.
                p.text.copy(out, p.text.size());
                out[p.text.size()] = '\0';
            }
            // Length in the low word, type in the high word: 5 characters of type 0x0100 give
            // 0x01000005.
            return static_cast<LRESULT>(MAKELPARAM(static_cast<unsigned>(p.text.size()), p.type));
        }
        case WM_PAINT:
            paint(hwnd);
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

// Each part starts where the one before it ended: edges 100 and -1 on a bar 300 wide give 0 to 100
// and 100 to 300. The result is a copy, so it stays valid when the bar changes but does not follow
// it.
std::vector<StatusPart> statusBarParts(HWND hwnd)
{
    std::vector<StatusPart> out;
    StatusData* d = dataOf(hwnd);
    Window* w = findWindow(hwnd);
    if (d == nullptr || w == nullptr) {
        return out;
    }
    const SIZE size = clientSize(*w);
    const LONG width = size.cx;
    const RECT bar{0, 0, size.cx, size.cy};
    const bool grip = (w->style & SBARS_SIZEGRIP) != 0;
    LONG left = 0;
    for (const Part& p : d->parts) {
        StatusPart sp;
        sp.left = left;
        sp.right = p.right < 0 ? width : p.right;
        sp.textRect = statusTextRect(sp.left, sp.right, bar, grip);
        sp.rightEdge = p.right;
        sp.text = p.text;
        sp.type = p.type;
        out.push_back(sp);
        left = sp.right;
    }
    return out;
}

}  // namespace vorn::platform

using namespace vorn::platform;

void InitCommonControls()
{
    // Repeated calls are harmless: once the class is found, nothing is registered again.
    if (findClass(kStatusClass) != nullptr) {
        return;
    }
    // Registering must not disturb the last-error value the caller reads next.
    const DWORD saved = GetLastError();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = statusProc;
    // A system colour index plus one stands for a brush in this field.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kStatusClass;
    registerClassRecord(wc, true);
    SetLastError(saved);
}
