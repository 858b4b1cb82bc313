// The pair lookups in plain 64-bit arithmetic, one pair at a time: against
// the bitmap of the box, and against the hash for any box.
#include "squares/PairLookup.h"

namespace vorn::squares_detail {

BitmapLookup::BitmapLookup(const RankedPoints& points) : points_(points)
{
    const Box& box = points.Bounds();
    const std::size_t m = points.Size();
    difference_.resize(m);
    sum_.resize(m);
    for (std::size_t i = 0; i < m; ++i) {
        difference_[i] = points.X()[i] - points.Y()[i] - box.minX;
        sum_[i] = points.X()[i] + points.Y()[i] - box.minY;
    }
}

void BitmapLookup::SquaresFrom(std::size_t a, std::vector<SquareRanks>& out, LookupCursor&) const
{
    const Box& box = points_.Bounds();
    const std::uint32_t* words = points_.Membership()->Words();
    const std::int64_t* px = points_.X().data();
    const std::int64_t* py = points_.Y().data();
    const std::int64_t ax = px[a], ay = py[a];
    const std::uint64_t w = box.Width(), h = box.Height();
    const std::int64_t dxBase = ax + ay - box.minX;
    const std::int64_t dyBase = ay - ax - box.minY;
    const std::size_t m = points_.Size();
    const auto ra = static_cast<std::int32_t>(a);
    for (std::size_t b = a + 1; b < m; ++b) {
        // C = B + r, offsets from the box's corner.
        const std::int64_t cxo = difference_[b] + ay;
        const std::int64_t cyo = sum_[b] - ax;
        if (static_cast<std::uint64_t>(cxo) >= w || static_cast<std::uint64_t>(cyo) >= h) {
            continue;
        }
        const std::uint64_t ci =
            static_cast<std::uint64_t>(cyo) * w + static_cast<std::uint64_t>(cxo);
        if (!((words[ci >> 5] >> (ci & 31)) & 1u)) {
            continue;
        }
        // D = A + r.
        const std::int64_t dxo = dxBase - py[b];
        const std::int64_t dyo = dyBase + px[b];
        if (static_cast<std::uint64_t>(dxo) >= w || static_cast<std::uint64_t>(dyo) >= h) {
            continue;
        }
        const std::uint64_t di =
            static_cast<std::uint64_t>(dyo) * w + static_cast<std::uint64_t>(dxo);
        if (!((words[di >> 5] >> (di & 31)) & 1u)) {
            continue;
        }
        const std::int32_t rc = points_.RankAt(cxo + box.minX, cyo + box.minY);
        const std::int32_t rd = rc <= ra ? -1 : points_.RankAt(dxo + box.minX, dyo + box.minY);
        if (rd <= ra) {
            continue;  // found already from a corner listed earlier
        }
        Append(out, a, b, rc, rd);
    }
}

void HashLookup::SquaresFrom(std::size_t a, std::vector<SquareRanks>& out, LookupCursor&) const
{
    const Box& box = points_.Bounds();
    const OccupiedTiles& tiles = *points_.Tiles();
    const std::int64_t* px = points_.X().data();
    const std::int64_t* py = points_.Y().data();
    const std::int64_t ax = px[a], ay = py[a];
    const std::size_t m = points_.Size();
    const auto ra = static_cast<std::int32_t>(a);
    for (std::size_t b = a + 1; b < m; ++b) {
        const std::int64_t bx = px[b], by = py[b];
        const std::int64_t cx = bx - (by - ay), cy = by + (bx - ax);
        if (cx < box.minX || cx > box.maxX || cy < box.minY || cy > box.maxY) {
            continue;  // outside the box, so not a point (nor a 32-bit value)
        }
        const std::int64_t dx = ax - (by - ay), dy = ay + (bx - ax);
        if (dx < box.minX || dx > box.maxX || dy < box.minY || dy > box.maxY) {
            continue;
        }
        if (!tiles.Holds(cx, cy) || !tiles.Holds(dx, dy)) {
            continue;  // an empty stretch of the box: no need to ask the hash
        }
        const std::int32_t rc = points_.RankAt(cx, cy);
        const std::int32_t rd = rc <= ra ? -1 : points_.RankAt(dx, dy);
        if (rd <= ra) {
            continue;
        }
        Append(out, a, b, rc, rd);
    }
}

}  // namespace vorn::squares_detail
