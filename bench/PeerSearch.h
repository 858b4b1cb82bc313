// The plain way to find the squares, to measure the fast search against: a
// hash set of the points, every ordered pair of distinct points tried, and
// the squares de-duplicated by their sorted corners. Gives the count only.
#pragma once

#include <cstddef>
#include <vector>

#include "squares/CarreFunctions.h"

namespace vorn::bench {

std::size_t PeerSquareCount(const std::vector<CP>& points);

}  // namespace vorn::bench
