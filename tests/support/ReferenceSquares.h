// The literal walk and the literal square search, kept as the reference that
// the fast code is compared with (by the tests and by the fuzz targets).
// Both are deliberately slow: a scan of the point array for every step of a
// segment, and n(n - 1) pairs with two scans each plus a scan of the squares
// already found. Not reentrant (function-level statics).
#pragma once

#include <cstddef>
#include <vector>

#include "squares/CarreFunctions.h"

namespace vorn::reference {

// The walk of a chain of segment lengths (first horizontal, from (0, 0)):
// the point array, the indexes of the segments that hit, and the validity.
void ReferenceListPoints(const std::vector<int>& lengths, std::vector<CP>& points,
                         std::vector<std::size_t>& hitSegments, bool& valid);

// Every ordered pair of distinct positions, first index major, through
// FindCube; a square is appended unless SquareInList already holds it.
void ReferenceMakeSquareList(const std::vector<CP>& points, std::vector<CSQ>& squares);

// Same four corners in the same order (CSQ::operator== ignores the order).
bool SameCornersInOrder(const CSQ& a, const CSQ& b);

}  // namespace vorn::reference
