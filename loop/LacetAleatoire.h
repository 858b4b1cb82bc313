// Random loops: a random walk on the lattice supplies the lengths and signs of
// a chain of segments.
#pragma once

#include "loop/Lacet.h"
#include "squares/CarreFunctions.h"

#include <cstdint>
#include <functional>
#include <vector>

// True when all four neighbours of `point` are in `PathPoints`; a move may not
// end on such a boxed-in point. A linear scan of the list, as the walk has
// always made it; the walk itself asks its own set of points the same.
bool Centre(const std::vector<CP>& PathPoints, const CP& point);

// True when some direction but the reverse of `LastDir` admits a move of `Len`
// from (x, y). Keeps its working values in function-level statics, so it runs
// on one thread at a time; the walk's attempts use state of their own.
bool ContinuePossible(const std::vector<CP>& PathPoints, const int& x, const int& y,
                      const int& LastDir, const int& Len);

// Replaces the chain of `pLacet` by `n` random segments, each with its window.
// False, with the chain empty, when n is 3 or less.
bool LacetAleatoire(Lacet& pLacet, int n);

namespace vorn {

// The segments a random walk is asked for by the programs that make random
// loops for scripts (vorn-cli random and hunt, the Python module). The
// editor's dialog asks for at least 4; below that the walk refuses.
inline constexpr int kMinWalkSegments = 4;
// The walk starts over at every dead end, and the chance of an attempt
// without one falls steeply as loops grow: each 25 more segments take about
// one and a half to two times as many attempts (a median of 7 thousand at
// 300 segments, 7 million at 500, 12 million at 520, 16 million at 525).
// Measured on a 15-core machine shared with other work, the median time of
// nine seeds on all cores: 300 segments 16 ms, 450 0.8 s, 500 3.8 s, 520
// 5.3 s, 525 16 s, 530 17 s. 520 is the most measured under ten seconds;
// beyond it a loop may take minutes. The polyomino loops have their own,
// far higher, limit.
inline constexpr int kMaxWalkSegments = 520;

// The walk's own generator: splitmix64, the mix that seeds the attempts,
// run as a stream (its state steps by the golden ratio, each draw mixes it).
// Seeding costs nothing, which matters when most attempts last a few dozen
// moves. Draws keep the top 31 bits, so they are never negative as an int.
class WalkGenerator {
public:
    void Seed(std::uint64_t seed) { state_ = seed; }
    std::uint32_t Draw()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 33);
    }

private:
    std::uint64_t state_ = 0;
};

// The generator behind the walk's draws, as a seam for tests that script
// them. The walk seeds it at every attempt and takes non-negative numbers
// from it.
class RandomDraws {
public:
    virtual ~RandomDraws() = default;
    virtual void Seed(std::uint64_t seed) = 0;
    virtual std::uint32_t Draw() = 0;  // never negative as an int: 0 .. 2^31 - 1
};

// RandomDraws over the walk's own generator: the draws every walk makes.
class StandardDraws final : public RandomDraws {
public:
    void Seed(std::uint64_t seed) override { gen_.Seed(seed); }
    std::uint32_t Draw() override { return gen_.Draw(); }

private:
    WalkGenerator gen_;
};

// The seed of attempt `attempt` (0 for the first) of a generation begun at
// `start` (whole seconds, or a seed of the user's): splitmix64 of
// start * 2^32 + attempt. Never the same twice within a generation, and two
// generations begun in different seconds share an attempt only by a chance
// below 2^-32.
std::uint64_t AttemptSeed(std::int64_t start, std::uint64_t attempt);

// Everything a generation depends on besides the loop and n, so that tests and
// vorn-cli can fix the clock and the generator.
struct AleatoireOptions {
    // Whole seconds, read once when the generation begins: every attempt's
    // seed is mixed from it and the attempt's number. Null: the current time.
    std::function<std::int64_t()> clock;
    // Null: the walk's own generator, one per thread. Scripted draws run
    // every attempt on the calling thread, one after the other.
    RandomDraws* draws = nullptr;
    // Called on the calling thread between attempts and now and then during
    // one, with the number of attempts begun so far in seed order; answering
    // false cancels the generation. Null: never cancelled.
    std::function<bool(std::uint64_t attempts)> progress;
    // Give each segment its window (the editor); vorn-cli builds the chain
    // without any window.
    bool createWindows = true;
    // Threads that run attempts side by side: 0 as many as the process may
    // use (VORN_THREADS when set), 1 one attempt after the other on the
    // calling thread. The loop and the attempts counted are the same
    // whatever the count.
    unsigned threads = 0;
};

// How a walk ended.
enum class WalkEnd {
    Built,      // an attempt made all n segments
    TooShort,   // n is 3 or less: nothing to walk
    Cancelled,  // the progress callback said stop
};

struct WalkResult {
    WalkEnd end = WalkEnd::TooShort;
    // The segment lengths of the attempt that finished (Built only).
    std::vector<int> lengths;
    // The attempts made in seed order, the one that finished included: the
    // first success in seed order is the loop, however many threads ran.
    std::uint64_t attempts = 0;
};

// The walk alone: no loop, no segment, no window until an attempt finishes.
// Writes the trace lines "LacetAleatoire" and "!ContinuePossible" of every
// abandoned attempt in seed order, then "LacetAleatoire" for the one that
// finishes (whose segments BuildRandomChain announces).
WalkResult RandomWalk(int n, const AleatoireOptions& options);

// Replaces the chain of `pLacet` by segments of a walk's lengths, with the
// trace lines that announce each of them, and their windows when asked.
void BuildRandomChain(Lacet& pLacet, const std::vector<int>& lengths, bool createWindows);

// The walk, then its chain: false, with the chain empty, for n of 3 or less
// or a cancelled generation.
bool LacetAleatoire(Lacet& pLacet, int n, const AleatoireOptions& options);

// The window-less, reproducible walk for scripts: the same draws as the
// editor's, the attempts seeded from `seed` as from a start in seconds, no
// window made. `progress` and `threads` as above.
bool LacetAleatoireSeeded(Lacet& pLacet, int n, std::uint32_t seed,
                          const std::function<bool(std::uint64_t attempts)>& progress = {},
                          unsigned threads = 1);

// The threads a walk asked for `requested` runs: itself when nonzero (at
// most kMaxThreadCount), else VORN_THREADS when it holds a valid count, else
// the processors the process may run on.
unsigned WalkThreads(unsigned requested);

}  // namespace vorn
