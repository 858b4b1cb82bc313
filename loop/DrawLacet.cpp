// The drawing of a loop into its document window, and the placing of the
// segment windows on it.
#include "loop/Lacet.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Pixel positions are worked out exactly (a length times a unit needs 62
// bits, a walk of many of them more) and handed to the device context only
// inside this range, far beyond any screen, so that every unit draws
// without overflow and what is visible is drawn as it would be unclamped.
using Wide = __int128;
constexpr int kPixelLimit = 1 << 24;

int Clamp(Wide value)
{
    return static_cast<int>(std::clamp<Wide>(value, -kPixelLimit, kPixelLimit));
}

}  // namespace

void DrawLacet(HWND /*hWnd*/, HDC hdc, Lacet* pLacet)
{
    Wide X = pLacet->StartX;
    Wide Y = pLacet->StartY;
    bool Horizontal = true;
    Wide Wx = 0;
    Wide Wy = 0;

    const std::unordered_set<const Ligne*> hits(pLacet->ListLigne.begin(), pLacet->ListLigne.end());
    // Only the part being painted is drawn: a segment whose line lies
    // wholly outside it is placed, not drawn (a big loop has most of its
    // lines far off the window).
    RECT clip{};
    const bool clipped = GetClipBox(hdc, &clip) != ERROR;
    auto seen = [&](Wide x0, Wide y0, Wide x1, Wide y1) {
        return !clipped || (std::max(x0, x1) >= clip.left && std::min(x0, x1) < clip.right &&
                            std::max(y0, y1) >= clip.top && std::min(y0, y1) < clip.bottom);
    };
    // The two pens of the table, each made once, when first needed, and
    // selected whenever the segment's kind changes: a loop of thousands of
    // segments draws with two pens, not thousands.
    HGDIOBJ original = nullptr;
    HPEN pens[2] = {nullptr, nullptr};  // plain, hit
    int selected = -1;

    for (Ligne* S = pLacet->pFirst; S != nullptr; S = S->pNext) {
        const int kind = hits.count(S) != 0 ? 1 : 0;
        if (kind != selected) {
            if (pens[kind] == nullptr) {
                pens[kind] = kind == 1 ? CreatePen(PS_DASH, 1, RGB(255, 0, 0))
                                       : CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
            }
            HGDIOBJ previous = SelectObject(hdc, pens[kind]);
            if (selected < 0) {
                original = previous;
            }
            selected = kind;
        }

        if (S->hWnd == nullptr) {
            S->CreateLigneWindow();
        }
        RECT rect{};
        if (S->hWnd != nullptr) {
            GetWindowRect(S->hWnd, &rect);
        }
        const int w = rect.right - rect.left;
        const int h = rect.bottom - rect.top;

        const Wide step = Wide{S->Length} * (Horizontal ? pLacet->UnitX : pLacet->UnitY);
        if (Horizontal) {
            Wx = X + step / 2 - w / 2;
            Wy = Y - h / 2;
        } else {
            Wx = X - w / 2;
            Wy = Y + step / 2 - h / 2;
        }

        const Wide fromX = X;
        const Wide fromY = Y;
        if (Horizontal) {
            X += step;
        } else {
            Y += step;
        }
        if (seen(fromX, fromY, X, Y)) {
            MoveToEx(hdc, Clamp(fromX), Clamp(fromY), nullptr);
            LineTo(hdc, Clamp(X), Clamp(Y));
        }

        if (S->hWnd != nullptr) {
            MoveWindow(S->hWnd, Clamp(Wx), Clamp(Wy), w, h, TRUE);
            ShowWindow(S->hWnd, pLacet->HideLignes ? SW_HIDE : SW_SHOW);
        }
        Horizontal = !Horizontal;
    }

    if (selected >= 0) {
        SelectObject(hdc, original);
    }
    for (HPEN pen : pens) {
        if (pen != nullptr) {
            DeleteObject(pen);
        }
    }
}
