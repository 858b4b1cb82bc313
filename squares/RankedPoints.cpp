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

OccupiedTiles::OccupiedTiles(const Box& box, const std::vector<std::int64_t>& x,
                             const std::vector<std::int64_t>& y)
    : minX_(box.minX), minY_(box.minY)
{
    while (((box.Width() >> shift_) + 1) * ((box.Height() >> shift_) + 1) > kMaxTiles) {
        ++shift_;
    }
    perRow_ = (box.Width() >> shift_) + 1;
    const std::uint64_t count = perRow_ * ((box.Height() >> shift_) + 1);
    bits_.assign(static_cast<std::size_t>((count + 31) / 32), 0);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::uint64_t t = Tile(x[i], y[i]);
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
    if (rankOfCell_.empty()) {
        rankOfPoint_.emplace(points.size());
    }
    for (const CP& p : points) {
        const auto rank = static_cast<std::int32_t>(x_.size());
        bool fresh;
        if (!rankOfCell_.empty()) {
            std::int32_t& slot = rankOfCell_[static_cast<std::size_t>(bitmap_->Index(p.x, p.y))];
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
        if (x_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
            throw std::length_error("MakeSquareList: too many distinct points");
        }
        if (bitmap_) {
            bitmap_->Set(bitmap_->Index(p.x, p.y));
        }
        x_.push_back(p.x);
        y_.push_back(p.y);
        table_->push_back(p);
    }
    if (!bitmap_) {
        tiles_.emplace(box_, x_, y_);
    }
}

}  // namespace vorn::squares_detail
