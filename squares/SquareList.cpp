/*
 * Builds, copies and measures a list of squares held as point ranks over a shared table of points.
 * The constructors and copy assignment gather ranks into parts and hand them to the first Assign,
 * which rebuilds the storage, the views on it and the start positions together. The second Assign
 * does the same for a single block. Readers go through the views alone, so storage, views, starts
 * and size must change together. Views point into heap buffers, which keep their address when
 * their owner is moved or swapped.
 */
#include "squares/SquareList.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "squares/PointIndex.h"

// One empty table shared by the lists that have no points. Assign and clear install it where a
// null pointer would otherwise stand, because Points() and Square() dereference the table
// unchecked.
std::shared_ptr<const std::vector<CP>> SquareList::NoPoints()
{
    static const std::shared_ptr<const std::vector<CP>> none =
        std::make_shared<const std::vector<CP>>();
    return none;
}

SquareList::SquareList(std::initializer_list<CSQ> squares)
{
    FromSquares(squares.begin(), squares.end());
}

SquareList::SquareList(const std::vector<CSQ>& squares)
{
    // The end is computed from data() so that an empty vector gives two equal pointers and the
    // loop runs zero times.
    FromSquares(squares.data(), squares.data() + squares.size());
}

SquareList::SquareList(const SquareList& other)
{
    *this = other;
}

// The table of points is immutable, so the copy shares it and duplicates the ranks alone. They are
// gathered through the views, which works the same whether the source lives in parts or in a
// block.
SquareList& SquareList::operator=(const SquareList& other)
{
    if (this == &other) {
        return *this;
    }
    std::vector<std::vector<SquareRanks>> parts(1);
    parts[0].reserve(other.size_);
    for (const std::span<const SquareRanks> part : other.views_) {
        parts[0].insert(parts[0].end(), part.begin(), part.end());
    }
    Assign(other.points_, std::move(parts));
    return *this;
}

void SquareList::FromSquares(const CSQ* first, const CSQ* last)
{
    auto points = std::make_shared<std::vector<CP>>();
    std::unordered_map<std::uint64_t, std::uint32_t> rank;
    const auto rankOf = [&](const CP& p) {
        // The current table size is the next free rank; emplace ignores it when the point is
        // already known. With corners (0,0), (1,0), (1,1), (0,1) the ranks are 0 to 3, and a later
        // square touching (1,0) gets 1 again.
        const auto [it, fresh] = rank.emplace(vorn::squares_detail::PackPoint(p.x, p.y),
                                              static_cast<std::uint32_t>(points->size()));
        if (fresh) {
            points->push_back(p);
        }
        return it->second;
    };
    std::vector<std::vector<SquareRanks>> parts(1);
    parts[0].reserve(static_cast<std::size_t>(last - first));
    for (const CSQ* s = first; s != last; ++s) {
        // The declarators are evaluated left to right, so new corners are numbered in the order A,
        // B, C, D.
        const std::uint32_t a = rankOf(s->A), b = rankOf(s->B), c = rankOf(s->C), d = rankOf(s->D);
        parts[0].push_back(SquareRanks{a, b, c, d});
    }
    Assign(std::move(points), std::move(parts));
}

void SquareList::Assign(std::shared_ptr<const std::vector<CP>> points,
                        std::vector<std::vector<SquareRanks>>&& parts)
{
    // A sparse loop's search leaves many parts of a few squares each, whose
    // bookkeeping (a few dozen bytes a part) would cost more than their
    // squares: runs of such parts are joined, each run into one part of its
    // exact size. Bigger parts are kept as they are, so the copy stays small
    // (at most kSmallPart squares a part).
    constexpr std::size_t kSmallPart = 256;
    // At 16 bytes a square, a joined part takes at most 1 MiB. Parts of 200 squares join 327 at a
    // time: 65400 fit, 65600 would not.
    constexpr std::size_t kJoinedPart = std::size_t{1} << 16;
    std::vector<std::vector<SquareRanks>> kept;
    kept.reserve(parts.size());
    for (std::size_t i = 0; i < parts.size();) {
        if (parts[i].empty()) {
            ++i;
            continue;
        }
        std::size_t j = i, total = 0;
        while (j < parts.size() && parts[j].size() < kSmallPart &&
               total + parts[j].size() <= kJoinedPart) {
            total += parts[j].size();
            ++j;
        }
        // Fewer than two parts means a big part (j == i) or a lone small one, and either is moved
        // without copying. The max steps past a big part, where j has not advanced.
        if (j - i < 2) {
            kept.push_back(std::move(parts[i]));
            i = std::max(j, i + 1);
            continue;
        }
        std::vector<SquareRanks> joined;
        joined.reserve(total);
        for (; i < j; ++i) {
            joined.insert(joined.end(), parts[i].begin(), parts[i].end());
            // Swapping with a temporary frees each source at once, so only the run being joined is
            // briefly held twice.
            std::vector<SquareRanks>().swap(parts[i]);
        }
        if (!joined.empty()) {
            kept.push_back(std::move(joined));
        }
    }
    parts.clear();

    points_ = points ? std::move(points) : NoPoints();
    parts_.clear();
    block_.reset();
    views_.clear();
    starts_.clear();
    size_ = 0;
    // Exactly the room the parts take: the list keeps no spare room.
    std::vector<std::vector<SquareRanks>>().swap(parts_);
    std::vector<std::span<const SquareRanks>>().swap(views_);
    std::vector<std::size_t>().swap(starts_);
    parts_.reserve(kept.size());
    views_.reserve(kept.size());
    starts_.reserve(kept.size());
    for (std::vector<SquareRanks>& part : kept) {
        starts_.push_back(size_);
        size_ += part.size();
        parts_.push_back(std::move(part));
        // The span refers to the part's own heap buffer, so it must be taken after the part has
        // moved into parts_, and that part must not be resized afterwards.
        views_.emplace_back(parts_.back());
    }
}

// Takes ownership of the block. A null block leaves an empty list over the given table, whatever
// the count.
void SquareList::Assign(std::shared_ptr<const std::vector<CP>> points,
                        std::unique_ptr<RankBlock> block, std::size_t count)
{
    points_ = points ? std::move(points) : NoPoints();
    parts_.clear();
    views_.clear();
    starts_.clear();
    size_ = 0;
    block_ = std::move(block);
    if (block_ == nullptr) {
        return;
    }
    // Trimming comes first, so the view is built on the address the block has afterwards.
    block_->Trim(count);
    if (count != 0) {
        starts_.push_back(0);
        views_.emplace_back(block_->data(), count);
        size_ = count;
    } else {
        // An empty list keeps no block and no view, which holds to the rule that no part is empty.
        block_.reset();
    }
}

void SquareList::clear()
{
    // A plain clear() would keep the capacity; swapping with an empty temporary releases it.
    std::vector<std::vector<SquareRanks>>().swap(parts_);
    block_.reset();
    std::vector<std::span<const SquareRanks>>().swap(views_);
    std::vector<std::size_t>().swap(starts_);
    points_ = NoPoints();
    size_ = 0;
}

// Storage and views trade places together and no square is copied, so the spans of both lists stay
// valid.
void SquareList::swap(SquareList& other) noexcept
{
    points_.swap(other.points_);
    parts_.swap(other.parts_);
    block_.swap(other.block_);
    views_.swap(other.views_);
    starts_.swap(other.starts_);
    std::swap(size_, other.size_);
}

std::size_t SquareList::SquareBytes() const
{
    // Counts capacity rather than size, since that is the memory really held. The sizeof operands
    // are not evaluated, so empty vectors are fine here.
    std::size_t bytes = parts_.capacity() * sizeof(parts_[0]) +
                        views_.capacity() * sizeof(views_[0]) +
                        starts_.capacity() * sizeof(std::size_t);
    for (const std::vector<SquareRanks>& part : parts_) {
        bytes += part.capacity() * sizeof(SquareRanks);
    }
    if (block_ != nullptr) {
        bytes += block_->Bytes();
    }
    return bytes;
}

std::size_t SquareList::StorageBytes() const
{
    std::size_t bytes = 0;
    for (const std::vector<SquareRanks>& part : parts_) {
        bytes += part.capacity() * sizeof(SquareRanks);
    }
    if (block_ != nullptr) {
        bytes += block_->Bytes();
    }
    return bytes;
}

std::vector<CSQ> SquareList::ToVector() const
{
    std::vector<CSQ> out;
    out.reserve(size_);
    for (const CSQ& s : *this) {
        out.push_back(s);
    }
    return out;
}
