// The inner loop of the square search, on 32-bit offsets from the corner of
// the points' bounding box: for one corner A and a run of candidate corners
// B, which B have both other corners (C = B + r, D = A + r) among the points.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn::squares_detail {

// Per candidate B, by rank, padded with kPadding far-away entries so that a
// run may be read in whole groups of 8. u = X - Y and v = X + Y, where X, Y
// are the offsets of B from the box's corner; only the half-squares read u
// and v, the squares make them from X and Y as they go (two tables fewer:
// 8 bytes a point). Width and height are at most kMaxSide, so every offset
// the loop computes stays far inside int32.
struct KernelData {
    const std::uint32_t* u = nullptr;
    const std::uint32_t* v = nullptr;
    const std::uint32_t* X = nullptr;
    const std::uint32_t* Y = nullptr;
    std::uint32_t width = 0, height = 0;
    // Bitmap of the points, row after row. Null for a box too big for one:
    // the tiles alone then name the candidates, which the caller looks up.
    const std::uint32_t* words = nullptr;
    // Without a bitmap: one bit per tile of 2^tileShift cells a side, set
    // when the tile holds a point; the B whose C and D both fall in occupied
    // tiles are the candidates.
    const std::uint32_t* tiles = nullptr;
    std::uint32_t tilesPerRow = 0;
    std::uint32_t tileShift = 4;
    // Optional, for small dense boxes: the rank of the point of each cell
    // (-1 for none). The vector loop then keeps only C and D ranked after
    // A, which in a dense box spares most of the work after it.
    const std::int32_t* ranks = nullptr;
};

inline constexpr std::size_t kPadding = 8;
inline constexpr std::uint32_t kMaxSide = std::uint32_t{1} << 28;
// An offset far outside every box, for the padding entries.
inline constexpr std::uint32_t kFarAway = std::uint32_t{1} << 30;

// For the B of ranks begin .. begin + 8 * groups - 1: bit k of masks[j] is
// set when the B of rank begin + 8 j + k has C and D among the points. With
// ranks in `data` a bit is set only when C and D also come after A (rank
// above minRank); without, the caller checks that.
using MarkFunction = void (*)(const KernelData& data, std::size_t begin, std::size_t groups,
                              std::uint32_t xa, std::uint32_t ya, std::int32_t minRank,
                              std::uint8_t* masks);

// Half-squares by their diagonals: A = (xa, ya) and each B of ranks begin ..
// end - 1 (the u and v tables set, words the bitmap) as the two ends of a
// diagonal (x + y of the same parity, so the square's other corners
// P = ((VA + UB) / 2, (VB - UA) / 2) and Q = A + B - P = ((UA + VB) / 2,
// (VA - UB) / 2) are lattice points, with U = X - Y, V = X + Y), a
// half-square when exactly one of P and Q is a point (a corner outside the
// box is not one). They are written to found in rank order: the rank of B,
// with kMissingP set when P is the missing corner (Q is a point), clear when
// Q is. Returns how many. found has room for end - begin + 8 entries (the
// vector loop writes whole groups).
inline constexpr std::uint32_t kMissingP = std::uint32_t{1} << 31;
using MissingCornerFunction = std::size_t (*)(const KernelData& data, std::size_t begin,
                                              std::size_t end, std::uint32_t xa, std::uint32_t ya,
                                              std::uint32_t* found);

class TileCounts;

// Vertical runs of points, which the missing corners take two at a time:
// run k is column x[k], rows y0[k] to y1[k] (offsets from the box's corner),
// the tables padded with kPadding runs far from the box; and the points'
// counts by tiles.
struct ColumnRunTable {
    const std::int32_t* x = nullptr;
    const std::int32_t* y0 = nullptr;
    const std::int32_t* y1 = nullptr;
    const TileCounts* points = nullptr;
};
// A padding run's column: far outside every box, and its rows 0.
inline constexpr std::int32_t kFarColumn = -(std::int32_t{1} << 29);

// Bit k set, for k below 8, where a diagonal from a point of run i to a
// point of run first + k may have another corner among the points: where
// the box of the one other corner, or of the other, holds a point.
using ColumnPairsFunction = unsigned (*)(const ColumnRunTable& runs, std::size_t i,
                                         std::size_t first);

// The fastest version this processor runs for the tables that `data` has.
MarkFunction ChooseMarkFunction(const KernelData& data);
MissingCornerFunction ChooseMissingCornerFunction();
ColumnPairsFunction ChooseColumnPairsFunction();
// The portable version, always available; exact too when given ranks.
void MarkPortable(const KernelData& data, std::size_t begin, std::size_t groups, std::uint32_t xa,
                  std::uint32_t ya, std::int32_t minRank, std::uint8_t* masks);
std::size_t MissingCornersPortable(const KernelData& data, std::size_t begin, std::size_t end,
                                   std::uint32_t xa, std::uint32_t ya, std::uint32_t* found);
unsigned ColumnPairsPortable(const ColumnRunTable& runs, std::size_t i, std::size_t first);

}  // namespace vorn::squares_detail
