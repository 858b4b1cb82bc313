#include "squares/MissingCorners.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "squares/PointIndex.h"
#include "squares/SearchThreads.h"
#include "squares/SegmentSearch.h"
#include "squares/SquareKernel.h"

namespace detail = vorn::squares_detail;

namespace {

// Pairs per thread below which another thread does not pay.
constexpr std::uint64_t kPairsPerThread = std::uint64_t{1} << 19;
// Vertical runs of at least this many points (and shorter than a long run)
// are taken two at a time, where they hold at least half the points: as
// the ends of diagonals slide up their runs together, the other corners
// slide up columns, whose points are read a stretch at a time.
constexpr std::int64_t kColumnRun = 4;
constexpr std::size_t kRunsPerBlock = 8;
// Work items (points) a thread takes at once.
constexpr std::size_t kTake = 16;
constexpr unsigned kBlockShift = 6;
// Runs of at least this many points are taken a point and a run at a time:
// two short lookups, where the vector loop would try the run's points one
// by one (shorter runs cost it less than that). For the threads, a point
// with a run weighs about this many pairs.
constexpr std::int64_t kLongRun = 128;
constexpr std::uint64_t kPairsPerPointAndRun = 32;
// Measured on the bench's loops (Release, one core): a pair of points
// costs at least this where the blocks leave the fewest; the runs' geometry
// up to this per triple of runs (each pair of runs, and the runs that the
// third corner's box meets), then this per three-corner match.
constexpr double kNsPerPair = 0.25;
constexpr double kNsPerRunTriple = 12.0;
constexpr double kNsPerMatch = 8.0;
// Pairs of runs per thread below which another thread does not pay.
constexpr double kRunPairsPerThread = 16384;

constexpr std::size_t kBlock = std::size_t{1} << kBlockShift;
// Counts per cell, one table a thread, while the tables stay within this
// (and the cells are not far more than the points, or writing and reading
// them would cost more than the half-squares); otherwise the corners go to
// buckets of cells.
constexpr std::uint64_t kCountBytes = std::uint64_t{256} << 20;
constexpr std::uint64_t kCellsPerPoint = 64;
// Or while all the threads' cells are at most this many for each
// half-square, judged from every kSample-th work item: a table's pages are
// written only where half-squares fall, and read back only there.
constexpr std::uint64_t kCellsPerHalfSquare = 16;
constexpr std::size_t kSample = 64;

// The cells where a missing corner can lie: a corner of a square whose
// diagonal joins two points of the box is at most half the box's other side
// outside it; the box grows by its height left and right and by its width
// below and above. Cell (x, y) of that area, in the box's offsets, is
// (y + width) * across + x + height: the cells' order is the corners'
// order, y then x.
struct CornerArea {
    std::uint64_t across = 0, down = 0;
    std::uint32_t width = 0, height = 0;

    CornerArea(std::uint32_t w, std::uint32_t h)
        : across(std::uint64_t{w} + 2 * std::uint64_t{h}),
          down(std::uint64_t{h} + 2 * std::uint64_t{w}),
          width(w),
          height(h)
    {
    }
    std::uint64_t Cells() const { return across * down; }
    std::uint64_t CellOf(std::int32_t x, std::int32_t y) const
    {
        return static_cast<std::uint64_t>(std::int64_t{y} + width) * across +
               static_cast<std::uint64_t>(std::int64_t{x} + height);
    }
    MissingCorner CornerAt(std::uint64_t cell, const detail::Box& box,
                           std::uint64_t halfSquares) const
    {
        return CornerAt(cell / across, cell % across, box, halfSquares);
    }
    MissingCorner CornerAt(std::uint64_t row, std::uint64_t column, const detail::Box& box,
                           std::uint64_t halfSquares) const
    {
        MissingCorner c;
        c.x = static_cast<std::int64_t>(column) - height + box.minX;
        c.y = static_cast<std::int64_t>(row) - width + box.minY;
        c.halfSquares = halfSquares;
        return c;
    }
};

// The corners of cells met in increasing order: a division for each row
// met, not for each cell (corners come by the hundred thousand).
class SortedCells {
public:
    SortedCells(const CornerArea& area, const detail::Box& box) : area_(area), box_(box) {}
    MissingCorner CornerAt(std::uint64_t cell, std::uint64_t halfSquares)
    {
        if (cell < rowStart_ || cell - rowStart_ >= area_.across) {
            row_ = cell / area_.across;
            rowStart_ = row_ * area_.across;
        }
        return area_.CornerAt(row_, cell - rowStart_, box_, halfSquares);
    }

private:
    const CornerArea& area_;
    const detail::Box& box_;
    std::uint64_t row_ = 0, rowStart_ = UINT64_MAX;
};

// The points of one colour (x + y even, or odd), in the order of their first
// position: the two ends of a square's diagonal have the same colour, and
// each pair of them is one diagonal. A loop's colours alternate step by
// step, so consecutive points of a colour still follow the loop.
struct Colour {
    std::vector<std::uint32_t> X, Y, u, v;  // padded for the vector loop
    std::vector<detail::BlockRange> blocks;
    std::size_t size = 0;
    std::size_t offColumns = 0;  // the points before this one are off the column runs
    detail::KernelData kernel;
};

// A vertical run of points, offsets from the box's corner: x, and y from y0
// to y1.
struct ColumnRun {
    std::int64_t x, y0, y1;
};

// The points' bits by column: an empty column first, then each of the box's
// columns with a margin of empty cells below and above it, so that a
// stretch that begins near the box is read as it is, in one load.
class ColumnBits {
public:
    static constexpr unsigned kMost = 56;  // bits read at once
    static constexpr std::int64_t kMargin = 64;

    void Build(const std::vector<std::uint32_t>& X, const std::vector<std::uint32_t>& Y,
               std::uint32_t w, std::uint32_t h)
    {
        w_ = w;
        h_ = h;
        stride_ = std::int64_t{h} + 2 * kMargin;
        bits_.assign(static_cast<std::size_t>((std::int64_t{w} + 1) * stride_ / 8 + 16), 0);
        for (std::size_t i = 0; i < X.size(); ++i) {
            const auto at = Start(X[i], Y[i]);
            bits_[static_cast<std::size_t>(at >> 3)] |= static_cast<std::uint8_t>(1u << (at & 7));
        }
    }
    // Where Word reads the stretch of at most kMost cells up from (x, y). A
    // stretch that begins more than the margin below the box ends below it,
    // one that begins above its last row lies above it, and one beside it
    // is in none of its columns: each of them holds no point, and reads the
    // empty column.
    std::uint64_t Start(std::int64_t x, std::int64_t y) const
    {
        const bool near =
            static_cast<std::uint64_t>(x) < w_ &&
            static_cast<std::uint64_t>(y + kMargin) <= static_cast<std::uint64_t>(h_) + kMargin;
        return near ? static_cast<std::uint64_t>((x + 1) * stride_ + y + kMargin) : 0;
    }
    // Whether every stretch that begins in columns x0 to x1, rows y0 to y1,
    // is read as it is: Start(x, y) is then Unchecked(x, y), which moves by
    // one a row and by Stride() a column.
    bool Readable(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1) const
    {
        return x0 >= 0 && x1 < std::int64_t{w_} && y0 >= -kMargin && y1 <= std::int64_t{h_};
    }
    std::int64_t Unchecked(std::int64_t x, std::int64_t y) const
    {
        return (x + 1) * stride_ + y + kMargin;
    }
    std::int64_t Stride() const { return stride_; }
    // Bit t, for t below kMost: whether (x, y + t) is a point, from Start(x, y).
    std::uint64_t Word(std::uint64_t at) const
    {
        std::uint64_t word;
        std::memcpy(&word, bits_.data() + (at >> 3), sizeof word);
        return word >> (at & 7);
    }

private:
    std::uint32_t w_ = 0, h_ = 0;
    std::int64_t stride_ = 0;
    std::vector<std::uint8_t> bits_;
};

using W = std::int64_t;

// Missing corners up a column: (x, y + t) for the bits t of `missing`.
struct MissingStretch {
    W x = 0, y = 0;
    std::uint64_t missing = 0;
};

// Whether the other corners of the diagonals from A = (U, V) = (ua, va) to
// the points of the block r may be points: P = ((VA + UB) / 2, (VB - UA) / 2)
// and Q = ((UA + VB) / 2, (VA - UB) / 2) lie in the rectangles of the
// ranges, halved downwards (the halves are exact, so the bounds hold).
bool DiagonalMayHold(const detail::TileCounts& points, const detail::BlockRange& r, W ua, W va)
{
    return points.Any((va + r.minU) >> 1, (va + r.maxU) >> 1, (r.minV - ua) >> 1,
                      (r.maxV - ua) >> 1) ||
           points.Any((ua + r.minV) >> 1, (ua + r.maxV) >> 1, (va - r.maxU) >> 1,
                      (va - r.minU) >> 1);
}

// The same for every A of the block a.
bool PairDiagonalMayHold(const detail::TileCounts& points, const detail::BlockRange& a,
                         const detail::BlockRange& r)
{
    return points.Any((W{a.minV} + r.minU) >> 1, (W{a.maxV} + r.maxU) >> 1,
                      (W{r.minV} - a.maxU) >> 1, (W{r.maxV} - a.minU) >> 1) ||
           points.Any((W{a.minU} + r.minV) >> 1, (W{a.maxU} + r.maxV) >> 1,
                      (W{a.minV} - r.maxU) >> 1, (W{a.maxV} - r.minU) >> 1);
}

// The part of the corners' area that the threads' tables of counts cover:
// the box with a margin. Missing corners lie close to the loop far more
// often than as far out as the area allows; those beyond the margin are
// kept apart, and sorted. Rows and columns are the area's.
struct CountRegion {
    std::uint64_t row0 = 0, rows = 0, column0 = 0, columns = 0;

    explicit CountRegion(const CornerArea& area)
    {
        const std::uint64_t margin =
            std::max<std::uint64_t>(16, (std::uint64_t{area.width} + area.height) / 4);
        const std::uint64_t mx = std::min<std::uint64_t>(area.height, margin);
        const std::uint64_t my = std::min<std::uint64_t>(area.width, margin);
        column0 = area.height - mx;  // x from -mx to width + mx - 1
        columns = area.width + 2 * mx;
        row0 = area.width - my;  // y from -my to height + my - 1
        rows = area.height + 2 * my;
    }
    std::uint64_t Cells() const { return rows * columns; }
};

// A thread's count of half-squares for every cell of the region, and the
// area's cells of those beyond it. The table is taken zeroed from the
// system, so that pages that no half-square reaches are never written, and
// it notes which rows were reached, so that only those are read back.
class CountTable {
public:
    using Count = std::uint32_t;  // at most one half-square for each point
    CountTable(const CountRegion& region, std::uint64_t across)
        : region_(region),
          across_(across),
          counts_(static_cast<Count*>(
              std::calloc(static_cast<std::size_t>(region.Cells()), sizeof(Count)))),
          reached_(static_cast<std::size_t>(region.rows), 0)
    {
        if (counts_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    // The half-square whose missing corner is at (row, column) of the area.
    // Such corners fall anywhere in the table: each count would wait for its
    // cell to come from memory, between the lookups that find them. Their
    // cells are kept, and counted a batch at a time, where many of those
    // waits overlap (Flush).
    __attribute__((always_inline)) void Add(std::uint64_t row, std::uint64_t column)
    {
        const std::uint64_t r = row - region_.row0, c = column - region_.column0;
        if (r < region_.rows && c < region_.columns) {
            pending_[held_++] = static_cast<std::uint32_t>(r * region_.columns + c);
            reached_[static_cast<std::size_t>(r)] = 1;
            if (held_ == kPending) {
                Flush();
            }
        } else {
            beyond_.push_back(row * across_ + column);
        }
    }
    // Counts the kept cells: before the table is read.
    void Flush()
    {
        for (std::size_t i = 0; i < held_; ++i) {
            ++counts_[pending_[i]];
        }
        held_ = 0;
    }
    // The half-squares whose missing corners are at (row + t, column) of
    // the area, for the bits t of `missing`: false, adding none, where those
    // rows may leave the region.
    __attribute__((always_inline)) bool AddColumn(std::uint64_t row, std::uint64_t column,
                                                  std::uint64_t missing)
    {
        const std::uint64_t r = row - region_.row0, c = column - region_.column0;
        if (r >= region_.rows || region_.rows - r < 64 || c >= region_.columns) {
            return false;
        }
        Count* first = counts_.get() + r * region_.columns + c;
        std::uint8_t* reached = reached_.data() + r;
        for (; missing != 0; missing &= missing - 1) {
            const auto t = static_cast<std::size_t>(std::countr_zero(missing));
            ++first[t * region_.columns];
            reached[t] = 1;
        }
        return true;
    }
    bool Reached(std::size_t row) const { return reached_[row] != 0; }
    const Count* Row(std::size_t row) const
    {
        return counts_.get() + row * static_cast<std::size_t>(region_.columns);
    }
    const std::vector<std::uint64_t>& Beyond() const { return beyond_; }

private:
    struct Free {
        void operator()(Count* p) const { std::free(p); }
    };
    static constexpr std::size_t kPending = 512;
    static_assert(kCountBytes / sizeof(Count) <= std::uint64_t{1} << 32);
    CountRegion region_;
    std::uint64_t across_;
    std::unique_ptr<Count[], Free> counts_;
    std::uint32_t pending_[kPending];  // cells (below 2^32: the table fits kCountBytes)
    std::size_t held_ = 0;
    std::vector<std::uint8_t> reached_;
    std::vector<std::uint64_t> beyond_;
};

// The keys, below 2^bits, sorted a byte at a time from the lowest (`other`
// is room for the passes).
void RadixSort(std::vector<std::uint32_t>& keys, std::vector<std::uint32_t>& other, unsigned bits)
{
    other.resize(keys.size());
    for (unsigned shift = 0; shift < bits && keys.size() > 1; shift += 8) {
        std::size_t start[257] = {};
        for (const std::uint32_t k : keys) {
            ++start[((k >> shift) & 0xFFu) + 1];
        }
        for (std::size_t d = 1; d < 257; ++d) {
            start[d] += start[d - 1];
        }
        for (const std::uint32_t k : keys) {
            other[start[(k >> shift) & 0xFFu]++] = k;
        }
        keys.swap(other);
    }
}

// The half-squares' cells, kept by buckets of consecutive cells: each
// thread writes its cells to the bucket they fall in (writes that follow one
// another, where a table of the whole area would be written anywhere), and
// then each bucket is counted on its own, in a table small enough to stay
// close to its core, or sorted where its cells are few for its size. The
// buckets follow the cells' order, so their corners come out in order.
class CellBuckets {
public:
    // Where one thread writes: each bucket a list of chunks, carved from
    // big slabs (growing vectors would copy, and give back and ask again
    // for memory from the system, which stalls every thread).
    class Writer {
    public:
        explicit Writer(std::size_t buckets) : tails_(buckets), chunks_(buckets) {}
        __attribute__((always_inline)) void Add(std::size_t bucket, std::uint32_t key)
        {
            Tail& t = tails_[bucket];
            if (t.pos == t.end) {
                NewChunk(bucket);
            }
            *t.pos++ = key;
        }
        // visit(key) for every key of the bucket.
        template <typename Visit>
        void Each(std::size_t bucket, const Visit& visit) const
        {
            const std::vector<Chunk>& chunks = chunks_[bucket];
            for (std::size_t i = 0; i < chunks.size(); ++i) {
                const std::uint32_t* first = chunks[i].first;
                const std::uint32_t* last =
                    i + 1 == chunks.size() ? tails_[bucket].pos : first + chunks[i].size;
                for (const std::uint32_t* k = first; k != last; ++k) {
                    visit(*k);
                }
            }
        }
        std::size_t Size(std::size_t bucket) const
        {
            const std::vector<Chunk>& chunks = chunks_[bucket];
            std::size_t n = 0;
            for (std::size_t i = 0; i + 1 < chunks.size(); ++i) {
                n += chunks[i].size;
            }
            return chunks.empty()
                       ? 0
                       : n + static_cast<std::size_t>(tails_[bucket].pos - chunks.back().first);
        }

    private:
        // A bucket's chunks double from 16 keys up to kChunk, so that a
        // bucket that gets few keys holds little.
        static constexpr std::size_t kChunk = 1024;
        static constexpr std::size_t kSlab = std::size_t{1} << 18;
        struct Tail {
            std::uint32_t* pos = nullptr;
            std::uint32_t* end = nullptr;
        };
        struct Chunk {
            std::uint32_t* first;
            std::size_t size;
        };
        __attribute__((noinline)) void NewChunk(std::size_t bucket)
        {
            std::vector<Chunk>& chunks = chunks_[bucket];
            const std::size_t size = chunks.empty() ? 16 : std::min(kChunk, 2 * chunks.back().size);
            if (slabLeft_ < size) {
                slabs_.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(kSlab));
                slabNext_ = slabs_.back().get();
                slabLeft_ = kSlab;
            }
            chunks.push_back({slabNext_, size});
            tails_[bucket] = {slabNext_, slabNext_ + size};
            slabNext_ += size;
            slabLeft_ -= size;
        }
        std::vector<Tail> tails_;
        std::vector<std::vector<Chunk>> chunks_;
        std::vector<std::unique_ptr<std::uint32_t[]>> slabs_;
        std::uint32_t* slabNext_ = nullptr;
        std::size_t slabLeft_ = 0;
    };

    // For an area of `cells` cells and `threads` threads that write.
    CellBuckets(std::uint64_t cells, unsigned threads)
        : shift_(BucketShift(cells)),
          cells_(cells),
          count_(((cells - 1) >> shift_) + 1),
          counted_(static_cast<std::size_t>(count_)),
          arenas_(threads),
          at_(static_cast<std::size_t>(count_) + 1, 0)
    {
        writers_.reserve(threads);
        for (unsigned t = 0; t < threads; ++t) {
            writers_.emplace_back(static_cast<std::size_t>(count_));
        }
    }
    Writer& Of(unsigned self) { return writers_[self]; }
    unsigned Shift() const { return shift_; }
    std::uint32_t Mask() const
    {
        return static_cast<std::uint32_t>((std::uint64_t{1} << shift_) - 1);
    }

    // The corners of every bucket, in order, in `corners`: thread `self`'s
    // part of the steps that count them.
    void Count(const CornerArea& area, const detail::Box& box, unsigned self,
               vorn::ThreadSteps::Cursor& cursor, std::vector<MissingCorner>& corners)
    {
        // Each bucket's cells and counts, (cell in the bucket) << 32 | count,
        // go to the arena of the thread that counts it; the corners are then
        // written straight to their places (few copies of few bytes: the
        // corners come by the hundred thousand).
        std::vector<std::uint64_t>& arena = arenas_[self];
        std::vector<std::uint32_t> table;  // zero between buckets
        std::vector<std::uint32_t> all, other;
        cursor.Share(static_cast<std::size_t>(count_), [&](std::size_t b) {
            std::size_t keys = 0;
            for (const Writer& w : writers_) {
                keys += w.Size(b);
            }
            counted_[b] = {self, arena.size(), 0};
            if (keys == 0) {
                return;
            }
            const std::uint64_t span =
                std::min(std::uint64_t{1} << shift_, cells_ - (std::uint64_t{b} << shift_));
            if (span <= kTable && kKeysPerCell * keys >= span) {
                table.resize(kTable, 0);
                std::uint32_t lo = UINT32_MAX, hi = 0;
                for (const Writer& w : writers_) {
                    w.Each(b, [&](std::uint32_t key) {
                        ++table[key];
                        lo = std::min(lo, key);
                        hi = std::max(hi, key);
                    });
                }
                // Eight cells at a time, skipped where all are empty (most
                // are); the table is zero past hi.
                for (std::uint32_t first = lo & ~7u; first <= hi; first += 8) {
                    std::uint32_t any = 0;
                    for (std::uint32_t k = 0; k < 8; ++k) {
                        any |= table[first + k];
                    }
                    if (any == 0) {
                        continue;
                    }
                    for (std::uint32_t key = first; key < first + 8; ++key) {
                        if (table[key] != 0) {
                            arena.push_back(std::uint64_t{key} << 32 | table[key]);
                            table[key] = 0;
                        }
                    }
                }
            } else {
                all.clear();
                for (const Writer& w : writers_) {
                    w.Each(b, [&all](std::uint32_t key) { all.push_back(key); });
                }
                RadixSort(all, other, shift_);
                for (std::size_t i = 0; i < all.size();) {
                    std::size_t j = i + 1;
                    while (j < all.size() && all[j] == all[i]) {
                        ++j;
                    }
                    arena.push_back(std::uint64_t{all[i]} << 32 | (j - i));
                    i = j;
                }
            }
            counted_[b].size = arena.size() - counted_[b].first;
        });
        cursor.Share(1, [&](std::size_t) {
            at_[0] = corners.size();
            for (std::size_t b = 0; b < counted_.size(); ++b) {
                at_[b + 1] = at_[b] + counted_[b].size;
            }
            corners.resize(at_.back());
        });
        cursor.Share(static_cast<std::size_t>(count_), [&](std::size_t b) {
            const Counted& c = counted_[b];
            const std::uint64_t* from = arenas_[c.thread].data() + c.first;
            SortedCells cells(area, box);
            for (std::size_t i = 0; i < c.size; ++i) {
                corners[at_[b] + i] = cells.CornerAt((std::uint64_t{b} << shift_) + (from[i] >> 32),
                                                     from[i] & 0xFFFFFFFFu);
            }
        });
    }

private:
    // Buckets of 2^16 cells (a table of them is 256 KiB), and at most 2^12
    // buckets: in a bigger area each bucket has more cells than a table, and
    // its cells are sorted.
    static constexpr unsigned kShift = 16;
    static constexpr unsigned kMostBucketsShift = 12;
    static constexpr std::uint64_t kTable = std::uint64_t{1} << kShift;
    // A bucket's table pays where its cells are at most this many for each
    // half-square in it (reading the empty cells of a table costs a few
    // hundredths of sorting a cell).
    static constexpr std::uint64_t kKeysPerCell = 32;
    static unsigned BucketShift(std::uint64_t cells)
    {
        const auto bits = static_cast<unsigned>(std::bit_width(cells));
        return bits > kShift + kMostBucketsShift ? bits - kMostBucketsShift : kShift;
    }
    struct Counted {
        unsigned thread = 0;
        std::size_t first = 0, size = 0;
    };
    unsigned shift_;
    std::uint64_t cells_;
    std::uint64_t count_;
    std::vector<Writer> writers_;
    // While counting: where each bucket's counts are, in which arena, and
    // where its corners go in the list.
    std::vector<Counted> counted_;
    std::vector<std::vector<std::uint64_t>> arenas_;
    std::vector<std::size_t> at_;
};

// By runs: a half-square is three points P, Q, R with R = Q + Turn(P - Q)
// (a quarter turn counterclockwise about its right angle Q) and its missing
// corner S = P + Turn(P - Q) not a point. With Q = q0 + s d1 on one run and
// P = p0 + t d2 on another, R moves by d1 - Turn(d1) with s (never zero
// across either axis) and by Turn(d2) with t: R on a third run is one line
// of (s, t), a stretch of one parameter, and S follows it affinely. Each
// point is on one run only and each half-square has one right angle and one
// turn from P to R, so each is met once.
struct CornerStretch {
    W lo = 0, hi = -1;  // the parameter's range
    W skip = 0;         // a parameter where P = Q (on one run), if hasSkip
    bool hasSkip = false;
    W sx0 = 0, sy0 = 0;  // S at parameter 0 ...
    W sx1 = 0, sy1 = 0;  // ... and its step
};

// visit(stretch) for every stretch with Q on run `iq`.
template <typename Visit>
void CornerStretches(const std::vector<detail::Run>& runs, const detail::RunIndex& index,
                     std::size_t iq, const Visit& visit)
{
    const detail::Run& rq = runs[iq];
    const W qx = rq.ox, qy = rq.oy, d1x = rq.dx, d1y = rq.dy;
    const W fx = d1x + d1y, fy = d1y - d1x;  // d1 - Turn(d1)
    const W sMax = rq.n - 1;
    for (std::size_t ip = 0; ip < runs.size(); ++ip) {
        const detail::Run& rp = runs[ip];
        const W px = rp.ox, py = rp.oy, d2x = rp.dx, d2y = rp.dy;
        const W ex = -d2y, ey = d2x;  // Turn(d2)
        const W tMax = rp.n - 1;
        // R at s = t = 0, and the box that R sweeps.
        const W rx = qx - (py - qy), ry = qy + (px - qx);
        const W minX = rx + std::min<W>(0, sMax * fx) + std::min<W>(0, tMax * ex);
        const W maxX = rx + std::max<W>(0, sMax * fx) + std::max<W>(0, tMax * ex);
        const W minY = ry + std::min<W>(0, sMax * fy) + std::min<W>(0, tMax * ey);
        const W maxY = ry + std::max<W>(0, sMax * fy) + std::max<W>(0, tMax * ey);
        index.Meeting(minX, maxX, minY, maxY, [&](std::size_t ir) {
            const detail::Run& rr = runs[ir];
            const W kx = rx - rr.ox, ky = ry - rr.oy;
            // Across the run R must be on its line: a0 + as s + at t = 0;
            // along it, w = b0 + bs s + bt t must be one of its points.
            W a0, as, at, b0, bs, bt;
            if (rr.dy == 0) {
                a0 = ky, as = fy, at = ey;
                b0 = rr.dx * kx, bs = rr.dx * fx, bt = rr.dx * ex;
            } else {
                a0 = kx, as = fx, at = ex;
                b0 = rr.dy * ky, bs = rr.dy * fy, bt = rr.dy * ey;
            }
            // s = s0 + s1 l, t = t0 + t1 l (as and at are 0 or a unit).
            W s0, s1, t0, t1, lo = 0, hi;
            if (at != 0) {
                s0 = 0, s1 = 1, t0 = -at * a0, t1 = -at * as, hi = sMax;
            } else {
                s0 = -as * a0, s1 = 0, t0 = 0, t1 = 1, hi = tMax;
            }
            if (!detail::Narrow(lo, hi, s0, s1, 0, sMax) ||
                !detail::Narrow(lo, hi, t0, t1, 0, tMax) ||
                !detail::Narrow(lo, hi, b0 + bs * s0 + bt * t0, bs * s1 + bt * t1, 0, rr.n - 1)) {
                return;
            }
            CornerStretch st;
            st.lo = lo;
            st.hi = hi;
            if (ip == iq) {
                // P - Q = (t - s) d1: P = Q where t = s.
                if (t1 == s1) {
                    if (t0 == s0) {
                        return;
                    }
                } else if ((s0 - t0) % (t1 - s1) == 0) {
                    st.skip = (s0 - t0) / (t1 - s1);
                    st.hasSkip = true;
                }
            }
            // P = P0 + l t1 d2, P - Q = D0 + l D1, S = P + Turn(P - Q).
            const W p0x = px + t0 * d2x, p0y = py + t0 * d2y;
            const W dx0 = p0x - (qx + s0 * d1x), dy0 = p0y - (qy + s0 * d1y);
            const W dx1 = t1 * d2x - s1 * d1x, dy1 = t1 * d2y - s1 * d1y;
            st.sx0 = p0x - dy0;
            st.sy0 = p0y + dx0;
            st.sx1 = t1 * d2x - dy1;
            st.sy1 = t1 * d2y + dx1;
            visit(st);
        });
    }
}

// How many three-corner matches the runs give (each half-square, and each
// square four times), in the time of their geometry alone.
std::uint64_t CornerMatches(const std::vector<detail::Run>& runs, const detail::RunIndex& index)
{
    std::uint64_t count = 0;
    for (std::size_t iq = 0; iq < runs.size(); ++iq) {
        CornerStretches(runs, index, iq, [&count](const CornerStretch& st) {
            count += static_cast<std::uint64_t>(st.hi - st.lo + 1);
        });
    }
    return count;
}

// The missing corners by runs, those of the distinct points. Whether S is a
// point is found on the runs too: along a stretch S moves in a straight
// line, and each run it meets holds it for one parameter or a range of
// them. Each thread keeps its corners as (row, column) of the area; they are
// then counted out by row, and each row's few sorted, which costs far less
// than sorting them all. `expected`: about how many corners, or 0.
void SegmentCorners(const std::vector<detail::Run>& runs, const detail::RunIndex& index,
                    const CornerArea& area, const detail::Box& box, unsigned count,
                    std::uint64_t expected, std::vector<MissingCorner>& corners)
{
    std::vector<std::vector<std::uint64_t>> keys(count);
    std::atomic<std::size_t> next{0};
    vorn::RunEach(count, [&](unsigned self) {
        std::vector<std::uint64_t>& mine = keys[self];
        mine.reserve(static_cast<std::size_t>(expected / count));
        std::vector<std::pair<W, W>> squares;  // the parameters where S is a point
        for (;;) {
            const std::size_t iq = next.fetch_add(1, std::memory_order_relaxed);
            if (iq >= runs.size()) {
                break;
            }
            CornerStretches(runs, index, iq, [&](const CornerStretch& st) {
                squares.clear();
                const W x0 = st.sx0 + st.lo * st.sx1, x1 = st.sx0 + st.hi * st.sx1;
                const W y0 = st.sy0 + st.lo * st.sy1, y1 = st.sy0 + st.hi * st.sy1;
                index.Meeting(std::min(x0, x1), std::max(x0, x1), std::min(y0, y1),
                              std::max(y0, y1), [&](std::size_t is) {
                                  const detail::Run& r = runs[is];
                                  W across0, across1, along0, along1;
                                  if (r.dy == 0) {
                                      across0 = st.sy0 - r.oy, across1 = st.sy1;
                                      along0 = r.dx * (st.sx0 - r.ox), along1 = r.dx * st.sx1;
                                  } else {
                                      across0 = st.sx0 - r.ox, across1 = st.sx1;
                                      along0 = r.dy * (st.sy0 - r.oy), along1 = r.dy * st.sy1;
                                  }
                                  W a = st.lo, b = st.hi;
                                  if (across1 == 0) {
                                      if (across0 != 0) {
                                          return;
                                      }
                                  } else {
                                      if (across0 % across1 != 0) {
                                          return;
                                      }
                                      a = b = -across0 / across1;
                                      if (a < st.lo || a > st.hi) {
                                          return;
                                      }
                                  }
                                  if (detail::Narrow(a, b, along0, along1, 0, r.n - 1)) {
                                      squares.emplace_back(a, b);
                                  }
                              });
                std::sort(squares.begin(), squares.end());
                std::size_t k = 0;
                for (W l = st.lo; l <= st.hi; ++l) {
                    if (k < squares.size() && l == squares[k].first) {
                        l = squares[k++].second;  // a square, not a half
                        continue;
                    }
                    if (st.hasSkip && l == st.skip) {
                        continue;
                    }
                    const W x = st.sx0 + l * st.sx1, y = st.sy0 + l * st.sy1;
                    mine.push_back(static_cast<std::uint64_t>(y - box.minY + area.width) << 32 |
                                   static_cast<std::uint64_t>(x - box.minX + area.height));
                }
            });
        }
    });
    std::size_t total = 0;
    std::uint64_t low = UINT64_MAX, high = 0;
    for (const std::vector<std::uint64_t>& k : keys) {
        total += k.size();
        for (const std::uint64_t key : k) {
            low = std::min(low, key >> 32);
            high = std::max(high, key >> 32);
        }
    }
    if (total == 0) {
        return;
    }
    std::vector<std::size_t> start(static_cast<std::size_t>(high - low) + 2, 0);
    for (const std::vector<std::uint64_t>& k : keys) {
        for (const std::uint64_t key : k) {
            ++start[static_cast<std::size_t>((key >> 32) - low) + 1];
        }
    }
    for (std::size_t r = 1; r < start.size(); ++r) {
        start[r] += start[r - 1];
    }
    std::vector<std::uint32_t> columns(total);
    {
        std::vector<std::size_t> fill(start.begin(), start.end() - 1);
        for (const std::vector<std::uint64_t>& k : keys) {
            for (const std::uint64_t key : k) {
                columns[fill[static_cast<std::size_t>((key >> 32) - low)]++] =
                    static_cast<std::uint32_t>(key);
            }
        }
    }
    std::vector<std::vector<std::uint64_t>>().swap(keys);
    for (std::size_t r = 0; r + 1 < start.size(); ++r) {
        std::uint32_t* first = columns.data() + start[r];
        std::uint32_t* last = columns.data() + start[r + 1];
        std::sort(first, last);
        while (first != last) {
            std::uint32_t* same = first + 1;
            while (same != last && *same == *first) {
                ++same;
            }
            corners.push_back(
                area.CornerAt(low + r, *first, box, static_cast<std::uint64_t>(same - first)));
            first = same;
        }
    }
}

// The pairs of `points` points, taken at their cheapest (where the blocks
// leave the fewest), and the runs' geometry, on `cores` cores' worth.
double PairNs(std::size_t points, double cores)
{
    const double p = static_cast<double>(points);
    return kNsPerPair * p * p / 4 / cores;
}
double GeometryNs(std::size_t runs, double cores)
{
    const double r = static_cast<double>(runs);
    return kNsPerRunTriple * r * r * r / cores;
}

// The points by one turned coordinate (a diagonal line of the lattice),
// each line's points sorted by the other: the points of a stretch of a line.
class Lines {
public:
    // across[i], along[i] below `size`, for the m points.
    void Build(const std::vector<std::uint32_t>& across, const std::vector<std::uint32_t>& along,
               std::uint32_t size)
    {
        const std::size_t m = across.size();
        std::vector<std::uint32_t> byAlong(m);
        {
            std::vector<std::uint32_t> first(std::size_t{size} + 1, 0);
            for (const std::uint32_t a : along) {
                ++first[a + 1];
            }
            for (std::size_t i = 1; i < first.size(); ++i) {
                first[i] += first[i - 1];
            }
            for (std::size_t i = 0; i < m; ++i) {
                byAlong[first[along[i]]++] = static_cast<std::uint32_t>(i);
            }
        }
        start_.assign(std::size_t{size} + 1, 0);
        for (const std::uint32_t a : across) {
            ++start_[a + 1];
        }
        for (std::size_t i = 1; i < start_.size(); ++i) {
            start_[i] += start_[i - 1];
        }
        along_.resize(m);
        std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
        for (const std::uint32_t i : byAlong) {
            along_[fill[across[i]]++] = along[i];
        }
    }
    // visit(along) for the points of line `line` with along in lo..hi.
    template <typename Visit>
    void Stretch(W line, W lo, W hi, const Visit& visit) const
    {
        if (line < 0 || line + 1 >= static_cast<W>(start_.size())) {
            return;
        }
        const std::uint32_t* first = along_.data() + start_[static_cast<std::size_t>(line)];
        const std::uint32_t* last = along_.data() + start_[static_cast<std::size_t>(line) + 1];
        if (first == last || hi < 0) {
            return;
        }
        const auto low = static_cast<std::uint32_t>(std::max<W>(lo, 0));
        for (const std::uint32_t* p = std::lower_bound(first, last, low); p != last && W{*p} <= hi;
             ++p) {
            visit(W{*p});
        }
    }

private:
    std::vector<std::uint32_t> start_, along_;
};

}  // namespace

std::vector<MissingCorner> FindMissingCorners(const std::vector<CP>& points, unsigned threads)
{
    CornerOptions options;
    options.threads = threads;
    return FindMissingCorners(points, options);
}

std::vector<MissingCorner> FindMissingCorners(const std::vector<CP>& points,
                                              const CornerOptions& options)
{
    detail::Box box;
    for (const CP& p : points) {
        box.Add(p.x, p.y);
    }
    if (points.empty()) {
        return {};
    }
    if (box.Width() > detail::kMaxSide || box.Height() > detail::kMaxSide ||
        box.Cells() > (std::uint64_t{1} << 30)) {
        throw std::length_error("the loop's box is too big for its missing corners");
    }
    const auto w = static_cast<std::uint32_t>(box.Width());
    const auto h = static_cast<std::uint32_t>(box.Height());
    const CornerArea area(w, h);
    const unsigned wanted = options.threads != 0 ? options.threads : vorn::AvailableProcessors();
    if (options.method != CornerMethod::Pairs) {
        std::vector<detail::Run> runs = detail::FindRuns(points);
        // The matches are counted (the geometry once more) only when the
        // geometry alone costs under a quarter of the pairs, so that counting
        // never wastes much.
        const double cores = wanted <= 1 ? 1.0 : 0.8 * wanted;
        const double pairNs = PairNs(points.size(), cores);
        const double geometryNs = GeometryNs(runs.size(), cores);
        const bool forced = options.method == CornerMethod::Segments;
        if (forced || 4 * geometryNs < pairNs) {
            runs = detail::DistinctRuns(runs);
            const detail::RunIndex index(runs);
            const std::uint64_t matches = forced ? 0 : CornerMatches(runs, index);
            if (forced ||
                geometryNs + kNsPerMatch * static_cast<double>(matches) / cores < pairNs) {
                const double r = static_cast<double>(runs.size());
                const auto segmentThreads = static_cast<unsigned>(
                    std::clamp<double>(std::min<double>(wanted, r * r / kRunPairsPerThread + 1), 1,
                                       vorn::kMaxThreadCount));
                std::vector<MissingCorner> corners;
                SegmentCorners(runs, index, area, box, segmentThreads, matches, corners);
                return corners;
            }
        }
    }
    detail::Bitmap bitmap(box);
    std::vector<std::uint32_t> allX, allY;
    Colour colours[2];
    for (const CP& p : points) {
        const std::uint64_t i = bitmap.Index(p.x, p.y);
        if (bitmap.Test(i)) {
            continue;
        }
        bitmap.Set(i);
        const auto X = static_cast<std::uint32_t>(p.x - box.minX);
        const auto Y = static_cast<std::uint32_t>(p.y - box.minY);
        allX.push_back(X);
        allY.push_back(Y);
    }
    const std::size_t m = allX.size();
    // The long runs of the points: the pairs with an end on one are taken
    // a point and a run at a time, on the diagonal lines that the other
    // corners follow as the end moves along the run (a few points each).
    // The pairs of the other points go through the vector loop.
    // The runs of the distinct points, which both the long runs and the
    // column runs come from.
    std::vector<detail::Run> distinctRuns;
    {
        std::vector<CP> distinct(m);
        for (std::size_t i = 0; i < m; ++i) {
            distinct[i] = CP(static_cast<int>(allX[i]), static_cast<int>(allY[i]));
        }
        distinctRuns = detail::FindRuns(distinct);
    }
    std::vector<detail::Run> longRuns;
    std::vector<std::int32_t> runOf(m, -1);
    const W turnedSize = W{w} + h - 1;
    Lines byU, byV;  // the points by U = X - Y + h - 1, and by V = X + Y
    if (turnedSize <= static_cast<W>(4 * m) + (W{1} << 16)) {
        for (const detail::Run& r : distinctRuns) {
            if (r.n >= kLongRun) {
                for (std::size_t i = r.first; i < r.first + static_cast<std::size_t>(r.n); ++i) {
                    runOf[i] = static_cast<std::int32_t>(longRuns.size());
                }
                longRuns.push_back(r);
            }
        }
    }
    if (!longRuns.empty()) {
        std::vector<std::uint32_t> turnedU(m), turnedV(m);
        for (std::size_t i = 0; i < m; ++i) {
            turnedU[i] = allX[i] + h - 1 - allY[i];
            turnedV[i] = allX[i] + allY[i];
        }
        byU.Build(turnedU, turnedV, static_cast<std::uint32_t>(turnedSize));
        byV.Build(turnedV, turnedU, static_cast<std::uint32_t>(turnedSize));
    }
    // The vertical runs taken two at a time, their points' bits by column,
    // and blocks of consecutive runs (they follow the loop) for the same
    // dismissal as the points' blocks.
    std::vector<ColumnRun> columnRuns;
    std::vector<detail::BlockRange> runBlocks;
    std::vector<std::int32_t> runX, runY0, runY1;  // padded for the pairs' kernel
    std::vector<std::uint8_t> inColumn(m, 0);
    ColumnBits columnBits;
    {
        std::size_t inRuns = 0, offLong = 0;
        for (const detail::Run& r : distinctRuns) {
            if (runOf[r.first] >= 0) {
                continue;
            }
            offLong += static_cast<std::size_t>(r.n);
            if (r.dx == 0 && r.n >= kColumnRun && r.n < kLongRun) {
                // In pieces of at most ColumnBits::kMost points: a stretch
                // of their pairs is then one read of each column.
                const W far = r.oy + (r.n - 1) * r.dy;
                const W bottom = std::min<W>(r.oy, far), top = std::max<W>(r.oy, far);
                for (W y = bottom; y <= top; y += ColumnBits::kMost) {
                    columnRuns.push_back({r.ox, y, std::min<W>(top, y + ColumnBits::kMost - 1)});
                }
                for (std::size_t i = r.first; i < r.first + static_cast<std::size_t>(r.n); ++i) {
                    inColumn[i] = 1;
                }
                inRuns += static_cast<std::size_t>(r.n);
            }
        }
        // (Their bits by column are the box's again: not for the biggest boxes.)
        if (options.lookup == CornerLookup::Vector ||
            (options.lookup == CornerLookup::Automatic &&
             (2 * inRuns < offLong || box.Cells() > (std::uint64_t{1} << 28)))) {
            columnRuns.clear();
            std::fill(inColumn.begin(), inColumn.end(), 0);
        }
    }
    if (!columnRuns.empty()) {
        columnBits.Build(allX, allY, w, h);
        runBlocks.assign((columnRuns.size() + kRunsPerBlock - 1) / kRunsPerBlock,
                         detail::BlockRange{});
        for (std::size_t i = 0; i < columnRuns.size(); ++i) {
            const ColumnRun& r = columnRuns[i];
            for (const W y : {r.y0, r.y1}) {
                runBlocks[i / kRunsPerBlock].Add(static_cast<std::int32_t>(r.x),
                                                 static_cast<std::int32_t>(y));
            }
            runX.push_back(static_cast<std::int32_t>(r.x));
            runY0.push_back(static_cast<std::int32_t>(r.y0));
            runY1.push_back(static_cast<std::int32_t>(r.y1));
        }
        const std::size_t padded = runBlocks.size() * kRunsPerBlock + detail::kPadding;
        runX.resize(padded, detail::kFarColumn);
        runY0.resize(padded, 0);
        runY1.resize(padded, 0);
    }
    // Each colour's points: those off the column runs first, so that the
    // pairs of two column points, which the runs take, all come after.
    for (const std::uint8_t column : {std::uint8_t{0}, std::uint8_t{1}}) {
        for (std::size_t i = 0; i < m; ++i) {
            if (runOf[i] < 0 && inColumn[i] == column) {
                Colour& c = colours[(allX[i] + allY[i]) & 1u];
                c.X.push_back(allX[i]);
                c.Y.push_back(allY[i]);
            }
        }
        if (column == 0) {
            for (Colour& c : colours) {
                c.offColumns = c.X.size();
            }
        }
    }

    // The points per tile, and blocks of consecutive points of a colour
    // (they follow the loop, so their ranges are tight): a block whose
    // diagonals from an A cannot have another corner among the points holds
    // no half-square of it, nor of a whole block of A.
    detail::TileCounts occupied;
    occupied.Build(allX.data(), allY.data(), m, w, h);
    std::uint64_t pairs = 0, kept = 0, judged = 0;
    for (Colour& c : colours) {
        c.size = c.X.size();
        c.blocks.assign((c.size + kBlock - 1) >> kBlockShift, detail::BlockRange{});
        for (std::size_t i = 0; i < c.size; ++i) {
            c.blocks[i >> kBlockShift].Add(static_cast<std::int32_t>(c.X[i]),
                                           static_cast<std::int32_t>(c.Y[i]));
        }
        // Every table the vector loop reads is padded, whichever loop runs.
        c.X.resize(c.size + detail::kPadding, detail::kFarAway);
        c.Y.resize(c.size + detail::kPadding, detail::kFarAway);
        c.u.assign(c.size + detail::kPadding, detail::kFarAway);
        c.v.assign(c.size + detail::kPadding, detail::kFarAway);
        for (std::size_t i = 0; i < c.size; ++i) {
            c.u[i] = c.X[i] - c.Y[i];
            c.v[i] = c.X[i] + c.Y[i];
        }
        c.kernel.u = c.u.data();
        c.kernel.v = c.v.data();
        c.kernel.X = c.X.data();
        c.kernel.Y = c.Y.data();
        c.kernel.width = w;
        c.kernel.height = h;
        c.kernel.words = bitmap.Words();
        // Threads for the pairs worth trying, judged from up to 256 blocks.
        pairs += std::uint64_t{c.size} * c.size / 2;
        const std::size_t step = std::max<std::size_t>(1, c.blocks.size() / 256);
        for (std::size_t a = 0; a < c.blocks.size(); a += step) {
            for (std::size_t b = a; b < c.blocks.size(); ++b) {
                ++judged;
                kept += PairDiagonalMayHold(occupied, c.blocks[a], c.blocks[b]) ? 1u : 0u;
            }
        }
    }
    const detail::MissingCornerFunction missing =
        options.portable ? &detail::MissingCornersPortable : detail::ChooseMissingCornerFunction();
    static_assert(kRunsPerBlock == 8, "the pairs' kernel takes the runs of a block at once");
    const detail::ColumnPairsFunction pairsMayHold =
        options.portable ? &detail::ColumnPairsPortable : detail::ChooseColumnPairsFunction();
    detail::ColumnRunTable runTable;
    runTable.x = runX.data();
    runTable.y0 = runY0.data();
    runTable.y1 = runY1.data();
    runTable.points = &occupied;
    const std::uint64_t worth =
        (judged == 0
             ? pairs
             : static_cast<std::uint64_t>(static_cast<double>(pairs) * static_cast<double>(kept) /
                                          static_cast<double>(judged))) +
        m * longRuns.size() * kPairsPerPointAndRun;
    const auto count = static_cast<unsigned>(std::clamp<std::uint64_t>(
        std::min<std::uint64_t>(wanted, worth / kPairsPerThread + 1), 1, vorn::kMaxThreadCount));

    const CountRegion region(area);
    const bool tableFits = region.Cells() * count * sizeof(CountTable::Count) <= kCountBytes;
    bool counted = tableFits && (options.tally == CornerTally::Table ||
                                 (options.tally == CornerTally::Automatic &&
                                  region.Cells() <= kCellsPerPoint * m + (std::uint64_t{1} << 16)));
    // Where the cells are many for the points, the tables may still pay:
    // when the half-squares are many for the cells. Their number is judged
    // from every kSample-th work item first (that costs a kSample-th of the
    // work, and tallies nothing).
    const bool judge = tableFits && !counted && options.tally == CornerTally::Automatic;
    std::atomic<std::uint64_t> sampled{0};
    std::vector<std::optional<CountTable>> counts(count);
    std::optional<CellBuckets> buckets;
    if (judge || !counted) {
        buckets.emplace(area.Cells(), count);
    }

    // Work items: the A of colour 0, then those of colour 1, each paired
    // with the points of its colour after it; then every point with the
    // long runs; then the column runs.
    const std::size_t paired = colours[0].size + colours[1].size;
    const std::size_t longItems = longRuns.empty() ? 0 : m;
    const std::size_t items = paired + longItems + columnRuns.size();
    // Thread self's part of a pass over the work items: of every kSample-th
    // while judging (the half-squares are only counted), of all of them into
    // the threads' tables or into the buckets.
    const auto work = [&](unsigned self, bool judging, bool table,
                          vorn::ThreadSteps::Cursor& cursor) {
        constexpr std::size_t kRun = 4096;
        std::uint32_t halves[kRun + 8];
        // Where this pass puts its half-squares, fixed for the whole pass
        // (the choice is made once, not at each half-square).
        CountTable* tally = nullptr;
        if (!judging && table) {
            counts[self].emplace(region, area.across);
            tally = &*counts[self];
        }
        CellBuckets::Writer* const bucketed = !judging && !table ? &buckets->Of(self) : nullptr;
        const unsigned bucketShift = bucketed != nullptr ? buckets->Shift() : 0;
        const std::uint32_t bucketMask = bucketed != nullptr ? buckets->Mask() : 0;
        std::uint64_t seen = 0;  // while judging
        const std::size_t stride = judging ? kSample : 1;
        const std::uint32_t* words = bitmap.Words();
        const auto isPoint = [&](std::int32_t x, std::int32_t y) __attribute__((always_inline))
        {
            if (static_cast<std::uint32_t>(x) >= w || static_cast<std::uint32_t>(y) >= h) {
                return false;
            }
            const std::uint64_t i =
                std::uint64_t{static_cast<std::uint32_t>(y)} * w + static_cast<std::uint32_t>(x);
            return ((words[i >> 5] >> (i & 31)) & 1u) != 0;
        };
        std::size_t listedRuns = SIZE_MAX;  // the block of column runs whose list is below
        std::vector<std::size_t> runList;
        const Colour* listedColour = nullptr;  // the block of A whose list is below
        std::size_t listed = SIZE_MAX;
        std::vector<std::size_t> list;
        // The half-square whose missing corner is (x, y), offsets from the
        // box's corner.
        const auto add = [&seen, &area, tally, bucketed, bucketShift, bucketMask ](
            std::int32_t x, std::int32_t y) __attribute__((always_inline))
        {
            if (tally != nullptr) {
                tally->Add(static_cast<std::uint64_t>(std::int64_t{y} + area.width),
                           static_cast<std::uint64_t>(std::int64_t{x} + area.height));
            } else if (bucketed != nullptr) {
                const std::uint64_t cell = area.CellOf(x, y);
                bucketed->Add(static_cast<std::size_t>(cell >> bucketShift),
                              static_cast<std::uint32_t>(cell) & bucketMask);
            } else {
                ++seen;
            }
        };
        // A point (the other end of the diagonal on the run) at the along
        // coordinate `along` of the line `line`, by U or by V: when the
        // square's remaining corner A + B - that point is not a point, it
        // is missing.
        const auto found = [&](W xa, W ya, W xb, W yb, W u, W v) __attribute__((always_inline))
        {
            const W x = (u + v) >> 1, y = (v - u) >> 1;
            const W mx = xa + xb - x, my = ya + yb - y;
            if (!isPoint(static_cast<std::int32_t>(mx), static_cast<std::int32_t>(my))) {
                add(static_cast<std::int32_t>(mx), static_cast<std::int32_t>(my));
            }
        };
        const W shift = W{h} - 1;
        // Items are taken a few at a time: one at a time, the threads would
        // spend more on the counter they share than on the items.
        const std::size_t passed = (items + stride - 1) / stride;
        cursor.Share((passed + kTake - 1) / kTake, [&](std::size_t unit) {
            const std::size_t take = unit * kTake;
            for (std::size_t item = take; item < take + kTake; ++item) {
                std::size_t a = item * stride;
                if (a >= items) {
                    break;
                }
                if (a >= paired + longItems) {
                    // Column run i with itself and each after it.
                    const std::size_t i = a - paired - longItems;
                    if (listedRuns != i / kRunsPerBlock) {
                        listedRuns = i / kRunsPerBlock;
                        runList.clear();
                        for (std::size_t b = listedRuns; b < runBlocks.size(); ++b) {
                            if (PairDiagonalMayHold(occupied, runBlocks[listedRuns],
                                                    runBlocks[b])) {
                                runList.push_back(b);
                            }
                        }
                    }
                    const ColumnRun& ri = columnRuns[i];
                    const std::size_t firstAfter = i + 1;
                    // The stretches of a pair of runs where corners are
                    // missing, two for each (P's, Q's) at most.
                    MissingStretch stretches[2 * ColumnBits::kMost + 2];
                    std::size_t held = 0;
                    for (const std::size_t b : runList) {
                        // The runs of the block after run i whose pairs with
                        // it may hold half-squares, and run i itself.
                        const std::size_t first = b * kRunsPerBlock;
                        std::uint64_t may = pairsMayHold(runTable, i, first);
                        if (firstAfter > first) {
                            may &= ~std::uint64_t{0} << (firstAfter - first);
                        }
                        if (i >= first && i < first + kRunsPerBlock) {
                            may |= std::uint64_t{1} << (i - first);
                        }
                        if (columnRuns.size() - first < kRunsPerBlock) {
                            may &= (std::uint64_t{1} << (columnRuns.size() - first)) - 1;
                        }
                        for (; may != 0; may &= may - 1) {
                            const std::size_t j =
                                first + static_cast<std::size_t>(std::countr_zero(may));
                            const ColumnRun& rj = columnRuns[j];
                            // A = (xi, ya) and B = (xj, ya + d): as ya goes up,
                            // P = ((xi + xj - d) / 2, ya + (xj - xi + d) / 2) and
                            // Q = ((xi + xj + d) / 2, ya + (xi - xj + d) / 2) go up
                            // their columns. d has the parity of xi - xj (the ends
                            // of a diagonal have one colour); within one run
                            // only d above 0, each pair once.
                            W d = rj.y0 - ri.y1;
                            if (j == i) {
                                d = 1;
                            }
                            if (((d - (ri.x - rj.x)) & 1) != 0) {
                                ++d;
                            }
                            const W dTop = rj.y1 - ri.y0;
                            const W sum = ri.x + rj.x, gap = rj.x - ri.x;
                            W px = (sum - d) / 2, qx = (sum + d) / 2;
                            W pOff = (gap + d) / 2, qOff = (d - gap) / 2;
                            // Where every stretch of the pair is read as it
                            // is (most pairs), their places follow from one
                            // to the next; elsewhere each is read as it is,
                            // or not at all beyond the box (ColumnBits::Start).
                            const W pTop = (gap + dTop) / 2, qTop = (dTop - gap) / 2;
                            const bool readable = columnBits.Readable(
                                std::min((sum - dTop) / 2, qx), std::max(px, (sum + dTop) / 2),
                                ri.y0 + std::min(pOff, qOff), ri.y1 + std::max(pTop, qTop));
                            const W step = columnBits.Stride();
                            W atP = columnBits.Unchecked(px, pOff);
                            W atQ = columnBits.Unchecked(qx, qOff);
                            for (; d <= dTop; d += 2, --px, ++qx, ++pOff, ++qOff, atP -= step - 1,
                                              atQ += step + 1) {
                                const W lo = std::max(ri.y0, rj.y0 - d);
                                const W hi = std::min(ri.y1, rj.y1 - d);
                                const std::uint64_t mask = (std::uint64_t{2} << (hi - lo)) - 1;
                                const std::uint64_t pHit =
                                    columnBits.Word(readable ? static_cast<std::uint64_t>(atP + lo)
                                                             : columnBits.Start(px, lo + pOff)) &
                                    mask;
                                const std::uint64_t qHit =
                                    columnBits.Word(readable ? static_cast<std::uint64_t>(atQ + lo)
                                                             : columnBits.Start(qx, lo + qOff)) &
                                    mask;
                                // Kept, without a branch, where they are any.
                                const std::uint64_t qMissing = pHit & ~qHit;
                                const std::uint64_t pMissing = qHit & ~pHit;
                                stretches[held] = {qx, lo + qOff, qMissing};
                                held += qMissing != 0 ? 1 : 0;
                                stretches[held] = {px, lo + pOff, pMissing};
                                held += pMissing != 0 ? 1 : 0;
                            }
                            for (std::size_t k = 0; k < held; ++k) {
                                const MissingStretch& st = stretches[k];
                                if (tally != nullptr &&
                                    tally->AddColumn(static_cast<std::uint64_t>(st.y + area.width),
                                                     static_cast<std::uint64_t>(st.x + area.height),
                                                     st.missing)) {
                                    continue;
                                }
                                for (std::uint64_t bits = st.missing; bits != 0; bits &= bits - 1) {
                                    add(static_cast<std::int32_t>(st.x),
                                        static_cast<std::int32_t>(st.y + std::countr_zero(bits)));
                                }
                            }
                            held = 0;
                        }
                    }
                    continue;
                }
                if (a >= paired) {
                    // Point a with each long run: B = (XB, YB) on it. Turned,
                    // P = (XA - YB, YA + XB) and Q = (XB - YA, XA + YB): along
                    // a horizontal run P keeps its U and Q its V, along a
                    // vertical one P its V and Q its U.
                    const std::size_t i = a - paired;
                    const W xa = allX[i], ya = allY[i];
                    const std::int32_t own = runOf[i];
                    for (std::size_t j = own < 0 ? 0 : static_cast<std::size_t>(own);
                         j < longRuns.size(); ++j) {
                        const detail::Run& r = longRuns[j];
                        // Each pair once: on A's own run only the B after A.
                        const W ta = j == static_cast<std::size_t>(own)
                                         ? (r.dy == 0 ? (xa - r.ox) * r.dx : (ya - r.oy) * r.dy)
                                         : -1;
                        const W far = r.n - 1;
                        if (r.dy == 0) {
                            const W yb = r.oy;
                            const W x0 = std::min(r.ox, r.ox + far * r.dx);
                            const W x1 = std::max(r.ox, r.ox + far * r.dx);
                            const auto after = [&](W xb) { return (xb - r.ox) * r.dx > ta; };
                            byU.Stretch(xa - yb + shift, ya + x0, ya + x1, [&](W v) {
                                const W xb = v - ya;
                                if (after(xb)) {
                                    found(xa, ya, xb, yb, xa - yb, v);
                                }
                            });
                            byV.Stretch(xa + yb, x0 - ya + shift, x1 - ya + shift, [&](W u) {
                                const W xb = u - shift + ya;
                                if (after(xb)) {
                                    found(xa, ya, xb, yb, u - shift, xa + yb);
                                }
                            });
                        } else {
                            const W xb = r.ox;
                            const W y0 = std::min(r.oy, r.oy + far * r.dy);
                            const W y1 = std::max(r.oy, r.oy + far * r.dy);
                            const auto after = [&](W yb) { return (yb - r.oy) * r.dy > ta; };
                            byV.Stretch(ya + xb, xa - y1 + shift, xa - y0 + shift, [&](W u) {
                                const W yb = xa - (u - shift);
                                if (after(yb)) {
                                    found(xa, ya, xb, yb, u - shift, ya + xb);
                                }
                            });
                            byU.Stretch(xb - ya + shift, xa + y0, xa + y1, [&](W v) {
                                const W yb = v - xa;
                                if (after(yb)) {
                                    found(xa, ya, xb, yb, xb - ya, v);
                                }
                            });
                        }
                    }
                    continue;
                }
                const Colour& c = a < colours[0].size ? colours[0] : colours[1];
                if (&c == &colours[1]) {
                    a -= colours[0].size;
                }
                if (a >= c.offColumns) {
                    continue;  // its pairs are with column points after it: the runs' own
                }
                const std::uint32_t xa = c.X[a], ya = c.Y[a];
                const W ua = W{xa} - ya, va = W{xa} + ya;
                if (listedColour != &c || listed != a >> kBlockShift) {
                    listedColour = &c;
                    listed = a >> kBlockShift;
                    list.clear();
                    for (std::size_t b = listed; b < c.blocks.size(); ++b) {
                        if (PairDiagonalMayHold(occupied, c.blocks[listed], c.blocks[b])) {
                            list.push_back(b);
                        }
                    }
                }
                for (std::size_t k = 0; k < list.size();) {
                    // A run of consecutive blocks whose diagonals from A may
                    // have another corner among the points.
                    const std::size_t begin = std::max(list[k] << kBlockShift, a + 1);
                    std::size_t end = std::min((list[k] + 1) << kBlockShift, c.size);
                    ++k;
                    if (begin >= end || !DiagonalMayHold(occupied, c.blocks[list[k - 1]], ua, va)) {
                        continue;
                    }
                    while (k < list.size() && list[k] << kBlockShift == end &&
                           end - begin + kBlock <= kRun &&
                           DiagonalMayHold(occupied, c.blocks[list[k]], ua, va)) {
                        end = std::min(end + kBlock, c.size);
                        ++k;
                    }
                    const std::size_t n = missing(c.kernel, begin, end, xa, ya, halves);
                    for (std::size_t i = 0; i < n; ++i) {
                        const std::uint32_t b = halves[i] & ~detail::kMissingP;
                        const W ub = static_cast<std::int32_t>(c.u[b]);
                        const W vb = static_cast<std::int32_t>(c.v[b]);
                        if ((halves[i] & detail::kMissingP) != 0) {
                            add(static_cast<std::int32_t>((va + ub) >> 1),
                                static_cast<std::int32_t>((vb - ua) >> 1));
                        } else {
                            add(static_cast<std::int32_t>((ua + vb) >> 1),
                                static_cast<std::int32_t>((va - ub) >> 1));
                        }
                    }
                }
            }
            // Within the unit, so that the step's end covers them: the
            // table is whole when it is read, and every thread judges from
            // the same count.
            if (tally != nullptr) {
                tally->Flush();
            }
            if (judging) {
                sampled.fetch_add(seen, std::memory_order_relaxed);
                seen = 0;
            }
        });
    };
    // The corners from the threads' tables: the corners beyond the region,
    // each once with its count, in order, then stripes of the region's rows:
    // each row that a thread reached is summed over the threads' tables (a
    // corner completes at most one half-square for each point, so the sums
    // fit in 32 bits), and the corners beyond the region go before, between
    // and after its rows, in the area's order. Each stripe first counts its
    // corners, then writes them in order to their place.
    const auto rows = static_cast<std::size_t>(region.rows);
    const auto columns = static_cast<std::size_t>(region.columns);
    const auto stripes =
        static_cast<unsigned>(std::clamp<std::uint64_t>(region.Cells() * count >> 17, 1, count));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> far;  // (cell, half-squares)
    std::vector<std::size_t> at(stripes + 1, 0);
    std::vector<MissingCorner> corners;
    // The area's cells that stripe s covers begin at its first row.
    const auto stripeStart = [&](std::size_t s) {
        return s == 0         ? std::uint64_t{0}
               : s == stripes ? UINT64_MAX
                              : (region.row0 + rows * s / stripes) * area.across;
    };
    const auto farFrom = [&far](std::uint64_t cell) {
        return std::lower_bound(far.begin(), far.end(), cell,
                                [](const std::pair<std::uint64_t, std::uint64_t>& f,
                                   std::uint64_t c) { return f.first < c; });
    };
    // The counts of region row r: a thread's row where only that thread
    // reached it, else their sums in `sums`; null where none reached it.
    const auto sumRow = [&](std::size_t r, std::uint32_t* sums) -> const std::uint32_t* {
        const CountTable::Count* first = nullptr;
        for (const std::optional<CountTable>& t : counts) {
            if (!t || !t->Reached(r)) {
                continue;
            }
            const CountTable::Count* more = t->Row(r);
            if (first == nullptr) {
                first = more;
                continue;
            }
            if (first != sums) {
                std::copy(first, first + columns, sums);
                first = sums;
            }
            for (std::size_t i = 0; i < columns; ++i) {
                sums[i] += more[i];
            }
        }
        return first;
    };
    const auto tableCorners = [&](vorn::ThreadSteps::Cursor& cursor) {
        cursor.Share(1, [&](std::size_t) {
            std::vector<std::uint64_t> beyond;
            for (const std::optional<CountTable>& t : counts) {
                if (t) {
                    beyond.insert(beyond.end(), t->Beyond().begin(), t->Beyond().end());
                }
            }
            std::sort(beyond.begin(), beyond.end());
            for (std::size_t i = 0; i < beyond.size();) {
                std::size_t j = i + 1;
                while (j < beyond.size() && beyond[j] == beyond[i]) {
                    ++j;
                }
                far.emplace_back(beyond[i], j - i);
                i = j;
            }
        });
        cursor.Share(stripes, [&](std::size_t s) {
            std::vector<std::uint32_t> sums(columns);
            auto n =
                static_cast<std::size_t>(farFrom(stripeStart(s + 1)) - farFrom(stripeStart(s)));
            for (std::size_t r = rows * s / stripes; r < rows * (s + 1) / stripes; ++r) {
                if (const std::uint32_t* row = sumRow(r, sums.data()); row != nullptr) {
                    n += static_cast<std::size_t>(
                        std::count_if(row, row + columns, [](std::uint32_t v) { return v != 0; }));
                }
            }
            at[s + 1] = n;
        });
        cursor.Share(1, [&](std::size_t) {
            for (unsigned s = 0; s < stripes; ++s) {
                at[s + 1] += at[s];
            }
            corners.resize(at.back());
        });
        cursor.Share(stripes, [&](std::size_t s) {
            std::vector<std::uint32_t> sums(columns);
            MissingCorner* out = corners.data() + at[s];
            auto pending = farFrom(stripeStart(s));
            const auto farUpTo = [&](std::uint64_t cell) {  // those before `cell`
                for (; pending != far.end() && pending->first < cell; ++pending) {
                    *out++ = area.CornerAt(pending->first, box, pending->second);
                }
            };
            for (std::size_t r = rows * s / stripes; r < rows * (s + 1) / stripes; ++r) {
                const std::uint64_t row = region.row0 + r;
                farUpTo(row * area.across + region.column0);
                if (const std::uint32_t* tallied = sumRow(r, sums.data()); tallied != nullptr) {
                    for (std::size_t i = 0; i < columns; ++i) {
                        if (tallied[i] != 0) {
                            *out++ = area.CornerAt(row, region.column0 + i, box, tallied[i]);
                        }
                    }
                }
                farUpTo(row * area.across + region.column0 + columns);
            }
            farUpTo(stripeStart(s + 1));
        });
    };

    // The threads are started once for the whole: the judging, the work,
    // and the counting of the corners.
    vorn::ThreadSteps steps;
    steps.Run(count, [&](unsigned self, vorn::ThreadSteps::Cursor& cursor) {
        bool table = counted;
        if (judge) {
            work(self, true, false, cursor);
            table = region.Cells() * count <= kCellsPerHalfSquare * sampled.load() * kSample;
        }
        work(self, false, table, cursor);
        if (table) {
            tableCorners(cursor);
        } else {
            buckets->Count(area, box, self, cursor, corners);
        }
    });
    return corners;
}

std::vector<bool> InsideLoop(const std::vector<CP>& points,
                             const std::vector<MissingCorner>& corners)
{
    // Each vertical unit step, by its lower end: a ray to the right from
    // (x, y) crosses it when its lower end is on row y, right of x (rows
    // half-open, so a ray along a horizontal stretch crosses nothing).
    std::vector<std::pair<std::int64_t, std::int64_t>> steps;  // (y, x)
    for (std::size_t i = 1; i < points.size(); ++i) {
        const CP& a = points[i - 1];
        const CP& b = points[i];
        if (a.x == b.x && (b.y - a.y == 1 || a.y - b.y == 1)) {
            steps.emplace_back(std::min(a.y, b.y), a.x);
        }
    }
    std::sort(steps.begin(), steps.end());
    std::vector<bool> inside(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto row = std::equal_range(
            steps.begin(), steps.end(), std::pair<std::int64_t, std::int64_t>{corners[i].y, 0},
            [](const auto& p, const auto& q) { return p.first < q.first; });
        const auto right =
            std::upper_bound(row.first, row.second, corners[i].x,
                             [](std::int64_t x, const auto& s) { return x < s.second; });
        inside[i] = ((row.second - right) % 2) == 1;
    }
    return inside;
}

std::vector<std::size_t> ComponentSizes(const std::vector<MissingCorner>& corners,
                                        const std::vector<bool>& member)
{
    std::vector<std::size_t> parent(corners.size());
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    const auto find = [&parent](std::size_t i) {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    const auto before = [](const MissingCorner& c, std::pair<std::int64_t, std::int64_t> yx) {
        return c.y != yx.first ? c.y < yx.first : c.x < yx.second;
    };
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (!member[i]) {
            continue;
        }
        // The right and the upper neighbours, found in the (y, x) order.
        for (const auto& yx : {std::pair{corners[i].y, corners[i].x + 1},
                               std::pair{corners[i].y + 1, corners[i].x}}) {
            const auto it = std::lower_bound(corners.begin(), corners.end(), yx, before);
            if (it != corners.end() && it->y == yx.first && it->x == yx.second) {
                const auto j = static_cast<std::size_t>(it - corners.begin());
                if (member[j]) {
                    parent[find(i)] = find(j);
                }
            }
        }
    }
    std::vector<std::size_t> size(corners.size(), 0);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (member[i]) {
            ++size[find(i)];
        }
    }
    std::vector<std::size_t> sizes;
    for (std::size_t s : size) {
        if (s != 0) {
            sizes.push_back(s);
        }
    }
    std::sort(sizes.rbegin(), sizes.rend());
    return sizes;
}
