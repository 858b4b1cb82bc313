// Half-squares and their missing corners. A half-square of a loop is three
// corners of a square among the loop's lattice points; when the square's
// fourth corner is not a point of the loop, that lattice point is a missing
// corner. Found by the square search's own kernel (its bitmap of the points
// and its vector loop), so the geometry is the search's, or for loops of
// long segments by its runs, as the search by segments takes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "squares/CarreFunctions.h"

struct MissingCorner {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::uint64_t halfSquares = 0;  // how many half-squares it completes
};

// How the half-squares are tallied by their missing corner; both give the
// same list.
enum class CornerTally {
    Automatic,  // tables where their cells are few for the half-squares, else buckets
    Table,      // one table of counts a thread, summed (buckets where they would not fit)
    Sort,       // buckets of neighbouring cells, each counted on its own (sorted where sparse)
};

// How the half-squares are found; all give the same list.
enum class CornerMethod {
    Automatic,  // whichever the loop's shape makes cheaper
    Pairs,      // each pair of points as a diagonal
    Segments,   // by runs of the loop's segments: for loops of long segments
};

// How the pairs' other corners are looked up; both give the same list.
enum class CornerLookup {
    Automatic,  // by column where vertical runs hold most of the points
    Vector,     // the vector loop, eight pairs at a time, for every pair
    Columns,    // by column for the pairs of two points on vertical runs
};

struct CornerOptions {
    // As SearchOptions::threads: 0 uses as many of the processors this
    // process may run on as the work pays for.
    unsigned threads = 0;
    CornerMethod method = CornerMethod::Automatic;
    CornerTally tally = CornerTally::Automatic;     // for the pairs
    CornerLookup lookup = CornerLookup::Automatic;  // for the pairs
    // The portable loop even where the processor runs the vector one.
    bool portable = false;
};

// Every missing corner of the point array, once each, ordered by y then x.
// Each half-square is met once: by the pairs, from the diagonal that joins
// two of its three points (the other two corners of that square: one a
// point, one not); by the runs, from its right angle.
std::vector<MissingCorner> FindMissingCorners(const std::vector<CP>& points,
                                              const CornerOptions& options);
// The same with the automatic choices; threads as in CornerOptions.
std::vector<MissingCorner> FindMissingCorners(const std::vector<CP>& points, unsigned threads = 0);

// For a closed loop that never touches itself, whose lattice points in walk
// order are `points`: whether each corner (none of them a point of the loop)
// lies inside it. Rays to the right, crossing the loop's vertical unit steps.
std::vector<bool> InsideLoop(const std::vector<CP>& points,
                             const std::vector<MissingCorner>& corners);

// Sizes of the 4-neighbour connected components of the corners for which
// `member` is true, largest first.
std::vector<std::size_t> ComponentSizes(const std::vector<MissingCorner>& corners,
                                        const std::vector<bool>& member);
