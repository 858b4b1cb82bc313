// Random loops. The walk keeps a record of the lattice points it has visited
// and steers clear of them and of boxed-in points; when no direction is left
// for the drawn length, the whole attempt starts over with the next seed.
//
// An attempt is pure arithmetic on its own state (its generator and a set
// of its points that answers in constant time), so attempts run without any
// segment or window, and side by side on several threads; the loop is the
// first attempt in seed order that finishes, and only its segments are ever
// built.
#include "loop/LacetAleatoire.h"

#include "loop/Chain.h"
#include "loop/Trace.h"
#include "squares/SearchThreads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <ostream>
#include <thread>

namespace vorn {

namespace {

// End point of a move of `len` in direction `dir` (0 +x, 1 +y, 2 -x, 3 -y).
void Move(int dir, int len, int& xT, int& yT)
{
    switch (dir) {
        case 0:
            xT += len;
            break;
        case 1:
            yT += len;
            break;
        case 2:
            xT -= len;
            break;
        default:
            yT -= len;
            break;
    }
}

std::uint64_t SplitMix64(std::uint64_t z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The lattice points of one attempt: open addressing on the packed point,
// emptied for the next attempt by moving to a new stamp rather than clearing.
class PointSet {
public:
    PointSet() { Resize(1u << 10); }

    void Clear()
    {
        size_ = 0;
        if (++stamp_ == 0) {
            for (Slot& s : slots_) {
                s.stamp = 0;
            }
            stamp_ = 1;
        }
    }

    bool Contains(int x, int y) const
    {
        const std::uint64_t key = Key(x, y);
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.stamp != stamp_) {
                return false;
            }
            if (s.key == key) {
                return true;
            }
        }
    }

    // Adds a point that is not in the set yet.
    void Insert(int x, int y)
    {
        if (2 * (size_ + 1) > slots_.size()) {
            Grow();
        }
        Place(Key(x, y));
        ++size_;
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t stamp = 0;
    };

    static std::uint64_t Key(int x, int y)
    {
        return (std::uint64_t{static_cast<std::uint32_t>(x)} << 32) | static_cast<std::uint32_t>(y);
    }
    std::size_t Home(std::uint64_t key) const
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void Place(std::uint64_t key)
    {
        std::size_t i = Home(key);
        while (slots_[i].stamp == stamp_) {
            i = (i + 1) & mask_;
        }
        slots_[i].key = key;
        slots_[i].stamp = stamp_;
    }
    void Resize(std::size_t count)
    {
        slots_.assign(count, Slot{});
        mask_ = count - 1;
        int bits = 0;
        while ((std::size_t{1} << bits) < count) {
            ++bits;
        }
        shift_ = 64 - bits;
        stamp_ = 1;
    }
    void Grow()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        const std::uint32_t oldStamp = stamp_;
        Resize(old.size() * 2);
        for (const Slot& s : old) {
            if (s.stamp == oldStamp) {
                Place(s.key);
            }
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    int shift_ = 64;
    std::uint32_t stamp_ = 1;
    std::size_t size_ = 0;
};

// The points of an attempt: those near the origin, where most attempts stay
// (most end within a few dozen moves), in a bitmap small enough for the
// processor's first cache; the others in the hash.
class WalkPoints {
public:
    WalkPoints() : bits_(kSide * kSide / 64, 0) {}

    void Clear()
    {
        for (std::uint32_t i : near_) {
            bits_[i >> 6] = 0;
        }
        near_.clear();
        far_.Clear();
    }
    bool Contains(int x, int y) const
    {
        const std::uint32_t i = Index(x, y);
        if (i < kSide * kSide) {
            return (bits_[i >> 6] >> (i & 63)) & 1u;
        }
        return far_.Contains(x, y);
    }
    void Insert(int x, int y)
    {
        const std::uint32_t i = Index(x, y);
        if (i < kSide * kSide) {
            bits_[i >> 6] |= std::uint64_t{1} << (i & 63);
            near_.push_back(i);
        } else {
            far_.Insert(x, y);
        }
    }

private:
    static constexpr std::uint32_t kSide = 256;

    // The bit of (x, y), or kSide^2 or more outside the square around the
    // origin.
    static std::uint32_t Index(int x, int y)
    {
        const std::uint32_t ux = static_cast<std::uint32_t>(x) + kSide / 2;
        const std::uint32_t uy = static_cast<std::uint32_t>(y) + kSide / 2;
        if (ux >= kSide || uy >= kSide) {
            return kSide * kSide;
        }
        return uy * kSide + ux;
    }

    std::vector<std::uint64_t> bits_;
    std::vector<std::uint32_t> near_;
    PointSet far_;
};

// One attempt's working values: what the literal walk keeps in PathPoints and
// in the statics of ContinuePossible, owned by the attempt.
struct AttemptState {
    WalkPoints PathPoints;
    std::vector<int> lengths;
};

// The admissibility of a move of `Len` in direction `dir` from (x, y): none
// of its lattice points after (x, y) is recorded (LineHit), and its end is
// not boxed in on all four sides (Centre).
bool Admissible(const WalkPoints& points, int x, int y, int dir, int Len)
{
    int px = x;
    int py = y;
    for (int step = 0; step < Len; ++step) {
        Move(dir, 1, px, py);
        if (points.Contains(px, py)) {
            return false;
        }
    }
    return !(points.Contains(px + 1, py) && points.Contains(px, py + 1) &&
             points.Contains(px - 1, py) && points.Contains(px, py - 1));
}

enum class AttemptEnd { Built, DeadEnd, Cancelled };

// How often, in moves, a long attempt asks whether to go on.
constexpr int kMovesBetweenChecks = 256;

// One attempt with draws already seeded: the literal walk step for step, with
// the same draws in the same order. `goOn` is asked every few hundred moves.
template <class Draws, class GoOn>
AttemptEnd RunAttempt(int n, Draws& draws, AttemptState& state, GoOn&& goOn)
{
    WalkPoints& PathPoints = state.PathPoints;
    std::vector<int>& lengths = state.lengths;
    PathPoints.Clear();
    lengths.clear();
    int x = 0;
    int y = 0;
    int LastDir = 10;

    PathPoints.Insert(x, y);
    int Len = static_cast<int>(draws.Draw() % 5u) + 1;
    int xT = draws.Draw() % 2u == 0 ? x + Len : x - Len;
    // Only the first move's end is recorded, not the points on its way.
    PathPoints.Insert(xT, y);
    lengths.push_back(xT);
    x = xT;

    int moves = 0;
    for (int movesLeft = n - 2; movesLeft >= 0; --movesLeft) {
        if (++moves % kMovesBetweenChecks == 0 && !goOn()) {
            return AttemptEnd::Cancelled;
        }
        Len = static_cast<int>(draws.Draw() % 5u) + 1;
        // ContinuePossible's four flags, each found when first needed and
        // kept for the directions drawn next: nothing changes the points in
        // between, and the first admissible direction answers it.
        enum : signed char { kUnknown = -1 };
        signed char R[4] = {kUnknown, kUnknown, kUnknown, kUnknown};
        const int reverse = (LastDir + 2) % 4;
        R[reverse] = 0;
        auto admissible = [&](int i) {
            if (R[i] == kUnknown) {
                R[i] = Admissible(PathPoints, x, y, i, Len) ? 1 : 0;
            }
            return R[i] == 1;
        };
        if (!(admissible(0) || admissible(1) || admissible(2) || admissible(3))) {
            return AttemptEnd::DeadEnd;
        }
        int Dir = 0;
        do {
            do {
                Dir = static_cast<int>(draws.Draw() % 4u);
            } while (Dir == reverse);
        } while (!admissible(Dir));

        LastDir = Dir;
        int px = x;
        int py = y;
        for (int step = 0; step < Len; ++step) {
            Move(Dir, 1, px, py);
            PathPoints.Insert(px, py);
        }
        lengths.push_back((x - px) ? (x - px) : (y - py));
        x = px;
        y = py;
    }
    return AttemptEnd::Built;
}

void TraceDeadEnds(std::uint64_t count)
{
    for (std::uint64_t i = 0; i < count; ++i) {
        Trace() << "LacetAleatoire" << std::endl;
        Trace() << "!ContinuePossible" << std::endl;
    }
}

// The attempts of one generation on worker threads. Each worker takes a
// batch of consecutive attempts at a time and runs it in order, stopping at
// its first success; the calling thread takes the batches' outcomes in seed
// order, writes the trace of the dead ends and keeps the first success. An
// attempt after a known success is abandoned, one before it never is.
class ParallelWalk {
public:
    ParallelWalk(int n, std::int64_t start, std::uint64_t first, unsigned workers)
        : n_(n), start_(start), first_(first), workers_(workers)
    {
    }

    WalkResult Run(const std::function<bool(std::uint64_t)>& progress)
    {
        std::vector<std::thread> threads;
        threads.reserve(workers_);
        try {
            for (unsigned i = 0; i < workers_; ++i) {
                threads.emplace_back([this] { Work(); });
            }
        } catch (...) {
            // Fewer threads than asked for: those that started carry on.
            if (threads.empty()) {
                throw;
            }
        }
        // However the collection ends, no worker outlives it.
        auto joinAll = [&] {
            stop_.store(true);
            for (std::thread& t : threads) {
                t.join();
            }
        };
        WalkResult result;
        try {
            result = Collect(progress);
        } catch (...) {
            joinAll();
            throw;
        }
        joinAll();
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        return result;
    }

private:
    static constexpr std::uint64_t kBatch = 32;
    static constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

    struct Batch {
        bool built = false;
        std::uint64_t builtAt = 0;
        std::vector<int> lengths;
    };

    void Work()
    {
        try {
            AttemptState state;
            WalkGenerator draws;
            while (!stop_.load(std::memory_order_relaxed)) {
                const std::uint64_t b = next_.fetch_add(1);
                const std::uint64_t from = first_ + b * kBatch;
                if (from > success_.load()) {
                    return;
                }
                Batch done;
                bool complete = true;
                for (std::uint64_t k = from; k < from + kBatch; ++k) {
                    if (stop_.load(std::memory_order_relaxed) || k > success_.load()) {
                        complete = false;
                        break;
                    }
                    draws.Seed(AttemptSeed(start_, k));
                    const AttemptEnd end = RunAttempt(n_, draws, state, [this, k] {
                        return !stop_.load(std::memory_order_relaxed) &&
                               success_.load(std::memory_order_relaxed) > k;
                    });
                    if (end == AttemptEnd::Built) {
                        done.built = true;
                        done.builtAt = k;
                        done.lengths = state.lengths;
                        std::uint64_t known = success_.load();
                        while (k < known && !success_.compare_exchange_weak(known, k)) {
                        }
                        break;
                    }
                    if (end == AttemptEnd::Cancelled) {
                        complete = false;
                        break;
                    }
                }
                // A batch cut short lies after the success (or the cancel):
                // nobody waits for it.
                if (!complete && !done.built) {
                    continue;
                }
                std::lock_guard<std::mutex> lock(mutex_);
                const bool awaited = b == awaited_;
                batches_.emplace(b, std::move(done));
                if (awaited || batches_[b].built) {
                    ready_.notify_one();
                }
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!failure_) {
                failure_ = std::current_exception();
            }
            stop_.store(true);
            ready_.notify_one();
        }
    }

    WalkResult Collect(const std::function<bool(std::uint64_t)>& progress)
    {
        WalkResult result;
        std::uint64_t b = 0;
        for (;;) {
            Batch done;
            bool have = false;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                awaited_ = b;
                ready_.wait_for(lock, std::chrono::milliseconds(20), [this, b] {
                    return batches_.count(b) != 0 || failure_ != nullptr;
                });
                if (failure_) {
                    return result;
                }
                const auto it = batches_.find(b);
                if (it != batches_.end()) {
                    done = std::move(it->second);
                    batches_.erase(it);
                    have = true;
                }
            }
            const std::uint64_t from = first_ + b * kBatch;
            if (have && done.built) {
                TraceDeadEnds(done.builtAt - from);
                Trace() << "LacetAleatoire" << std::endl;
                result.end = WalkEnd::Built;
                result.lengths = std::move(done.lengths);
                result.attempts = done.builtAt + 1;
                return result;
            }
            if (have) {
                TraceDeadEnds(kBatch);
                ++b;
            }
            if (progress && !progress(first_ + b * kBatch + 1)) {
                result.end = WalkEnd::Cancelled;
                result.attempts = first_ + b * kBatch + 1;
                return result;
            }
        }
    }

    const int n_;
    const std::int64_t start_;
    const std::uint64_t first_;
    const unsigned workers_;
    std::atomic<std::uint64_t> next_{0};
    std::atomic<std::uint64_t> success_{kNone};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable ready_;
    std::map<std::uint64_t, Batch> batches_;
    std::uint64_t awaited_ = 0;
    std::exception_ptr failure_;
};

// Attempts run on the calling thread before any worker starts: most short
// loops are made by then, and threads would cost more than they save.
constexpr std::uint64_t kAttemptsBeforeThreads = 256;

// Attempts `from` to `to` (excluded; no end: until one finishes) one after
// the other on this thread.
template <class Draws>
bool RunInOrder(int n, std::int64_t start, std::uint64_t from, std::uint64_t to, Draws& draws,
                const std::function<bool(std::uint64_t)>& progress, WalkResult& result)
{
    AttemptState state;
    for (std::uint64_t k = from; k < to; ++k) {
        if (k > 0 && progress && !progress(k + 1)) {
            result.end = WalkEnd::Cancelled;
            result.attempts = k;
            return true;
        }
        Trace() << "LacetAleatoire" << std::endl;
        draws.Seed(AttemptSeed(start, k));
        const AttemptEnd end =
            RunAttempt(n, draws, state, [&] { return !progress || progress(k + 1); });
        switch (end) {
            case AttemptEnd::Built:
                result.end = WalkEnd::Built;
                result.lengths = state.lengths;
                result.attempts = k + 1;
                return true;
            case AttemptEnd::Cancelled:
                result.end = WalkEnd::Cancelled;
                result.attempts = k + 1;
                return true;
            case AttemptEnd::DeadEnd:
                Trace() << "!ContinuePossible" << std::endl;
                break;
        }
    }
    return false;
}

}  // namespace

std::uint64_t AttemptSeed(std::int64_t start, std::uint64_t attempt)
{
    return SplitMix64((static_cast<std::uint64_t>(start) << 32) + attempt);
}

unsigned WalkThreads(unsigned requested)
{
    if (requested != 0) {
        return std::min(requested, kMaxThreadCount);
    }
    return ThreadsFromEnvironment().value_or(AvailableProcessors());
}

WalkResult RandomWalk(int n, const AleatoireOptions& options)
{
    WalkResult result;
    const std::int64_t start =
        options.clock ? options.clock() : static_cast<std::int64_t>(std::time(nullptr));
    if (n - 2 <= 1) {
        Trace() << "LacetAleatoire" << std::endl;
        result.end = WalkEnd::TooShort;
        result.attempts = 1;
        return result;
    }
    if (options.draws != nullptr) {
        RunInOrder(n, start, 0, std::numeric_limits<std::uint64_t>::max(), *options.draws,
                   options.progress, result);
        return result;
    }
    WalkGenerator draws;
    const unsigned threads = WalkThreads(options.threads);
    const std::uint64_t alone =
        threads > 1 ? kAttemptsBeforeThreads : std::numeric_limits<std::uint64_t>::max();
    if (RunInOrder(n, start, 0, alone, draws, options.progress, result)) {
        return result;
    }
    return ParallelWalk(n, start, alone, threads).Run(options.progress);
}

void BuildRandomChain(Lacet& pLacet, const std::vector<int>& lengths, bool createWindows)
{
    // The walk announces each segment in its own words, around the
    // constructor's lines.
    vorn::ReplaceChain(pLacet, lengths, createWindows, [](std::size_t k, const Ligne* made) {
        if (made == nullptr) {
            Trace() << (k == 0 ? "Ligne(&pLacet,NULL,NULL,xT);"
                               : "Ligne(&pLacet,pLacet.pLast,NULL,(x-xT)?(x-xT):(y-yT));")
                    << std::endl;
        } else if (k == 0) {
            Trace() << static_cast<const void*>(made) << std::endl;
        } else {
            Trace() << static_cast<const void*>(made) << " " << made->Length << std::endl;
        }
    });
}

bool LacetAleatoire(Lacet& pLacet, int n, const AleatoireOptions& options)
{
    const WalkResult walk = RandomWalk(n, options);
    if (walk.end != WalkEnd::Built) {
        DestroyLacet(&pLacet);
        return false;
    }
    BuildRandomChain(pLacet, walk.lengths, options.createWindows);
    return true;
}

bool LacetAleatoireSeeded(Lacet& pLacet, int n, std::uint32_t seed,
                          const std::function<bool(std::uint64_t attempts)>& progress,
                          unsigned threads)
{
    AleatoireOptions options;
    options.clock = [seed] { return static_cast<std::int64_t>(seed); };
    options.progress = progress;
    options.createWindows = false;
    options.threads = threads;
    return LacetAleatoire(pLacet, n, options);
}

}  // namespace vorn

bool Centre(const std::vector<CP>& PathPoints, const CP& point)
{
    const CP neighbours[4] = {CP(point.x + 1, point.y), CP(point.x, point.y + 1),
                              CP(point.x - 1, point.y), CP(point.x, point.y - 1)};
    for (const CP& n : neighbours) {
        if (ExsitePas(PathPoints, n)) {
            return false;
        }
    }
    return true;
}

bool ContinuePossible(const std::vector<CP>& PathPoints, const int& x, const int& y,
                      const int& LastDir, const int& Len)
{
    static bool R[4];
    static int xT;
    static int yT;
    static CP Point;
    for (int i = 0; i < 4; ++i) {
        if (i == (LastDir + 2) % 4) {
            R[i] = false;
            continue;
        }
        xT = x;
        yT = y;
        vorn::Move(i, Len, xT, yT);
        Point = CP(xT, yT);
        R[i] = !LineHit(PathPoints, x, y, xT, yT, false) && !Centre(PathPoints, Point);
    }
    return R[0] || R[1] || R[2] || R[3];
}

bool LacetAleatoire(Lacet& pLacet, int n)
{
    return vorn::LacetAleatoire(pLacet, n, vorn::AleatoireOptions{});
}
