// Lattice points, the small point-list operations and the inscribed-square
// search. Plain data only: this unit knows nothing of Lacet or Ligne, so the
// loop layer walks its chain and hands us the segment lengths and the point
// array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class SquareList;  // squares/SquareList.h

// A lattice point. y grows upwards on screen.
struct CP {
    int x;
    int y;

    CP() : x(0), y(0) {}
    CP(int px, int py) : x(px), y(py) {}
    CP(const CP& other) : x(other.x), y(other.y) {}
    CP& operator=(const CP& other) = default;

    bool operator==(const CP& other) const { return x == other.x && y == other.y; }
};

// A square given by its four corners, counterclockwise (y up) in every square
// that the search produces: with d = B - A and r = (-d.y, d.x), C = B + r and
// D = A + r.
struct CSQ {
    CP A;
    CP B;
    CP C;
    CP D;

    CSQ() = default;
    CSQ(const CSQ& other) = default;
    CSQ& operator=(const CSQ& other) = default;

    // Stores the corners in A, B, C, D order and returns a copy.
    CSQ Set(CP a, CP b, CP c, CP d);

    // Same corners in any order: A, B and C of this square are each looked
    // for among the four corners of `other` (D of this square is not
    // compared; three corners of a square fix the fourth). Keeps its answer
    // in a function-level static, so it must not be called from two threads
    // at once; the fast search never calls it.
    bool operator==(const CSQ& other) const;
};

// ---------------------------------------------------------------------------
// Literal point-list operations. They are kept exactly as the editor has
// always had them (function-level statics, linear scans) because the random
// walk relies on their precise behaviour; they are not reentrant.
// ---------------------------------------------------------------------------

// Appends the lattice points of the move (x0, y0) -> (x1, y1) after its start,
// up to and including its end. The move must run along one axis; a move that
// changes both coordinates would never reach its end and appends nothing.
void AddLinePoints(std::vector<CP>& points, int x0, int y0, int x1, int y1);

// True when the move (x0, y0) -> (x1, y1) runs into a point of `points`. The
// start is never tested; with LastLine set, (0, 0) never counts. A move that
// changes both coordinates answers false.
bool LineHit(const std::vector<CP>& points, int x0, int y0, int x1, int y1, bool LastLine);

// True when `point` is NOT in `points` (a linear scan from the front).
bool ExsitePas(const std::vector<CP>& points, const CP& point);

// True when the square on the left of the directed side P -> Q has its two
// other corners in `points`; they are then stored in C and D. Corners are
// computed in 64 bits: a corner outside the 32-bit range cannot be a point,
// so such a pair answers false instead of wrapping round.
bool FindCube(const std::vector<CP>& points, const CP& P, const CP& Q, CP& C, CP& D);

// True when `squares` holds a square equal (operator==) to `square`, the
// listed square being the left operand. Linear scan; not reentrant.
bool SquareInList(const std::vector<CSQ>& squares, const CSQ& square);

// ---------------------------------------------------------------------------
// Fast operations on plain data. No statics: they may run on any thread.
// ---------------------------------------------------------------------------

// Why a chain was not walked.
enum class WalkStatus {
    Ok,
    // The chain would list more than the allowed number of lattice points.
    TooManyPoints,
    // An end point of a segment leaves the 32-bit coordinate range.
    CoordinateOverflow,
};

// The default bound on the lattice points of one chain: far beyond any loop
// that is edited by hand or generated, small enough that the point array and
// its index stay within a few hundred megabytes.
inline constexpr std::size_t kMaxLatticePoints = std::size_t{1} << 25;

// Walks the chain whose segment k has length lengths[k] (horizontal for even
// k, vertical for odd k, from (0, 0)) and fills:
//  - points: (0, 0), then for each segment the lattice points after its start
//    up to its end (|length| each); repeated points are kept. The vector is
//    cleared first and keeps its capacity from call to call.
//  - hitSegments: in chain order, the index of every segment that runs into
//    a point listed before it (the start point and all earlier segments);
//    for the last segment (0, 0) never counts; a zero-length segment never
//    hits. Cleared first.
//  - valid: the chain ends at (0, 0) and no segment hit.
// Gives exactly what the literal walk over LineHit / AddLinePoints gives, in
// linear time. When the chain would list more than maxPoints points, or an
// end point leaves the 32-bit range, nothing is walked: points holds (0, 0)
// alone, hitSegments is empty, valid is false, and the status says why.
WalkStatus ListLatticePoints(const std::vector<int>& lengths, std::vector<CP>& points,
                             std::vector<std::size_t>& hitSegments, bool& valid,
                             std::size_t maxPoints = kMaxLatticePoints);

// Number of lattice points that ListLatticePoints would list for the chain
// (1 plus the sum of |length|), computed without overflow.
std::uint64_t CountLatticePoints(const std::vector<int>& lengths);

// The hits and validity of ListLatticePoints without its points: each
// segment is tested against the segments before it in a grid of the box, so
// that the cost follows the segments, not their points (a chain of 65,536
// long segments has millions of points). Same answers and status as
// ListLatticePoints.
WalkStatus ListHitSegments(const std::vector<int>& lengths, std::vector<std::size_t>& hitSegments,
                           bool& valid, std::size_t maxPoints = kMaxLatticePoints);

// How the search looks up the points. Every method gives the same list; the
// automatic choice is the fastest that fits the points' bounding box, and
// the others are there to be compared with it (the portable ones are what a
// processor without the vector instructions runs, the hash what a box too
// wide for 32-bit offsets needs). A method that does not fit the points (a
// bitmap over a box too big for memory) falls back to the automatic choice.
enum class SearchIndex {
    Automatic,
    Vector,          // bitmap, eight pairs at a time where the processor can
    VectorRanks,     // the same, over a table of ranks instead of the bitmap
    Portable,        // bitmap, the vector loop one pair at a time
    PortableRanks,   // the same over the table of ranks
    Sparse,          // hash of the points; tiles in the vector loop name the candidates
    PortableSparse,  // the same, one pair at a time
    Hash,            // hash of the points, plain loop in 64-bit arithmetic
};

// How the squares are found; both give the same list in the same order.
enum class SearchMethod {
    Automatic,  // by segments where the loop's segments are long enough to pay
    Pairs,      // every pair of points against the point lookup
    Segments,   // the corners' lines intersected with the loop's segments
};

struct SearchOptions {
    // Worker threads: 0 uses as many of the processors this process may run
    // on (vorn::AvailableProcessors) as the size of the search pays for, 1 stays
    // on the calling thread, more is an upper bound (a search
    // too small to pay for them uses fewer, unless chunkPairs is set); never
    // more than 256, nor more than the system grants. The list is the same
    // whatever the count.
    unsigned threads = 0;
    // Called on the calling thread now and then with the work done so far
    // and the total (in pairs of points tried), and once more with done =
    // total when the search ran to the end; answering false stops the
    // search. May be empty.
    std::function<bool(std::size_t done, std::size_t total)> progress;
    // Pairs of points per unit of work handed to a thread (and per progress
    // call); 0 chooses a size that balances the threads.
    std::size_t chunkPairs = 0;
    SearchIndex index = SearchIndex::Automatic;
    SearchMethod method = SearchMethod::Automatic;
    // The most squares the list may hold (0: no bound but memory). A search
    // that finds more keeps the first ones and answers as a stopped one.
    std::size_t maxSquares = 0;
    // The list in one block of memory (SquareList::PartCount() at most 1),
    // for a caller that hands it on whole: the Python module's arrays see
    // it without a copy. Each square is still written once, by the threads
    // straight into its place. Where the system grants no reservation of
    // address space for the block, the list comes in parts as without it.
    bool oneBlock = false;
};

// Replaces `squares` by every square whose four corners are in `points`, each
// once, exactly as the literal n(n - 1) pair search lists them: A is the
// corner whose first position in `points` is lowest, B the corner after A
// counterclockwise, C = B + r, D = A + r; squares ordered by the first
// position of A, then of B. Answers true when the search ran to the end and
// false when the progress callback stopped it; the squares found until then
// stay in the list, in order (a leading part of the full list).
bool MakeSquareList(const std::vector<CP>& points, SquareList& squares,
                    const SearchOptions& options = {});
// The same, as a plain array of corners (for tests and small tools: 32
// bytes a square instead of 16).
bool MakeSquareList(const std::vector<CP>& points, std::vector<CSQ>& squares,
                    const SearchOptions& options = {});
