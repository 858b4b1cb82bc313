// The vector loop of the square search: for one A, the candidates B run in
// stretches of consecutive ranks through the kernel, which marks those whose
// C and D may be points; the marked ones are looked up by rank.
#include <algorithm>
#include <bit>

#include "squares/PairLookup.h"

namespace vorn::squares_detail {

KernelLookup::KernelLookup(const RankedPoints& points, SearchIndex index) : points_(points)
{
    const Box& box = points.Bounds();
    const std::size_t m = points.Size();
    offsetX_.assign(m + kPadding, kFarAway);
    offsetY_.assign(m + kPadding, kFarAway);
    const std::vector<CP>& byRank = points.ByRank();
    for (std::size_t i = 0; i < m; ++i) {
        offsetX_[i] = static_cast<std::uint32_t>(byRank[i].x - box.minX);
        offsetY_[i] = static_cast<std::uint32_t>(byRank[i].y - box.minY);
    }
    kernel_.X = offsetX_.data();
    kernel_.Y = offsetY_.data();
    kernel_.width = static_cast<std::uint32_t>(box.Width());
    kernel_.height = static_cast<std::uint32_t>(box.Height());
    if (const Bitmap* bitmap = points.Membership()) {
        kernel_.words = bitmap->Words();
        ChooseTables(index);
    } else {
        // Without a bitmap the tiles still let the vector loop name the few
        // candidates worth a look in the hash.
        const OccupiedTiles& tiles = *points.Tiles();
        kernel_.tiles = tiles.Bits();
        kernel_.tilesPerRow = static_cast<std::uint32_t>(tiles.PerRow());
        kernel_.tileShift = tiles.Shift();
        mark_ = index == SearchIndex::PortableSparse ? &MarkPortable : ChooseMarkFunction(kernel_);
    }
    blocks_.assign((m >> kBlockShift) + 1, BlockRange{});
    for (std::size_t i = 0; i < m; ++i) {
        blocks_[i >> kBlockShift].Add(static_cast<std::int32_t>(offsetX_[i]),
                                      static_cast<std::int32_t>(offsetY_[i]));
    }
    pointsPerTile_.Build(offsetX_.data(), offsetY_.data(), m, kernel_.width, kernel_.height);
}

// A small dense box gains from ranks in the vector loop.
void KernelLookup::ChooseTables(SearchIndex index)
{
    const std::uint64_t cells = points_.Bounds().Cells();
    const std::size_t m = points_.Size();
    const bool haveRanks = !points_.RankOfCell().empty();
    bool ranks = haveRanks && cells <= (std::uint64_t{1} << 20) && cells <= 8 * m;
    if (index == SearchIndex::Vector || index == SearchIndex::Portable) {
        ranks = false;
    } else if (index == SearchIndex::VectorRanks || index == SearchIndex::PortableRanks) {
        ranks = haveRanks;
    }
    if (ranks) {
        kernel_.ranks = points_.RankOfCell().data();
    }
    const bool portable = index == SearchIndex::Portable || index == SearchIndex::PortableRanks;
    mark_ = portable ? &MarkPortable : ChooseMarkFunction(kernel_);
}

std::size_t KernelLookup::BlockCount() const
{
    return (points_.Size() + (std::size_t{1} << kBlockShift) - 1) >> kBlockShift;
}

// The pairs of blocks that may hold a square, judged from up to 256 blocks
// of A against every block after them. A loop lost in a big box tries only
// a small part of its pairs, and threads started for all of them would cost
// more than the search.
std::uint64_t KernelLookup::PairsWorthTrying(std::uint64_t total) const
{
    const std::size_t count = BlockCount();
    const std::size_t step = std::max<std::size_t>(1, count / 256);
    std::uint64_t kept = 0, judged = 0;
    for (std::size_t a = 0; a < count; a += step) {
        for (std::size_t b = a; b < count; ++b) {
            ++judged;
            kept += PairMayHold(blocks_[a], blocks_[b]) ? 1u : 0u;
        }
    }
    if (judged == 0) {
        return total;
    }
    // An estimate: doubles, as total * kept may pass 2^64.
    return static_cast<std::uint64_t>(static_cast<double>(total) * static_cast<double>(kept) /
                                      static_cast<double>(judged));
}

// Whether some B of a block could have both C and D among the points,
// judged from the ranges of its coordinates alone: C lies in the rectangle
// that the block's B sweep turned about A, D in the one that they sweep
// moved by A, and a rectangle that holds no point (or lies outside the box)
// rules the block out. Consecutive ranks follow the loop, so a block covers
// a small stretch of it and the rectangles are small; for one A most of
// them hold no point of the loop.
bool KernelLookup::MayHold(const BlockRange& r, std::int64_t xa, std::int64_t ya) const
{
    return CMayHold(pointsPerTile_, r, xa, ya) && DMayHold(pointsPerTile_, r, xa, ya);
}

// The same for every A of one block at once: C = (U_B + Y_A, V_B - X_A) and
// D = (V_A - Y_B, X_B - U_A) sweep the sums of the two blocks' ranges.
// Judged once for each pair of blocks, it spares most blocks the look from
// each A of a sparse loop.
bool KernelLookup::PairMayHold(const BlockRange& a, const BlockRange& b) const
{
    return PairCMayHold(pointsPerTile_, a, b) && PairDMayHold(pointsPerTile_, a, b);
}

void KernelLookup::SquaresFrom(std::size_t a, std::vector<SquareRanks>& out,
                               LookupCursor& cursor) const
{
    constexpr std::size_t kRun = 4096;  // candidates per call: masks stay in L1
    constexpr std::size_t kBlock = std::size_t{1} << kBlockShift;
    std::uint8_t masks[kRun / 8];
    const std::size_t m = points_.Size();
    const Box& box = points_.Bounds();
    const std::uint32_t xa = offsetX_[a], ya = offsetY_[a];
    const auto ra = static_cast<std::int32_t>(a);
    const std::size_t ab = a >> kBlockShift;
    if (cursor.aBlock != ab) {
        cursor.aBlock = ab;
        cursor.blocks.clear();
        for (std::size_t b = ab; b < BlockCount(); ++b) {
            if (PairMayHold(blocks_[ab], blocks_[b])) {
                cursor.blocks.push_back(b);
            }
        }
    }
    const std::vector<std::size_t>& list = cursor.blocks;
    for (std::size_t k = 0; k < list.size();) {
        // Skip the blocks that cannot hold a square for this A, then take
        // the run of consecutive blocks that might.
        const std::size_t begin = std::max(list[k] << kBlockShift, a + 1);
        std::size_t end = std::min((list[k] + 1) << kBlockShift, m);
        ++k;
        if (begin >= end || !MayHold(blocks_[list[k - 1]], xa, ya)) {
            continue;
        }
        while (k < list.size() && list[k] << kBlockShift == end && end - begin + kBlock <= kRun &&
               MayHold(blocks_[list[k]], xa, ya)) {
            end = std::min(end + kBlock, m);
            ++k;
        }
        const std::size_t groups = (end - begin + 7) / 8;
        mark_(kernel_, begin, groups, xa, ya, ra, masks);
        for (std::size_t g = 0; g < groups; ++g) {
            for (unsigned bits = masks[g]; bits != 0; bits &= bits - 1) {
                const std::size_t b = begin + 8 * g + static_cast<unsigned>(std::countr_zero(bits));
                if (b >= end) {
                    break;  // the last group reaches into the next run
                }
                // Offsets are true values: the sides are far below 2^31.
                const auto cxo = static_cast<std::int32_t>(offsetX_[b] - offsetY_[b] + ya);
                const auto cyo = static_cast<std::int32_t>(offsetX_[b] + offsetY_[b] - xa);
                const auto dxo = static_cast<std::int32_t>(xa + ya - offsetY_[b]);
                const auto dyo = static_cast<std::int32_t>(ya - xa + offsetX_[b]);
                // With the ranks in the vector loop its answer is exact;
                // otherwise a corner listed before A found it already.
                const std::int32_t rc = points_.RankAt(cxo + box.minX, cyo + box.minY);
                if (rc <= ra) {
                    continue;
                }
                const std::int32_t rd = points_.RankAt(dxo + box.minX, dyo + box.minY);
                if (rd <= ra) {
                    continue;
                }
                Append(out, a, b, rc, rd);
            }
        }
    }
}

}  // namespace vorn::squares_detail
