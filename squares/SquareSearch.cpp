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
//
// The points and their ranks are RankedPoints, the lookup that tries the
// pairs of one A is a PairLookup (PairLookup.h), and the threads, their
// progress and their errors are RunOnThreads' (SearchThreads.h); this unit
// cuts the work into chunks and joins their squares into the list.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "squares/CarreFunctions.h"
#include "squares/PairLookup.h"
#include "squares/RankBlock.h"
#include "squares/RankedPoints.h"
#include "squares/SearchThreads.h"
#include "squares/SegmentSearch.h"
#include "squares/SquareList.h"

namespace detail = vorn::squares_detail;

namespace vorn::squares_detail {

std::unique_ptr<PairLookup> MakePairLookup(const RankedPoints& points, SearchIndex index)
{
    const Box& box = points.Bounds();
    const bool sidesFit = box.Width() <= kMaxSide && box.Height() <= kMaxSide;
    // A bitmap is only taken for sides that the vector loop can follow.
    if (points.Membership() != nullptr || (index != SearchIndex::Hash && sidesFit)) {
        return std::make_unique<KernelLookup>(points, index);
    }
    return std::make_unique<HashLookup>(points);
}

}  // namespace vorn::squares_detail

namespace {

// Starting a thread costs about as much as this many pairs; with fewer
// pairs per thread, more threads would cost more than they save.
constexpr std::uint64_t kPairsPerThread = std::uint64_t{1} << 19;

// More threads than this only add their cost, whatever was asked for.
constexpr std::size_t kMaxThreads = 256;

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
    const detail::RankedPoints ranked(points, options.index);
    const std::unique_ptr<detail::PairLookup> lookup =
        detail::MakePairLookup(ranked, options.index);
    const std::size_t m = ranked.Size();
    if (m < 4) {
        return true;
    }
    // The A of rank a is paired with the m - 1 - a points after it.
    const std::uint64_t total = std::uint64_t{m} * (m - 1) / 2;

    // A thread is worth its start only with enough pairs of its own; an
    // explicit count is an upper bound, except with explicit chunks (which
    // ask for the work to be shared however small it is).
    const std::uint64_t worth =
        std::max<std::uint64_t>(1, lookup->PairsWorthTrying(total) / kPairsPerThread);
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

    const auto runChunks = [&](bool caller, vorn::ThreadRun& run) {
        // The squares of one chunk gather here, then move into a part of
        // their exact size (or into their place in the one block): the list
        // holds no spare room, and the copy is made by each thread of its
        // own chunks while they are warm.
        std::vector<SquareRanks> scratch;
        detail::LookupCursor cursor;
        while (!run.Stopped()) {
            const std::size_t idx = next.fetch_add(1, std::memory_order_relaxed);
            if (idx >= chunks.size()) {
                return;
            }
            Chunk& c = chunks[idx];
            scratch.clear();
            for (std::size_t a = c.firstA; a < c.endA; ++a) {
                lookup->SquaresFrom(a, scratch, cursor);
            }
            const std::size_t mine = scratch.size();
            if (placement) {
                if (!placement->Place(idx, scratch)) {
                    run.Stop();
                }
            } else {
                c.squares.assign(scratch.begin(), scratch.end());
                c.done = true;
            }
            if (maxSquares != 0 &&
                found.fetch_add(mine, std::memory_order_relaxed) + mine > maxSquares) {
                run.Stop();
            }
            const std::uint64_t soFar =
                doneWork.fetch_add(c.pairs, std::memory_order_relaxed) + c.pairs;
            if (caller && options.progress &&
                !options.progress(static_cast<std::size_t>(soFar),
                                  static_cast<std::size_t>(total))) {
                run.Stop();
            }
        }
    };
    // The caller may run out of chunks long before the others finish theirs:
    // it goes on reporting, so that the search can still be stopped.
    std::function<bool()> poll;
    if (options.progress) {
        poll = [&] {
            return options.progress(static_cast<std::size_t>(doneWork.load()),
                                    static_cast<std::size_t>(total));
        };
    }
    vorn::RunOnThreads(threads, runChunks, poll);

    if (placement) {
        const bool complete = placement->Finish(squares, ranked.Table());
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
    squares.Assign(ranked.Table(), std::move(parts));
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
