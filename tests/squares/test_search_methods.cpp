// Every method and lookup of the square search against the plain hash lookup
// on chains of hundreds to thousands of points, and the search by segments
// against the pair search and the literal one on loops chosen for it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "squares/CarreFunctions.h"
#include "squares/SquareList.h"
#include "tests/squares/SquaresTestUtil.h"
#include "tests/support/CaseName.h"
#include "tests/support/ReferenceSquares.h"

namespace {

using vorn::reference::ReferenceMakeSquareList;

std::vector<CP> PointsOf(const std::vector<int>& lengths)
{
    std::vector<CP> points;
    std::vector<std::size_t> hits;
    bool valid = false;
    EXPECT_EQ(ListLatticePoints(lengths, points, hits, valid), WalkStatus::Ok);
    return points;
}

struct Way {
    const char* name;
    SearchMethod method;
    SearchIndex index;
    unsigned threads;
    std::size_t chunk;

    SearchOptions Options() const
    {
        SearchOptions o;
        o.method = method;
        o.index = index;
        o.threads = threads;
        o.chunkPairs = chunk;
        return o;
    }
};

// Every lookup of the pair search, the search by segments and the automatic
// choice; small chunks make several threads share even a small search.
const std::vector<Way>& Ways()
{
    static const std::vector<Way> ways = {
        {"automatic", SearchMethod::Automatic, SearchIndex::Automatic, 0, 0},
        {"segments", SearchMethod::Segments, SearchIndex::Automatic, 1, 0},
        {"vector", SearchMethod::Pairs, SearchIndex::Vector, 3, 4000},
        {"vector-ranks", SearchMethod::Pairs, SearchIndex::VectorRanks, 4, 5000},
        {"portable", SearchMethod::Pairs, SearchIndex::Portable, 2, 7000},
        {"portable-ranks", SearchMethod::Pairs, SearchIndex::PortableRanks, 3, 2000},
        {"sparse", SearchMethod::Pairs, SearchIndex::Sparse, 3, 3000},
        {"portable-sparse", SearchMethod::Pairs, SearchIndex::PortableSparse, 2, 4000},
        {"pairs-automatic", SearchMethod::Pairs, SearchIndex::Automatic, 5, 1000},
    };
    return ways;
}

std::vector<CSQ> HashList(const std::vector<CP>& points)
{
    SearchOptions o;
    o.method = SearchMethod::Pairs;
    o.index = SearchIndex::Hash;
    o.threads = 1;
    std::vector<CSQ> squares;
    EXPECT_TRUE(MakeSquareList(points, squares, o));
    return squares;
}

::testing::AssertionResult SameByEveryWay(const std::vector<CP>& points,
                                          const std::vector<CSQ>& expected,
                                          const std::vector<Way>& ways)
{
    for (const Way& way : ways) {
        std::vector<CSQ> squares;
        if (!MakeSquareList(points, squares, way.Options())) {
            return ::testing::AssertionFailure() << way.name << " did not run to its end";
        }
        ::testing::AssertionResult same = SameSquareLists(expected, squares);
        if (!same) {
            return same << " (" << way.name << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// A random chain of `segments` segments of lengths up to `reach`, closed
// through the origin (the automatic closing's way), so that it crosses and
// runs along itself and stands twice at the origin.
std::vector<int> RandomClosedChain(std::mt19937& rng, int segments, int reach)
{
    std::uniform_int_distribution<int> len(-reach, reach);
    std::vector<int> lengths(static_cast<std::size_t>(segments));
    for (int& l : lengths) {
        l = len(rng);
    }
    int h = 0, v = 0;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        ((k % 2) == 0 ? h : v) += lengths[k];
    }
    if (lengths.size() % 2 == 0) {
        lengths.push_back(-h);
        lengths.push_back(-v);
    } else {
        lengths.push_back(-v);
        lengths.push_back(-h);
    }
    return lengths;
}

// Thousands of chains of several hundred to a few thousand points: the hash
// lookup's list by the automatic choice, the search by segments and one
// other way in turn; the literal search too on the smaller ones.
TEST(SearchAtScale, EveryWayGivesTheHashLookupsList)
{
    std::mt19937 rng(20260521);
    std::uniform_int_distribution<int> segments(16, 64);
    std::uniform_int_distribution<int> reach(6, 16);
    const std::vector<Way>& ways = Ways();
    for (int round = 0; round < 3000; ++round) {
        // Mostly a few hundred points; every hundredth about 2,500.
        const int n = round % 100 == 0 ? 200 : segments(rng);
        const int r = round % 100 == 0 ? 24 : reach(rng);
        const std::vector<int> lengths = RandomClosedChain(rng, n, r);
        const std::vector<CP> points = PointsOf(lengths);
        const std::vector<CSQ> expected = HashList(points);
        const Way& other = ways[2 + static_cast<std::size_t>(round) % (ways.size() - 2)];
        // The search by segments costs the cube of the segments: forced on
        // every fourth chain only.
        std::vector<Way> these = {ways[0], other};
        if (round % 4 == 0) {
            these.push_back(ways[1]);
        }
        ASSERT_TRUE(SameByEveryWay(points, expected, these))
            << "round " << round << ", " << points.size() << " points";
        if (round % 100 == 0 && points.size() <= 300) {
            std::vector<CSQ> literal;
            ReferenceMakeSquareList(points, literal);
            ASSERT_TRUE(SameSquareLists(literal, expected)) << "round " << round;
        }
    }
}

// A loop whose squares touch each of the four sides of its box, with more
// points than one block of ranks (64): a block pruned on a wrong bound of
// its range loses the squares on that side.
TEST(SearchAtScale, SquaresOnEverySideOfTheBox)
{
    // A comb: teeth up from a base, the last tooth down the right side, and
    // home along the top, so that every side of the box holds corners.
    std::vector<int> lengths;
    for (int tooth = 0; tooth < 9; ++tooth) {
        lengths.push_back(2);
        lengths.push_back(tooth % 2 == 0 ? 9 : -9);
    }
    lengths.push_back(2);
    lengths.push_back(9);
    lengths.push_back(-20);
    lengths.push_back(-9);
    const std::vector<CP> points = PointsOf(lengths);
    ASSERT_GT(points.size(), 64u);
    std::vector<CSQ> literal;
    ReferenceMakeSquareList(points, literal);
    ASSERT_FALSE(literal.empty());
    // The squares reach every side of the box.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const CP& p : points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    bool left = false, right = false, bottom = false, top = false;
    for (const CSQ& s : literal) {
        for (const CP& c : {s.A, s.B, s.C, s.D}) {
            left = left || c.x == minX;
            right = right || c.x == maxX;
            bottom = bottom || c.y == minY;
            top = top || c.y == maxY;
        }
    }
    ASSERT_TRUE(left && right && bottom && top);
    EXPECT_TRUE(SameByEveryWay(points, literal, Ways()));
}

struct SegmentCase {
    const char* name;
    std::vector<int> lengths;
};

void PrintTo(const SegmentCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<int> Rectangle(int w, int h)
{
    return {w, h, -w, -h};
}

// Up and down teeth of width `w`, height `h`, closed along the bottom.
std::vector<int> Comb(int teeth, int w, int h)
{
    std::vector<int> lengths;
    for (int k = 0; k < teeth; ++k) {
        lengths.push_back(w);
        lengths.push_back(k % 2 == 0 ? h : -h);
    }
    lengths.push_back(-teeth * w);
    return lengths;
}

std::vector<int> Serpentine(int n)
{
    std::vector<int> lengths = {n - 1};
    for (int row = 1; row < n; ++row) {
        lengths.push_back(1);
        lengths.push_back(row % 2 == 1 ? -(n - 2) : n - 2);
    }
    lengths.back() = -(n - 1);
    lengths.push_back(-(n - 1));
    return lengths;
}

std::vector<int> Plus(int arm, int width)
{
    return {arm, -arm, width, arm, arm, width, -arm, arm, -width, -arm, -arm, -width};
}

class SegmentMethod : public ::testing::TestWithParam<SegmentCase> {};

// The search by segments, the pair search and (for the smaller ones) the
// literal search list the same squares in the same order.
TEST_P(SegmentMethod, ListsWhatThePairSearchLists)
{
    const std::vector<CP> points = PointsOf(GetParam().lengths);
    const std::vector<CSQ> expected = HashList(points);
    if (points.size() <= 400) {
        std::vector<CSQ> literal;
        ReferenceMakeSquareList(points, literal);
        ASSERT_TRUE(SameSquareLists(literal, expected));
    }
    SearchOptions segments;
    segments.method = SearchMethod::Segments;
    SquareList list;
    ASSERT_TRUE(MakeSquareList(points, list, segments));
    EXPECT_TRUE(SameSquareLists(expected, list.ToVector()));
    // The automatic choice too, whichever it takes.
    SearchOptions automatic;
    std::vector<CSQ> chosen;
    ASSERT_TRUE(MakeSquareList(points, chosen, automatic));
    EXPECT_TRUE(SameSquareLists(expected, chosen));
}

INSTANTIATE_TEST_SUITE_P(
    Loops, SegmentMethod,
    ::testing::Values(
        SegmentCase{"UnitSquare", Rectangle(1, 1)}, SegmentCase{"TwoByTwo", Rectangle(2, 2)},
        SegmentCase{"Square1000", Rectangle(1000, 1000)},
        SegmentCase{"LongThinRectangle", Rectangle(700, 3)},
        SegmentCase{"NegativeRectangle", {-40, -25, 40, 25}},
        SegmentCase{"LShape", {3, 1, -1, 1, -2, -2}},
        SegmentCase{"BigL", {300, 100, -200, 200, -100, -300}},
        SegmentCase{"Staircase", {1, 1, 1, 1, 1, 1, 1, 1, -4, -4}},
        SegmentCase{"Plus", Plus(30, 12)}, SegmentCase{"CombOfLongTeeth", Comb(9, 20, 120)},
        SegmentCase{"CombOfShortTeeth", Comb(40, 1, 2)}, SegmentCase{"Serpentine", Serpentine(24)},
        // Corners on segment ends and collinear runs: a
        // segment of zero length and runs along one line.
        SegmentCase{"ZeroLengthSegments", {5, 0, 5, 5, -10, -5}},
        SegmentCase{"BackAndForth", {30, 0, -30, 0, 30, 4, -30, -4}},
        SegmentCase{"CrossesItself", {20, 20, -10, -30, -10, 10}},
        SegmentCase{"OpenChain", {50, 50, -50}}, SegmentCase{"OneLine", {100}},
        SegmentCase{"ThousandsOfSegments", Comb(1500, 1, 3)}),
    vorn::test::CaseName());

// The search by segments stopped by its caller keeps a leading part (it
// sorts only at its end, so that part is empty) and says it was stopped;
// bounded, it keeps the first squares.
TEST(SegmentMethod, StoppedOrBoundedKeepsALeadingPart)
{
    const std::vector<CP> points = PointsOf(Rectangle(200, 200));
    SearchOptions options;
    options.method = SearchMethod::Segments;
    SquareList whole;
    ASSERT_TRUE(MakeSquareList(points, whole, options));
    ASSERT_EQ(whole.size(), 200u);

    options.progress = [](std::size_t, std::size_t) { return false; };
    SquareList stopped;
    EXPECT_FALSE(MakeSquareList(points, stopped, options));
    EXPECT_TRUE(stopped.empty());

    options.progress = {};
    options.maxSquares = 150;
    SquareList bounded;
    EXPECT_FALSE(MakeSquareList(points, bounded, options));
    ASSERT_EQ(bounded.size(), 150u);
    for (std::size_t i = 0; i < bounded.size(); ++i) {
        ASSERT_TRUE(SameSquareLists({whole[i]}, {bounded[i]})) << i;
    }
}

}  // namespace
