// A loop's chain as the signed lengths of its segments (segment k horizontal
// for even k, positive lengths right or up): the one way every part of the
// program makes a chain of lengths and reads the lengths of a chain back.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

class Lacet;
class Ligne;

namespace vorn {

// Called for segment k of a chain being made: before the segment exists
// (`made` null), then once it is linked (and has its window, if asked).
using SegmentWatch = std::function<void(std::size_t k, const Ligne* made)>;

// Replaces the chain of `lacet` by segments of the given lengths (the segment
// constructor's trace included, which also makes a length of 0 one of 1),
// each with its window when `createWindows`. No segment is active
// afterwards, and the loop is not updated.
void ReplaceChain(Lacet& lacet, const std::vector<int>& lengths, bool createWindows = false,
                  const SegmentWatch& watch = {});

// The lengths of the segments of `lacet`, first to last.
std::vector<int> ChainLengths(const Lacet& lacet);

}  // namespace vorn
