#include "squares/RankedPoints.h"

#include <limits>
#include <stdexcept>

#include "squares/SquareKernel.h"

namespace vorn::squares_detail {

namespace {

// A rank per cell (4 bytes) where the box has no more than 16 cells per
// point, up to 128 MB, or where it is small anyway (256 KB); otherwise the
// ranks are hashed. The grid is cleared at every search, and for a loop
// lost in a big box (a long staircase) clearing it would cost more than
// the search: the hash is asked only for the few candidates that the
// bitmap lets through.
constexpr std::uint64_t kMaxRankCells = std::uint64_t{1} << 25;
constexpr std::uint64_t kAlwaysRankCells = std::uint64_t{1} << 16;
constexpr std::uint64_t kRankCellsPerPoint = 16;

// Tiles over a box without a bitmap: at most this many.
constexpr std::uint64_t kMaxTiles = std::uint64_t{1} << 26;

}  // namespace

OccupiedTiles::OccupiedTiles(const Box& box, const std::vector<CP>& points)
    : minX_(box.minX), minY_(box.minY)
{
    while (((box.Width() >> shift_) + 1) * ((box.Height() >> shift_) + 1) > kMaxTiles) {
        ++shift_;
    }
    perRow_ = (box.Width() >> shift_) + 1;
    const std::uint64_t count = perRow_ * ((box.Height() >> shift_) + 1);
    bits_.assign(static_cast<std::size_t>((count + 31) / 32), 0);
    for (const CP& p : points) {
        const std::uint64_t t = Tile(p.x, p.y);
        bits_[t >> 5] |= std::uint32_t{1} << (t & 31);
    }
}

RankedPoints::RankedPoints(const std::vector<CP>& points, SearchIndex index)
{
    for (const CP& p : points) {
        box_.Add(p.x, p.y);
    }
    const std::uint64_t cells = box_.Cells();
    const bool bitmapRefused = index == SearchIndex::Hash || index == SearchIndex::Sparse ||
                               index == SearchIndex::PortableSparse;
    const bool sidesFit = box_.Width() <= kMaxSide && box_.Height() <= kMaxSide;
    if (DenseBitmapFits(box_, points.size()) && sidesFit && !bitmapRefused) {
        bitmap_.emplace(box_);
        if (cells <= kAlwaysRankCells ||
            (cells <= kMaxRankCells && cells / kRankCellsPerPoint <= points.size())) {
            rankOfCell_.assign(static_cast<std::size_t>(cells), -1);
        }
    }
    if (bitmap_ && rankOfCell_.empty()) {
        CountByBitmap(points);
    } else if (rankOfCell_.empty()) {
        rankOfPoint_.emplace(points.size());
    }
    std::vector<CP>& table = *table_;
    for (const CP& p : points) {
        const auto rank = static_cast<std::int32_t>(table.size());
        bool fresh;
        if (bitmap_) {
            const auto i = bitmap_->Index(p.x, p.y);
            std::int32_t& slot = rankOfCell_.empty() ? rankOfSetCell_->RankOfSetCell(i)
                                                     : rankOfCell_[static_cast<std::size_t>(i)];
            fresh = slot < 0;
            if (fresh) {
                slot = rank;
            }
        } else {
            fresh = rankOfPoint_->Insert(PackPoint(p.x, p.y), rank) < 0;
        }
        if (!fresh) {
            continue;
        }
        if (table.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
            throw std::length_error("MakeSquareList: too many distinct points");
        }
        if (bitmap_) {
            bitmap_->Set(bitmap_->Index(p.x, p.y));
        }
        table.push_back(p);
    }
    if (!bitmap_) {
        tiles_.emplace(box_, table);
    }
}

// A bitmap without a rank per cell is made first, counting the distinct
// points, so that the ranks of its set cells and the list's table of points
// are made at their exact size: grown point by point, a table holds up to
// twice its room, and more while it moves.
void RankedPoints::CountByBitmap(const std::vector<CP>& points)
{
    std::size_t distinct = 0;
    for (const CP& p : points) {
        const std::uint64_t i = bitmap_->Index(p.x, p.y);
        if (!bitmap_->Test(i)) {
            bitmap_->Set(i);
            ++distinct;
        }
    }
    if (distinct > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("MakeSquareList: too many distinct points");
    }
    rankOfSetCell_.emplace(*bitmap_, box_.Cells(), distinct);
    table_->reserve(distinct);
}

}  // namespace vorn::squares_detail
