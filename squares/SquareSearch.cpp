// The fast inscribed-square search.
//
// Why it lists exactly what the literal pair search lists: a square is first
// met at the pair (i, j) that comes first with i major. i must be a position
// of one of its corners, so the first i is the lowest first position among
// the corners (call that corner A); from A the only side taken
// counterclockwise goes to the next corner B, whose lowest position is the
// first j. So each square appears once, as (A, B, B + r, A + r), ordered by
// the first positions of A and then of B.
//
// We therefore number the distinct points by first position (their rank),
// and for every A try only the B of higher rank, keeping the square when C
// and D are points of higher rank than A. B runs in rank order, so the
// squares of one A come out already ordered by B. Work is split into chunks
// of consecutive A, which threads take in any order and which are joined in
// A order, so the list does not depend on the thread count.
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "squares/CarreFunctions.h"
#include "squares/PointIndex.h"
#include "squares/RankBlock.h"
#include "squares/SearchThreads.h"
#include "squares/SegmentSearch.h"
#include "squares/SquareKernel.h"
#include "squares/SquareList.h"

using vorn::squares_detail::Bitmap;
using vorn::squares_detail::BlockRange;
using vorn::squares_detail::Box;
using vorn::squares_detail::PackPoint;
using vorn::squares_detail::PointHash;
namespace detail = vorn::squares_detail;

namespace {

// Starting a thread costs about as much as this many pairs; with fewer
// pairs per thread, more threads would cost more than they save.
constexpr std::uint64_t kPairsPerThread = std::uint64_t{1} << 19;

// More threads than this only add their cost, whatever was asked for.
constexpr std::size_t kMaxThreads = 256;

// Membership bitmaps up to 128 MB; beyond that the points are hashed.
constexpr std::uint64_t kMaxBitmapCells = std::uint64_t{1} << 30;
// Below that, the box of a long thin loop (a staircase, a long diagonal band)
// can still be mostly empty: its bitmap would cost far more than the points.
// A bitmap is taken only while it stays within what the hash of the same
// points costs anyway (16-byte slots, at most half full: 32 bytes a point,
// 256 cells), or within 4 MB, so that memory follows the loop, not its box.
constexpr std::uint64_t kBitmapCellsPerPoint = 256;
constexpr std::uint64_t kAlwaysBitmapCells = std::uint64_t{1} << 25;

bool BitmapFits(const Box& box, std::size_t points)
{
    const std::uint64_t cells = box.Cells();
    return cells <= kMaxBitmapCells &&
           (cells <= kAlwaysBitmapCells || cells / kBitmapCellsPerPoint <= points);
}
// A rank per cell (4 bytes) where the box has no more than 16 cells per
// point, up to 128 MB, or where it is small anyway (256 KB); otherwise the
// ranks are hashed. The grid is cleared at every search, and for a loop
// lost in a big box (a long staircase) clearing it would cost more than
// the search: the hash is asked only for the few candidates that the
// bitmap lets through.
constexpr std::uint64_t kMaxRankCells = std::uint64_t{1} << 24;
constexpr std::uint64_t kAlwaysRankCells = std::uint64_t{1} << 16;

struct Distinct {
    // Structure of arrays, by rank.
    std::vector<std::int64_t> x, y;
};

class Search {
public:
    Search(const std::vector<CP>& points, SearchIndex index)
    {
        for (const CP& p : points) {
            box_.Add(p.x, p.y);
        }
        const std::uint64_t cells = box_.Cells();
        const bool sparseAsked =
            index == SearchIndex::Sparse || index == SearchIndex::PortableSparse;
        useBitmap_ = BitmapFits(box_, points.size()) && index != SearchIndex::Hash && !sparseAsked;
        if (useBitmap_) {
            bitmap_.emplace_back(box_);
            useRankGrid_ = cells <= kAlwaysRankCells ||
                           (cells <= kMaxRankCells * 2 && cells / 16 <= points.size());
        }
        if (useRankGrid_) {
            rankGrid_.assign(static_cast<std::size_t>(cells), -1);
        } else {
            hash_.emplace_back(points.size());
        }
        for (const CP& p : points) {
            const auto rank = static_cast<std::int32_t>(pts_.x.size());
            bool fresh;
            if (useRankGrid_) {
                std::int32_t& slot = rankGrid_[bitmap_[0].Index(p.x, p.y)];
                fresh = slot < 0;
                if (fresh) {
                    slot = rank;
                }
            } else {
                fresh = hash_[0].Insert(PackPoint(p.x, p.y), rank) < 0;
            }
            if (!fresh) {
                continue;
            }
            if (pts_.x.size() >=
                static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
                throw std::length_error("MakeSquareList: too many distinct points");
            }
            if (useBitmap_) {
                bitmap_[0].Set(bitmap_[0].Index(p.x, p.y));
            }
            pts_.x.push_back(p.x);
            pts_.y.push_back(p.y);
            table_->push_back(p);
        }
        const std::size_t m = pts_.x.size();
        if (!useBitmap_) {
            BuildHashTiles();
        }
        const bool sidesFit = box_.Width() <= detail::kMaxSide && box_.Height() <= detail::kMaxSide;
        // Without a bitmap the tiles still let the vector loop name the few
        // candidates worth a look in the hash.
        const bool sparse = !useBitmap_ && index != SearchIndex::Hash && sidesFit;
        useKernel_ = (useBitmap_ && index != SearchIndex::Bitmap && sidesFit) || sparse;
        if (useKernel_) {
            ku_.assign(m + detail::kPadding, detail::kFarAway);
            kv_.assign(m + detail::kPadding, detail::kFarAway);
            kX_.assign(m + detail::kPadding, detail::kFarAway);
            kY_.assign(m + detail::kPadding, detail::kFarAway);
            for (std::size_t i = 0; i < m; ++i) {
                const auto X = static_cast<std::uint32_t>(pts_.x[i] - box_.minX);
                const auto Y = static_cast<std::uint32_t>(pts_.y[i] - box_.minY);
                kX_[i] = X;
                kY_[i] = Y;
                ku_[i] = X - Y;
                kv_[i] = X + Y;
            }
            kernel_.u = ku_.data();
            kernel_.v = kv_.data();
            kernel_.X = kX_.data();
            kernel_.Y = kY_.data();
            kernel_.width = static_cast<std::uint32_t>(box_.Width());
            kernel_.height = static_cast<std::uint32_t>(box_.Height());
            if (sparse) {
                kernel_.tiles = hashTiles_.data();
                kernel_.tilesPerRow = static_cast<std::uint32_t>(hashTilesPerRow_);
                kernel_.tileShift = hashTileShift_;
                mark_ = index == SearchIndex::PortableSparse ? &detail::MarkPortable
                                                             : detail::ChooseMarkFunction(kernel_);
            } else {
                kernel_.words = bitmap_[0].Words();
                ChooseKernelTables(index);
            }
            BuildBlockRanges();
        } else if (useBitmap_) {
            su_.resize(m);
            sv_.resize(m);
            for (std::size_t i = 0; i < m; ++i) {
                su_[i] = pts_.x[i] - pts_.y[i] - box_.minX;
                sv_[i] = pts_.x[i] + pts_.y[i] - box_.minY;
            }
        }
    }

    std::size_t Size() const { return pts_.x.size(); }

    // The pairs that the search will try, out of the m(m - 1) / 2: the
    // pairs of blocks that may hold a square, judged from up to 256 blocks
    // of A against every block after them. A loop lost in a big box tries
    // only a small part of its pairs, and threads started for all of them
    // would cost more than the search.
    std::uint64_t PairsWorthTrying(std::uint64_t total) const
    {
        if (!useKernel_ || blocks_.empty()) {
            return total;
        }
        const std::size_t count =
            (pts_.x.size() + (std::size_t{1} << kBlockShift) - 1) >> kBlockShift;
        const std::size_t step = std::max<std::size_t>(1, count / 256);
        std::uint64_t kept = 0, judged = 0;
        for (std::size_t a = 0; a < count; a += step) {
            for (std::size_t b = a; b < count; ++b) {
                ++judged;
                kept += PairMayHold(blocks_[a], blocks_[b]) ? 1 : 0;
            }
        }
        return judged == 0 ? total
                           : static_cast<std::uint64_t>(static_cast<double>(total) * kept / judged);
    }

    // Rank -> point, for the list.
    std::shared_ptr<const std::vector<CP>> Table() const { return table_; }

private:
    void BuildBlockRanges()
    {
        const std::size_t m = pts_.x.size();
        blocks_.assign((m >> kBlockShift) + 1, BlockRange{});
        for (std::size_t i = 0; i < m; ++i) {
            const auto X = static_cast<std::int32_t>(kX_[i]);
            const auto Y = static_cast<std::int32_t>(kY_[i]);
            blocks_[i >> kBlockShift].Add(X, Y);
        }
        occupied_.Build(kX_.data(), kY_.data(), m, kernel_.width, kernel_.height);
    }

    // A small dense box gains from ranks in the vector loop; a box mostly
    // empty gains from the tiles.
    void ChooseKernelTables(SearchIndex index)
    {
        const std::uint64_t cells = box_.Cells();
        const std::size_t m = pts_.x.size();
        bool ranks = useRankGrid_ && cells <= (std::uint64_t{1} << 20) && cells <= 8 * m;
        bool tiles = false;
        if (index == SearchIndex::Vector || index == SearchIndex::Portable) {
            ranks = false;
        } else if (index == SearchIndex::VectorRanks || index == SearchIndex::PortableRanks) {
            ranks = useRankGrid_;
        }
        if (!ranks && index != SearchIndex::Vector && index != SearchIndex::Portable) {
            const std::uint32_t tw = (kernel_.width + 15) >> detail::kTileShift;
            const std::uint32_t th = (kernel_.height + 15) >> detail::kTileShift;
            tiles_.assign((std::uint64_t{tw} * th + 31) / 32, 0);
            std::size_t occupied = 0;
            for (std::size_t i = 0; i < m; ++i) {
                const std::uint32_t t =
                    (kY_[i] >> detail::kTileShift) * tw + (kX_[i] >> detail::kTileShift);
                const std::uint32_t bit = std::uint32_t{1} << (t & 31);
                occupied += (tiles_[t >> 5] & bit) ? 0 : 1;
                tiles_[t >> 5] |= bit;
            }
            // Only a bitmap beyond the caches is worth the extra lookups.
            tiles = index == SearchIndex::VectorTiles ||
                    (cells >= (std::uint64_t{1} << 23) && 2 * occupied <= std::uint64_t{tw} * th);
            if (tiles) {
                kernel_.tiles = tiles_.data();
                kernel_.tilesPerRow = tw;
            } else {
                tiles_.clear();
            }
        }
        if (ranks) {
            kernel_.ranks = rankGrid_.data();
        }
        const bool portable = index == SearchIndex::Portable || index == SearchIndex::PortableRanks;
        mark_ = portable ? &detail::MarkPortable : detail::ChooseMarkFunction(kernel_);
    }

public:
    // What a thread keeps from one A to the next: the blocks of B that the
    // block of the last A may pair with.
    struct Cursor {
        std::size_t aBlock = SIZE_MAX;
        std::vector<std::size_t> blocks;
    };

    // Squares whose A has rank a, in B order.
    void ForA(std::size_t a, std::vector<SquareRanks>& out, Cursor& cursor) const
    {
        if (useKernel_) {
            ForAKernel(a, out, cursor);
        } else if (useBitmap_) {
            ForABitmap(a, out);
        } else {
            ForAHash(a, out);
        }
    }

private:
    std::int32_t RankAt(std::int64_t x, std::int64_t y) const
    {
        if (useRankGrid_) {
            return rankGrid_[bitmap_[0].Index(x, y)];
        }
        return hash_[0].Find(PackPoint(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
    }

    static void Emit(std::size_t a, std::size_t b, std::int32_t c, std::int32_t d,
                     std::vector<SquareRanks>& out)
    {
        out.push_back(SquareRanks{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b),
                                  static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(d)});
    }

    // Whether some B of a block could have both C and D among the points,
    // judged from the ranges of its coordinates alone: C lies in the
    // rectangle that the block's B sweep turned about A, D in the one that
    // they sweep moved by A, and a rectangle that holds no point (or lies
    // outside the box) rules the block out. Consecutive ranks follow the
    // loop, so a block covers a small stretch of it and the rectangles are
    // small; for one A most of them hold no point of the loop.
    bool MayHold(const BlockRange& r, std::int64_t xa, std::int64_t ya) const
    {
        return detail::CMayHold(occupied_, r, xa, ya) && detail::DMayHold(occupied_, r, xa, ya);
    }
    // The same for every A of one block at once: C = (U_B + Y_A, V_B - X_A)
    // and D = (V_A - Y_B, X_B - U_A) sweep the sums of the two blocks'
    // ranges. Judged once for each pair of blocks, it spares most blocks
    // the look from each A of a sparse loop.
    bool PairMayHold(const BlockRange& a, const BlockRange& b) const
    {
        return detail::PairCMayHold(occupied_, a, b) && detail::PairDMayHold(occupied_, a, b);
    }

    void ForAKernel(std::size_t a, std::vector<SquareRanks>& out, Cursor& cursor) const
    {
        constexpr std::size_t kRun = 4096;  // candidates per call: masks stay in L1
        constexpr std::size_t kBlock = std::size_t{1} << kBlockShift;
        std::uint8_t masks[kRun / 8];
        const std::size_t m = pts_.x.size();
        const std::uint32_t xa = kX_[a], ya = kY_[a];
        const auto ra = static_cast<std::int32_t>(a);
        const std::size_t ab = a >> kBlockShift;
        if (cursor.aBlock != ab) {
            cursor.aBlock = ab;
            cursor.blocks.clear();
            for (std::size_t b = ab; b < (m + kBlock - 1) >> kBlockShift; ++b) {
                if (PairMayHold(blocks_[ab], blocks_[b])) {
                    cursor.blocks.push_back(b);
                }
            }
        }
        const std::vector<std::size_t>& list = cursor.blocks;
        for (std::size_t k = 0; k < list.size();) {
            // Skip the blocks that cannot hold a square for this A, then
            // take the run of consecutive blocks that might.
            const std::size_t begin = std::max(list[k] << kBlockShift, a + 1);
            std::size_t end = std::min((list[k] + 1) << kBlockShift, m);
            ++k;
            if (begin >= end || !MayHold(blocks_[list[k - 1]], xa, ya)) {
                continue;
            }
            while (k < list.size() && list[k] << kBlockShift == end &&
                   end - begin + kBlock <= kRun && MayHold(blocks_[list[k]], xa, ya)) {
                end = std::min(end + kBlock, m);
                ++k;
            }
            const std::size_t groups = (end - begin + 7) / 8;
            mark_(kernel_, begin, groups, xa, ya, ra, masks);
            for (std::size_t g = 0; g < groups; ++g) {
                for (unsigned bits = masks[g]; bits != 0; bits &= bits - 1) {
                    const std::size_t b =
                        begin + 8 * g + static_cast<unsigned>(std::countr_zero(bits));
                    if (b >= end) {
                        break;  // the last group reaches into the next run
                    }
                    // Offsets are true values: the sides are far below 2^31.
                    const auto cxo = static_cast<std::int32_t>(ku_[b] + ya);
                    const auto cyo = static_cast<std::int32_t>(kv_[b] - xa);
                    const auto dxo = static_cast<std::int32_t>(xa + ya - kY_[b]);
                    const auto dyo = static_cast<std::int32_t>(ya - xa + kX_[b]);
                    const std::int64_t cx = cxo + box_.minX, cy = cyo + box_.minY;
                    const std::int64_t dx = dxo + box_.minX, dy = dyo + box_.minY;
                    // With the ranks in the vector loop its answer is exact;
                    // otherwise a corner listed before A found it already.
                    const std::int32_t rc = RankAt(cx, cy);
                    if (rc <= ra) {
                        continue;
                    }
                    const std::int32_t rd = RankAt(dx, dy);
                    if (rd <= ra) {
                        continue;
                    }
                    Emit(a, b, rc, rd, out);
                }
            }
        }
    }

    void ForABitmap(std::size_t a, std::vector<SquareRanks>& out) const
    {
        const Bitmap& bm = bitmap_[0];
        const std::uint32_t* words = bm.Words();
        const std::int64_t ax = pts_.x[a], ay = pts_.y[a];
        const std::uint64_t w = box_.Width(), h = box_.Height();
        const std::int64_t dxBase = ax + ay - box_.minX;
        const std::int64_t dyBase = ay - ax - box_.minY;
        const std::size_t m = pts_.x.size();
        const std::int64_t* su = su_.data();
        const std::int64_t* sv = sv_.data();
        const std::int64_t* px = pts_.x.data();
        const std::int64_t* py = pts_.y.data();
        for (std::size_t b = a + 1; b < m; ++b) {
            // C = B + r, offsets from the box's corner.
            const std::int64_t cxo = su[b] + ay;
            const std::int64_t cyo = sv[b] - ax;
            if (static_cast<std::uint64_t>(cxo) >= w || static_cast<std::uint64_t>(cyo) >= h) {
                continue;
            }
            const std::uint64_t ci =
                static_cast<std::uint64_t>(cyo) * w + static_cast<std::uint64_t>(cxo);
            if (!((words[ci >> 5] >> (ci & 31)) & 1u)) {
                continue;
            }
            // D = A + r.
            const std::int64_t dxo = dxBase - py[b];
            const std::int64_t dyo = dyBase + px[b];
            if (static_cast<std::uint64_t>(dxo) >= w || static_cast<std::uint64_t>(dyo) >= h) {
                continue;
            }
            const std::uint64_t di =
                static_cast<std::uint64_t>(dyo) * w + static_cast<std::uint64_t>(dxo);
            if (!((words[di >> 5] >> (di & 31)) & 1u)) {
                continue;
            }
            const std::int64_t cx = cxo + box_.minX, cy = cyo + box_.minY;
            const std::int64_t dx = dxo + box_.minX, dy = dyo + box_.minY;
            const auto ra = static_cast<std::int32_t>(a);
            const std::int32_t rc = RankAt(cx, cy);
            const std::int32_t rd = rc <= ra ? -1 : RankAt(dx, dy);
            if (rd <= ra) {
                continue;  // found already from a corner listed earlier
            }
            Emit(a, b, rc, rd, out);
        }
    }

    // A box too big for a bitmap is covered by tiles of 2^shift cells a
    // side, as small as keeps their bitmap within 8 MB; a loop crosses few
    // of them.
    void BuildHashTiles()
    {
        unsigned shift = 4;
        while (((box_.Width() >> shift) + 1) * ((box_.Height() >> shift) + 1) >
               (std::uint64_t{1} << 26)) {
            ++shift;
        }
        hashTileShift_ = shift;
        hashTilesPerRow_ = (box_.Width() >> shift) + 1;
        const std::uint64_t count = hashTilesPerRow_ * ((box_.Height() >> shift) + 1);
        hashTiles_.assign(static_cast<std::size_t>((count + 31) / 32), 0);
        for (std::size_t i = 0; i < pts_.x.size(); ++i) {
            const std::uint64_t t = HashTile(pts_.x[i], pts_.y[i]);
            hashTiles_[t >> 5] |= std::uint32_t{1} << (t & 31);
        }
    }
    std::uint64_t HashTile(std::int64_t x, std::int64_t y) const
    {
        const auto tx = static_cast<std::uint64_t>(x - box_.minX) >> hashTileShift_;
        const auto ty = static_cast<std::uint64_t>(y - box_.minY) >> hashTileShift_;
        return ty * hashTilesPerRow_ + tx;
    }
    // (x, y) inside the box.
    bool TileHolds(std::int64_t x, std::int64_t y) const
    {
        const std::uint64_t t = HashTile(x, y);
        return (hashTiles_[t >> 5] >> (t & 31)) & 1u;
    }

    void ForAHash(std::size_t a, std::vector<SquareRanks>& out) const
    {
        const std::int64_t ax = pts_.x[a], ay = pts_.y[a];
        const std::size_t m = pts_.x.size();
        const auto ra = static_cast<std::int32_t>(a);
        for (std::size_t b = a + 1; b < m; ++b) {
            const std::int64_t bx = pts_.x[b], by = pts_.y[b];
            const std::int64_t cx = bx - (by - ay), cy = by + (bx - ax);
            if (cx < box_.minX || cx > box_.maxX || cy < box_.minY || cy > box_.maxY) {
                continue;  // outside the box, so not a point (nor a 32-bit value)
            }
            const std::int64_t dx = ax - (by - ay), dy = ay + (bx - ax);
            if (dx < box_.minX || dx > box_.maxX || dy < box_.minY || dy > box_.maxY) {
                continue;
            }
            if (!TileHolds(cx, cy) || !TileHolds(dx, dy)) {
                continue;  // an empty stretch of the box: no need to ask the hash
            }
            const std::int32_t rc = RankAt(cx, cy);
            const std::int32_t rd = rc <= ra ? -1 : RankAt(dx, dy);
            if (rd <= ra) {
                continue;
            }
            Emit(a, b, rc, rd, out);
        }
    }

    Box box_;
    std::vector<std::uint32_t> hashTiles_;
    unsigned hashTileShift_ = 0;
    std::uint64_t hashTilesPerRow_ = 0;
    bool useBitmap_ = false;
    bool useRankGrid_ = false;
    bool useKernel_ = false;
    detail::KernelData kernel_;
    detail::MarkFunction mark_ = nullptr;
    std::vector<std::uint32_t> ku_, kv_, kX_, kY_, tiles_;
    static constexpr unsigned kBlockShift = 6;
    std::vector<BlockRange> blocks_;
    detail::TileCounts occupied_;
    std::vector<Bitmap> bitmap_;   // zero or one
    std::vector<PointHash> hash_;  // zero or one
    std::vector<std::int32_t> rankGrid_;
    Distinct pts_;
    std::shared_ptr<std::vector<CP>> table_ = std::make_shared<std::vector<CP>>();
    std::vector<std::int64_t> su_, sv_;  // x - y - minX, x + y - minY
};

struct Chunk {
    std::size_t firstA = 0, endA = 0;
    std::uint64_t pairs = 0;
    std::vector<SquareRanks> squares;
    bool done = false;
};

// The list as one block: each chunk's squares go straight to their place in
// it, which is known once every chunk before it is done. The thread that
// finishes the next chunk in list order places it, and the run of finished
// chunks after it that are waiting, each parked in the vector it was found
// in; copies go on outside the lock, into places that no longer move.
// Parked vectors come back for later chunks, warm and grown.
class Placement {
public:
    Placement(std::vector<Chunk>& chunks, std::unique_ptr<RankBlock> block, std::size_t bound)
        : chunks_(chunks), block_(std::move(block)), bound_(bound)
    {
    }

    // Chunk `idx` is done, its squares in `scratch`, which the call may trade
    // for another vector. False once the list has reached its bound.
    bool Place(std::size_t idx, std::vector<SquareRanks>& scratch)
    {
        struct Copy {
            const SquareRanks* from;
            std::size_t to, count, chunk;
        };
        std::vector<Copy> copies;
        {
            std::unique_lock<std::mutex> lock(lock_);
            chunks_[idx].done = true;
            if (idx != next_) {
                chunks_[idx].squares.swap(scratch);
                scratch.clear();
                const std::size_t room = chunks_[idx].squares.capacity();
                if (!spare_.empty()) {
                    scratch.swap(spare_.back());
                    spare_.pop_back();
                }
                const bool full = full_;
                lock.unlock();
                // Room for a chunk like the one parked, made at once: grown
                // square by square, the vector would copy itself again and
                // again.
                scratch.reserve(room);
                return !full;
            }
            std::size_t k = idx;
            for (; k < chunks_.size() && chunks_[k].done && !full_; ++k) {
                const std::vector<SquareRanks>& from = k == idx ? scratch : chunks_[k].squares;
                const std::size_t n = std::min(from.size(), bound_ - count_);
                full_ = n < from.size();
                copies.push_back(Copy{from.data(), count_, n, k});
                count_ += n;
            }
            next_ = k;
        }
        for (const Copy& c : copies) {
            std::copy(c.from, c.from + c.count, block_->data() + c.to);
        }
        std::lock_guard<std::mutex> lock(lock_);
        for (const Copy& c : copies) {
            if (c.chunk != idx) {
                std::vector<SquareRanks>& parked = chunks_[c.chunk].squares;
                parked.clear();
                spare_.push_back(std::move(parked));
            }
        }
        return !full_;
    }

    // After the search, every thread done: the leading run of placed chunks
    // is the list. Complete when every chunk is in it.
    bool Finish(SquareList& squares, std::shared_ptr<const std::vector<CP>> table)
    {
        const bool complete = !full_ && next_ == chunks_.size();
        squares.Assign(std::move(table), std::move(block_), count_);
        return complete;
    }

private:
    std::vector<Chunk>& chunks_;
    std::unique_ptr<RankBlock> block_;
    const std::size_t bound_;
    std::mutex lock_;
    std::size_t next_ = 0;   // the first chunk not yet placed
    std::size_t count_ = 0;  // squares placed
    bool full_ = false;
    std::vector<std::vector<SquareRanks>> spare_;
};

}  // namespace

bool MakeSquareList(const std::vector<CP>& points, SquareList& squares,
                    const SearchOptions& options)
{
    squares.clear();
    if (points.size() < 4) {
        return true;
    }
    if (options.method != SearchMethod::Pairs) {
        const std::vector<detail::Run> runs = detail::FindRuns(points);
        const unsigned threads =
            options.threads != 0 ? options.threads : vorn::AvailableProcessors();
        if (options.method == SearchMethod::Segments ||
            detail::SegmentsPay(points.size(), runs, threads)) {
            return detail::SegmentSquareList(points, runs, squares, options);
        }
    }
    const Search search(points, options.index);
    const std::size_t m = search.Size();
    if (m < 4) {
        return true;
    }
    // The A of rank a is paired with the m - 1 - a points after it.
    const std::uint64_t total = std::uint64_t{m} * (m - 1) / 2;

    // A thread is worth its start only with enough pairs of its own; an
    // explicit count is an upper bound, except with explicit chunks (which
    // ask for the work to be shared however small it is).
    const std::uint64_t worth =
        std::max<std::uint64_t>(1, search.PairsWorthTrying(total) / kPairsPerThread);
    unsigned threads = options.threads;
    if (threads == 0) {
        const std::uint64_t cores = vorn::AvailableProcessors();
        threads = static_cast<unsigned>(std::min(worth, cores));
    } else if (options.chunkPairs == 0) {
        threads = static_cast<unsigned>(std::min<std::uint64_t>(threads, worth));
    }

    // Chunks of roughly equal work: small enough for the threads to balance
    // and for the progress callback to come often, big enough to be cheap.
    // Never more than kMostChunks of them, whatever the loop: a chunk costs
    // its own record, and a loop of millions of points, whose first points
    // each pair with more than a chunk's work, would hold one per point
    // (hundreds of megabytes, and twice that while the vector grew).
    constexpr std::uint64_t kMostChunks = std::uint64_t{1} << 16;
    const std::uint64_t target =
        options.chunkPairs != 0
            ? options.chunkPairs
            : std::max(std::clamp<std::uint64_t>(total / (std::uint64_t{threads} * 32), 1 << 14,
                                                 1 << 20),
                       total / kMostChunks + 1);
    // Every chunk but the last holds at least `target` pairs.
    std::vector<Chunk> chunks;
    chunks.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(m, total / target + 1)));
    for (std::size_t a = 0; a < m;) {
        Chunk c;
        c.firstA = a;
        while (a < m && c.pairs < target) {
            c.pairs += m - 1 - a;
            ++a;
        }
        c.endA = a;
        chunks.push_back(std::move(c));
    }
    threads = static_cast<unsigned>(std::min<std::size_t>({threads, chunks.size(), kMaxThreads}));

    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> doneWork{0};
    // Squares of the finished chunks, against the bound on the list.
    std::atomic<std::size_t> found{0};
    const std::size_t maxSquares = options.maxSquares;
    // Each pair yields a square at most once: the list never outgrows the
    // pairs, nor its bound.
    std::optional<Placement> placement;
    if (options.oneBlock) {
        const std::uint64_t most =
            std::min<std::uint64_t>(total, maxSquares != 0 ? maxSquares : total);
        if (std::unique_ptr<RankBlock> block = RankBlock::Reserve(static_cast<std::size_t>(most))) {
            placement.emplace(chunks, std::move(block), maxSquares != 0 ? maxSquares : SIZE_MAX);
        }
    }
    std::mutex errorLock;
    std::exception_ptr error;

    auto runChunks = [&](bool caller) {
        // The squares of one chunk gather here, then move into a part of
        // their exact size (or into their place in the one block): the list
        // holds no spare room, and the copy is made by each thread of its
        // own chunks while they are warm.
        std::vector<SquareRanks> scratch;
        Search::Cursor cursor;
        try {
            for (;;) {
                if (stop.load(std::memory_order_relaxed)) {
                    return;
                }
                const std::size_t idx = next.fetch_add(1, std::memory_order_relaxed);
                if (idx >= chunks.size()) {
                    return;
                }
                Chunk& c = chunks[idx];
                scratch.clear();
                for (std::size_t a = c.firstA; a < c.endA; ++a) {
                    search.ForA(a, scratch, cursor);
                }
                const std::size_t mine = scratch.size();
                if (placement) {
                    if (!placement->Place(idx, scratch)) {
                        stop.store(true, std::memory_order_relaxed);
                    }
                } else {
                    c.squares.assign(scratch.begin(), scratch.end());
                    c.done = true;
                }
                if (maxSquares != 0 &&
                    found.fetch_add(mine, std::memory_order_relaxed) + mine > maxSquares) {
                    stop.store(true, std::memory_order_relaxed);
                }
                const std::uint64_t soFar =
                    doneWork.fetch_add(c.pairs, std::memory_order_relaxed) + c.pairs;
                if (caller && options.progress &&
                    !options.progress(static_cast<std::size_t>(soFar),
                                      static_cast<std::size_t>(total))) {
                    stop.store(true, std::memory_order_relaxed);
                }
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(errorLock);
            if (!error) {
                error = std::current_exception();
            }
            stop.store(true, std::memory_order_relaxed);
        }
    };

    std::mutex waitLock;
    std::condition_variable finished;
    std::size_t running = 0;  // workers not yet done, under waitLock
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t) {
        try {
            {
                std::lock_guard<std::mutex> lock(waitLock);
                ++running;
            }
            workers.emplace_back([&] {
                runChunks(false);
                std::lock_guard<std::mutex> lock(waitLock);
                --running;
                finished.notify_one();
            });
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> lock(waitLock);
            --running;
            break;  // no more threads to be had: the ones running share the work
        }
    }
    runChunks(true);
    // The caller may run out of chunks long before the others finish theirs:
    // it goes on reporting, so that the search can still be stopped.
    if (options.progress) {
        std::unique_lock<std::mutex> lock(waitLock);
        while (!finished.wait_for(lock, std::chrono::milliseconds(20),
                                  [&running] { return running == 0; })) {
            lock.unlock();
            try {
                if (!stop.load(std::memory_order_relaxed) &&
                    !options.progress(static_cast<std::size_t>(doneWork.load()),
                                      static_cast<std::size_t>(total))) {
                    stop.store(true, std::memory_order_relaxed);
                }
            } catch (...) {
                std::lock_guard<std::mutex> errorGuard(errorLock);
                if (!error) {
                    error = std::current_exception();
                }
                stop.store(true, std::memory_order_relaxed);
            }
            lock.lock();
        }
    }
    for (std::thread& t : workers) {
        t.join();
    }
    if (error) {
        std::rethrow_exception(error);
    }

    if (placement) {
        const bool complete = placement->Finish(squares, search.Table());
        if (complete && options.progress) {
            options.progress(static_cast<std::size_t>(total), static_cast<std::size_t>(total));
        }
        return complete;
    }

    // Only the unbroken run of finished chunks from the start keeps the
    // list a leading part of the full one when the search was stopped; past
    // the bound the list stops too, as a leading part.
    const std::size_t bound = maxSquares != 0 ? maxSquares : SIZE_MAX;
    std::vector<std::vector<SquareRanks>> parts;
    parts.reserve(chunks.size());
    std::size_t count = 0, kept = 0;
    bool complete = true;
    for (; kept < chunks.size() && chunks[kept].done; ++kept) {
        std::vector<SquareRanks>& part = chunks[kept].squares;
        if (part.size() > bound - count) {
            part.resize(bound - count);
            part.shrink_to_fit();
            complete = false;
        }
        count += part.size();
        parts.push_back(std::move(part));
        if (!complete) {
            break;
        }
    }
    complete = complete && kept == chunks.size();
    squares.Assign(search.Table(), std::move(parts));
    if (complete && options.progress) {
        options.progress(static_cast<std::size_t>(total), static_cast<std::size_t>(total));
    }
    return complete;
}

bool MakeSquareList(const std::vector<CP>& points, std::vector<CSQ>& squares,
                    const SearchOptions& options)
{
    SquareList list;
    const bool complete = MakeSquareList(points, list, options);
    squares = list.ToVector();
    return complete;
}
