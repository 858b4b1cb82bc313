// The windowing, graphics, dialog, file and module services that Vorn is
// written against. Everything here is our own declaration of the calls the
// program makes; platform/core implements them on top of a host (Qt for the
// editor, headless for tests and vorn-cli).
//
// Numbers (messages, styles, error codes) are the classic ones, because the
// program's behaviour is defined in terms of them (WM_USER + 1, 61589, ...).
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- base types
using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using CHAR = char;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = WORD;
using COLORREF = DWORD;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using SIZE_T = std::size_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define CALLBACK
#define WINAPI
#define APIENTRY

// Handles are opaque; the layer hands out numbers that are never reused, so a
// stale handle is simply not found.
struct HWND__;
// Each handle kind points to its own incomplete type, so passing an HMENU where an HWND is
// expected does not compile. Pens, brushes and fonts are the exception: all three are aliases of
// HGDIOBJ, so the compiler cannot tell them apart.
struct HINSTANCE__;
struct HMENU__;
struct HDC__;
struct HGDIOBJ__;
struct HICON__;
struct HACCEL__;
using HWND = HWND__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HMENU = HMENU__*;
using HDC = HDC__*;
using HGDIOBJ = HGDIOBJ__*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HICON = HICON__*;
using HCURSOR = HICON;
using HACCEL = HACCEL__*;
using HANDLE = void*;
using HLOCAL = void*;

// All bits set, not null. CreateFileA reports failure with this value, so a plain null test would
// take a failed open for a good handle.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))
// Counts the terminating null, so a buffer of this size holds a path of at most 259 characters.
#define MAX_PATH 260

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
// Right and bottom lie just outside the area, so width is right - left with no + 1: {10, 20, 110,
// 70} is 100 wide and 50 high.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// ---------------------------------------------------------------- helpers
constexpr WORD LOWORD(std::uintptr_t v)
{
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t v)
{
    // The mask after the shift drops whatever a 64-bit value holds above bit 31. For 0x00050003
    // this gives 5, and LOWORD gives 3.
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// A COLORREF is laid out as 0x00BBGGRR, with red in the lowest byte. Colours written as 0xRRGGBB
// must have red and blue swapped before use here.
constexpr BYTE GetRValue(COLORREF c)
{
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 16) & 0xFF);
}
// Components are cut to 8 bits, not clamped, so 256 becomes 0. RGB(255, 128, 0) gives 0x000080FF.
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// Works in unsigned arithmetic, so a high word of 0x8000 or more does not spread sign bits into
// the upper half of a 64-bit WPARAM.
constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi)
{
    return static_cast<WPARAM>((lo & 0xFFFFu) | ((hi & 0xFFFFu) << 16));
}
constexpr LPARAM MAKELPARAM(unsigned lo, unsigned hi)
{
    // The step through DWORD leaves the upper half of a 64-bit LPARAM zero: two words of 0xFFFF
    // give 0xFFFFFFFF, not -1. Code that compares whole LPARAM values depends on this.
    return static_cast<LPARAM>(static_cast<DWORD>((lo & 0xFFFFu) | ((hi & 0xFFFFu) << 16)));
}
// Mouse coordinates are signed and go negative when a captured mouse moves left of or above the
// client area. The cast to SHORT restores the sign: a low word of 0xFFF6 gives -10, where LOWORD
// alone would give 65526.
constexpr int GET_X_LPARAM(LPARAM lp)
{
    return static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp)));
}
constexpr int GET_Y_LPARAM(LPARAM lp)
{
    return static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp)));
}
// Signed, because the wheel turns both ways: a wParam of 0xFF880000 has the high word 0xFF88,
// which is -120.
constexpr SHORT GET_WHEEL_DELTA_WPARAM(WPARAM wp)
{
    return static_cast<SHORT>(HIWORD(wp));
}
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM wp)
{
    return LOWORD(wp);
}
// Packs a 16-bit resource number into a pointer, so that one parameter can take either a name or a
// number. The result must not be read as a string; 32512 becomes the address 0x7F00.
inline LPCSTR MAKEINTRESOURCEA(unsigned id)
{
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id & 0xFFFFu));
}
// Test this before treating a resource name as text. Null also passes, as number 0.
inline bool IS_INTRESOURCE(LPCSTR p)
{
    return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0;
}
#define MAKEINTRESOURCE MAKEINTRESOURCEA

// ---------------------------------------------------------------- messages
constexpr UINT WM_NULL = 0x0000;
// Arrives while CreateWindowExA is still running, with lParam pointing to a CREATESTRUCTA.
// Returning -1 abandons the creation.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
// A request that the window may refuse by not passing it on; the default handling answers it by
// destroying the window. WM_DESTROY, in contrast, comes when destruction is already under way.
constexpr UINT WM_CLOSE = 0x0010;
// Ends the message loop: GetMessageA returns 0 when it takes this message. It belongs to no
// window, so a window procedure does not see it.
constexpr UINT WM_QUIT = 0x0012;
// A non-zero answer says the background is done; zero leaves it marked for erasing in
// PAINTSTRUCT::fErase.
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_INITDIALOG = 0x0110;
// The low word of wParam is the item or control id. For a control the high word is its
// notification code and lParam is its handle; for a menu item or an accelerator lParam is 0.
constexpr UINT WM_COMMAND = 0x0111;
// The low four bits of wParam are used internally, so mask them before comparing with the SC_
// values: 0xF012 & 0xFFF0 is 0xF010, SC_MOVE.
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_CAPTURECHANGED = 0x0215;  // lParam: the window that takes the mouse
constexpr UINT WM_MDICREATE = 0x0220;
constexpr UINT WM_MDIDESTROY = 0x0221;
constexpr UINT WM_MDIACTIVATE = 0x0222;
constexpr UINT WM_MDIRESTORE = 0x0223;
constexpr UINT WM_MDINEXT = 0x0224;
constexpr UINT WM_MDIMAXIMIZE = 0x0225;
constexpr UINT WM_MDITILE = 0x0226;
constexpr UINT WM_MDICASCADE = 0x0227;
constexpr UINT WM_MDIICONARRANGE = 0x0228;
constexpr UINT WM_MDIGETACTIVE = 0x0229;
constexpr UINT WM_MDISETMENU = 0x0230;
// From here up a number has meaning only together with the window class that receives it. WM_USER
// + 1 sets text in a status bar and may mean something else to another class.
constexpr UINT WM_USER = 0x0400;

// WM_ACTIVATE wParam (low word)
constexpr WPARAM WA_INACTIVE = 0;
// Both kinds of activation are non-zero, so a test against WA_INACTIVE covers them. Test just the
// low word, as the high word carries the minimized state.
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

// WM_SIZE wParam
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND wParam
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM HTMENU = 5;

// Mouse key state (low word of wParam of mouse messages)
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
// One notch of the wheel. A delta of 240 is two notches; finer wheels send smaller steps, so keep
// the remainder of the division or slow turning is lost.
constexpr int WHEEL_DELTA = 120;

// Virtual keys
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
// The Alt key. VK_PRIOR and VK_NEXT below are Page Up and Page Down.
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr int VK_F1 = 0x70;
// The function keys are consecutive, so Fn is VK_F1 + n - 1: F5 is 0x70 + 4 = 0x74.
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;

// ---------------------------------------------------------------- styles
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// Uses the top bit, so a popup's style reads as a negative number once stored in a LONG, as in
// CREATESTRUCTA::style. Test styles with a mask, not by comparing sizes.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER and WS_DLGFRAME together. A window has a caption when (style & WS_CAPTION)
// == WS_CAPTION; a non-zero test would also accept a plain border.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. The group and tab meanings
// apply to controls in a dialog, the box meanings to windows with a caption.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Comes to 0x00CF0000. WS_VISIBLE is not part of it, so a window made with this style stays hidden
// until ShowWindow.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_MDICHILD = 0x00000040;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
// A class without this style gets a second WM_LBUTTONDOWN in place of WM_LBUTTONDBLCLK.
constexpr UINT CS_DBLCLKS = 0x0008;

// The lowest int, -2147483648, which no real position or size uses. It has a meaning just as a
// creation argument.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Edit, button, static and status bar control styles
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SBARS_SIZEGRIP = 0x0100;

// Status bar messages
constexpr UINT SB_SETTEXTA = WM_USER + 1;
constexpr UINT SB_SETTEXT = SB_SETTEXTA;
constexpr UINT SB_GETTEXTA = WM_USER + 2;
constexpr UINT SB_GETTEXTLENGTHA = WM_USER + 3;
constexpr UINT SB_SETPARTS = WM_USER + 4;
// Scroll bar constants further down share the SB_ prefix; they are requests and bar numbers, not
// messages.
constexpr UINT SB_GETPARTS = WM_USER + 6;
// SB_SETTEXT drawing types (high byte of wParam); 0 is the sunken border
constexpr WORD SBT_NOBORDERS = 0x0100;
// Combined with the part number in the low byte: 0x0200 | 1 draws part 1 raised. A bare part
// number therefore gives the sunken border.
constexpr WORD SBT_POPOUT = 0x0200;

// Edit and button messages
constexpr UINT EM_GETSEL = 0x00B0;
// wParam is the start and lParam the end of the selection; 0 and -1 select the whole text.
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT BM_CLICK = 0x00F5;

// Edit and button notifications (high word of WM_COMMAND wParam)
constexpr WORD EN_CHANGE = 0x0300;
// Zero is also the high word of a menu command, so this code alone does not show that a button was
// pressed; lParam does, being the button's handle.
constexpr WORD BN_CLICKED = 0;

// Window long indexes
constexpr int GWL_WNDPROC = -4;
// Negative indexes name the window's built-in values. Zero and above are byte offsets into the
// extra space requested with cbWndExtra.
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWL_ID = -12;
// The GWLP_ names have the same numbers as the GWL_ ones; what differs is the call, since the
// LongPtr functions carry a full pointer.
constexpr int GWLP_WNDPROC = GWL_WNDPROC;
constexpr int GWLP_HINSTANCE = GWL_HINSTANCE;
constexpr int GWLP_USERDATA = GWL_USERDATA;
constexpr int GWLP_ID = GWL_ID;
// An offset in the dialog's own storage. A DLGPROC returns whether it handled the message, so the
// actual message result is stored here before it returns TRUE.
constexpr int DWLP_MSGRESULT = 0;

// ShowWindow
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// SetWindowPos
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
// The SWP_NO flags switch parts of the call off. With NOSIZE, NOMOVE and NOZORDER together (7) the
// numbers and insertAfter are ignored, and what remains is the effect of the other flags.
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
// The same value as a null handle, so passing null for insertAfter without SWP_NOZORDER raises the
// window to the top.
#define HWND_TOP (static_cast<HWND>(nullptr))
// A marker for the insertAfter argument, not a window; other calls must not be given it.
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<std::intptr_t>(1)))

// GetWindow
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// System colours (a class brush is the colour index + 1)
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
// As a class brush this is written COLOR_WINDOW + 1, which is 6. The added 1 keeps
// COLOR_SCROLLBAR, index 0, distinct from a null brush.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;

// ---------------------------------------------------------------- classes and windows
struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    // Extra bytes reserved per window, reached through the window long calls with offsets from 0.
    // cbClsExtra is shared by the whole class.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // Either a real brush or a system colour index + 1 cast to a brush. With null the window must
    // paint its own background.
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
struct WNDCLASSEXA {
    // Must be set to sizeof(WNDCLASSEXA) before registering.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};
// Members run in the reverse order of CreateWindowExA's parameters, so cy comes before cx and y
// before x. Fill or read them by name; a positional initializer in call order would swap them.
struct CREATESTRUCTA {
    // The last argument of CreateWindowExA, handed through untouched. This is the usual way to
    // give a window procedure its object before any other state exists.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
using CREATESTRUCT = CREATESTRUCTA;
using LPCREATESTRUCT = CREATESTRUCTA*;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    // The part that needs painting, in client coordinates. Drawing outside it is clipped away.
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

// Returns 0 on failure. The class must be registered before the first CreateWindowExA that names
// it.
ATOM RegisterClassA(const WNDCLASSA* wc);
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
// Sends WM_NCCREATE and WM_CREATE before it returns, so the window procedure runs while the
// caller's handle variable is still unset. For a WS_CHILD window `menu` is not a menu but the
// child's id cast to HMENU. Returns null on failure or when the procedure refuses creation.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu,
                           instance, param);
}
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetParent(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT cmd);
// Returns whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL UpdateWindow(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect);  // (0, 0) to the client size
BOOL ScreenToClient(HWND hwnd, POINT* pt);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
// maxCount includes the terminating null while GetWindowTextLengthA leaves it out, so a text of
// length 3 needs a buffer of 4. Longer text is cut.
int GetWindowTextA(HWND hwnd, LPSTR buffer, int maxCount);
int GetWindowTextLengthA(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
// Returns the previous value, which may itself be 0. To tell that from failure, call
// SetLastError(0) first and check GetLastError afterwards.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
// Carries 32 bits, so a pointer or procedure does not fit in a 64-bit build; use the LongPtr calls
// for those.
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Passes a message on to a procedure that was replaced through GWLP_WNDPROC. Use it instead of
// calling the saved value directly.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
HWND GetDesktopWindow();

// ---------------------------------------------------------------- messages and queue
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues a message for the window. The one call of the layer that any thread
// may make: a worker tells a window that its work is done this way, and the
// message is delivered on the user-interface thread.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Posts no ordinary message to a window: the loop ends after it picks up WM_QUIT, whose wParam
// holds exitCode.
void PostQuitMessage(int exitCode);
// Returns 0 for WM_QUIT, -1 on error and a positive value otherwise. A loop that tests for
// non-zero would keep running on an error, so test for > 0.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
// Turns key presses into WM_CHAR messages on the queue. Call it after the accelerator functions
// have declined the message, or a shortcut would also produce a character.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
// High bit set (negative) while the key is down, as of the input message being handled.
SHORT GetKeyState(int virtualKey);
// Milliseconds in 32 bits, wrapping after about 49.7 days. Subtract as DWORD and the wrap cancels
// out: 0x10 - 0xFFFFFFF0 is 0x20, or 32 ms. Comparing two readings directly fails across the wrap.
DWORD GetTickCount();

// ---------------------------------------------------------------- mouse capture
// The captured window gets every mouse message, wherever the mouse is; the
// one that loses the capture hears WM_CAPTURECHANGED first.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// ---------------------------------------------------------------- focus and activation
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);

// ---------------------------------------------------------------- painting and GDI
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr UINT DT_TOP = 0x0000;
// DT_TOP and DT_LEFT are zero, the defaults, so they cannot be tested with &.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
// Takes effect together with DT_SINGLELINE, as DT_BOTTOM does.
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
// Measures instead of drawing: the rectangle is resized to fit the text.
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// A null rect marks the whole client area. Nothing is drawn here; WM_PAINT follows later.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Marks the invalid area as handled. A WM_PAINT handler that neither calls this nor passes the
// message to the default procedure is sent WM_PAINT again and again. Pair it with EndPaint.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// For drawing outside WM_PAINT; it leaves the invalid area as it is. Give the context back with
// ReleaseDC, not EndPaint.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HGDIOBJ GetStockObject(int object);
// Returns the object that was selected before. Keep it and select it back before deleting your own
// pen or brush, since an object must not be deleted while a context uses it.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
// The bounds of what drawing on the context may change (in a painting, the
// part that was invalid): ERROR, NULLREGION or SIMPLEREGION.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
int GetClipBox(HDC hdc, RECT* rect);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
BOOL LineTo(HDC hdc, int x, int y);  // the end pixel is not drawn
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
int SetBkMode(HDC hdc, int mode);
// A count of -1 means the text ends at its null. TextOutA needs the real length.
int DrawTextA(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format);
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count);
// Leaves out the right and bottom edges, in keeping with RECT, so adjoining rectangles do not
// overlap.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
DWORD GetSysColor(int index);
// The system owns these brushes; do not delete them.
HBRUSH GetSysColorBrush(int index);

// ---------------------------------------------------------------- scroll bars
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
// WM_HSCROLL / WM_VSCROLL request (low word of wParam)
constexpr WORD SB_LINEUP = 0;
// Horizontal and vertical names share numbers, so the message, WM_HSCROLL or WM_VSCROLL, tells
// which direction is meant.
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
// The high word of wParam holds the thumb position in just 16 bits; for longer ranges read
// nTrackPos with GetScrollInfo.
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
struct SCROLLINFO {
    UINT cbSize;
    // Set this and cbSize before the call: the mask selects which members are filled in.
    UINT fMask;
    int nMin;
    int nMax;
    // With a page size set, the highest position the bar reaches is nMax - nPage + 1: a range of 0
    // to 99 with a page of 10 stops at 90.
    UINT nPage;
    int nPos;
    int nTrackPos;
};
// The scroll bars of a window that has them (the MDI client); FALSE with
// ERROR_NO_SCROLLBARS for any other window.
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);

// ---------------------------------------------------------------- message boxes
constexpr UINT MB_OK = 0x00000000;
// The button sets are numbers, not flags: MB_OKCANCEL | MB_ABORTRETRYIGNORE is 3, which is
// MB_YESNOCANCEL. Choose one and combine it with one icon and one default button, as in MB_YESNO |
// MB_ICONQUESTION | MB_DEFBUTTON2 = 0x124.
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
// Contains the bits of both MB_ICONERROR and MB_ICONQUESTION, so compare type & 0xF0 as a whole
// instead of testing single bits.
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// The sound of `type` (MB_OK and the MB_ICON values); the host plays one.
BOOL MessageBeep(UINT type);

// ---------------------------------------------------------------- errors
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_NOT_LOCKED = 158;
// May also be set by a successful CreateFileA with CREATE_ALWAYS or OPEN_ALWAYS that found the
// file there. CREATE_NEW on an existing file fails with ERROR_FILE_EXISTS instead.
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_STACK_OVERFLOW = 1001;
constexpr DWORD ERROR_IO_DEVICE = 1117;
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
constexpr DWORD ERROR_INVALID_CURSOR_HANDLE = 1402;
constexpr DWORD ERROR_INVALID_ACCEL_HANDLE = 1403;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_INVALID_GW_COMMAND = 1418;
constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;
constexpr DWORD ERROR_NO_SCROLLBARS = 1447;
constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Read this straight after the failing call, since later calls may overwrite it. It says nothing
// useful unless the call reported failure.
DWORD GetLastError();
void SetLastError(DWORD code);

// ---------------------------------------------------------------- module services and resources
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
HMODULE GetModuleHandleA(LPCSTR moduleName);
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
#define IDC_ARROW MAKEINTRESOURCEA(32512)
// The same number as IDC_ARROW; LoadIconA and LoadCursorA look in different sets, so the function
// decides what it means.
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
BOOL GetCursorPos(POINT* pt);

// Local memory (moveable, zero-filled blocks)
constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// A moveable block's handle is not its address. Lock it to get a pointer, and do not use that
// pointer after the matching LocalUnlock.
LPVOID LocalLock(HLOCAL mem);
// FALSE is also the normal result when the last lock is released; GetLastError then gives
// ERROR_SUCCESS, while ERROR_NOT_LOCKED marks a real mistake.
BOOL LocalUnlock(HLOCAL mem);
// Returns null on success and the handle itself on failure.
HLOCAL LocalFree(HLOCAL mem);

// ---------------------------------------------------------------- MDI
struct CLIENTCREATESTRUCT {
    HANDLE hWindowMenu;
    // Child windows get menu ids counting up from here, so the program's own command ids must stay
    // clear of that range.
    UINT idFirstChild;
};
// Sent by pointer in the lParam of WM_MDICREATE to the MDI client, which then creates the child.
struct MDICREATESTRUCTA {
    LPCSTR szClass;
    LPCSTR szTitle;
    HANDLE hOwner;
    int x;
    int y;
    int cx;
    int cy;
    DWORD style;
    LPARAM lParam;
};
constexpr WPARAM MDITILE_VERTICAL = 0x0000;
constexpr WPARAM MDITILE_HORIZONTAL = 0x0001;
constexpr WPARAM MDITILE_SKIPDISABLED = 0x0002;
// Takes the place of DefWindowProcA in a frame window. WM_COMMAND ids the frame does not know must
// reach it, or choosing a child from the window menu does nothing.
LRESULT DefFrameProcA(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
// The counterpart for MDI children. Messages such as WM_SIZE and WM_MDIACTIVATE should still be
// passed here after the child has handled them.
LRESULT DefMDIChildProcA(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
// Call it in the message loop before TranslateAcceleratorA and TranslateMessage, and skip the rest
// when it returns non-zero.
BOOL TranslateMDISysAccel(HWND client, MSG* msg);

// ---------------------------------------------------------------- menus
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
// Makes `item` a zero-based position. Without it the number is a command id, since MF_BYCOMMAND is
// 0, and a forgotten flag silently looks up the wrong thing.
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_FTYPE = 0x0100;
constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_SEPARATOR = 0x0800;
constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_UNCHECKED = 0x0000;
// Equals MF_GRAYED | MF_DISABLED, so compare the masked value with the whole constant when both
// bits matter.
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = 0x0008;
// The size of the older record layout, which callers of this program pass.
constexpr UINT MENUITEMINFO_SIZE_VERSION_400 = 44;
// The 44 above is this layout with 4-byte pointers: 11 members of 4 bytes. With 8-byte pointers
// sizeof is larger, so cbSize may differ from sizeof(MENUITEMINFOA).
struct MENUITEMINFOA {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HGDIOBJ hbmpChecked;
    HGDIOBJ hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPSTR dwTypeData;
    // When reading text, set it to the buffer size including the null; on return it holds the text
    // length without it.
    UINT cch;
};
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
HMENU CreateMenu();
HMENU CreatePopupMenu();
// With MF_POPUP idOrPopup is the submenu's handle, otherwise the command id. An attached submenu
// belongs to the menu and is destroyed with it.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
HMENU GetSubMenu(HMENU menu, int position);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
int GetMenuItemCount(HMENU menu);
// Returns (UINT)-1 for an item that opens a submenu, since such an item has no command id.
UINT GetMenuItemID(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);  // previous state, or (DWORD)-1
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newId, LPCSTR newItem);
// Also destroys a submenu the item opens, so handles to it become stale.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL DrawMenuBar(HWND hwnd);
BOOL DestroyMenu(HMENU menu);

// ---------------------------------------------------------------- accelerators
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
// With FVIRTKEY, key is a virtual key; without it, a character code. Ctrl+S is fVirt 0x01 | 0x08 =
// 0x09, key 'S', and cmd the id sent in WM_COMMAND.
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL accel);
// Non-zero means the key was turned into a command already; do not translate or dispatch that
// message as well.
int TranslateAcceleratorA(HWND hwnd, HACCEL accel, MSG* msg);

// ---------------------------------------------------------------- dialogs and controls
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM initParam);
// Closes a modal dialog; result becomes the return value of DialogBoxParamA. A dialog run that way
// must end here and not through DestroyWindow.
BOOL EndDialog(HWND dialog, INT_PTR result);
// Returns 0 both for a typed 0 and for text that is no number; *translated tells them apart. With
// isSigned, cast the result to int.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int maxCount);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
void InitCommonControls();

// ---------------------------------------------------------------- open and save dialogs
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
// OPENFILENAMEA measured with 4-byte pointers: 18 members of 4 bytes and two WORDs, 72 + 4 = 76.
constexpr DWORD OPENFILENAME_SIZE_VERSION_400 = 76;
struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    // Pairs of description and pattern, each ended by a null, with one more null after the last
    // pair.
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    // Counts from 1, not 0.
    DWORD nFilterIndex;
    // Used both ways: it must hold a terminated string before the call, empty for no suggestion,
    // and it receives the chosen path. nMaxFile is its size.
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    // Index of the file name within lpstrFile, and nFileExtension that of the extension: for
    // /a/b.txt they are 3 and 5.
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
using OPENFILENAME = OPENFILENAMEA;
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
// Zero after a FALSE from the file dialogs means the user cancelled; anything else is a real error
// worth reporting.
DWORD CommDlgExtendedError();
// CommDlgExtendedError values
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// ---------------------------------------------------------------- file services
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;
constexpr DWORD CREATE_NEW = 1;
// Empties an existing file at the moment of opening, so its old content is gone even if the later
// write fails. CreateReplacementFileA avoids that.
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
// Can also be the low half of a valid position in a large file, so it means failure just when
// GetLastError is not ERROR_SUCCESS as well.
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
// Rule out INVALID_FILE_ATTRIBUTES before testing this bit: that value has all bits set, so a
// missing path would look like a folder.
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
// Reaching the end of the file is not a failure: the call returns TRUE with *read at 0. Loops must
// stop on that count.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, DWORD* written, void* overlapped);
// With distanceHigh null, distance is a signed 32-bit offset. Otherwise the two form one 64-bit
// offset, and the high half of the new position is written back.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod);
BOOL FlushFileBuffers(HANDLE file);
BOOL CloseHandle(HANDLE handle);
BOOL DeleteFileA(LPCSTR path);
// Fails when the target exists, unless MOVEFILE_REPLACE_EXISTING is given.
BOOL MoveFileExA(LPCSTR existing, LPCSTR replacement, DWORD flags);
// Puts `replacement` in the place of the existing file `replaced`, which keeps
// its permissions and owner. No backup file (`backup` must be null).
BOOL ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID exclude,
                  LPVOID reserved);
DWORD GetFileAttributesA(LPCSTR path);
// Of this layer, with no counterpart in the platform: the safe way to replace
// a file. CreateReplacementFileA opens, for writing, a new file in the folder
// of `path`'s final target (symbolic links followed; a dangling link names
// the file to create). It refuses a target that is not a regular file, or
// that the user could not write in place (ERROR_ACCESS_DENIED). The new file
// takes the target's place only at CommitReplacementFile, with the old
// file's mode and, where allowed, its group; until then the old file is
// untouched, and closing the handle instead (CloseHandle) forgets the new
// one. CommitReplacementFile closes the handle in every case.
HANDLE CreateReplacementFileA(LPCSTR path);
// Call it after the last write has succeeded. The handle is gone even when this returns FALSE, so
// an error path must not pass it to CloseHandle again.
BOOL CommitReplacementFile(HANDLE replacement);
