// The fast walk of a chain: the same point array, hits and validity as the
// literal walk over LineHit and AddLinePoints, with a bitmap (dense, or in
// tiles over a box too big for it) of the points seen so far instead of a
// scan of the array for every step.
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "squares/CarreFunctions.h"
#include "squares/PointIndex.h"

using vorn::squares_detail::Bitmap;
using vorn::squares_detail::Box;
using vorn::squares_detail::DenseBitmapFits;
using vorn::squares_detail::TiledBitmap;

std::uint64_t CountLatticePoints(const std::vector<int>& lengths)
{
    std::uint64_t count = 1;
    for (int len : lengths) {
        // |INT_MIN| fits in 64 bits; the sum of 2^32 such values could not
        // exist in memory, so it cannot wrap either.
        count += static_cast<std::uint64_t>(std::llabs(static_cast<long long>(len)));
    }
    return count;
}

namespace {

template <class Visit>
void Walk(const std::vector<int>& lengths, std::vector<CP>& points,
          std::vector<std::size_t>& hitSegments, Visit&& visit)
{
    int x = 0, y = 0;
    const std::size_t last = lengths.size() - 1;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        const int len = lengths[k];
        const bool horizontal = (k % 2) == 0;
        const bool lastLine = (k == last);
        bool hit = false;
        const int step = len > 0 ? 1 : -1;
        // A segment's own points are all distinct and none is its start, so
        // testing each point before marking it is the same as testing the
        // whole segment against the points listed before it.
        for (int n = 0; n != len; n += step) {
            if (horizontal) {
                x += step;
            } else {
                y += step;
            }
            points.emplace_back(x, y);
            const bool seen = visit(x, y);
            if (!hit && seen && !(lastLine && x == 0 && y == 0)) {
                hit = true;
            }
        }
        if (hit) {
            hitSegments.push_back(k);
        }
    }
}

}  // namespace

WalkStatus ListLatticePoints(const std::vector<int>& lengths, std::vector<CP>& points,
                             std::vector<std::size_t>& hitSegments, bool& valid,
                             std::size_t maxPoints)
{
    points.clear();
    hitSegments.clear();
    points.emplace_back(0, 0);
    valid = false;

    const std::uint64_t count = CountLatticePoints(lengths);
    if (count > maxPoints) {
        return WalkStatus::TooManyPoints;
    }
    // End points in 64 bits: the first pass finds the box and refuses a walk
    // that the 32-bit coordinates could not follow.
    Box box;
    box.Add(0, 0);
    std::int64_t x = 0, y = 0;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        ((k % 2) == 0 ? x : y) += lengths[k];
        if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max() ||
            y < std::numeric_limits<int>::min() || y > std::numeric_limits<int>::max()) {
            return WalkStatus::CoordinateOverflow;
        }
        box.Add(x, y);
    }

    points.reserve(static_cast<std::size_t>(count));
    if (!lengths.empty()) {
        if (DenseBitmapFits(box, count)) {
            Bitmap seen(box);
            seen.Set(seen.Index(0, 0));
            Walk(lengths, points, hitSegments, [&seen](int px, int py) {
                const std::uint64_t i = seen.Index(px, py);
                const bool was = seen.Test(i);
                seen.Set(i);
                return was;
            });
        } else {
            TiledBitmap seen(static_cast<std::size_t>(count));
            seen.TestAndSet(0, 0);
            Walk(lengths, points, hitSegments,
                 [&seen](int px, int py) { return seen.TestAndSet(px, py); });
        }
    }
    valid = (x == 0 && y == 0) && hitSegments.empty();
    return WalkStatus::Ok;
}
