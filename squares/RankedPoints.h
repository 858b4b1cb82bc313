// The distinct points of a search, numbered by first position (their rank),
// and the ways the pair lookups find a point again from its coordinates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "squares/BitmapRanks.h"
#include "squares/CarreFunctions.h"
#include "squares/PointIndex.h"

namespace vorn::squares_detail {

// One bit per tile of 2^shift cells a side over a box too big for a bitmap,
// set when the tile holds a point: tiles as small as keep this within 8 MB.
// A loop crosses few of them, so most corners that fall in the box fall in
// an empty tile and need no look in the hash.
class OccupiedTiles {
public:
    OccupiedTiles(const Box& box, const std::vector<CP>& points);
    // (x, y) inside the box.
    bool Holds(std::int64_t x, std::int64_t y) const
    {
        const std::uint64_t t = Tile(x, y);
        return (bits_[t >> 5] >> (t & 31)) & 1u;
    }
    const std::uint32_t* Bits() const { return bits_.data(); }
    std::uint64_t PerRow() const { return perRow_; }
    unsigned Shift() const { return shift_; }

private:
    std::uint64_t Tile(std::int64_t x, std::int64_t y) const
    {
        const auto tx = static_cast<std::uint64_t>(x - minX_) >> shift_;
        const auto ty = static_cast<std::uint64_t>(y - minY_) >> shift_;
        return ty * perRow_ + tx;
    }
    std::int64_t minX_, minY_;
    unsigned shift_ = 4;
    std::uint64_t perRow_ = 0;
    std::vector<std::uint32_t> bits_;
};

class RankedPoints {
public:
    // The lookups that `index` asks for, where they fit: a bitmap of the box
    // where it is small enough (DenseBitmapFits), its sides within the
    // vector loop's kMaxSide and the bitmap not refused, then a rank per
    // cell where the box is small or dense, else the ranks of the bitmap's
    // set cells; otherwise the ranks in a hash, with occupied tiles in front
    // of it.
    RankedPoints(const std::vector<CP>& points, SearchIndex index);
    // The ranks of the set cells read the bitmap in place.
    RankedPoints(const RankedPoints&) = delete;
    RankedPoints& operator=(const RankedPoints&) = delete;

    std::size_t Size() const { return table_->size(); }
    const Box& Bounds() const { return box_; }
    // The points by rank: the list's own table, which the lookups read too.
    const std::vector<CP>& ByRank() const { return *table_; }

    // The rank of the point at (x, y), inside the box, or -1 for none.
    std::int32_t RankAt(std::int64_t x, std::int64_t y) const
    {
        if (!rankOfCell_.empty()) {
            return rankOfCell_[static_cast<std::size_t>(bitmap_->Index(x, y))];
        }
        if (rankOfSetCell_) {
            return rankOfSetCell_->Find(bitmap_->Index(x, y));
        }
        return rankOfPoint_->Find(
            PackPoint(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
    }

    // The bitmap of the points, when the box has one.
    const Bitmap* Membership() const { return bitmap_ ? &*bitmap_ : nullptr; }
    // The rank of each cell (-1 for none), row after row; empty when the
    // ranks are hashed.
    const std::vector<std::int32_t>& RankOfCell() const { return rankOfCell_; }
    // The occupied tiles, when the box has no bitmap.
    const OccupiedTiles* Tiles() const { return tiles_ ? &*tiles_ : nullptr; }

    // Rank -> point, for the list.
    std::shared_ptr<const std::vector<CP>> Table() const { return table_; }

private:
    void CountByBitmap(const std::vector<CP>& points);

    Box box_;
    std::optional<Bitmap> bitmap_;
    std::vector<std::int32_t> rankOfCell_;
    std::optional<BitmapRanks> rankOfSetCell_;
    std::optional<PointHash> rankOfPoint_;
    std::optional<OccupiedTiles> tiles_;
    std::shared_ptr<std::vector<CP>> table_ = std::make_shared<std::vector<CP>>();
};

}  // namespace vorn::squares_detail
