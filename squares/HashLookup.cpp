// The pair lookup in plain 64-bit arithmetic, one pair at a time, against
// the hash: for any box.
#include "squares/PairLookup.h"

namespace vorn::squares_detail {

void HashLookup::SquaresFrom(std::size_t a, std::vector<SquareRanks>& out, LookupCursor&) const
{
    const Box& box = points_.Bounds();
    const OccupiedTiles& tiles = *points_.Tiles();
    const CP* byRank = points_.ByRank().data();
    const std::int64_t ax = byRank[a].x, ay = byRank[a].y;
    const std::size_t m = points_.Size();
    const auto ra = static_cast<std::int32_t>(a);
    for (std::size_t b = a + 1; b < m; ++b) {
        const std::int64_t bx = byRank[b].x, by = byRank[b].y;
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
