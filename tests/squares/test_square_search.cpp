// The squares of small loops and point arrays, in their order, through the
// fast search and through the literal one; the square type itself.
#include <gtest/gtest.h>

#include <climits>

#include "squares/CarreFunctions.h"
#include "tests/squares/SquaresTestUtil.h"
#include "tests/support/CaseName.h"
#include "tests/support/ReferenceSquares.h"

namespace {

// Neither the hits nor the validity is looked at, so open chains are welcome: {4} gives a straight
// line of points that never returns to (0, 0).
std::vector<CP> PointsOf(const std::vector<int>& lengths)
{
    std::vector<CP> points;
    std::vector<std::size_t> hits;
    bool valid = false;
    EXPECT_EQ(WalkStatus::Ok, ListLatticePoints(lengths, points, hits, valid));
    return points;
}

// One row of the table: the points handed to the search and the squares expected back, in list
// order. That order goes by the position of A in the points, then by the position of B.
struct SquareCase {
    const char* name;
    std::vector<CP> points;
    std::vector<CSQ> squares;
};

// Built once, on the first call, and shared by both searches, so that the fast and the literal one
// answer to the same expected lists.
const std::vector<SquareCase>& SquareCases()
{
    // The expected lists follow from the points present. TwoByTwo has the eight points of the rim
    // but not (1, 1), so no unit square fits and only the outer and the tilted square remain.
    // Staircase shows the second sort key: two squares have A = (1, 1), and the one with B = (2,
    // 1) comes first because the walk meets (2, 1) before (1, 2).
    static const std::vector<SquareCase> cases = {
        {"EmptyChain", PointsOf({}), {}},
        {"Line", PointsOf({4}), {}},
        {"ThreeCornersOnly", Pts({{0, 0}, {1, 0}, {1, 1}}), {}},
        {"UnitSquare", PointsOf({1, 1, -1, -1}), {Sq({0, 0}, {1, 0}, {1, 1}, {0, 1})}},
        {"TwoByTwo",
         PointsOf({2, 2, -2, -2}),
         {Sq({0, 0}, {2, 0}, {2, 2}, {0, 2}), Sq({1, 0}, {2, 1}, {1, 2}, {0, 1})}},
        {"LShape",
         PointsOf({3, 1, -1, 1, -2, -2}),
         {Sq({0, 0}, {2, 0}, {2, 2}, {0, 2}), Sq({1, 0}, {2, 1}, {1, 2}, {0, 1}),
          Sq({2, 0}, {3, 0}, {3, 1}, {2, 1})}},
        {"Staircase",
         PointsOf({1, 1, 1, 1, -2, -2}),
         {Sq({0, 0}, {1, 0}, {1, 1}, {0, 1}), Sq({1, 0}, {2, 1}, {1, 2}, {0, 1}),
          Sq({1, 1}, {2, 1}, {2, 2}, {1, 2}), Sq({1, 1}, {1, 2}, {0, 2}, {0, 1})}},
        // A is the corner listed first, here not the origin, and B follows
        // it counterclockwise; the later copy of (1, 0) changes nothing.
        {"FirstPositionDecides",
         Pts({{5, 5}, {1, 0}, {0, 0}, {1, 1}, {0, 1}, {1, 0}}),
         {Sq({1, 0}, {1, 1}, {0, 1}, {0, 0})}},
        // Clockwise listing: B is still the counterclockwise neighbour.
        {"ClockwiseListing",
         Pts({{0, 0}, {0, 1}, {1, 1}, {1, 0}}),
         {Sq({0, 0}, {1, 0}, {1, 1}, {0, 1})}},
        {"TiltedKnightSquare",
         Pts({{0, 0}, {2, 1}, {1, 3}, {-1, 2}}),
         {Sq({0, 0}, {2, 1}, {1, 3}, {-1, 2})}},
        // Only repeated copies of one point: never a square.
        {"OnePointRepeated", Pts({{3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}}), {}},
        {"NearTheLimits",
         Pts({{INT_MAX - 1, INT_MIN},
              {INT_MAX, INT_MIN},
              {INT_MAX, INT_MIN + 1},
              {INT_MAX - 1, INT_MIN + 1}}),
         {Sq({INT_MAX - 1, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MIN + 1},
             {INT_MAX - 1, INT_MIN + 1})}},
        // In 32-bit arithmetic (0, 0) -> (INT_MAX, INT_MAX) would give the
        // corners (0, -2) and (-INT_MAX, INT_MAX) after wrapping round; the
        // true corner (0, 2^32 - 2) is no lattice point of ours.
        {"NoSquareFromWrappedCorners",
         Pts({{0, 0}, {INT_MAX, INT_MAX}, {0, -2}, {-INT_MAX, INT_MAX}}),
         {}},
    };
    return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SquareCase; failures then show the name instead of raw bytes.
void PrintTo(const SquareCase& c, std::ostream* os)
{
    *os << c.name;
}

class SquareTable : public ::testing::TestWithParam<SquareCase> {};

// Each case runs 16 times, eight index kinds by two thread counts, and must give the same list
// each time.
TEST_P(SquareTable, FastSearch)
{
    const SquareCase& c = GetParam();
    for (SearchIndex index :
         {SearchIndex::Automatic, SearchIndex::Vector, SearchIndex::VectorRanks,
          SearchIndex::Portable, SearchIndex::PortableRanks, SearchIndex::Sparse,
          SearchIndex::PortableSparse, SearchIndex::Hash}) {
        for (unsigned threads : {1u, 2u}) {
            std::vector<CSQ> squares(3);  // replaced, not appended to
            SearchOptions options;
            options.threads = threads;
            // The smallest chunk, so that even a handful of points can be divided between two
            // threads.
            options.chunkPairs = 1;
            options.index = index;
            EXPECT_TRUE(MakeSquareList(c.points, squares, options));
            EXPECT_TRUE(SameSquareLists(c.squares, squares))
                << "threads " << threads << " index " << static_cast<int>(index);
        }
    }
}

// Holds the reference to the same table, so an error shared by the fast search and the reference
// would still show against the hand-written squares.
TEST_P(SquareTable, LiteralSearch)
{
    const SquareCase& c = GetParam();
    std::vector<CSQ> squares(3);
    vorn::reference::ReferenceMakeSquareList(c.points, squares);
    EXPECT_TRUE(SameSquareLists(c.squares, squares));
}

// CaseName turns the name field into part of the test's name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Squares, SquareTable, ::testing::ValuesIn(SquareCases()),
                         vorn::test::CaseName());

TEST(FindCube, YieldsTheSquareOnTheLeft)
{
    const std::vector<CP> points = PointsOf({2, 2, -2, -2});
    CP c, d;
    // The side (2, 0) to (2, 2) is the step (0, 2); a quarter turn counterclockwise makes it (-2,
    // 0). Added to the second end it gives c = (0, 2), added to the first it gives d = (0, 0).
    ASSERT_TRUE(FindCube(points, CP(2, 0), CP(2, 2), c, d));
    EXPECT_EQ(CP(0, 2), c);
    EXPECT_EQ(CP(0, 0), d);
    // The other direction looks to the right of the side, outside the loop.
    EXPECT_FALSE(FindCube(points, CP(2, 2), CP(2, 0), c, d));
    // (1, 1) is not a point of the loop.
    EXPECT_FALSE(FindCube(points, CP(0, 0), CP(1, 0), c, d));
    // Both ends are the same point. Turned, a zero step stays zero, so the corners would fall on
    // (1, 0), which is in the list; the call must still refuse.
    EXPECT_FALSE(FindCube(points, CP(1, 0), CP(1, 0), c, d));
}

TEST(FindCube, RefusesCornersBeyondTheCoordinateRange)
{
    const std::vector<CP> points = Pts({{0, 0}, {INT_MAX, INT_MAX}, {0, -2}, {-INT_MAX, INT_MAX}});
    CP c(7, 7), d(7, 7);
    // Here d = (-INT_MAX, INT_MAX) is in the list, so the refusal rests on c alone, whose y is
    // twice INT_MAX.
    EXPECT_FALSE(FindCube(points, points[0], points[1], c, d));
}

TEST(CSQ, DefaultAndSet)
{
    const CSQ zero;
    EXPECT_EQ(CP(0, 0), zero.A);
    EXPECT_EQ(CP(0, 0), zero.D);
    CSQ s;
    // The four points lie on one line: Set stores what it is given without asking for a square.
    const CSQ copy = s.Set(CP(1, 2), CP(3, 4), CP(5, 6), CP(7, 8));
    EXPECT_EQ(CP(1, 2), s.A);
    EXPECT_EQ(CP(3, 4), s.B);
    EXPECT_EQ(CP(5, 6), s.C);
    EXPECT_EQ(CP(7, 8), s.D);
    // Compared corner by corner, since operator== would also accept another order.
    EXPECT_TRUE(vorn::reference::SameCornersInOrder(s, copy));
}

// Left and right are kept apart because the comparison does not treat them alike: it is the left D
// that goes unread.
struct EqualCase {
    const char* name;
    CSQ left, right;
    bool equal;
};

void PrintTo(const EqualCase& c, std::ostream* os)
{
    *os << c.name;
}

class CSQEquality : public ::testing::TestWithParam<EqualCase> {};

TEST_P(CSQEquality, Compares)
{
    const EqualCase& c = GetParam();
    EXPECT_EQ(c.equal, c.left == c.right);
}

// A corner of the left square that the right one lacks gives false when it is A (5, 5) or C (1,
// 1), but not when it is D (9, 9).
INSTANTIATE_TEST_SUITE_P(
    Squares, CSQEquality,
    ::testing::Values(EqualCase{"Same", Sq({0, 0}, {1, 0}, {1, 1}, {0, 1}),
                                Sq({0, 0}, {1, 0}, {1, 1}, {0, 1}), true},
                      EqualCase{"Rotated", Sq({0, 0}, {1, 0}, {1, 1}, {0, 1}),
                                Sq({1, 1}, {0, 1}, {0, 0}, {1, 0}), true},
                      EqualCase{"Reversed", Sq({0, 0}, {1, 0}, {1, 1}, {0, 1}),
                                Sq({0, 1}, {1, 1}, {1, 0}, {0, 0}), true},
                      EqualCase{"OneCornerDiffers", Sq({0, 0}, {1, 0}, {1, 1}, {0, 1}),
                                Sq({0, 0}, {1, 0}, {2, 2}, {0, 1}), false},
                      // The left D is not compared.
                      EqualCase{"LeftDIgnored", Sq({0, 0}, {1, 0}, {1, 1}, {9, 9}),
                                Sq({0, 0}, {1, 0}, {1, 1}, {0, 1}), true},
                      EqualCase{"FirstCornerDiffers", Sq({5, 5}, {1, 0}, {1, 1}, {0, 1}),
                                Sq({0, 0}, {1, 0}, {1, 1}, {0, 1}), false}),
    vorn::test::CaseName());

TEST(SquareInList, FindsAnEqualSquare)
{
    const std::vector<CSQ> list = {Sq({0, 0}, {2, 0}, {2, 2}, {0, 2}),
                                   Sq({1, 0}, {2, 1}, {1, 2}, {0, 1})};
    // The second square of the list, started from (0, 1) instead of (1, 0).
    EXPECT_TRUE(SquareInList(list, Sq({0, 1}, {1, 0}, {2, 1}, {1, 2})));
    // Sharing corners is not enough: (0, 0) is in the first square, (1, 0) and (0, 1) are in the
    // second, and (1, 1) is in neither.
    EXPECT_FALSE(SquareInList(list, Sq({0, 0}, {1, 0}, {1, 1}, {0, 1})));
    EXPECT_FALSE(SquareInList({}, Sq({0, 0}, {1, 0}, {1, 1}, {0, 1})));
}

}  // namespace
