/*
 * Marks the missing corners of a loop's half-squares in its window, keeping the marks from one
 * painting to the next. DrawCorners takes them from the view, which works them out again only when
 * the chain's lengths differ from those they were made for. Unit and start point are applied while
 * drawing, so a zoom or a pan reuses the same marks. The list returned belongs to the view and
 * changes with the next recomputation or Forget.
 */
#include "app/CornerView.h"

#include "loop/Chain.h"

#include <algorithm>

namespace vorn {

namespace {

// Pixels worked out exactly and handed to the device context only inside
// this range, as the loop's own drawing does.
using Wide = __int128;
constexpr int kPixelLimit = 1 << 24;

int Clamp(Wide value)
{
    return static_cast<int>(std::clamp<Wide>(value, -kPixelLimit, kPixelLimit));
}

}  // namespace

const std::vector<render::CornerMark>& CornerView::MarksOf(const Lacet& loop)
{
    std::vector<int> lengths = ChainLengths(loop);
    // Without the flag, an empty chain would match the empty lengths of a view that has computed
    // nothing.
    if (known_ && lengths == lengths_) {
        return marks_;
    }
    marks_ = render::CornerMarks(loop);
    lengths_ = std::move(lengths);
    known_ = true;
    ++computations_;
    return marks_;
}

void CornerView::Forget()
{
    known_ = false;
    // Swapping with a temporary frees the storage, where clear() would keep the capacity.
    std::vector<int>().swap(lengths_);
    std::vector<render::CornerMark>().swap(marks_);
}

void DrawCorners(HDC hdc, const Lacet& loop, CornerView& view)
{
    if (!loop.ShowCoins || !loop.Valide) {
        return;
    }
    const std::vector<render::CornerMark>& marks = view.MarksOf(loop);
    if (marks.empty()) {
        return;
    }
    RECT clip{};
    const bool clipped = GetClipBox(hdc, &clip) != ERROR;
    const int reach = render::CrossRadius(loop.UnitX) + 1;
    HPEN pens[2] = {
        CreatePen(PS_SOLID, 1,
                  RGB((render::kCornerOutside >> 16) & 0xff, (render::kCornerOutside >> 8) & 0xff,
                      render::kCornerOutside & 0xff)),
        CreatePen(PS_SOLID, 1,
                  RGB((render::kCornerInside >> 16) & 0xff, (render::kCornerInside >> 8) & 0xff,
                      render::kCornerInside & 0xff)),
    };
    HGDIOBJ original = nullptr;
    int selected = -1;
    for (const render::CornerMark& m : marks) {
        // With unit 20 and start 300, a mark at -3 lands on pixel 240.
        const Wide x = Wide{loop.UnitX} * m.x + loop.StartX;
        const Wide y = Wide{loop.UnitY} * m.y + loop.StartY;
        if (clipped && (x + reach < clip.left || x - reach >= clip.right || y + reach < clip.top ||
                        y - reach >= clip.bottom)) {
            continue;  // wholly outside the part being painted
        }
        const int kind = m.inside ? 1 : 0;
        if (kind != selected) {
            HGDIOBJ previous = SelectObject(hdc, pens[kind]);
            if (selected < 0) {
                // Only the first selection returns the context's own pen; later ones return one of
                // the two made here.
                original = previous;
            }
            selected = kind;
        }
        for (const render::PictureLine& l :
             render::CornerCross(Clamp(x), Clamp(y), loop.UnitX, m.inside)) {
            MoveToEx(hdc, l.x0, l.y0, nullptr);
            LineTo(hdc, l.x1, l.y1);
        }
    }
    if (selected >= 0) {
        // The context's pen goes back first, since a pen still selected must not be deleted.
        SelectObject(hdc, original);
    }
    for (HPEN pen : pens) {
        DeleteObject(pen);
    }
}

}  // namespace vorn
