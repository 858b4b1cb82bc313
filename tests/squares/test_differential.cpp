// The fast walk and search against the literal ones, on many random chains
// and point arrays and on shapes chosen to be hard: long straight runs,
// tight spirals, fully covered rectangles, chains that touch themselves or
// come back to the origin, zero-length segments and repeated points.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "squares/CarreFunctions.h"
#include "tests/squares/SquaresTestUtil.h"
#include "tests/support/CaseName.h"
#include "tests/support/ReferenceSquares.h"

namespace {

using vorn::reference::ReferenceListPoints;
using vorn::reference::ReferenceMakeSquareList;

// One way to run the search: thread count, chunk size (small ones make the
// threads really share a small search) and lookup method.
struct SearchRun {
    unsigned threads;
    std::size_t chunk;
    SearchIndex index;

    SearchOptions Options() const
    {
        SearchOptions o;
        o.threads = threads;
        o.chunkPairs = chunk;
        o.index = index;
        return o;
    }
    friend std::ostream& operator<<(std::ostream& os, const SearchRun& r)
    {
        return os << "threads " << r.threads << " chunk " << r.chunk << " index "
                  << static_cast<int>(r.index);
    }
};

const std::vector<SearchRun>& Runs()
{
    static const std::vector<SearchRun> runs = {
        {1, 0, SearchIndex::Automatic}, {2, 5, SearchIndex::Automatic},
        {5, 2, SearchIndex::Vector},    {3, 9, SearchIndex::VectorRanks},
        {1, 3, SearchIndex::Portable},  {2, 6, SearchIndex::PortableRanks},
        {2, 8, SearchIndex::Sparse},    {3, 5, SearchIndex::PortableSparse},
        {2, 3, SearchIndex::Hash},      {0, 0, SearchIndex::Automatic},
    };
    return runs;
}

// Compares one chain: walk, then search with several thread counts and
// chunk sizes small enough that the threads really share the work.
void CheckChain(const std::vector<int>& lengths, const std::string& label,
                const std::vector<SearchRun>& runs = Runs())
{
    std::vector<CP> refPoints, points;
    std::vector<std::size_t> refHits, hits;
    bool refValid = false, valid = true;
    ReferenceListPoints(lengths, refPoints, refHits, refValid);
    ASSERT_EQ(WalkStatus::Ok, ListLatticePoints(lengths, points, hits, valid)) << label;
    ASSERT_EQ(refPoints, points) << label;
    ASSERT_EQ(refHits, hits) << label;
    ASSERT_EQ(refValid, valid) << label;

    std::vector<CSQ> expected;
    ReferenceMakeSquareList(refPoints, expected);
    for (const SearchRun& run : runs) {
        std::vector<CSQ> squares;
        ASSERT_TRUE(MakeSquareList(points, squares, run.Options())) << label;
        ASSERT_TRUE(SameSquareLists(expected, squares)) << label << ' ' << run;
    }
}

std::string Describe(const std::vector<int>& lengths)
{
    std::string s = "lengths";
    for (int l : lengths) {
        s += ' ' + std::to_string(l);
    }
    return s;
}

TEST(Differential, RandomChains)
{
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> segs(0, 14);
    std::uniform_int_distribution<int> len(-4, 4);
    for (int round = 0; round < 2000; ++round) {
        std::vector<int> lengths(static_cast<std::size_t>(segs(rng)));
        for (int& l : lengths) {
            l = len(rng);
        }
        // Close about half of them through the origin, as the automatic
        // closing would, so that the origin stands twice.
        if (round % 2 == 0 && lengths.size() >= 2) {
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
        }
        // Every chain on one thread, and in turn on each of the other ways.
        const std::size_t other = 1 + static_cast<std::size_t>(round) % (Runs().size() - 1);
        CheckChain(lengths, Describe(lengths), {Runs()[0], Runs()[other]});
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Fewer, longer chains: several hundred points, so that the search works
// through many blocks of candidates and skips some.
TEST(Differential, LongerRandomChains)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> len(-10, 10);
    for (int round = 0; round < 12; ++round) {
        std::vector<int> lengths(20);
        for (int& l : lengths) {
            l = len(rng);
        }
        CheckChain(lengths, Describe(lengths));
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Random arrays of points from a small box, in any order and with many
// repeats: the search must not rely on the points forming a chain.
TEST(Differential, RandomPointArrays)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> count(0, 40);
    std::uniform_int_distribution<int> coord(-3, 3);
    for (int round = 0; round < 1000; ++round) {
        std::vector<CP> points(static_cast<std::size_t>(count(rng)));
        for (CP& p : points) {
            p = CP(coord(rng), coord(rng));
        }
        std::vector<CSQ> expected;
        ReferenceMakeSquareList(points, expected);
        const std::size_t other = 1 + static_cast<std::size_t>(round) % (Runs().size() - 1);
        for (const SearchRun& run : {Runs()[0], Runs()[other]}) {
            std::vector<CSQ> squares;
            ASSERT_TRUE(MakeSquareList(points, squares, run.Options()));
            ASSERT_TRUE(SameSquareLists(expected, squares)) << "round " << round << ' ' << run;
        }
    }
}

std::vector<int> Spiral(int turns)
{
    std::vector<int> lengths;
    for (int k = 1; k <= turns; ++k) {
        const int sign = (k % 2) ? 1 : -1;
        lengths.push_back(sign * k);
        lengths.push_back(sign * k);
    }
    return lengths;
}

// Back and forth over a w x h rectangle, covering every point of it, then
// home along the first column.
std::vector<int> Snake(int w, int h)
{
    std::vector<int> lengths;
    for (int row = 0; row < h; ++row) {
        lengths.push_back((row % 2) ? -w : w);
        lengths.push_back(1);
    }
    lengths.back() = 0;
    return lengths;
}

struct Adversarial {
    const char* name;
    std::vector<int> lengths;
};

void PrintTo(const Adversarial& c, std::ostream* os)
{
    *os << c.name;
}

class AdversarialChain : public ::testing::TestWithParam<Adversarial> {};

TEST_P(AdversarialChain, MatchesTheLiteralAlgorithms)
{
    CheckChain(GetParam().lengths, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Differential, AdversarialChain,
    ::testing::Values(Adversarial{"LongStraightRun", {150}},
                      Adversarial{"LongThinRectangle", {60, 1, -60, -1}},
                      Adversarial{"BackAndForthOnOneLine", {20, 0, -20, 0, 20, 0, -20}},
                      Adversarial{"TightSpiral", Spiral(9)},
                      Adversarial{"SpiralBackToStart",
                                  [] {
                                      auto l = Spiral(6);
                                      l.push_back(3);
                                      l.push_back(3);
                                      return l;
                                  }()},
                      Adversarial{"CoveredRectangle", Snake(7, 8)},
                      Adversarial{"CoveredSquareTwice",
                                  [] {
                                      auto l = Snake(6, 7);
                                      l.back() = -6;
                                      auto again = Snake(6, 7);
                                      l.insert(l.end(), again.begin(), again.end());
                                      return l;
                                  }()},
                      Adversarial{"OriginRevisitedOften",
                                  {1, 1, -1, -1, 2, 2, -2, -2, 3, 3, -3, -3, -1, -1, 1, 1}},
                      Adversarial{"TouchesItself", {4, 2, -2, -2, -2, 3, 1, -3}},
                      Adversarial{"ZeroLengthEverywhere", {0, 3, 0, 0, 3, 0, -3, -3, 0, 0, 0}},
                      Adversarial{"BigSquareLoop", {12, 12, -12, -12}},
                      Adversarial{"BigSparseSquare", {40, 40, -40, -40}},
                      Adversarial{"WideFlatLoop", {70, 3, -70, -3}},
                      Adversarial{"Staircase", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -5, -5}},
                      Adversarial{"NegativeQuadrant", {-5, -4, 2, 1, 3, 3}}),
    vorn::test::CaseName());

// A point array big enough for many chunks: every point of a 30 x 30 grid.
std::vector<CP> Grid(int side)
{
    std::vector<CP> points;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            points.emplace_back(x, y);
        }
    }
    return points;
}

// The pair search's progress (in pairs of points); a grid's rows are long
// runs, which the search by segments would otherwise take.
SearchOptions StoppingAtCall(int stopAt, int& calls, unsigned threads)
{
    SearchOptions options;
    options.method = SearchMethod::Pairs;
    options.threads = threads;
    options.chunkPairs = 5000;
    options.progress = [stopAt, &calls, lastDone = std::size_t{0}](std::size_t done,
                                                                   std::size_t total) mutable {
        EXPECT_GE(done, lastDone);
        EXPECT_LE(done, total);
        lastDone = done;
        return ++calls < stopAt;
    };
    return options;
}

// On one thread the stop is exact: the chunks before it, none after.
TEST(Progress, StoppingKeepsALeadingPartInOrder)
{
    const std::vector<CP> points = Grid(30);
    std::vector<CSQ> full;
    ASSERT_TRUE(MakeSquareList(points, full));
    int calls = 0;
    std::vector<CSQ> part;
    EXPECT_FALSE(MakeSquareList(points, part, StoppingAtCall(3, calls, 1)));
    EXPECT_EQ(3, calls);
    ASSERT_LT(part.size(), full.size());
    ASSERT_FALSE(part.empty());
    const std::vector<CSQ> head(full.begin(), full.begin() + static_cast<long>(part.size()));
    EXPECT_TRUE(SameSquareLists(head, part));
}

// With several threads the others may finish what they hold, or even all of
// it, before the stop is seen; the list is still a leading part, and whole
// when the search says it ran to the end.
TEST(Progress, StoppingSeveralThreadsKeepsALeadingPart)
{
    const std::vector<CP> points = Grid(30);
    std::vector<CSQ> full;
    ASSERT_TRUE(MakeSquareList(points, full));
    int calls = 0;
    std::vector<CSQ> part;
    const bool complete = MakeSquareList(points, part, StoppingAtCall(1, calls, 4));
    EXPECT_GE(calls, 1);
    ASSERT_LE(part.size(), full.size());
    if (complete) {
        EXPECT_EQ(full.size(), part.size());
    }
    const std::vector<CSQ> head(full.begin(), full.begin() + static_cast<long>(part.size()));
    EXPECT_TRUE(SameSquareLists(head, part));
}

TEST(Progress, RunToTheEndReportsAllTheWork)
{
    const std::vector<CP> points = Grid(12);
    std::vector<CSQ> full;
    ASSERT_TRUE(MakeSquareList(points, full));
    SearchOptions options;
    options.method = SearchMethod::Pairs;
    options.threads = 3;
    options.chunkPairs = 100;
    std::size_t lastDone = 0, lastTotal = 0;
    options.progress = [&](std::size_t done, std::size_t total) {
        lastDone = done;
        lastTotal = total;
        return true;
    };
    std::vector<CSQ> squares;
    EXPECT_TRUE(MakeSquareList(points, squares, options));
    EXPECT_EQ(144u * 143u / 2u, lastTotal);
    EXPECT_TRUE(SameSquareLists(full, squares));
}

}  // namespace
