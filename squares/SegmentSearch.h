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

#include <algorithm>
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

// The runs of FindRuns cut where a position repeats the point of an earlier
// one: each point of the array is then on one run only, once.
std::vector<Run> DistinctRuns(const std::vector<Run>& runs);

// The runs by orientation, each sorted by its fixed coordinate, with their
// extent along the other axis: the runs that meet a box.
class RunIndex {
public:
    explicit RunIndex(const std::vector<Run>& runs);

    // visit(run) for each run with a point in minX..maxX, minY..maxY.
    template <class Visit>
    void Meeting(std::int64_t minX, std::int64_t maxX, std::int64_t minY, std::int64_t maxY,
                 Visit&& visit) const
    {
        Scan(horizontal_, minY, maxY, minX, maxX, visit);
        Scan(vertical_, minX, maxX, minY, maxY, visit);
    }

private:
    struct Entry {
        std::int64_t fixed, from, to;
        std::size_t run;
    };
    template <class Visit>
    static void Scan(const std::vector<Entry>& entries, std::int64_t lo, std::int64_t hi,
                     std::int64_t from, std::int64_t to, Visit& visit)
    {
        auto it = std::lower_bound(entries.begin(), entries.end(), lo,
                                   [](const Entry& e, std::int64_t v) { return e.fixed < v; });
        for (; it != entries.end() && it->fixed <= hi; ++it) {
            if (it->to >= from && it->from <= to) {
                visit(it->run);
            }
        }
    }
    std::vector<Entry> horizontal_, vertical_;
};

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

inline std::int64_t CeilDiv(std::int64_t a, std::int64_t b)
{
    return -FloorDiv(-a, b);
}

// Narrows [lo, hi] to the s for which low <= c0 + c1 s <= high; false when
// none is left.
inline bool Narrow(std::int64_t& lo, std::int64_t& hi, std::int64_t c0, std::int64_t c1,
                   std::int64_t low, std::int64_t high)
{
    if (c1 == 0) {
        return c0 >= low && c0 <= high;
    }
    if (c1 > 0) {
        lo = std::max(lo, CeilDiv(low - c0, c1));
        hi = std::min(hi, FloorDiv(high - c0, c1));
    } else {
        lo = std::max(lo, CeilDiv(high - c0, c1));
        hi = std::min(hi, FloorDiv(low - c0, c1));
    }
    return lo <= hi;
}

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
