// The pair lookups of the square search: for one corner A (by rank), every
// B of higher rank whose square has its corners C = B + r and D = A + r
// among the points, with C and D of higher rank than A, in B order.
//  - KernelLookup: the vector loop over 32-bit offsets (SquareKernel.h),
//    against the bitmap of the box (or its ranks) or, for a box too big for
//    one, against the occupied tiles that name the few candidates worth a
//    look in the hash;
//  - HashLookup: a plain loop in 64-bit arithmetic against the hash, for any
//    box (the vector loop needs sides of at most kMaxSide).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "squares/CarreFunctions.h"
#include "squares/PointIndex.h"
#include "squares/RankedPoints.h"
#include "squares/SquareKernel.h"
#include "squares/SquareList.h"

namespace vorn::squares_detail {

// What a thread keeps from one A to the next, for the lookup's own use.
struct LookupCursor {
    std::size_t aBlock = SIZE_MAX;    // the block of the last A
    std::vector<std::size_t> blocks;  // the blocks of B it may pair with
};

class PairLookup {
public:
    virtual ~PairLookup() = default;
    // Appends the squares whose A has rank `a`, in B order.
    virtual void SquaresFrom(std::size_t a, std::vector<SquareRanks>& out,
                             LookupCursor& cursor) const = 0;
    // The pairs that the lookup will try, out of `total`.
    virtual std::uint64_t PairsWorthTrying(std::uint64_t total) const { return total; }

protected:
    static void Append(std::vector<SquareRanks>& out, std::size_t a, std::size_t b, std::int32_t c,
                       std::int32_t d)
    {
        out.push_back(SquareRanks{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b),
                                  static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(d)});
    }
};

// The lookup that `index` asks for among those that fit the points.
std::unique_ptr<PairLookup> MakePairLookup(const RankedPoints& points, SearchIndex index);

class KernelLookup final : public PairLookup {
public:
    // The points' box has sides of at most kMaxSide.
    KernelLookup(const RankedPoints& points, SearchIndex index);
    void SquaresFrom(std::size_t a, std::vector<SquareRanks>& out,
                     LookupCursor& cursor) const override;
    std::uint64_t PairsWorthTrying(std::uint64_t total) const override;

private:
    static constexpr unsigned kBlockShift = 6;  // 64 consecutive ranks a block

    void ChooseTables(SearchIndex index);
    bool MayHold(const BlockRange& r, std::int64_t xa, std::int64_t ya) const;
    bool PairMayHold(const BlockRange& a, const BlockRange& b) const;
    std::size_t BlockCount() const;

    const RankedPoints& points_;
    // By rank, padded for the vector loop: offsets from the box's corner.
    std::vector<std::uint32_t> offsetX_, offsetY_;
    std::vector<BlockRange> blocks_;
    TileCounts pointsPerTile_;
    KernelData kernel_;
    MarkFunction mark_ = nullptr;
};

class HashLookup final : public PairLookup {
public:
    // The points have no bitmap.
    explicit HashLookup(const RankedPoints& points) : points_(points) {}
    void SquaresFrom(std::size_t a, std::vector<SquareRanks>& out,
                     LookupCursor& cursor) const override;

private:
    const RankedPoints& points_;
};

}  // namespace vorn::squares_detail
