// The list of squares that a search yields: four 32-bit point ranks a square
// (16 bytes), not four pairs of coordinates. A rank numbers the distinct
// points of the searched array by their first position; the list keeps that
// table of points, so a square still reads as a CSQ of four corners.
//
// The threads of a search each write their own stretch of the list, which
// therefore lives in parts (one per stretch, in list order) rather than in
// one array: joining them would cost a serial copy of the whole list. Index
// and iteration hide the parts. A search asked for one block (a RankBlock)
// writes the stretches straight into their places instead, and the list is
// then one part.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "squares/CarreFunctions.h"
#include "squares/RankBlock.h"

// The corners of one square, as ranks into the list's table of points.
struct SquareRanks {
    std::uint32_t A;
    std::uint32_t B;
    std::uint32_t C;
    std::uint32_t D;
};
static_assert(sizeof(SquareRanks) == 16, "a listed square costs 16 bytes");

class SquareList {
public:
    using value_type = CSQ;
    using size_type = std::size_t;

    SquareList() = default;
    // A list of the given squares, in that order (their corners make the
    // table of points).
    SquareList(std::initializer_list<CSQ> squares);
    SquareList(const std::vector<CSQ>& squares);
    // A copy holds its squares in one part of its own.
    SquareList(const SquareList& other);
    SquareList& operator=(const SquareList& other);
    SquareList(SquareList&& other) noexcept = default;
    SquareList& operator=(SquareList&& other) noexcept = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // The square at position i (i < size()), corners made from the ranks.
    CSQ operator[](std::size_t i) const { return Square(RanksAt(i)); }
    SquareRanks RanksAt(std::size_t i) const
    {
        if (views_.size() == 1) {
            return views_[0][i];
        }
        const std::size_t p = PartOf(i);
        return views_[p][i - starts_[p]];
    }
    CSQ Square(const SquareRanks& r) const
    {
        const CP* p = points_->data();
        CSQ s;
        s.A = p[r.A];
        s.B = p[r.B];
        s.C = p[r.C];
        s.D = p[r.D];
        return s;
    }

    // The table of points: rank -> point.
    const std::vector<CP>& Points() const { return *points_; }

    // The parts, in list order; none is empty.
    std::size_t PartCount() const { return views_.size(); }
    std::span<const SquareRanks> Part(std::size_t k) const { return views_[k]; }

    // Empties the list and gives its memory back.
    void clear();
    void swap(SquareList& other) noexcept;

    // Bytes held for the squares (not the table of points): their parts'
    // storage and the parts' bookkeeping.
    std::size_t SquareBytes() const;
    // Of those, the parts' storage alone.
    std::size_t StorageBytes() const;

    std::vector<CSQ> ToVector() const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CSQ;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = CSQ;

        const_iterator() = default;
        CSQ operator*() const { return list_->Square(list_->views_[part_][offset_]); }
        const_iterator& operator++()
        {
            if (++offset_ == list_->views_[part_].size()) {
                ++part_;
                offset_ = 0;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const
        {
            return part_ == other.part_ && offset_ == other.offset_;
        }

    private:
        friend class SquareList;
        const_iterator(const SquareList* list, std::size_t part) : list_(list), part_(part) {}
        const SquareList* list_ = nullptr;
        std::size_t part_ = 0;
        std::size_t offset_ = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, views_.size()); }

    // For the search: a list of the given parts (empty ones are dropped)
    // over the given table of points.
    void Assign(std::shared_ptr<const std::vector<CP>> points,
                std::vector<std::vector<SquareRanks>>&& parts);
    // For the search: a list of the first `count` squares of `block`, which
    // gives back the rest of its room.
    void Assign(std::shared_ptr<const std::vector<CP>> points, std::unique_ptr<RankBlock> block,
                std::size_t count);

private:
    std::size_t PartOf(std::size_t i) const
    {
        return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), i) -
                                        starts_.begin()) -
               1;
    }
    void FromSquares(const CSQ* first, const CSQ* last);

    std::shared_ptr<const std::vector<CP>> points_ = NoPoints();
    // What the squares live in: the parts, or one block.
    std::vector<std::vector<SquareRanks>> parts_;
    std::unique_ptr<RankBlock> block_;
    // The parts as the list reads them, in order, none empty.
    std::vector<std::span<const SquareRanks>> views_;
    std::vector<std::size_t> starts_;  // list position of each part's first square
    std::size_t size_ = 0;

    static std::shared_ptr<const std::vector<CP>> NoPoints();
};

inline void swap(SquareList& a, SquareList& b) noexcept
{
    a.swap(b);
}
