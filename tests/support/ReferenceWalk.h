// The random walk as the editor has always run it, kept as the reference
// that the fast walk is compared with (by the tests and by vorn-bench): every
// attempt destroys the chain, builds its segments (with their windows) as it
// moves, and asks the list of its points by linear scans (LineHit, Centre and
// ContinuePossible with its statics). Attempt k is seeded with AttemptSeed
// (start, k), as the fast walk seeds it. Not reentrant.
#pragma once

#include "loop/LacetAleatoire.h"

#include <cstdint>

namespace vorn::reference {

// Replaces the chain of `pLacet` by n segments; false, with the chain empty,
// when n is 3 or less. `attempts` receives the attempts made, the one that
// finished included. The trace has every line of every attempt.
bool ReferenceLacetAleatoire(Lacet& pLacet, int n, std::int64_t start, RandomDraws& draws,
                             bool createWindows, std::uint64_t& attempts);

}  // namespace vorn::reference
