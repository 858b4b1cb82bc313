// Missing corners of half-squares against every triple of the loop's points,
// inside or outside on loops of known interior, and their components.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "squares/CarreFunctions.h"
#include "squares/MissingCorners.h"
#include "tests/support/CaseName.h"

namespace {

std::vector<CP> PointsOf(const std::vector<int>& lengths)
{
    std::vector<CP> points;
    std::vector<std::size_t> hits;
    bool valid = false;
    EXPECT_EQ(ListLatticePoints(lengths, points, hits, valid), WalkStatus::Ok);
    return points;
}

using Key = std::pair<long long, long long>;  // (y, x): the corners' order

// Every unordered triple of distinct points: when one of them is the right
// angle of two equal sides to the others, the fourth corner is the sum of
// those two less it; counted when it is not a point.
std::map<Key, std::uint64_t> BruteForce(const std::vector<CP>& points)
{
    std::set<std::pair<long long, long long>> set;
    for (const CP& p : points) {
        set.emplace(p.x, p.y);
    }
    const std::vector<std::pair<long long, long long>> d(set.begin(), set.end());
    std::map<Key, std::uint64_t> count;
    for (std::size_t i = 0; i < d.size(); ++i) {
        for (std::size_t j = i + 1; j < d.size(); ++j) {
            for (std::size_t k = j + 1; k < d.size(); ++k) {
                const std::pair<long long, long long>* t[3] = {&d[i], &d[j], &d[k]};
                for (int v = 0; v < 3; ++v) {
                    const auto& V = *t[v];
                    const auto& U = *t[(v + 1) % 3];
                    const auto& W = *t[(v + 2) % 3];
                    const long long ux = U.first - V.first, uy = U.second - V.second;
                    const long long wx = W.first - V.first, wy = W.second - V.second;
                    // W - V is U - V turned a quarter either way.
                    if ((wx == -uy && wy == ux) || (wx == uy && wy == -ux)) {
                        const std::pair<long long, long long> fourth{U.first + wx, U.second + wy};
                        if (set.count(fourth) == 0) {
                            ++count[{fourth.second, fourth.first}];
                        }
                    }
                }
            }
        }
    }
    return count;
}

// The corners, in order, are those of `expected`, each with its count.
::testing::AssertionResult SameCorners(const std::vector<MissingCorner>& corners,
                                       const std::map<Key, std::uint64_t>& expected)
{
    if (corners.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << corners.size() << " corners where " << expected.size() << " were expected";
    }
    auto it = expected.begin();
    for (const MissingCorner& c : corners) {
        if ((Key{c.y, c.x}) != it->first) {
            return ::testing::AssertionFailure()
                   << "corner " << c.x << ' ' << c.y << " where " << it->first.second << ' '
                   << it->first.first << " was expected";
        }
        if (c.halfSquares != it->second) {
            return ::testing::AssertionFailure()
                   << "corner " << c.x << ' ' << c.y << " completes " << c.halfSquares
                   << " half-squares, not " << it->second;
        }
        ++it;
    }
    return ::testing::AssertionSuccess();
}

// Every option, for a failure's message.
std::string Described(const CornerOptions& options)
{
    return "method " + std::to_string(static_cast<int>(options.method)) + ", tally " +
           std::to_string(static_cast<int>(options.tally)) + ", lookup " +
           std::to_string(static_cast<int>(options.lookup)) +
           (options.portable ? ", portable, " : ", vector, ") + std::to_string(options.threads) +
           " threads";
}

// The corners that `options` finds among `points` are those of `expected`.
::testing::AssertionResult FindsTheExpected(const std::vector<CP>& points,
                                            const CornerOptions& options,
                                            const std::map<Key, std::uint64_t>& expected)
{
    ::testing::AssertionResult same = SameCorners(FindMissingCorners(points, options), expected);
    if (!same) {
        same << " (" << Described(options) << ")";
    }
    return same;
}

struct Case {
    const char* name;
    std::vector<int> lengths;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class MissingCorners : public ::testing::TestWithParam<Case> {};

const CornerMethod kMethods[] = {CornerMethod::Automatic, CornerMethod::Pairs,
                                 CornerMethod::Segments};
// Every way of looking the pairs' corners up (for the pairs' method).
const CornerLookup kLookups[] = {CornerLookup::Automatic, CornerLookup::Vector,
                                 CornerLookup::Columns};

TEST_P(MissingCorners, AreWhatEveryTripleOfPointsGives)
{
    const std::vector<CP> points = PointsOf(GetParam().lengths);
    const std::map<Key, std::uint64_t> expected = BruteForce(points);
    for (const CornerMethod method : kMethods) {
        for (const CornerLookup lookup : kLookups) {
            for (unsigned threads : {1u, 4u}) {
                CornerOptions options;
                options.threads = threads;
                options.method = method;
                options.lookup = lookup;
                ASSERT_TRUE(FindsTheExpected(points, options, expected));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loops, MissingCorners,
    ::testing::Values(Case{"UnitSquare", {1, 1, -1, -1}}, Case{"TwoByTwo", {2, 2, -2, -2}},
                      Case{"Rectangle", {5, 3, -5, -3}}, Case{"LShape", {3, 1, -1, 1, -2, -2}},
                      Case{"Staircase", {1, 1, 1, 1, 1, 1, -3, -3}}, Case{"OpenChain", {3, 2, -1}},
                      Case{"OneLine", {6}}, Case{"CrossesItself", {4, 2, -2, -4, 2, 3}},
                      Case{"Spiral", {1, 1, -2, -2, 3, 3, -4, -4, 5, 5}},
                      Case{"NegativeSide", {-4, -3, 2, 1, 2, 2}},
                      // Long sides, where the runs pay: a big rectangle, a
                      // long staircase, a comb, and a chain that goes back
                      // over its own points (a run repeats an earlier one).
                      Case{"BigRectangle", {40, 25, -40, -25}},
                      Case{"LongStaircase", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -6, -6}},
                      Case{"Comb",
                           {9, 6, -1, -4, -1, 4, -1, -4, -1, 4, -1, -4, -1, 4, -1, -4, -1, -6}},
                      Case{"BigL", {30, 10, -20, 20, -10, -30}},
                      Case{"Retraces", {8, 3, -4, -3, 0, 3, 5, -6}},
                      Case{"OpenZigzag", {5, 5, 5, 5, 5}},
                      // Tall and thin: corners far to the left and right of
                      // the box, beside its rows and above and below them.
                      Case{"TallThin", {2, 60, -2, -60}}),
    vorn::test::CaseName());

TEST(MissingCorners, RandomChainsAgreeWithTheTriples)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> segs(2, 10), len(-4, 4);
    for (int round = 0; round < 60; ++round) {
        std::vector<int> lengths(static_cast<std::size_t>(segs(rng)));
        for (int& l : lengths) {
            l = len(rng);
        }
        const std::vector<CP> points = PointsOf(lengths);
        const std::map<Key, std::uint64_t> expected = BruteForce(points);
        for (const CornerMethod method : kMethods) {
            CornerOptions options;
            options.threads = 2;
            options.method = method;
            ASSERT_TRUE(FindsTheExpected(points, options, expected)) << "round " << round;
        }
    }
}

// Clusters of points far apart along a flat box: the area where a corner may
// lie (as far above and below the box as the box is wide) has more cells
// than 32 bits count, its buckets are wider than a table, and sorted.
TEST(MissingCorners, FarApartClustersAgreeWithTheTriples)
{
    std::vector<CP> points;
    for (const int cx : {0, 25000, 50000}) {
        for (int dx = 0; dx < 3; ++dx) {
            for (int dy = 0; dy < 3; ++dy) {
                if ((dx + dy + cx / 25000) % 3 != 1) {  // not every cell: more halves
                    points.emplace_back(cx + dx, dy);
                }
            }
        }
    }
    const std::map<Key, std::uint64_t> expected = BruteForce(points);
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(),
                            [](const auto& e) { return e.first.second > 40000; }));
    for (const CornerMethod method : kMethods) {
        for (const CornerTally tally : {CornerTally::Automatic, CornerTally::Table}) {
            for (const unsigned threads : {1u, 3u}) {
                CornerOptions options;
                options.threads = threads;
                options.method = method;
                options.tally = tally;
                ASSERT_TRUE(FindsTheExpected(points, options, expected));
            }
        }
    }
}

// Every ordered pair of distinct points as the side from A to B of the square
// on its left: C = B + r and D = A + r; a half-square when C is a point and
// D is not. Quadratic, for loops of a few hundred points.
std::map<Key, std::uint64_t> PairReference(const std::vector<CP>& points)
{
    std::set<std::pair<long long, long long>> set;
    for (const CP& p : points) {
        set.emplace(p.x, p.y);
    }
    const std::vector<std::pair<long long, long long>> d(set.begin(), set.end());
    std::map<Key, std::uint64_t> count;
    for (const auto& a : d) {
        for (const auto& b : d) {
            if (a == b) {
                continue;
            }
            const long long rx = -(b.second - a.second), ry = b.first - a.first;
            if (set.count({b.first + rx, b.second + ry}) != 0 &&
                set.count({a.first + rx, a.second + ry}) == 0) {
                ++count[{a.second + ry, a.first + rx}];
            }
        }
    }
    return count;
}

// Closed random walks of a few hundred points, some in a big box and some
// crowded (by the pairs with both tallies, the vector and the portable loop,
// and by the runs; one thread and several): the same corners, counts and
// order as the pairs give.
TEST(MissingCorners, EveryWayGivesWhatThePairsGive)
{
    std::mt19937 rng(17);
    for (int round = 0; round < 24; ++round) {
        const int maxLength = round % 3 == 0 ? 40 : round % 3 == 1 ? 6 : 2;
        std::uniform_int_distribution<int> len(1, maxLength), sign(0, 1);
        std::vector<int> lengths;
        long long x = 0, y = 0, total = 0;
        while (total < 250 + 20 * round) {
            const int l = len(rng) * (sign(rng) != 0 ? 1 : -1);
            lengths.push_back(l);
            (lengths.size() % 2 == 1 ? x : y) += l;
            total += l < 0 ? -l : l;
        }
        if (lengths.size() % 2 == 1) {
            lengths.push_back(0);
        }
        lengths.push_back(static_cast<int>(-x));  // back to the origin
        lengths.push_back(static_cast<int>(-y));
        const std::vector<CP> points = PointsOf(lengths);
        const std::map<Key, std::uint64_t> expected = PairReference(points);
        for (const CornerMethod method : {CornerMethod::Pairs, CornerMethod::Segments}) {
            for (const CornerTally tally :
                 {CornerTally::Automatic, CornerTally::Table, CornerTally::Sort}) {
                struct Loop {
                    bool portable;
                    CornerLookup lookup;
                };
                for (const Loop loop :
                     {Loop{false, CornerLookup::Automatic}, Loop{true, CornerLookup::Automatic},
                      Loop{false, CornerLookup::Columns}, Loop{true, CornerLookup::Columns}}) {
                    const bool portable = loop.portable;
                    // The tallies and the loops are the pairs' own.
                    if (method == CornerMethod::Segments &&
                        (tally != CornerTally::Automatic || portable ||
                         loop.lookup != CornerLookup::Automatic)) {
                        continue;
                    }
                    for (const unsigned threads : {1u, 3u}) {
                        CornerOptions options;
                        options.threads = threads;
                        options.method = method;
                        options.tally = tally;
                        options.portable = portable;
                        options.lookup = loop.lookup;
                        ASSERT_TRUE(FindsTheExpected(points, options, expected))
                            << "round " << round;
                    }
                }
            }
        }
    }
}

// Loops with runs long enough to be taken a point and a run at a time (by
// the pairs), with short ones beside them, closed or open, crossing or going
// back over themselves, and chains of runs up columns whose corners fall at
// the edges of the tables: the same corners as the pairs one by one give,
// by every method and tally.
TEST(MissingCorners, LongRunsGiveWhatThePairsGive)
{
    struct Loop {
        const char* name;
        std::vector<int> lengths;
    };
    const Loop loops[] = {
        {"StaircaseWithLongSides",
         {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,   10,
          10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, -140, -140}},
        {"NotchedRectangle", {140, 20, -60, 10, -20, -10, -60, -20}},
        {"CombWithLongBack", {150, 7, -2, -5, -2, 5, -2, -5, -2, 5, -142, -7}},
        {"OpenChain", {150, 3, -2, 3, 2, 3}},
        {"CrossesItself", {150, 20, -20, -40, 140, 40}},
        {"GoesBackOverItself", {150, 0, -100, 5}},
        {"Spiral", {130, 130, -132, -132, 134, 134}},
        // Vertical sides far apart for their height: the other corners of
        // their diagonals lie far above and below the box.
        {"WideFlatRectangle", {400, 30, -400, -30}},
        // Open chains of column runs, some of whose missing corners up a
        // column lie beyond the top of the tables of counts, or beside them.
        {"CornersAboveTheTables", {-66, 46, 40, -51, 48, 54}},
        {"CornersBesideTheTables", {58, -45, -48, 49, 49, 58, -76, -45}},
        // And chains whose pairs of column runs reach just below, or just
        // above, the rows where a column's stretches are read as they are.
        {"StretchesBelowTheColumns", {69, -108, -143, -114, 268, 114}},
        {"StretchesAboveTheColumns", {-190, 24, 262, 53, -4, 57, -260, -32}},
    };
    for (const Loop& loop : loops) {
        const std::vector<CP> points = PointsOf(loop.lengths);
        const std::map<Key, std::uint64_t> expected = PairReference(points);
        ASSERT_FALSE(expected.empty()) << loop.name;
        for (const CornerMethod method : kMethods) {
            for (const CornerTally tally : {CornerTally::Table, CornerTally::Sort}) {
                for (const CornerLookup lookup : kLookups) {
                    for (const unsigned threads : {1u, 3u}) {
                        CornerOptions options;
                        options.threads = threads;
                        options.method = method;
                        options.tally = tally;
                        options.lookup = lookup;
                        ASSERT_TRUE(FindsTheExpected(points, options, expected)) << loop.name;
                    }
                }
            }
        }
    }
}

// An x-monotone loop whose top and bottom edges are random walks of steps
// up to maxStep, within limit of the middle, from (0, 0) along the bottom.
std::vector<int> RaggedLoop(int width, int maxStep, int limit)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> step(-maxStep, maxStep);
    std::vector<int> top(static_cast<std::size_t>(width)), bottom(top.size());
    int t = 10, b = -10;
    for (std::size_t x = 0; x < top.size(); ++x) {
        t = std::clamp(t + step(rng), 1, limit);
        b = std::clamp(b + step(rng), -limit, -1);
        top[x] = t;
        bottom[x] = b;
    }
    std::vector<int> lengths;
    for (std::size_t x = 0; x < bottom.size(); ++x) {
        lengths.push_back(1);
        lengths.push_back(x + 1 < bottom.size() ? bottom[x + 1] - bottom[x]
                                                : top.back() - bottom.back());
    }
    for (std::size_t x = top.size(); x-- > 0;) {
        lengths.push_back(-1);
        lengths.push_back(x > 0 ? top[x - 1] - top[x] : bottom.front() - top.front());
    }
    return lengths;
}

// Loops in boxes big for their points, one rich in half-squares for its
// box (where the tables pay even so, as a part of the work judges) and one
// poor in them: every tally gives the list that the sort gives.
TEST(MissingCorners, EveryTallyOfABigBoxGivesTheSameList)
{
    for (const std::vector<int>& lengths : {RaggedLoop(100, 14, 120), RaggedLoop(300, 2, 40)}) {
        const std::vector<CP> points = PointsOf(lengths);
        CornerOptions sorted;
        sorted.method = CornerMethod::Pairs;
        sorted.tally = CornerTally::Sort;
        sorted.threads = 1;
        const std::vector<MissingCorner> expected = FindMissingCorners(points, sorted);
        ASSERT_GT(expected.size(), 1000u);
        for (const CornerTally tally : {CornerTally::Automatic, CornerTally::Table}) {
            for (const unsigned threads : {1u, 3u}) {
                CornerOptions options;
                options.method = CornerMethod::Pairs;
                options.tally = tally;
                options.threads = threads;
                const std::vector<MissingCorner> corners = FindMissingCorners(points, options);
                const std::string label =
                    std::to_string(points.size()) + " points, " + Described(options);
                ASSERT_EQ(corners.size(), expected.size()) << label;
                for (std::size_t i = 0; i < corners.size(); ++i) {
                    ASSERT_EQ(corners[i].x, expected[i].x) << label;
                    ASSERT_EQ(corners[i].y, expected[i].y) << label;
                    ASSERT_EQ(corners[i].halfSquares, expected[i].halfSquares) << label;
                }
            }
        }
    }
}

// Inside or outside, against an upward ray across the horizontal steps (the
// other axis than the one InsideLoop uses) and against known interiors.
bool InsideByUpwardRay(const std::vector<CP>& points, long long x, long long y)
{
    int crossings = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const CP& a = points[i - 1];
        const CP& b = points[i];
        if (a.y == b.y && a.y > y && std::min(a.x, b.x) == x) {
            ++crossings;
        }
    }
    return crossings % 2 == 1;
}

TEST(MissingCorners, InsideOrOutsideOfKnownInteriors)
{
    struct Known {
        const char* name;
        std::vector<int> lengths;
        bool (*inside)(long long x, long long y);
    };
    const Known known[] = {
        {"Rectangle",
         {6, 4, -6, -4},
         [](long long x, long long y) { return x > 0 && x < 6 && y > 0 && y < 4; }},
        // The L of cells [0, 4] x [0, 2] and [0, 2] x [2, 4].
        {"L",
         {4, 2, -2, 2, -2, -4},
         [](long long x, long long y) {
             return x > 0 && y > 0 && ((x < 4 && y < 2) || (x < 2 && y < 4));
         }},
        // A square with a slot cut into it from the right: a turn inwards
        // and out again, as a spiral's arm makes.
        {"Slot", {6, 2, -4, 2, 4, 2, -6, -6}, nullptr},
    };
    for (const Known& k : known) {
        const std::vector<CP> points = PointsOf(k.lengths);
        const std::vector<MissingCorner> corners = FindMissingCorners(points);
        ASSERT_FALSE(corners.empty()) << k.name;
        const std::vector<bool> inside = InsideLoop(points, corners);
        std::size_t in = 0;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const bool expected = k.inside != nullptr
                                      ? k.inside(corners[i].x, corners[i].y)
                                      : InsideByUpwardRay(points, corners[i].x, corners[i].y);
            EXPECT_EQ(inside[i], expected)
                << k.name << " at " << corners[i].x << ' ' << corners[i].y;
            if (inside[i]) {
                ++in;
            }
        }
        EXPECT_GT(in, 0u) << k.name;
        EXPECT_LT(in, corners.size()) << k.name;
    }
}

TEST(MissingCorners, ComponentsOfAHandMadeSet)
{
    // Row by row (y, then x): a bar of three, an island, an L of three that
    // touches the bar only at a diagonal, and one point left out of the set.
    const std::vector<std::pair<long long, long long>> yx = {{0, 0}, {0, 1}, {0, 2}, {0, 5},
                                                             {1, 3}, {1, 4}, {2, 3}, {2, 9}};
    std::vector<MissingCorner> corners;
    for (const auto& [y, x] : yx) {
        corners.push_back(MissingCorner{x, y, 1});
    }
    std::vector<bool> member(corners.size(), true);
    member[7] = false;
    EXPECT_EQ(ComponentSizes(corners, member), (std::vector<std::size_t>{3, 3, 1}));
    member.assign(corners.size(), false);
    EXPECT_TRUE(ComponentSizes(corners, member).empty());
}

}  // namespace
