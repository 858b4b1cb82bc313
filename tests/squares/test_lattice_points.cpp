// The point array, the hits and the validity of chains, through the fast walk
// and through the literal one.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <set>

#include "squares/CarreFunctions.h"
#include "tests/squares/SquaresTestUtil.h"
#include "tests/support/CaseName.h"
#include "tests/support/ReferenceSquares.h"

namespace {

// Pins down how a chain of segment lengths unrolls into grid points, which segments touch earlier
// points, and when the chain counts as valid. One table of hand-worked chains runs through the
// fast walk, the reference walk and the segment-only hit search, so all three must give the same
// answers. Chains too wide for the reference walk are judged by SetWalk, itself compared with the
// reference on a small chain. The remaining tests cover refusals at the point and coordinate
// limits, then the single-line operations AddLinePoints, LineHit and ExsitePas.
struct ChainCase {
    const char* name;
    // Even indices move along x and odd ones along y, the sign giving the direction. A zero still
    // takes its turn: {2, 0, -1} goes right 2, then back left 1 over its own points.
    std::vector<int> lengths;
    // The start plus one point per unit of length, with repeats kept, so a closed chain lists (0,
    // 0) at both ends.
    std::vector<CP> points;
    // Zero-based segment indices in ascending order, each at most once however many earlier points
    // the segment meets.
    std::vector<std::size_t> hits;
    // True only when the chain ends on the origin and has no hits. Closing is not enough: {1, 1,
    // -1, -1, 0} ends at (0, 0), but the trailing zero is now the last segment, so segment 3 loses
    // the exemption for the origin and is a hit.
    bool valid;
};

const std::vector<ChainCase>& ChainCases()
{
    // A function-local static is built on first call, so the table is ready when the suite is
    // instantiated during static initialisation.
    static const std::vector<ChainCase> cases = {
        {"Empty", {}, Pts({{0, 0}}), {}, true},
        {"TwoByTwo",
         {2, 2, -2, -2},
         Pts({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}}),
         {},
         true},
        {"UnitSquare", {1, 1, -1, -1}, Pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}), {}, true},
        {"OpenChain", {2, 1}, Pts({{0, 0}, {1, 0}, {2, 0}, {2, 1}}), {}, false},
        {"CrossesFirstSegment",
         {2, 2, -1, -3},
         Pts({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {1, 0}, {1, -1}}),
         {3},
         false},
        {"OddChainClosesBehindStart",
         {2, 1, -3, -1, 1},
         Pts({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {0, 0}}),
         {},
         true},
        {"TContactAtEnd",
         {2, 1, -1, -1},
         Pts({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 0}}),
         {3},
         false},
        {"LastSegmentThroughOrigin",
         {1, 1, -1, -2},
         Pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {0, -1}}),
         {},
         false},
        {"EarlierSegmentThroughOrigin",
         {1, 1, -1, -2, 1},
         Pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {0, -1}, {1, -1}}),
         {3},
         false},
        {"EarlierSegmentEndsOnOrigin",
         {1, 1, -1, -1, -1},
         Pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {-1, 0}}),
         {3},
         false},
        {"ZeroLengthSegmentsOnEarlierPoint",
         {1, 1, -1, 0, 0, -1},
         Pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}),
         {},
         true},
        {"ZeroLengthLastSegment",
         {1, 1, -1, -1, 0},
         Pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}),
         {3},
         false},
        {"ZeroLengthKeepsOrientation",
         {2, 0, -1},
         Pts({{0, 0}, {1, 0}, {2, 0}, {1, 0}}),
         {2},
         false},
        {"SeveralHitsInChainOrder",
         {2, 1, -1, -1, 0, 1, -1, -1, 1},
         Pts({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}}),
         {3, 5, 7, 8},
         false},
    };
    return cases;
}

// GoogleTest finds this overload by argument-dependent lookup and prints the name for a failing
// parameter instead of a dump of the struct.
void PrintTo(const ChainCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChainTable : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ChainTable, FastWalk)
{
    const ChainCase& c = GetParam();
    std::vector<CP> points;
    // The stale 99 and the inverted flag below make the test fail if the walk appends to old hits
    // or leaves an output unset.
    std::vector<std::size_t> hits{99};
    bool valid = !c.valid;
    ASSERT_EQ(WalkStatus::Ok, ListLatticePoints(c.lengths, points, hits, valid));
    EXPECT_EQ(c.points, points);
    EXPECT_EQ(c.hits, hits);
    EXPECT_EQ(c.valid, valid);
}

TEST_P(ChainTable, LiteralWalk)
{
    const ChainCase& c = GetParam();
    std::vector<CP> points;
    std::vector<std::size_t> hits{99};
    bool valid = !c.valid;
    vorn::reference::ReferenceListPoints(c.lengths, points, hits, valid);
    EXPECT_EQ(c.points, points);
    EXPECT_EQ(c.hits, hits);
    EXPECT_EQ(c.valid, valid);
}

// Takes no point array: the hits must come out the same from the lengths alone.
TEST_P(ChainTable, HitsBySegments)
{
    const ChainCase& c = GetParam();
    std::vector<std::size_t> hits{99};
    bool valid = !c.valid;
    ASSERT_EQ(WalkStatus::Ok, ListHitSegments(c.lengths, hits, valid));
    EXPECT_EQ(c.hits, hits);
    EXPECT_EQ(c.valid, valid);
}

INSTANTIATE_TEST_SUITE_P(Chains, ChainTable, ::testing::ValuesIn(ChainCases()),
                         vorn::test::CaseName());

// The walk over a set of the points seen so far: the literal walk's
// answers (a segment hits when one of its points, its start left out, was
// listed before it; for the last segment the origin does not count), in
// n log n, for chains too long for the literal scans.
void SetWalk(const std::vector<int>& lengths, std::vector<std::size_t>& hits, bool& valid)
{
    // The origin is seeded as the start point, so an earlier segment that returns to it is a hit.
    std::set<std::pair<long long, long long>> seen{{0, 0}};
    long long x = 0, y = 0;
    hits.clear();
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        const int len = lengths[k];
        // A zero length also gets step -1, but harmlessly: the loop below starts with n equal to
        // len and never runs.
        const int step = len > 0 ? 1 : -1;
        bool hit = false;
        // Each pass moves one unit along the segment's axis and records the point. A straight
        // segment never repeats a point of its own, so a failed insert means an earlier segment or
        // the start put it there.
        for (int n = 0; n != len; n += step) {
            ((k % 2) == 0 ? x : y) += step;
            const bool last = k + 1 == lengths.size();
            if (!seen.insert({x, y}).second && !(last && x == 0 && y == 0)) {
                hit = true;
            }
        }
        // Recorded after the whole segment is walked, so one that overlaps many points is still
        // listed once.
        if (hit) {
            hits.push_back(k);
        }
    }
    // An empty chain never leaves the origin and so is valid.
    valid = x == 0 && y == 0 && hits.empty();
}

// Chains of long segments in a box too wide for a dense bitmap, where the
// walk keeps its points in tiles and the hits are found segment against
// segment: the same answers, over overlaps along a line, crossings, zero
// lengths and the origin reached by the last segment or by an earlier one.
TEST(LatticeWalk, WideChainsGiveTheSameHitsByEveryMethod)
{
    // The engine's output for a given seed is fixed by the standard, and the draws are reduced
    // with % rather than a library distribution, so the chains are the same on every platform.
    std::mt19937 random(20240612u);
    // In the fourth chain, segment 3 drops from (10000, 20000) to (10000, -10000) and meets the
    // first segment at (10000, 0). It closes at the origin yet is invalid, with hits {3}.
    std::vector<std::vector<int>> chains = {
        {30000, 2, -30000, -2},             // a thin closed rectangle
        {30000, 0, -15000, 5, -15000, -5},  // back along its own line
        {-25000, 40, 50000, -40, -25000},   // crosses its first segment
        {20000, 20000, -10000, -30000, -10000, 10000},
        {1, 0, 0, 0, 40000, 30000, -40001, -30000},  // zero lengths, the origin
    };
    for (int n = 0; n < 12; ++n) {
        std::vector<int> lengths;
        // Between 6 and 25 segments.
        const int segments = 6 + static_cast<int>(random() % 20);
        for (int k = 0; k < segments; ++k) {
            // Mostly long, now and then short or nothing, both ways.
            const int pick = static_cast<int>(random() % 10);
            int len = 0;
            // Six draws in ten give a length up to 11999, three give 0 to 3, and the tenth leaves
            // len at zero.
            if (pick < 6) {
                len = static_cast<int>(random() % 12000);
            } else if (pick < 9) {
                len = static_cast<int>(random() % 4);
            }
            lengths.push_back(random() % 2 == 0 ? len : -len);
        }
        chains.push_back(lengths);
    }
    for (const std::vector<int>& lengths : chains) {
        std::vector<CP> points;
        std::vector<std::size_t> expected, hits, segmentHits;
        bool expectedValid = false, valid = true, segmentValid = true;
        SetWalk(lengths, expected, expectedValid);
        ASSERT_EQ(WalkStatus::Ok, ListLatticePoints(lengths, points, hits, valid));
        ASSERT_EQ(WalkStatus::Ok, ListHitSegments(lengths, segmentHits, segmentValid));
        // Ties the count, computed from the lengths alone, to the array actually filled.
        EXPECT_EQ(points.size(), CountLatticePoints(lengths));
        EXPECT_EQ(expected, hits);
        EXPECT_EQ(expectedValid, valid);
        EXPECT_EQ(expected, segmentHits);
        EXPECT_EQ(expectedValid, segmentValid);
    }
    // And the oracle itself against the literal walk, on a chain short
    // enough for it.
    std::vector<CP> refPoints;
    std::vector<std::size_t> refHits, setHits;
    bool refValid = false, setValid = true;
    // Segment 3 falls from (3, 3) through (3, 0), segment 5 climbs back over it, and segment 9
    // drops from (2, 2) onto (2, 1), so the hits are {3, 5, 9} and the chain ends open at (2, 0).
    const std::vector<int> small = {5, 3, -2, -6, 0, 4, -3, 1, 2, -2};
    vorn::reference::ReferenceListPoints(small, refPoints, refHits, refValid);
    SetWalk(small, setHits, setValid);
    EXPECT_EQ(refHits, setHits);
    EXPECT_EQ(refValid, setValid);
}

TEST(LatticeWalk, HitsBySegmentsRefuseWhatTheWalkRefuses)
{
    std::vector<std::size_t> hits{7};
    bool valid = true;
    // INT_MAX steps plus the start make 2147483648 points, over the default bound. The stale hit
    // and flag must be reset even on refusal.
    EXPECT_EQ(WalkStatus::TooManyPoints, ListHitSegments({INT_MAX}, hits, valid));
    EXPECT_TRUE(hits.empty());
    EXPECT_FALSE(valid);
    // SIZE_MAX lifts the point bound so that the coordinate check decides: x would reach INT_MAX +
    // 1.
    EXPECT_EQ(WalkStatus::CoordinateOverflow,
              ListHitSegments({INT_MAX, 0, 1}, hits, valid, SIZE_MAX));
    // The unit square needs five points, the start being counted twice, so a bound of 4 refuses
    // it.
    EXPECT_EQ(WalkStatus::TooManyPoints, ListHitSegments({1, 1, -1, -1}, hits, valid, 4));
}

TEST(LatticeWalk, ReusesThePointArray)
{
    std::vector<CP> points;
    std::vector<std::size_t> hits;
    bool valid = false;
    // Leaves 21 points behind, so the second call must drop the old tail to end with exactly five.
    ListLatticePoints({5, 5, -5, -5}, points, hits, valid);
    ListLatticePoints({1, 1, -1, -1}, points, hits, valid);
    EXPECT_EQ(Pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}), points);
    EXPECT_TRUE(valid);
}

TEST(LatticeWalk, CountsPointsWithoutOverflow)
{
    EXPECT_EQ(1u, CountLatticePoints({}));
    EXPECT_EQ(9u, CountLatticePoints({2, 2, -2, -2}));
    // The magnitude of INT_MIN does not fit an int, and the total of 4294967297 does not fit 32
    // bits, so both the negation and the sum need a wider type.
    EXPECT_EQ(std::uint64_t{1} + 2 * std::uint64_t{2147483648u},
              CountLatticePoints({INT_MIN, INT_MIN}));
}

struct RefusedCase {
    const char* name;
    std::vector<int> lengths;
    // The largest number of points allowed, start included. A chain needing exactly this many is
    // accepted.
    std::size_t maxPoints;
    WalkStatus status;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedChain : public ::testing::TestWithParam<RefusedCase> {};

// Chains whose walk would need more memory than allowed, or whose end points
// leave the 32-bit range, are refused before anything is allocated.
TEST_P(RefusedChain, LeavesOnlyTheStart)
{
    const RefusedCase& c = GetParam();
    std::vector<CP> points;
    std::vector<std::size_t> hits{7};
    bool valid = true;
    EXPECT_EQ(c.status, ListLatticePoints(c.lengths, points, hits, valid, c.maxPoints));
    // The array arrives empty, so the refusal itself must write the start point.
    EXPECT_EQ(Pts({{0, 0}}), points);
    EXPECT_TRUE(hits.empty());
    EXPECT_FALSE(valid);
}

// In YUnderflows, y first lands on INT_MIN, which is still representable; only the further step of
// -1 leaves the range.
INSTANTIATE_TEST_SUITE_P(
    Walk, RefusedChain,
    ::testing::Values(
        RefusedCase{"HugeSegment", {INT_MAX}, kMaxLatticePoints, WalkStatus::TooManyPoints},
        RefusedCase{"MostNegative", {INT_MIN}, kMaxLatticePoints, WalkStatus::TooManyPoints},
        RefusedCase{"JustOverTheBound", {1, 1, -1, -1}, 4, WalkStatus::TooManyPoints},
        RefusedCase{"XOverflows", {INT_MAX, 0, 1}, SIZE_MAX, WalkStatus::CoordinateOverflow},
        RefusedCase{"YUnderflows", {0, INT_MIN, 0, -1}, SIZE_MAX, WalkStatus::CoordinateOverflow}),
    vorn::test::CaseName());

TEST(LatticeWalk, AcceptsExactlyTheBound)
{
    std::vector<CP> points;
    std::vector<std::size_t> hits;
    bool valid = false;
    EXPECT_EQ(WalkStatus::Ok, ListLatticePoints({1, 1, -1, -1}, points, hits, valid, 5));
    EXPECT_EQ(5u, points.size());
    EXPECT_TRUE(valid);
}

// The literal operations, on their own.
TEST(LiteralOperations, AddLinePointsStepsTowardsTheEnd)
{
    // The point already present shows that the calls append rather than clear.
    std::vector<CP> points = Pts({{9, 9}});
    // Goes from (3, 1) to (0, 1), leaving out the start and adding the end, so joined segments do
    // not list their shared corner twice.
    AddLinePoints(points, 3, 1, 0, 1);
    AddLinePoints(points, 0, 1, 0, 3);
    AddLinePoints(points, 0, 3, 0, 3);  // a zero move adds nothing
    EXPECT_EQ(Pts({{9, 9}, {2, 1}, {1, 1}, {0, 1}, {0, 2}, {0, 3}}), points);
}

TEST(LiteralOperations, AddLinePointsIgnoresADiagonalMove)
{
    // Both operations treat a diagonal as having no points: LineHit answers false even though (1,
    // 1) and (2, 2) are listed.
    std::vector<CP> points;
    AddLinePoints(points, 0, 0, 2, 2);
    EXPECT_TRUE(points.empty());
    EXPECT_FALSE(LineHit(Pts({{1, 1}, {2, 2}}), 0, 0, 2, 2, false));
}

TEST(LiteralOperations, AddLinePointsNearTheLimits)
{
    std::vector<CP> points;
    // The end sits on the last representable x, so a loop that stepped past it before stopping
    // would overflow. The next call does the same downwards at INT_MIN.
    AddLinePoints(points, INT_MAX - 1, INT_MIN, INT_MAX, INT_MIN);
    AddLinePoints(points, INT_MAX, INT_MIN + 2, INT_MAX, INT_MIN);
    EXPECT_EQ(Pts({{INT_MAX, INT_MIN}, {INT_MAX, INT_MIN + 1}, {INT_MAX, INT_MIN}}), points);
}

struct HitCase {
    const char* name;
    std::vector<CP> points;
    int x0, y0, x1, y1;
    // When set, the origin is left out of the test, since a closing segment is meant to land
    // there; other listed points still count.
    bool lastLine;
    bool hit;
};

void PrintTo(const HitCase& c, std::ostream* os)
{
    *os << c.name;
}

class LineHitTable : public ::testing::TestWithParam<HitCase> {};

TEST_P(LineHitTable, Answers)
{
    const HitCase& c = GetParam();
    EXPECT_EQ(c.hit, LineHit(c.points, c.x0, c.y0, c.x1, c.y1, c.lastLine));
}

// The two origin cases differ only in lastLine. Adding (-1, 0) to the list turns the last-line
// answer back to a hit, so the exemption covers the origin alone. ZeroMove misses although its
// point is listed, because the start is never tested.
INSTANTIATE_TEST_SUITE_P(
    Literal, LineHitTable,
    ::testing::Values(HitCase{"StartIsNotTested", Pts({{0, 0}}), 0, 0, 3, 0, false, false},
                      HitCase{"EndIsTested", Pts({{3, 0}}), 0, 0, 3, 0, false, true},
                      HitCase{"MiddleIsTested", Pts({{0, -2}}), 0, 0, 0, -4, false, true},
                      HitCase{"OriginSkippedOnLastLine", Pts({{0, 0}}), 2, 0, -2, 0, true, false},
                      HitCase{"OriginCountsOtherwise", Pts({{0, 0}}), 2, 0, -2, 0, false, true},
                      HitCase{"OtherPointOnLastLine", Pts({{0, 0}, {-1, 0}}), 2, 0, -2, 0, true,
                              true},
                      HitCase{"ZeroMove", Pts({{1, 1}}), 1, 1, 1, 1, false, false}),
    vorn::test::CaseName());

// The answer is true when the point is absent, so an empty list gives true. (1, 1) shares its x
// with one listed point and its y with another, which shows that both coordinates must match the
// same point.
TEST(LiteralOperations, ExsitePasAnswersAbsence)
{
    const std::vector<CP> points = Pts({{1, 2}, {2, 1}, {1, 2}});
    EXPECT_FALSE(ExsitePas(points, CP(2, 1)));
    EXPECT_TRUE(ExsitePas(points, CP(1, 1)));
    EXPECT_TRUE(ExsitePas({}, CP(0, 0)));
}

}  // namespace
