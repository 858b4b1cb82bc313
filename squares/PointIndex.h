// Point membership structures shared by the fast walk and the fast search:
// a dense bitmap over a bounding box (lattice loops are compact, so this is
// the common case), an open-addressing hash for sparse point sets, and a
// bitmap in tiles for a walk over a box too big for a dense one.
#pragma once

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn::squares_detail {

struct Box {
    std::int64_t minX = 0, minY = 0, maxX = -1, maxY = -1;

    void Add(std::int64_t x, std::int64_t y)
    {
        if (maxX < minX) {
            minX = maxX = x;
            minY = maxY = y;
            return;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    std::uint64_t Width() const { return static_cast<std::uint64_t>(maxX - minX + 1); }
    std::uint64_t Height() const { return static_cast<std::uint64_t>(maxY - minY + 1); }
    // Number of cells, or UINT64_MAX when it would not fit in 64 bits.
    std::uint64_t Cells() const
    {
        const std::uint64_t w = Width(), h = Height();
        if (w != 0 && h > UINT64_MAX / w) {
            return UINT64_MAX;
        }
        return w * h;
    }
};

// Whether a dense bitmap (one bit per cell) may cover the box of `points`
// lattice points (repeats counted): the walk and the search both ask. Up to
// 2^30 cells (128 MB); below that, the box of a long thin loop (a staircase,
// a long diagonal band) can still be mostly empty, and its bitmap would cost
// far more than the points. So a bitmap is taken only while it stays within
// what a hash of the same points costs anyway (16-byte slots, at most half
// full: 32 bytes a point, 256 cells), or within 4 MB, so that memory follows
// the loop, not its box.
inline bool DenseBitmapFits(const Box& box, std::uint64_t points)
{
    constexpr std::uint64_t kMaxCells = std::uint64_t{1} << 30;
    constexpr std::uint64_t kAlwaysCells = std::uint64_t{1} << 25;
    constexpr std::uint64_t kCellsPerPoint = 256;
    const std::uint64_t cells = box.Cells();
    return cells <= kMaxCells && (cells <= kAlwaysCells || cells / kCellsPerPoint <= points);
}

// One bit per cell of a box, rows of `width` cells, in 32-bit words (the
// vector kernel gathers them).
class Bitmap {
public:
    Bitmap(const Box& box) : minX_(box.minX), minY_(box.minY), width_(box.Width())
    {
        words_.assign((box.Cells() + 31) / 32, 0);
    }
    std::uint64_t Index(std::int64_t x, std::int64_t y) const
    {
        return static_cast<std::uint64_t>(y - minY_) * width_ +
               static_cast<std::uint64_t>(x - minX_);
    }
    bool Test(std::uint64_t i) const { return (words_[i >> 5] >> (i & 31)) & 1u; }
    void Set(std::uint64_t i) { words_[i >> 5] |= std::uint32_t{1} << (i & 31); }
    const std::uint32_t* Words() const { return words_.data(); }

private:
    std::int64_t minX_, minY_;
    std::uint64_t width_;
    std::vector<std::uint32_t> words_;
};

// How many points lie in each rectangle of a box, to within tiles of
// 2^shift cells a side: prefix sums of the points per tile. The search asks
// it whether a stretch of candidates can have its corners among the points
// at all; a loop crosses few of the tiles that those corners sweep, so most
// stretches are dismissed before their pairs are tried.
class TileCounts {
public:
    // X, Y: offsets of the m points from the box's corner, inside a box of
    // w x h cells. The tiles are as small as keeps them within about
    // max(2^14, m / 2) entries (64 KB, or 2 bytes a point).
    void Build(const std::uint32_t* X, const std::uint32_t* Y, std::size_t m, std::uint32_t w,
               std::uint32_t h)
    {
        w_ = w;
        h_ = h;
        const std::uint64_t limit = std::max<std::uint64_t>(std::uint64_t{1} << 14, m / 2);
        shift_ = 0;
        while (((std::uint64_t{w} >> shift_) + 1) * ((std::uint64_t{h} >> shift_) + 1) > limit) {
            ++shift_;
        }
        cols_ = (w >> shift_) + 1;
        const std::uint32_t rows = (h >> shift_) + 1;
        stride_ = cols_ + 1;
        sums_.assign(std::size_t{stride_} * (rows + 1), 0);
        for (std::size_t i = 0; i < m; ++i) {
            ++sums_[std::size_t{(Y[i] >> shift_) + 1} * stride_ + (X[i] >> shift_) + 1];
        }
        for (std::uint32_t r = 1; r <= rows; ++r) {
            std::uint32_t run = 0;
            for (std::uint32_t c = 1; c <= cols_; ++c) {
                run += sums_[std::size_t{r} * stride_ + c];
                sums_[std::size_t{r} * stride_ + c] = run + sums_[std::size_t{r - 1} * stride_ + c];
            }
        }
    }
    bool Built() const { return !sums_.empty(); }
    // The prefix sums: entry (row + 1) * Stride() + column + 1 counts the
    // points of the tiles up to that row and column.
    const std::uint32_t* Sums() const { return sums_.data(); }
    std::uint32_t Stride() const { return stride_; }
    unsigned Shift() const { return shift_; }
    std::uint32_t Width() const { return w_; }
    std::uint32_t Height() const { return h_; }
    // False only when no point lies in the cells x0..x1, y0..y1 (offsets,
    // which may reach outside the box; an empty range holds nothing).
    bool Any(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1) const
    {
        x0 = std::max<std::int64_t>(x0, 0);
        y0 = std::max<std::int64_t>(y0, 0);
        x1 = std::min<std::int64_t>(x1, std::int64_t{w_} - 1);
        y1 = std::min<std::int64_t>(y1, std::int64_t{h_} - 1);
        if (x0 > x1 || y0 > y1) {
            return false;
        }
        const std::size_t c0 = static_cast<std::size_t>(x0) >> shift_;
        const std::size_t c1 = (static_cast<std::size_t>(x1) >> shift_) + 1;
        const std::size_t r0 = (static_cast<std::size_t>(y0) >> shift_) * stride_;
        const std::size_t r1 = ((static_cast<std::size_t>(y1) >> shift_) + 1) * stride_;
        return sums_[r1 + c1] - sums_[r0 + c1] - sums_[r1 + c0] + sums_[r0 + c0] != 0;
    }

private:
    std::vector<std::uint32_t> sums_;
    std::uint32_t w_ = 0, h_ = 0, cols_ = 0, stride_ = 0;
    unsigned shift_ = 0;
};

// Ranges of the coordinates of a block of consecutive ranks (offsets from
// the box's corner, U = X - Y, V = X + Y). An empty range (min above max)
// holds nothing.
struct BlockRange {
    std::int32_t minU = INT32_MAX, maxU = INT32_MIN, minV = INT32_MAX, maxV = INT32_MIN;
    std::int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;

    void Add(std::int32_t X, std::int32_t Y)
    {
        minX = std::min(minX, X);
        maxX = std::max(maxX, X);
        minY = std::min(minY, Y);
        maxY = std::max(maxY, Y);
        minU = std::min(minU, X - Y);
        maxU = std::max(maxU, X - Y);
        minV = std::min(minV, X + Y);
        maxV = std::max(maxV, X + Y);
    }
};

// With A at (xa, ya) and B in the block r, C = B + R(B - A) = (U_B + ya,
// V_B - xa) and D = A + R(B - A) = (xa + ya - Y_B, ya - xa + X_B): each lies
// in the rectangle that the block's ranges give, and when that holds no
// point, no B of the block has its C (or D) among the points.
inline bool CMayHold(const TileCounts& points, const BlockRange& r, std::int64_t xa,
                     std::int64_t ya)
{
    return points.Any(r.minU + ya, r.maxU + ya, r.minV - xa, r.maxV - xa);
}
inline bool DMayHold(const TileCounts& points, const BlockRange& r, std::int64_t xa,
                     std::int64_t ya)
{
    return points.Any(xa + ya - r.maxY, xa + ya - r.minY, ya - xa + r.minX, ya - xa + r.maxX);
}
// The same for every A of the block a at once: C = (U_B + Y_A, V_B - X_A)
// and D = (V_A - Y_B, X_B - U_A) sweep the sums of the two blocks' ranges.
inline bool PairCMayHold(const TileCounts& points, const BlockRange& a, const BlockRange& b)
{
    using W = std::int64_t;
    return points.Any(W{b.minU} + a.minY, W{b.maxU} + a.maxY, W{b.minV} - a.maxX,
                      W{b.maxV} - a.minX);
}
inline bool PairDMayHold(const TileCounts& points, const BlockRange& a, const BlockRange& b)
{
    using W = std::int64_t;
    return points.Any(W{a.minV} - b.maxY, W{a.maxV} - b.minY, W{b.minX} - a.maxU,
                      W{b.maxX} - a.minU);
}

inline std::uint64_t PackPoint(std::int32_t x, std::int32_t y)
{
    return (std::uint64_t{static_cast<std::uint32_t>(x)} << 32) | static_cast<std::uint32_t>(y);
}

// Point (packed) -> non-negative int32 value; linear probing, never shrinks.
class PointHash {
public:
    explicit PointHash(std::size_t expected)
    {
        std::size_t cap = 16;
        while (cap < expected * 2) {
            cap *= 2;
        }
        slots_.assign(cap, Slot{0, -1});
        mask_ = cap - 1;
        shift_ = 64 - std::countr_zero(cap);
    }
    // Value stored for the key, or -1.
    std::int32_t Find(std::uint64_t key) const
    {
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.value < 0 || s.key == key) {
                return s.value;
            }
        }
    }
    // Stores the value when the key is new; answers the value already stored
    // otherwise, or -1 when it was inserted.
    std::int32_t Insert(std::uint64_t key, std::int32_t value)
    {
        if ((size_ + 1) * 2 > slots_.size()) {
            Grow();
        }
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.value < 0) {
                s.key = key;
                s.value = value;
                ++size_;
                return -1;
            }
            if (s.key == key) {
                return s.value;
            }
        }
    }

private:
    struct Slot {
        std::uint64_t key;
        std::int32_t value;
    };
    std::size_t Home(std::uint64_t key) const
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }
    void Grow()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.size() * 2, Slot{0, -1});
        mask_ = slots_.size() - 1;
        shift_ = 64 - std::countr_zero(slots_.size());
        size_ = 0;
        for (const Slot& s : old) {
            if (s.value >= 0) {
                Insert(s.key, s.value);
            }
        }
    }
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    int shift_ = 0;
    std::size_t size_ = 0;
};

// One bit per cell, in tiles of 32 x 32 cells made as they are first
// reached: for a walk over a box too big for a dense bitmap. A walk moves one
// cell at a time, so it stays in one tile for many steps and only looks a
// tile up (in a hash of the tiles) when it leaves one; a hash of the points
// instead would miss the caches at every step.
class TiledBitmap {
public:
    explicit TiledBitmap(std::size_t expectedPoints) : directory_(expectedPoints / 64 + 16) {}

    // Whether (x, y) was set; sets it.
    bool TestAndSet(std::int32_t x, std::int32_t y)
    {
        const std::int32_t tx = x >> 5;  // floor, for negative coordinates too
        const std::int32_t ty = y >> 5;
        if (current_ < 0 || tx != tileX_ || ty != tileY_) {
            const std::uint64_t key = PackPoint(tx, ty);
            std::int32_t index = directory_.Find(key);
            if (index < 0) {
                index = static_cast<std::int32_t>(tiles_.size());
                tiles_.emplace_back();
                directory_.Insert(key, index);
            }
            current_ = index;
            tileX_ = tx;
            tileY_ = ty;
        }
        std::uint32_t& row = tiles_[static_cast<std::size_t>(current_)].rows[y & 31];
        const std::uint32_t bit = std::uint32_t{1} << (x & 31);
        const bool was = (row & bit) != 0;
        row |= bit;
        return was;
    }

private:
    struct Tile {
        std::uint32_t rows[32] = {};
    };
    PointHash directory_;
    std::vector<Tile> tiles_;
    std::int32_t current_ = -1;
    std::int32_t tileX_ = 0;
    std::int32_t tileY_ = 0;
};

}  // namespace vorn::squares_detail
