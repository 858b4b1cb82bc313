// The segment windows: class "Vorn Ligne", their creation, their procedure
// and the focus handling of a loop.
#include "diag/MsgBox.h"
#include "loop/Lacet.h"
#include "loop/LacetFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace {

constexpr const char* kLigneClass = "Vorn Ligne";

// Ctrl and the wheel never take the unit below this many pixels by steps of
// 5; a smaller unit (a fitted view) steps by 1.
constexpr int kWheelFloor = 20;

// A collapsed segment does not keep the focus: it goes to the next segment,
// or round to the first one unless that one is collapsed too, in which case
// it stays here (and the walk ends).
void PassFocusOn(Ligne* ligne, Lacet* lacet)
{
    if (ligne->pNext != nullptr) {
        vorn::FocusLigne(ligne->pNext);
    } else if (lacet->pFirst != nullptr && !lacet->pFirst->Collapsed) {
        vorn::FocusLigne(lacet->pFirst);
    }
}

void Paint(HWND hWnd, Ligne* LigneInfo)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hWnd, &ps);
    if (LigneInfo == nullptr) {
        EndPaint(hWnd, &ps);
        return;
    }

    HPEN pen = nullptr;
    HGDIOBJ oldPen = nullptr;
    if (LigneInfo->AutoAdded) {
        pen = CreatePen(PS_SOLID, 1, RGB(100, 100, 100));
        oldPen = SelectObject(hdc, pen);
        SetTextColor(hdc, RGB(200, 200, 200));
    } else {
        SetTextColor(hdc, RGB(0, 0, 0));
    }

    if (GetFocus() == hWnd) {
        RECT rect{};
        GetWindowRect(hWnd, &rect);
        const int w = rect.right - rect.left;
        const int h = rect.bottom - rect.top;
        MoveToEx(hdc, 0, 0, nullptr);
        LineTo(hdc, 0, h - 1);
        LineTo(hdc, w - 1, h - 1);
        LineTo(hdc, w - 1, 0);
        LineTo(hdc, 0, 0);
    }

    if (LigneInfo->Collapsed) {
        MoveToEx(hdc, 10, 0, nullptr);
        LineTo(hdc, 0, 10);
        MoveToEx(hdc, 0, 0, nullptr);
        LineTo(hdc, 10, 10);
    } else {
        // The length in decimal, as "%d" writes it.
        char text[16];
        *std::to_chars(text, text + sizeof text - 1, LigneInfo->Length).ptr = '\0';
        RECT rect{2, 2, 2, 2};
        DrawTextA(hdc, text, -1, &rect, DT_CALCRECT);
        SetWindowPos(hWnd, HWND_TOP, 0, 0, rect.right - rect.left + 4, rect.bottom - rect.top + 4,
                     SWP_NOMOVE);
        DrawTextA(hdc, text, -1, &rect, DT_CENTER);
    }

    if (pen != nullptr) {
        SelectObject(hdc, oldPen);
        DeleteObject(pen);
    }
    EndPaint(hWnd, &ps);
}

// The length one step on from `length` (+ 1 forward, - 1 backward), never
// through 0. False when the step would take it past what a loop file holds
// (-127 to 127): the user never makes a segment that no file can keep. A
// step back towards 0 is always taken.
bool SteppedLength(int length, bool forward, int& stepped)
{
    int next = vorn::AddSaturated(length, forward ? 1 : -1);
    if (next == 0) {
        next = forward ? 1 : -1;
    }
    const auto magnitude = [](int v) { return v < 0 ? -static_cast<long long>(v) : v; };
    if (magnitude(next) > vorn::kMaxStoredLength && magnitude(next) > magnitude(length)) {
        return false;
    }
    stepped = next;
    return true;
}

// One step of the segment's length and the update; a refused step only beeps.
void StepLength(Lacet* LacetInfo, Ligne* LigneInfo, bool forward)
{
    int stepped = 0;
    if (!SteppedLength(LigneInfo->Length, forward, stepped)) {
        MessageBeep(MB_OK);
        return;
    }
    vorn::EditRecord record(*LacetInfo, vorn::EditKind::Length, LigneInfo);
    LigneInfo->Length = stepped;
    // The update may drop closing segments; this one is a user segment and
    // stays, but nothing of it is used afterwards.
    LacetInfo->UpDateLacet();
}

LRESULT Keys(Ligne* LigneInfo, Lacet* LacetInfo, WPARAM key)
{
    if (key == static_cast<WPARAM>(VK_TAB)) {
        Ligne* target;
        if (GetKeyState(VK_SHIFT) < 0) {
            target = LigneInfo->pPrev != nullptr ? LigneInfo->pPrev : LacetInfo->pLast;
        } else {
            target = LigneInfo->pNext != nullptr ? LigneInfo->pNext : LacetInfo->pFirst;
        }
        if (target != nullptr) {
            vorn::FocusLigne(target);
        }
        return 0;
    }
    if (LigneInfo->Collapsed || LigneInfo->AutoAdded) {
        return 0;
    }
    bool forward;
    switch (key) {
        case VK_RIGHT:
        case VK_UP:
            forward = true;
            break;
        case VK_LEFT:
        case VK_DOWN:
            forward = false;
            break;
        default:
            return 0;
    }
    StepLength(LacetInfo, LigneInfo, forward);
    return 0;
}

void PassToDocument(HWND hWnd, Lacet* LacetInfo, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND parent = LacetInfo->HandleParent;
    if (parent == nullptr) {
        return;
    }
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hWnd, &p);
    ScreenToClient(parent, &p);
    SendMessageA(parent, msg, wParam,
                 MAKELPARAM(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)));
}

LRESULT Wheel(Ligne* LigneInfo, Lacet* LacetInfo, WPARAM wParam)
{
    const bool forward = HIWORD(wParam) / 120 == 1;
    if ((GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0) {
        if (LacetInfo->UnitX >= 1 && LacetInfo->UnitX < kWheelFloor) {
            // Below the wheel's floor (a view fitted to a big loop) the unit
            // goes one pixel at a time, up to the floor and down to 1.
            LacetInfo->UnitX = forward ? LacetInfo->UnitX + 1 : std::max(1, LacetInfo->UnitX - 1);
            LacetInfo->UnitY = -LacetInfo->UnitX;
        } else {
            if (forward) {
                LacetInfo->UnitX = vorn::AddSaturated(LacetInfo->UnitX, 5);
                LacetInfo->UnitY = vorn::AddSaturated(LacetInfo->UnitY, -5);
            } else {
                LacetInfo->UnitX = vorn::AddSaturated(LacetInfo->UnitX, -5);
                LacetInfo->UnitY = vorn::AddSaturated(LacetInfo->UnitY, 5);
            }
            if (LacetInfo->UnitX < kWheelFloor) {
                LacetInfo->UnitX = kWheelFloor;
                LacetInfo->UnitY = -kWheelFloor;
            }
        }
        LacetInfo->UpDateLacet();
        return 0;
    }
    if (LigneInfo->Collapsed || LigneInfo->AutoAdded) {
        return 0;
    }
    StepLength(LacetInfo, LigneInfo, forward);
    return 0;
}

}  // namespace

namespace vorn {

void FocusLigne(Ligne* ligne)
{
    if (ligne->hWnd == nullptr && ligne->pLacet != nullptr &&
        ligne->pLacet->HandleParent != nullptr) {
        ligne->CreateLigneWindow();
    }
    if (ligne->hWnd != nullptr) {
        SetFocus(ligne->hWnd);
    }
}

}  // namespace vorn

bool RegisterLigneClass(HINSTANCE hInstance)
{
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ProcLigne;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = nullptr;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_SCROLLBAR + 1));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kLigneClass;
    return RegisterClassA(&wc) != 0;
}

void Ligne::CreateLigneWindow()
{
    HWND parent = pLacet->HandleParent;
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWL_HINSTANCE));
    hWnd = CreateWindowExA(0, kLigneClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                           instance, this);
    if (hWnd == nullptr) {
        vorn::ErrorBox(parent, vorn::WithLastError("CreateLigneWindow() Faild "));
    }
}

void SetLacetFocus(Lacet* pLacet)
{
    // The chain is being emptied under us: the caller builds the next one.
    if (vorn::IsBeingDestroyed(pLacet)) {
        return;
    }
    Ligne* target = pLacet->pActive != nullptr ? pLacet->pActive : pLacet->pFirst;
    if (target != nullptr) {
        if (target->hWnd == nullptr) {
            target->CreateLigneWindow();
        }
        if (target->hWnd != nullptr) {
            SetFocus(target->hWnd);
        }
        return;
    }

    pLacet->pFirst = new Ligne(pLacet);
    pLacet->pLast = new Ligne(pLacet, pLacet->pFirst, nullptr, 1);
    Ligne* first = pLacet->pFirst;
    first->CreateLigneWindow();
    pLacet->pLast->CreateLigneWindow();
    if (first->hWnd != nullptr) {
        SetFocus(first->hWnd);
    }
}

LRESULT CALLBACK ProcLigne(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* ligne = static_cast<Ligne*>(create != nullptr ? create->lpCreateParams : nullptr);
        if (ligne == nullptr) {
            return 0;
        }
        SetWindowLongPtrA(hWnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(ligne));
        return 1;
    }

    auto* LigneInfo = reinterpret_cast<Ligne*>(GetWindowLongPtrA(hWnd, GWL_USERDATA));
    if (LigneInfo == nullptr) {
        vorn::ErrorBox(hWnd, "LRESULT ProcLigne(HWND__*, UINT, WPARAM, LPARAM)LigneInfo==NULL ");
        return DefWindowProcA(hWnd, msg, wParam, lParam);
    }
    Lacet* LacetInfo = LigneInfo->LacetOwner();

    switch (msg) {
        case WM_LBUTTONDOWN:
            SetFocus(hWnd);
            return 0;
        case WM_SETFOCUS:
            InvalidateRect(hWnd, nullptr, TRUE);
            if (LigneInfo->Collapsed) {
                PassFocusOn(LigneInfo, LacetInfo);
            } else {
                LacetInfo->SetActive(LigneInfo);
            }
            return 0;
        case WM_KILLFOCUS:
            InvalidateRect(hWnd, nullptr, TRUE);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (!LigneInfo->Collapsed) {
                LigneInfo->Collapsed = true;
                SetWindowPos(hWnd, nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER);
            } else {
                LigneInfo->Collapsed = false;
                SetFocus(hWnd);
            }
            InvalidateRect(hWnd, nullptr, TRUE);
            return 0;
        case WM_PAINT:
            Paint(hWnd, LigneInfo);
            return 0;
        case WM_KEYDOWN:
            return Keys(LigneInfo, LacetInfo, wParam);
        case WM_MOUSEWHEEL:
            return Wheel(LigneInfo, LacetInfo, wParam);
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_MBUTTONUP:
        case WM_MOUSEMOVE:
            // A drag with the middle button pans the whole drawing, wherever
            // it starts: the document window gets it, in its own coordinates.
            if (msg != WM_MOUSEMOVE || (wParam & MK_MBUTTON) != 0) {
                PassToDocument(hWnd, LacetInfo, msg == WM_MBUTTONDBLCLK ? WM_MBUTTONDOWN : msg,
                               wParam, lParam);
                return 0;
            }
            return DefWindowProcA(hWnd, msg, wParam, lParam);
        default:
            return DefWindowProcA(hWnd, msg, wParam, lParam);
    }
}
