// The rank of each point of a bitmap, found from its cell: the set cells are
// numbered in the bitmap's own order (a count of the set cells before every
// run of eight words, then the bits before the cell within its run), and
// each number holds the rank of its point. Four bytes a point and half a
// byte per 64 cells, where a hash of the same points costs 16-byte slots
// kept at most half full; and a corner that the search has just found in
// the bitmap is numbered from the words it has just read.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "squares/PointIndex.h"

namespace vorn::squares_detail {

// The set bits of a word. Built for processors without a bit-count
// instruction, std::popcount is a library call; this stays inline, and where
// the instruction is there it is that instruction.
inline std::uint32_t CountSetBits(std::uint32_t word)
{
#if defined(__POPCNT__) || !(defined(__x86_64__) || defined(__i386__))
    return static_cast<std::uint32_t>(std::popcount(word));
#else
    word = word - ((word >> 1) & 0x55555555u);
    word = (word & 0x33333333u) + ((word >> 2) & 0x33333333u);
    return (((word + (word >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
#endif
}

class BitmapRanks {
public:
    // `bitmap` (over `cells` cells) is complete and holds `points` set cells;
    // it must outlive this. Every rank starts as -1 (none).
    BitmapRanks(const Bitmap& bitmap, std::uint64_t cells, std::size_t points)
        : words_(bitmap.Words()), bitmap_(&bitmap)
    {
        const std::uint64_t words = (cells + 31) / 32;
        before_.resize(static_cast<std::size_t>((words + kRunWords - 1) / kRunWords) + 1);
        std::uint32_t count = 0;
        for (std::uint64_t w = 0; w < words; ++w) {
            if (w % kRunWords == 0) {
                before_[static_cast<std::size_t>(w / kRunWords)] = count;
            }
            count += CountSetBits(words_[w]);
        }
        rank_.assign(points, -1);
    }

    // The rank held for the set cell `i`, to be written (it is -1 until the
    // point is ranked).
    std::int32_t& RankOfSetCell(std::uint64_t i) { return rank_[Place(i)]; }

    // The rank of the point at cell `i`, or -1 when the cell is not set.
    std::int32_t Find(std::uint64_t i) const
    {
        if (!bitmap_->Test(i)) {
            return -1;
        }
        return rank_[Place(i)];
    }

    std::size_t Points() const { return rank_.size(); }

private:
    static constexpr std::uint64_t kRunWords = 8;

    // The number of the set cell `i`: the set cells before it.
    std::size_t Place(std::uint64_t i) const
    {
        const std::uint64_t w = i >> 5;
        std::uint32_t n = before_[static_cast<std::size_t>(w / kRunWords)];
        for (std::uint64_t k = w - w % kRunWords; k < w; ++k) {
            n += CountSetBits(words_[k]);
        }
        const std::uint32_t below = (std::uint32_t{1} << (i & 31)) - 1;
        return n + CountSetBits(words_[w] & below);
    }

    const std::uint32_t* words_;
    const Bitmap* bitmap_;
    std::vector<std::uint32_t> before_;  // set cells before each run of words
    std::vector<std::int32_t> rank_;     // by the number of the set cell
};

}  // namespace vorn::squares_detail
