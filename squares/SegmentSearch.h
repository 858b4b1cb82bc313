// The square search by segments, for loops whose segments are long: its cost
// follows the segments and the squares, not the pairs of points.
//
// The points are cut into runs: stretches of consecutive positions that step
// one unit in one direction (a loop's segments, or single points where the
// array jumps). With A on run S1 and B on run S2, A = a0 + s d1 and
// B = b0 + t d2; then C = B + R(B - A) and D = A + R(B - A) are affine in
// (s, t) with whole coefficients. C on a run S3 fixes t as a function of s
// (the coefficient of t in C is (1, 1) turned, never zero in either
// component), leaving an interval of s; along it D is affine in s, and D on a
// run S4 is either one s or a sub-interval. Every square with its four
// corners on runs is met that way, in O(1) per quadruple of runs plus its own
// cost; the runs that C and D can reach come from an index of the runs by
// their fixed coordinate.
//
// Each point is taken at its first position only, and each square only from
// its corner of lowest rank, so every square is met exactly once; the list
// is then sorted into the order of the pair search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "squares/CarreFunctions.h"

class SquareList;

namespace vorn::squares_detail {

struct Run {
    std::int64_t ox = 0, oy = 0;  // first point
    int dx = 1, dy = 0;           // unit step; (1, 0) for a single point
    std::int64_t n = 1;           // points
    std::size_t first = 0;        // position of the first point
};

// The runs of the point array, in position order; together they hold every
// position once.
std::vector<Run> FindRuns(const std::vector<CP>& points);

// Whether the search by segments costs less than the pair search on
// `threads` threads, for a point array of `points` positions cut into `runs`.
bool SegmentsPay(std::size_t points, const std::vector<Run>& runs, unsigned threads);

// How many candidate squares the search by segments would weigh: about four
// times the squares (each is met from each of its sides), found in the time
// of the search's geometry alone.
std::uint64_t SegmentCandidates(const std::vector<Run>& runs);

// The search by segments over the runs of `points`: the same list as the
// pair search, in the same order. Answers false when the progress callback
// stopped it or the list reached options.maxSquares (then a leading part).
bool SegmentSquareList(const std::vector<CP>& points, const std::vector<Run>& runs,
                       SquareList& squares, const SearchOptions& options);

}  // namespace vorn::squares_detail
