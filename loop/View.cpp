#include "loop/View.h"

#include "loop/Lacet.h"

#include <algorithm>
#include <climits>

namespace vorn {

namespace {

// A walk of many long segments leaves 64 bits once it is times a unit.
using Wide = __int128;

struct Box {
    Wide minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// The corners of the chain bound every lattice point of it; the walk starts
// at the origin.
Box ChainBox(const Lacet& lacet)
{
    Box box;
    Wide x = 0;
    Wide y = 0;
    bool horizontal = true;
    for (const Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext) {
        (horizontal ? x : y) += l->Length;
        box.minX = std::min(box.minX, x);
        box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y);
        box.maxY = std::max(box.maxY, y);
        horizontal = !horizontal;
    }
    return box;
}

int ToInt(Wide v)
{
    return static_cast<int>(std::clamp<Wide>(v, INT_MIN, INT_MAX));
}

}  // namespace

LoopView FitView(const Lacet& lacet, int width, int height)
{
    const Box box = ChainBox(lacet);
    const Wide spanX = box.maxX - box.minX;
    const Wide spanY = box.maxY - box.minY;
    const Wide roomX = Wide{width} - 2 * kFitMargin;
    const Wide roomY = Wide{height} - 2 * kFitMargin;
    Wide unit = kMaxFitUnit;
    if (spanX > 0) {
        unit = std::min(unit, roomX / spanX);
    }
    if (spanY > 0) {
        unit = std::min(unit, roomY / spanY);
    }
    if (spanX == 0 && spanY == 0) {
        unit = lacet.UnitX >= 1 ? lacet.UnitX : 1;
    }
    unit = std::max<Wide>(unit, 1);
    // The loop's box centred in the area: pixel x = unit * x + startX, and
    // y upwards (pixel y = startY - unit * y). When the loop is wider than
    // the room, the same sums centre it on its middle.
    const Wide left = (Wide{width} - unit * spanX) / 2;
    const Wide top = (Wide{height} - unit * spanY) / 2;
    LoopView view;
    view.unit = static_cast<int>(unit);
    view.startX = ToInt(left - unit * box.minX);
    view.startY = ToInt(top + unit * box.maxY);
    return view;
}

bool ViewShowsLoop(const Lacet& lacet, int width, int height)
{
    const Box box = ChainBox(lacet);
    const Wide ux = lacet.UnitX;
    const Wide uy = lacet.UnitY;
    const Wide xs[2] = {ux * box.minX + lacet.StartX, ux * box.maxX + lacet.StartX};
    const Wide ys[2] = {uy * box.minY + lacet.StartY, uy * box.maxY + lacet.StartY};
    for (Wide x : xs) {
        if (x < kFitMargin || x > Wide{width} - kFitMargin) {
            return false;
        }
    }
    for (Wide y : ys) {
        if (y < kFitMargin || y > Wide{height} - kFitMargin) {
            return false;
        }
    }
    return true;
}

}  // namespace vorn
