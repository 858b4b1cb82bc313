// The drawing of a loop into its document window, and the placing of the
// segment windows on it.
#include "loop/Lacet.h"

#include <algorithm>
#include <list>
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

    // The segments that hit come in chain order (GenererListPoints lists them
    // so): they are met walking the chain alongside, with no lookup per
    // segment. A list in another order is looked up instead.
    const std::list<Ligne*>& listed = pLacet->ListLigne;
    auto nextHit = listed.begin();
    std::unordered_set<const Ligne*> hits;
    {
        auto it = listed.begin();
        for (const Ligne* S = pLacet->pFirst; S != nullptr && it != listed.end(); S = S->pNext) {
            if (*it == S) {
                ++it;
            }
        }
        if (it != listed.end()) {
            hits.insert(listed.begin(), listed.end());
        }
    }
    const bool inOrder = hits.empty();

    // Only the part being painted is drawn: a segment whose line lies
    // wholly outside it is placed, not drawn (a big loop has most of its
    // lines far off the window).
    RECT clip{};
    const bool clipped = GetClipBox(hdc, &clip) != ERROR;
    auto seen = [&](Wide x0, Wide y0, Wide x1, Wide y1) {
        return !clipped || (std::max(x0, x1) >= clip.left && std::min(x0, x1) < clip.right &&
                            std::max(y0, y1) >= clip.top && std::min(y0, y1) < clip.bottom);
    };
    // The two pens of the table, each made once and selected as the
    // segments change from one kind to the other.
    HPEN solid = nullptr;
    HPEN dashed = nullptr;
    HGDIOBJ original = nullptr;
    bool selectedAny = false;
    bool selectedHit = false;

    // The windows of a big loop are many: making them is long work, that
    // may be cancelled (the document that is being opened goes).
    constexpr int kMadeBetweenTicks = 512;
    int made = 0;
    for (Ligne* S = pLacet->pFirst; S != nullptr; S = S->pNext) {
        bool hit = false;
        if (inOrder) {
            hit = nextHit != listed.end() && *nextHit == S;
            if (hit) {
                ++nextHit;
            }
        } else {
            hit = hits.count(S) != 0;
        }
        if (!selectedAny || hit != selectedHit) {
            HPEN& pen = hit ? dashed : solid;
            if (pen == nullptr) {
                pen = CreatePen(hit ? PS_DASH : PS_SOLID, 1, hit ? RGB(255, 0, 0) : RGB(0, 0, 0));
            }
            HGDIOBJ previous = SelectObject(hdc, pen);
            if (!selectedAny) {
                original = previous;
            }
            selectedAny = true;
            selectedHit = hit;
        }

        if (S->hWnd == nullptr) {
            S->CreateLigneWindow();
            if (++made % kMadeBetweenTicks == 0 && !vorn::LongWorkGoesOn()) {
                break;
            }
        }
        // The window's size: a segment window has no frame, so its client
        // area is the whole of it (and asks no walk up to the screen).
        RECT rect{};
        if (S->hWnd != nullptr) {
            GetClientRect(S->hWnd, &rect);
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

    if (selectedAny) {
        SelectObject(hdc, original);
    }
    for (HPEN pen : {solid, dashed}) {
        if (pen != nullptr) {
            DeleteObject(pen);
        }
    }
}
