// The square on display and the kept square, drawn over the loop, and the
// loop's status in the document window's status bar.
#include "loop/LacetCarre.h"

#include "loop/BackgroundSearch.h"
#include "loop/Lacet.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The loop whose last painting wanted the "no square" warning. One thread
// paints, and the document consumes the request right after its painting.
const Lacet* NoSquareWanted = nullptr;

// Lattice to pixel, in 64 bits and brought back into the int range: a huge
// unit or a far corner must not overflow into some other pixel.
int Pixel(int unit, int coordinate, int start)
{
    const std::int64_t p = static_cast<std::int64_t>(unit) * coordinate + start;
    return p > INT_MAX ? INT_MAX : p < INT_MIN ? INT_MIN : static_cast<int>(p);
}

}  // namespace

namespace vorn {

bool TakeNoSquareWarning(const Lacet* loop)
{
    if (loop != nullptr && loop == NoSquareWanted) {
        NoSquareWanted = nullptr;
        return true;
    }
    return false;
}

std::string CarreRankText(const Lacet& loop)
{
    if (loop.HideCarre || !loop.Valide || loop.ListCarre.empty()) {
        return {};
    }
    const auto current = static_cast<unsigned>(loop.CurrentCarre);
    const std::size_t shown = current < loop.ListCarre.size() ? current : 0;
    char text[64];
    std::snprintf(text, sizeof text, "Carré %zu / %zu", shown + 1, loop.ListCarre.size());
    return text;
}

void DrawCarreRank(HDC hdc, const Lacet& loop, const RECT& area)
{
    const std::string text = CarreRankText(loop);
    if (text.empty()) {
        return;
    }
    RECT size{0, 0, 0, 0};
    DrawTextA(hdc, text.c_str(), -1, &size, DT_CALCRECT | DT_SINGLELINE);
    constexpr int kPad = 3;
    constexpr int kEdge = 4;
    const RECT box{area.right - kEdge - (size.right - size.left) - 2 * kPad,
                   area.bottom - kEdge - (size.bottom - size.top) - 2 * kPad, area.right - kEdge,
                   area.bottom - kEdge};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(hdc, &box, white);
    DeleteObject(white);
    RECT inner{box.left + kPad, box.top + kPad, box.right - kPad, box.bottom - kPad};
    const COLORREF previous = SetTextColor(hdc, RGB(0, 0, 255));
    DrawTextA(hdc, text.c_str(), -1, &inner, DT_SINGLELINE | DT_NOCLIP);
    SetTextColor(hdc, previous);
}

}  // namespace vorn

void Lacet::DrawCarre(HDC hdc)
{
    static int X;
    static int Y;
    static HPEN hpen;

    // Four lines, A to B, B to C, C to D, D back to A.
    auto drawSquare = [&](const CSQ& square) {
        const CP* corners[5] = {&square.A, &square.B, &square.C, &square.D, &square.A};
        for (int i = 0; i < 4; ++i) {
            X = Pixel(UnitX, corners[i]->x, StartX);
            Y = Pixel(UnitY, corners[i]->y, StartY);
            MoveToEx(hdc, X, Y, nullptr);
            X = Pixel(UnitX, corners[i + 1]->x, StartX);
            Y = Pixel(UnitY, corners[i + 1]->y, StartY);
            LineTo(hdc, X, Y);
        }
    };

    // While the search goes on there is no list yet: the square on display
    // keeps its number for the list to come.
    const bool searching = vorn::SearchRunning(this);
    if (!searching && static_cast<unsigned>(CurrentCarre) >= ListCarre.size()) {
        CurrentCarre = 0;
    }

    // Only a search that ran to its end can tell that there is no square: a
    // cancelled one may have stopped before the first.
    if (ListCarre.empty() && Valide && !SearchStopped && !searching) {
        NoSquareWanted = this;
    } else if (NoSquareWanted == this) {
        NoSquareWanted = nullptr;
    }

    if (!HideCarre && Valide && !ListCarre.empty()) {
        hpen = CreatePen(PS_DASH, 1, RGB(0, 0, 255));
        HGDIOBJ previous = SelectObject(hdc, hpen);
        drawSquare(ListCarre[static_cast<std::size_t>(CurrentCarre)]);
        SelectObject(hdc, previous);
        DeleteObject(hpen);
    }

    if (!HideCarre && Valide && LockCarre) {
        const bool same =
            !ListCarre.empty() && KeptCarre == ListCarre[static_cast<std::size_t>(CurrentCarre)];
        hpen = CreatePen(PS_DOT, 1, same ? RGB(0, 150, 150) : RGB(0, 255, 0));
        HGDIOBJ previous = SelectObject(hdc, hpen);
        drawSquare(KeptCarre);
        SelectObject(hdc, previous);
        DeleteObject(hpen);
    }
}

void Lacet::KeepCarre()
{
    if (ListCarre.empty()) {
        return;
    }
    if (static_cast<unsigned>(CurrentCarre) >= ListCarre.size()) {
        CurrentCarre = 0;
    }
    KeptCarre = ListCarre[static_cast<std::size_t>(CurrentCarre)];
}

void Lacet::UpDateStatusBar(HWND status)
{
    char text[40];
    std::snprintf(text, sizeof text, "Nombre de Carré : %d", static_cast<int>(ListCarre.size()));
    if (vorn::SearchRunning(this)) {
        // The search goes on in the background: how far it is, in whole
        // percents, until its end brings the count.
        std::snprintf(text, sizeof text, vorn::kSearchRunningText,
                      static_cast<int>(vorn::SearchFraction(this) * 100));
        SendMessageA(status, SB_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    } else if (SearchStopped) {
        // A cancelled search listed only part of the squares: the count says
        // so, so that nobody takes it for the loop's whole answer.
        const std::string partial = std::string(text) + vorn::kSearchStoppedMark;
        SendMessageA(status, SB_SETTEXT, 0, reinterpret_cast<LPARAM>(partial.c_str()));
    } else {
        SendMessageA(status, SB_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    SendMessageA(status, SB_SETTEXT, 2,
                 reinterpret_cast<LPARAM>(Valide ? "Lacet Valide" : "Lacet Non Valide"));
    std::snprintf(text, sizeof text, "Nombre de Ligne : %d", GetLacetSize(this));
    SendMessageA(status, SB_SETTEXT, 1, reinterpret_cast<LPARAM>(text));
}
