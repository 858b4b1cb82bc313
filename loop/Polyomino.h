// Valid random loops of any even size: the boundary of a random polyomino
// without holes, grown cell by cell from one cell. The loop never touches
// itself, closes on its own (no closing segment is needed) and has exactly the
// number of segments asked for; no segment is longer than a loop file can
// hold. Plain data only: a seed in, the segment lengths out.
#pragma once

#include "loop/Chain.h"  // the lengths become a chain by ReplaceChain

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Lacet;

namespace vorn {

// The fewest and the most segments of such a loop. A polyomino's boundary
// turns at every segment's end, so its count is always even.
inline constexpr long long kMinPolyominoSegments = 4;
inline constexpr long long kMaxPolyominoSegments = 1LL << 22;

// Empty when `n` is a segment count that PolyominoLengths takes, else why not,
// in one line ("7 is odd: ...").
std::string PolyominoCountError(long long n);

// Called now and then with the segments that the boundary has so far (up to
// n); answering false stops the growth.
using PolyominoProgress = std::function<bool(long long segments)>;

// The segment lengths of the loop of `n` segments grown from `seed`: segment
// k is horizontal for even k, positive lengths go right or up, the walk from
// (0, 0) returns to (0, 0) after the last segment and never meets itself on
// the way. Each length is 1 to 127 in magnitude. The same n and seed give the
// same lengths on every machine. Throws std::invalid_argument for a count that
// PolyominoCountError refuses.
std::vector<int> PolyominoLengths(long long n, std::uint64_t seed);
// The same, with a progress callback; nothing when the callback stopped it.
std::optional<std::vector<int>> PolyominoLengths(long long n, std::uint64_t seed,
                                                 const PolyominoProgress& progress);

}  // namespace vorn
