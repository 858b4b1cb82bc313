// Random loops: a random walk on the lattice supplies the lengths and signs of
// a chain of segments.
#pragma once

#include "loop/Lacet.h"
#include "squares/CarreFunctions.h"

#include <cstdint>
#include <functional>
#include <vector>

// True when all four neighbours of `point` are in `PathPoints`; a move may not
// end on such a boxed-in point.
bool Centre(const std::vector<CP>& PathPoints, const CP& point);

// True when some direction but the reverse of `LastDir` admits a move of `Len`
// from (x, y).
bool ContinuePossible(const std::vector<CP>& PathPoints, const int& x, const int& y,
                      const int& LastDir, const int& Len);

// Replaces the chain of `pLacet` by `n` random segments, each with its window.
// False, with the chain empty, when n is 3 or less.
bool LacetAleatoire(Lacet& pLacet, int n);

namespace vorn {

// The generator behind the walk's draws. The walk seeds it at every attempt
// and takes non-negative numbers from it.
class RandomDraws {
public:
    virtual ~RandomDraws() = default;
    virtual void Seed(std::uint32_t seed) = 0;
    virtual std::uint32_t Draw() = 0;  // never negative as an int: 0 .. 2^31 - 1
};

// The process-wide generator that the editor's random loops use.
RandomDraws& ProcessDraws();

// Everything a generation depends on besides the loop and n, so that tests and
// vorn-cli can fix the clock and the generator.
struct AleatoireOptions {
    // Whole seconds; every attempt is seeded from it. Null: the current time.
    std::function<std::int64_t()> clock;
    // Null: ProcessDraws().
    RandomDraws* draws = nullptr;
    // Called between attempts and every few hundred moves with the number of
    // attempts begun so far; answering false cancels the generation, which
    // then fails (the chain is emptied). Null: never cancelled.
    std::function<bool(int attempts)> progress;
    // Give each segment its window at once (the editor); vorn-cli builds the
    // chain without any window.
    bool createWindows = true;
};

// The generation with its seams. Attempt after attempt is seeded from the
// clock, but never with a seed that an earlier attempt of the same generation
// used: when the clock still gives a used second, the next unused number above
// it is taken, so a dead end is never replayed.
bool LacetAleatoire(Lacet& pLacet, int n, const AleatoireOptions& options);

// The window-less, reproducible walk for scripts: the same draws as the
// editor's, seeded with `seed` for the first attempt (seed + 1, seed + 2, ...
// for the attempts after dead ends), no window made. `progress` as above.
bool LacetAleatoireSeeded(Lacet& pLacet, int n, std::uint32_t seed,
                          const std::function<bool(int attempts)>& progress = {});

}  // namespace vorn
