// Device contexts and drawing objects. A context keeps the state (pen, brush,
// colours, background mode, current position) and draws through the host's
// canvas of its window.
#include "platform/core/basics.h"
#include "platform/core/state.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

namespace vorn::platform {
namespace {

enum class Kind { Pen, Brush, Font };

// One flat record serves the three kinds, and kind tells which fields count: pen and nullPen for a
// pen, color and nullBrush for a brush. A font has nothing beyond its kind.
struct GdiObject {
    Kind kind = Kind::Pen;
    Pen pen;
    bool nullPen = false;
    COLORREF color = 0;
    bool nullBrush = false;
};

// The pen is held both as a handle, to give back from SelectObject, and as a value, which LineTo
// draws with. Brush and font are held as handles only; FillRect takes its brush as an argument and
// does not look at the selected one.
struct DeviceContext {
    HWND hwnd = nullptr;
    std::unique_ptr<Canvas> canvas;
    bool forPaint = false;
    HGDIOBJ pen = nullptr;
    Pen penValue;
    bool nullPen = false;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    POINT pos{0, 0};
    RECT clip{};  // the part that drawing may change (GetClipBox)
};

// Stock objects and system colour brushes live at fixed numbers that no
// created object takes; COLOR_x + 1 values (1 to 31) name system colours.
constexpr std::uintptr_t kStockBase = 0x7F000;
// The ranges must stay apart, since a handle's number alone tells what it is: stock objects lie
// from 0x7F000 to 0x7F01F, these brushes from 0x7F100 to 0x7F11E, and created objects start at
// 0x200000.
constexpr std::uintptr_t kSysBrushBase = 0x7F100;
constexpr int kSysColorCount = 31;

// Owns the created objects and the open contexts. Both counters go on rising, even across
// resetGdi, so a handle kept too long is not taken for a newer object.
struct GdiState {
    std::unordered_map<std::uintptr_t, GdiObject> objects;
    std::unordered_map<std::uintptr_t, std::unique_ptr<DeviceContext>> dcs;
    std::uintptr_t nextObject = 0x200000;
    std::uintptr_t nextDC = 0x300000;
    // The context found last: a painting asks for the same one at every
    // call. Forgotten when it is released.
    std::uintptr_t lastDCKey = 0;
    // Borrowed from dcs. It stays good when the map grows, because the map moves only its owning
    // pointers and not the contexts themselves.
    DeviceContext* lastDC = nullptr;
};

GdiState& gdi()
{
    static GdiState g;
    return g;
}

// Indexed by the COLOR_x value, so the order matters: the unused entry at 25 keeps COLOR_HOTLIGHT
// at 26 and those after it in place.
constexpr COLORREF kSysColors[kSysColorCount] = {
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
    RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
    RGB(240, 240, 240),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(100, 100, 100),  // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
    RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
    RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
    RGB(171, 171, 171),  // COLOR_APPWORKSPACE
    RGB(0, 120, 215),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240),  // COLOR_BTNFACE
    RGB(160, 160, 160),  // COLOR_BTNSHADOW
    RGB(109, 109, 109),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105),  // COLOR_3DDKSHADOW
    RGB(227, 227, 227),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(0, 0, 0),        // (unused)
    RGB(0, 102, 204),    // COLOR_HOTLIGHT
    RGB(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 120, 215),    // COLOR_MENUHILIGHT
    RGB(240, 240, 240),  // COLOR_MENUBAR
};

HGDIOBJ toHandle(std::uintptr_t v)
{
    return reinterpret_cast<HGDIOBJ>(v);
}
std::uintptr_t fromHandle(HGDIOBJ h)
{
    return reinterpret_cast<std::uintptr_t>(h);
}

// The stock object of that index, if it is one.
bool stockObject(int index, GdiObject* out)
{
    GdiObject o;
    switch (index) {
        case WHITE_BRUSH:
            o.kind = Kind::Brush;
            o.color = RGB(255, 255, 255);
            break;
        case 1:  // LTGRAY_BRUSH
            o.kind = Kind::Brush;
            o.color = RGB(192, 192, 192);
            break;
        case 2:  // GRAY_BRUSH
            o.kind = Kind::Brush;
            o.color = RGB(128, 128, 128);
            break;
        case 3:  // DKGRAY_BRUSH
            o.kind = Kind::Brush;
            o.color = RGB(64, 64, 64);
            break;
        case BLACK_BRUSH:
            o.kind = Kind::Brush;
            o.color = RGB(0, 0, 0);
            break;
        case NULL_BRUSH:
            o.kind = Kind::Brush;
            o.nullBrush = true;
            break;
        case WHITE_PEN:
            o.kind = Kind::Pen;
            o.pen = Pen{PS_SOLID, 1, RGB(255, 255, 255)};
            break;
        case BLACK_PEN:
            o.kind = Kind::Pen;
            o.pen = Pen{PS_SOLID, 1, RGB(0, 0, 0)};
            break;
        case NULL_PEN:
            o.kind = Kind::Pen;
            o.pen = Pen{PS_NULL, 1, RGB(0, 0, 0)};
            o.nullPen = true;
            break;
        case 10:  // OEM_FIXED_FONT
        case 11:  // ANSI_FIXED_FONT
        case 12:  // ANSI_VAR_FONT
        case SYSTEM_FONT:
        case 14:  // DEVICE_DEFAULT_FONT
        case 16:  // SYSTEM_FIXED_FONT
        case DEFAULT_GUI_FONT:
            o.kind = Kind::Font;
            break;
        // The gaps in the numbering, such as 9 and 15, end here, and the caller's object is left
        // untouched.
        default:
            return false;
    }
    // GetStockObject and isStockHandle pass null, as they only ask whether the index exists.
    if (out != nullptr) {
        *out = o;
    }
    return true;
}

// Narrower than lookup: the COLOR_x + 1 values are not accepted here, so DeleteObject looks for
// them among the created objects, finds none and fails with ERROR_INVALID_HANDLE.
bool isStockHandle(HGDIOBJ h)
{
    const std::uintptr_t v = fromHandle(h);
    if (v >= kStockBase && v < kStockBase + 0x20) {
        return stockObject(static_cast<int>(v - kStockBase), nullptr);
    }
    return v >= kSysBrushBase && v < kSysBrushBase + kSysColorCount;
}

// Any kind of object handle: created, stock, system colour brush or a
// COLOR_x + 1 value.
bool lookup(HGDIOBJ h, GdiObject* out)
{
    // Fixed number ranges are tried before the map of created objects. A brush handle of 6, which
    // is COLOR_WINDOW + 1, gives entry 5 of the table, white. The system colour branches fill in
    // only the brush fields, so callers pass a fresh GdiObject.
    const std::uintptr_t v = fromHandle(h);
    if (v >= 1 && v <= static_cast<std::uintptr_t>(kSysColorCount)) {
        out->kind = Kind::Brush;
        out->color = kSysColors[v - 1];
        out->nullBrush = false;
        return true;
    }
    if (v >= kStockBase && v < kStockBase + 0x20) {
        return stockObject(static_cast<int>(v - kStockBase), out);
    }
    if (v >= kSysBrushBase && v < kSysBrushBase + kSysColorCount) {
        out->kind = Kind::Brush;
        out->color = kSysColors[v - kSysBrushBase];
        out->nullBrush = false;
        return true;
    }
    auto it = gdi().objects.find(v);
    if (it == gdi().objects.end()) {
        return false;
    }
    *out = it->second;
    return true;
}

// Sets ERROR_INVALID_HANDLE itself when the handle is unknown, so callers just return their own
// failure value. The pointer is good until the context is released.
DeviceContext* findDC(HDC hdc)
{
    GdiState& g = gdi();
    const auto k = reinterpret_cast<std::uintptr_t>(hdc);
    // Key 0 means that nothing is remembered. Without the second test a null handle would match it
    // and come back as a null context with no error set.
    if (k == g.lastDCKey && k != 0) {
        return g.lastDC;
    }
    auto it = g.dcs.find(k);
    if (it == g.dcs.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    g.lastDCKey = k;
    g.lastDC = it->second.get();
    return it->second.get();
}

// Stores a copy under the next free number; the entry lives until DeleteObject or resetGdi removes
// it.
HGDIOBJ newObject(const GdiObject& o)
{
    GdiState& g = gdi();
    const std::uintptr_t v = g.nextObject++;
    g.objects.emplace(v, o);
    return toHandle(v);
}

// The text is a view into the caller's string, not a copy, so a line must not outlive that string.
struct TextLine {
    std::string_view text;
    SIZE size{};
};

// Gives at least one line, even for empty text, and a newline at the end adds an empty last line:
// "a\r\nb\n" becomes "a", "b" and "". With singleLine the text stays whole, line breaks included.
std::vector<TextLine> splitLines(Canvas& canvas, std::string_view text, bool singleLine)
{
    std::vector<TextLine> lines;
    if (singleLine) {
        lines.push_back(TextLine{text, canvas.measureText(text)});
        return lines;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        std::string_view part =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!part.empty() && part.back() == '\r') {
            part.remove_suffix(1);
        }
        lines.push_back(TextLine{part, canvas.measureText(part)});
        if (nl == std::string_view::npos) {
            break;
        }
        start = nl + 1;
    }
    return lines;
}

// A byte count may end inside a UTF-8 character: the partial character is
// not drawn.
// The longest start of `text`, cut at a character boundary, that is at most
// `room` wide, with "…" after it when `ellipsis` (and the ellipsis alone
// when nothing more fits; nothing when not even that does).
std::string fittingText(Canvas& canvas, std::string_view text, long long room, bool ellipsis)
{
    static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
    std::vector<std::size_t> ends;  // the ends of the whole characters
    for (std::size_t i = 1; i <= text.size(); ++i) {
        // A byte whose top two bits are 10 continues a UTF-8 character, so a character ends where
        // the next byte is not of that form. The three bytes of "aé" give the ends 1 and 3.
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ends.push_back(i);
        }
    }
    auto candidate = [&](std::size_t count) {
        std::string t(text.substr(0, count == 0 ? 0 : ends[count - 1]));
        if (ellipsis) {
            t += kEllipsis;
        }
        return t;
    };
    // The widths grow with the characters kept: the most that fit, by halves.
    std::size_t low = 0;
    std::size_t high = ends.size();
    while (low < high) {
        // Rounded up, because low = mid would otherwise make no progress once the two are one
        // apart. With four characters of width 10, a room of 25 and no ellipsis, mid is 2 (20
        // fits, low becomes 2), then 3 (30 does not, high becomes 2), and two characters stay.
        const std::size_t mid = (low + high + 1) / 2;
        if (canvas.measureText(candidate(mid)).cx <= room) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    std::string best = candidate(low);
    // The search does not measure a count of 0, so the ellipsis standing alone still has to be
    // checked against the room here.
    if (low == 0 && (!ellipsis || canvas.measureText(best).cx > room)) {
        return {};
    }
    return best;
}

// Steps back over the continuation bytes to the byte before them, whose high bits tell how long
// the character should be, and cuts only when bytes are missing. For "a" followed by E2 82, the
// lead E2 needs three bytes and only two are there, so "a" is left. A complete last character is
// kept.
std::string_view wholeCharacters(std::string_view s)
{
    std::size_t i = s.size();
    std::size_t back = 0;
    while (i > 0 && back < 4 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++back;
    }
    // Empty text, or up to four continuation bytes with no lead before them, is returned
    // unchanged.
    if (i == 0) {
        return s;
    }
    const unsigned char lead = static_cast<unsigned char>(s[i - 1]);
    std::size_t need = 1;
    if ((lead & 0xE0) == 0xC0) {
        need = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        need = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        need = 4;
    }
    if (need > 1 && back + 1 < need) {
        return s.substr(0, i - 1);
    }
    return s;
}

}  // namespace

namespace detail {

// Takes over the canvas. A null one is replaced by the null canvas, so the drawing calls use
// dc->canvas without a test. The context starts with stock objects selected, so the first
// SelectObject of each kind has a valid handle to return.
HDC createDC(HWND hwnd, std::unique_ptr<Canvas> canvas, bool forPaint, const RECT& clip)
{
    GdiState& g = gdi();
    auto dc = std::make_unique<DeviceContext>();
    dc->hwnd = hwnd;
    dc->clip = clip;
    dc->canvas = canvas != nullptr ? std::move(canvas) : makeNullCanvas();
    dc->forPaint = forPaint;
    dc->pen = toHandle(kStockBase + BLACK_PEN);
    // Must describe the same pen as the handle above, because LineTo reads this copy and does not
    // look the handle up.
    dc->penValue = Pen{PS_SOLID, 1, RGB(0, 0, 0)};
    dc->brush = toHandle(kStockBase + WHITE_BRUSH);
    dc->font = toHandle(kStockBase + SYSTEM_FONT);
    const std::uintptr_t v = g.nextDC++;
    g.dcs.emplace(v, std::move(dc));
    return reinterpret_cast<HDC>(v);
}

// Hands back the window and the paint flag, which are gone once the context is erased; either
// pointer may be null. An unknown handle gives false, with both outputs untouched and no last
// error set.
bool releaseDC(HDC hdc, HWND* owner, bool* forPaint)
{
    GdiState& g = gdi();
    auto it = g.dcs.find(reinterpret_cast<std::uintptr_t>(hdc));
    if (it == g.dcs.end()) {
        return false;
    }
    if (owner != nullptr) {
        *owner = it->second->hwnd;
    }
    if (forPaint != nullptr) {
        *forPaint = it->second->forPaint;
    }
    // The canvas goes before the caller presents the window.
    std::unique_ptr<DeviceContext> dc = std::move(it->second);
    g.dcs.erase(it);
    // Without this, findDC would go on answering the released handle with a pointer to a destroyed
    // context.
    if (g.lastDCKey == reinterpret_cast<std::uintptr_t>(hdc)) {
        g.lastDCKey = 0;
        g.lastDC = nullptr;
    }
    dc.reset();
    return true;
}

// Destroys the contexts together with their canvases. The remembered context must be forgotten as
// well, since it points into the map just cleared.
void resetGdi()
{
    gdi().dcs.clear();
    gdi().objects.clear();
    gdi().lastDCKey = 0;
    gdi().lastDC = nullptr;
}

}  // namespace detail
}  // namespace vorn::platform

using namespace vorn::platform;

HPEN CreatePen(int style, int width, COLORREF color)
{
    // The accepted styles run from PS_SOLID, which is 0, to 6.
    if (style < PS_SOLID || style > 6) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    GdiObject o;
    o.kind = Kind::Pen;
    // A negative width becomes 1, while 0 is kept as given. The colour loses its top byte, so only
    // red, green and blue are stored.
    o.pen = Pen{style, width < 0 ? 1 : width, color & 0x00FFFFFF};
    o.nullPen = style == PS_NULL;
    return newObject(o);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    GdiObject o;
    o.kind = Kind::Brush;
    o.color = color & 0x00FFFFFF;
    return newObject(o);
}

// The handle is computed, not allocated: the index is added to the base. That also keeps
// WHITE_BRUSH, whose index is 0, from becoming a null handle.
HGDIOBJ GetStockObject(int object)
{
    if (!stockObject(object, nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return toHandle(kStockBase + static_cast<std::uintptr_t>(object));
}

// The object's kind decides which of the three selections is replaced, and the handle returned is
// the former one of that same kind. Callers keep it to restore the context later; if that object
// has been deleted meanwhile, selecting it again fails in lookup.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    DeviceContext* dc = findDC(hdc);
    if (dc == nullptr) {
        return nullptr;
    }
    GdiObject o;
    if (object == nullptr || !lookup(object, &o)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ previous = nullptr;
    switch (o.kind) {
        case Kind::Pen:
            previous = dc->pen;
            dc->pen = object;
            // The context keeps its own copy: deleting the pen later cannot
            // leave it drawing with a dead object.
            dc->penValue = o.pen;
            dc->nullPen = o.nullPen;
            break;
        case Kind::Brush:
            previous = dc->brush;
            dc->brush = object;
            break;
        case Kind::Font:
            previous = dc->font;
            dc->font = object;
            break;
    }
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Stock objects and system brushes are not in the map, so they are answered first: deleting
    // one succeeds and changes nothing.
    if (isStockHandle(object)) {
        return TRUE;
    }
    // There is no check whether a context still has the object selected. The context then keeps
    // the dead handle, but a pen goes on drawing from its copied value.
    if (gdi().objects.erase(fromHandle(object)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

int GetClipBox(HDC hdc, RECT* rect)
{
    DeviceContext* dc = findDC(hdc);
    if (dc == nullptr || rect == nullptr) {
        // For a bad context findDC has already set the error, so only the null rectangle needs one
        // here.
        if (dc != nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
        }
        return ERROR;
    }
    *rect = dc->clip;
    return emptyRect(*rect) ? NULLREGION : SIMPLEREGION;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous)
{
    DeviceContext* dc = findDC(hdc);
    if (dc == nullptr) {
        return FALSE;
    }
    if (previous != nullptr) {
        *previous = dc->pos;
    }
    dc->pos = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    DeviceContext* dc = findDC(hdc);
    if (dc == nullptr) {
        return FALSE;
    }
    if (!dc->nullPen) {
        dc->canvas->line(dc->pos.x, dc->pos.y, x, y, dc->penValue);
    }
    // The position moves even when a null pen draws nothing, so the next segment still starts at
    // the right point.
    dc->pos = POINT{x, y};
    return TRUE;
}

namespace {
// Sets one of the context's colours, its top byte dropped, and answers the
// one it had (CLR_INVALID for a bad context).
COLORREF replaceColor(HDC hdc, COLORREF DeviceContext::*which, COLORREF color)
{
    DeviceContext* dc = findDC(hdc);
    if (dc == nullptr) {
        // Cannot be mistaken for a former colour, because stored colours have a top byte of 0.
        return 0xFFFFFFFF;  // CLR_INVALID
    }
    const COLORREF old = dc->*which;
    dc->*which = color & 0x00FFFFFF;
    return old;
}
}  // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    return replaceColor(hdc, &DeviceContext::textColor, color);
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    return replaceColor(hdc, &DeviceContext::bkColor, color);
}

int SetBkMode(HDC hdc, int mode)
{
    DeviceContext* dc = findDC(hdc);
    if (dc == nullptr) {
        return 0;
    }
    // Neither mode has the value 0, so a return of 0 can only mean failure.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

// Splits the text into measured lines, then either reports their extent (DT_CALCRECT) or draws
// them from top to bottom. Both ways return the height of the lines together, whether or not it
// fits the rectangle.
int DrawTextA(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format)
{
    DeviceContext* dc = findDC(hdc);
    if (dc == nullptr) {
        return 0;
    }
    if (text == nullptr || rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A count of -1 means NUL-terminated; a count never reads past a NUL.
    const std::size_t len =
        count < 0 ? std::strlen(text) : ::strnlen(text, static_cast<std::size_t>(count));
    // Cut before measuring, so that DT_CALCRECT and drawing work with the same characters.
    const std::string_view all = wholeCharacters(std::string_view(text, len));
    const std::vector<TextLine> lines = splitLines(*dc->canvas, all, (format & DT_SINGLELINE) != 0);
    long long width = 0;
    long long height = 0;
    for (const TextLine& l : lines) {
        width = std::max<long long>(width, l.size.cx);
        height += l.size.cy;
    }
    // Left and top stay, while right and bottom are overwritten, even if the rectangle shrinks:
    // with left at 10 and a widest line of 80, right becomes 90. Nothing is drawn.
    if ((format & DT_CALCRECT) != 0) {
        rect->right = clampLong(std::int64_t{rect->left} + width);
        rect->bottom = clampLong(std::int64_t{rect->top} + height);
        return static_cast<int>(std::min<long long>(height, INT_MAX));
    }
    long long y = rect->top;
    if ((format & DT_SINGLELINE) != 0) {
        // Vertical placement applies to DT_SINGLELINE only; other text starts at the top. A height
        // of 12 in a room of 20 starts 4 below the top, and a height of 14 in a room of 10 starts
        // 2 above it. The arithmetic is 64-bit, since the difference of two extreme coordinates
        // does not fit a LONG.
        const long long room = std::int64_t{rect->bottom} - rect->top;
        if ((format & DT_VCENTER) != 0) {
            y += (room - height) / 2;
        } else if ((format & DT_BOTTOM) != 0) {
            y += room - height;
        }
    }
    const long long roomX = std::int64_t{rect->right} - rect->left;
    for (const TextLine& l : lines) {
        // A line wider than the rectangle keeps the whole characters that
        // fit (with DT_END_ELLIPSIS, followed by "…"), so that it never
        // runs over what lies beside the rectangle.
        std::string cut;
        std::string_view shown = l.text;
        SIZE size = l.size;
        if ((format & DT_NOCLIP) == 0 && l.size.cx > roomX) {
            cut = fittingText(*dc->canvas, l.text, roomX, (format & DT_END_ELLIPSIS) != 0);
            // This view points into cut, which is why cut is declared outside the block: it must
            // live until the text is drawn below.
            shown = cut;
            // A cut line is measured again so that centring and right alignment use its new width.
            // If nothing fitted, the width is 0 but the height stays, and the lines below keep
            // their places.
            size = cut.empty() ? SIZE{0, l.size.cy} : dc->canvas->measureText(cut);
        }
        long long x = rect->left;
        if ((format & DT_CENTER) != 0) {
            x += (roomX - size.cx) / 2;
        } else if ((format & DT_RIGHT) != 0) {
            x += roomX - size.cx;
        }
        const RECT box{clampLong(x), clampLong(y), clampLong(x + size.cx),
                       clampLong(y + l.size.cy)};
        if (!shown.empty()) {
            dc->canvas->text(box, shown, dc->textColor, dc->bkColor, dc->bkMode == OPAQUE,
                             (format & DT_CENTER) != 0);
        }
        y += l.size.cy;
    }
    return static_cast<int>(std::min<long long>(height, INT_MAX));
}

// Draws the text in one piece with its top left corner at x, y. Line breaks are not split off as
// in DrawTextA, and the current position is neither used nor moved.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count)
{
    DeviceContext* dc = findDC(hdc);
    if (dc == nullptr) {
        return FALSE;
    }
    if (count < 0 || (text == nullptr && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Null text gets this far only with a count of 0, so strnlen is not called on it. A NUL before
    // count ends the text early.
    const std::string_view s = count == 0
                                   ? std::string_view()
                                   : wholeCharacters(std::string_view(
                                         text, ::strnlen(text, static_cast<std::size_t>(count))));
    const SIZE sz = dc->canvas->measureText(s);
    const RECT box{x, y, clampLong(std::int64_t{x} + sz.cx), clampLong(std::int64_t{y} + sz.cy)};
    dc->canvas->text(box, s, dc->textColor, dc->bkColor, dc->bkMode == OPAQUE, false);
    return TRUE;
}

// Paints with the brush passed in, which may also be a COLOR_x + 1 value since lookup accepts
// those. A null brush or an empty rectangle is valid input: nothing is painted and the result is
// still 1.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    DeviceContext* dc = findDC(hdc);
    if (dc == nullptr) {
        return 0;
    }
    GdiObject o;
    if (rect == nullptr || brush == nullptr || !lookup(brush, &o) || o.kind != Kind::Brush) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!o.nullBrush && rect->right > rect->left && rect->bottom > rect->top) {
        dc->canvas->fillRect(*rect, o.color);
    }
    return 1;
}

DWORD GetSysColor(int index)
{
    if (index < 0 || index >= kSysColorCount) {
        // The same value as black, so a caller cannot tell a bad index from the result.
        return 0;
    }
    return kSysColors[index];
}

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= kSysColorCount) {
        return nullptr;
    }
    // Nothing is created, so calling this repeatedly uses up no handles, and DeleteObject on the
    // result has no effect.
    return toHandle(kSysBrushBase + static_cast<std::uintptr_t>(index));
}
