// The sizes of chain that fuzz_update searches, shared with the test that
// replays its corpus.
#pragma once

#include <cstdint>

namespace vorn::fuzz {

// The literal search is cubic: chains beyond this many lattice points are
// compared among the fast variants only, and beyond kFastPoints (short of
// the walk's own bound) not searched at all, since their search would take
// long and find no fault that a smaller chain would not.
constexpr std::uint64_t kReferencePoints = 250;
constexpr std::uint64_t kFastPoints = 1500;

}  // namespace vorn::fuzz
