// The list in one block (SearchOptions::oneBlock): the same squares in the
// same order as the list in parts, for every thread count and size of the
// work's chunks, one part at most; bounded or stopped, a leading part of the
// whole list, as the list in parts is.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

#include "squares/CarreFunctions.h"
#include "squares/SquareList.h"
#include "tests/squares/SquaresTestUtil.h"

namespace {

std::vector<CP> Points(const std::vector<int>& lengths)
{
    std::vector<CP> points;
    std::vector<std::size_t> hits;
    bool valid = false;
    EXPECT_EQ(ListLatticePoints(lengths, points, hits, valid), WalkStatus::Ok);
    return points;
}

// The first `n` squares of `all` (n no more than its size).
std::vector<CSQ> FirstSquares(const std::vector<CSQ>& all, std::size_t n)
{
    return std::vector<CSQ>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
}

// A comb of `teeth` teeth two units apart: squares between every pair.
std::vector<int> Comb(int teeth, int height)
{
    std::vector<int> lengths;
    for (int t = 0; t < teeth; ++t) {
        lengths.insert(lengths.end(), {2, height, 2, -height});
    }
    lengths.push_back(-4 * teeth);
    return lengths;
}

std::vector<int> RandomChain(unsigned seed, int segments)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> len(-6, 6);
    std::vector<int> lengths(static_cast<std::size_t>(segments));
    for (int& l : lengths) {
        l = len(rng);
    }
    return lengths;
}

struct Way {
    unsigned threads;
    std::size_t chunkPairs;
};

struct Case {
    const char* name;
    std::vector<int> lengths;
};

class OneBlock : public ::testing::TestWithParam<Way> {
protected:
    static std::vector<Case> Cases()
    {
        return {{"unit square", {1, 1, -1, -1}}, {"no square", {5, 1}},
                {"comb", Comb(30, 20)},          {"crossing", {6, 3, -3, -6, 6, 2}},
                {"random", RandomChain(7, 60)},  {"random, longer", RandomChain(8, 200)}};
    }
};

TEST_P(OneBlock, ListsWhatThePartsList)
{
    for (const Case& c : Cases()) {
        const std::vector<CP> points = Points(c.lengths);
        SearchOptions parted;
        parted.threads = GetParam().threads;
        parted.chunkPairs = GetParam().chunkPairs;
        parted.method = SearchMethod::Pairs;
        SquareList inParts;
        ASSERT_TRUE(MakeSquareList(points, inParts, parted)) << c.name;

        SearchOptions whole = parted;
        whole.oneBlock = true;
        SquareList inOne;
        ASSERT_TRUE(MakeSquareList(points, inOne, whole)) << c.name;
        EXPECT_LE(inOne.PartCount(), 1u) << c.name;
        EXPECT_TRUE(SameSquareLists(inParts.ToVector(), inOne.ToVector())) << c.name;
        EXPECT_EQ(inParts.Points().size(), inOne.Points().size()) << c.name;
        // 16 bytes a square, and the room beyond the list given back (a
        // page of it at most).
        EXPECT_LE(inOne.SquareBytes(), inOne.size() * 16 + 4096 + 256) << c.name;
    }
}

TEST_P(OneBlock, PastTheBoundALeadingPartOfTheBound)
{
    const std::vector<CP> points = Points(Comb(40, 30));
    SearchOptions options;
    options.threads = GetParam().threads;
    options.chunkPairs = GetParam().chunkPairs;
    options.method = SearchMethod::Pairs;
    SquareList whole;
    ASSERT_TRUE(MakeSquareList(points, whole, options));
    ASSERT_GT(whole.size(), 300u);

    for (const std::size_t bound : {std::size_t{1}, std::size_t{100}, whole.size() - 1}) {
        SearchOptions bounded = options;
        bounded.oneBlock = true;
        bounded.maxSquares = bound;
        SquareList part;
        EXPECT_FALSE(MakeSquareList(points, part, bounded)) << bound;
        ASSERT_EQ(bound, part.size());
        EXPECT_EQ(1u, part.PartCount());
        const std::vector<CSQ> all = whole.ToVector();
        EXPECT_TRUE(SameSquareLists(FirstSquares(all, bound), part.ToVector())) << bound;
    }
    // A bound that the list just fits is no stop.
    SearchOptions exact = options;
    exact.oneBlock = true;
    exact.maxSquares = whole.size();
    SquareList all;
    EXPECT_TRUE(MakeSquareList(points, all, exact));
    EXPECT_EQ(whole.size(), all.size());
}

TEST_P(OneBlock, StoppedALeadingPart)
{
    const std::vector<CP> points = Points(Comb(40, 30));
    SearchOptions options;
    options.threads = GetParam().threads;
    options.chunkPairs = GetParam().chunkPairs;
    options.method = SearchMethod::Pairs;
    SquareList whole;
    ASSERT_TRUE(MakeSquareList(points, whole, options));

    SearchOptions stopping = options;
    stopping.oneBlock = true;
    int calls = 0;
    stopping.progress = [&calls](std::size_t, std::size_t) { return ++calls < 2; };
    SquareList part;
    const bool complete = MakeSquareList(points, part, stopping);
    ASSERT_LE(part.size(), whole.size());
    if (complete) {
        EXPECT_EQ(whole.size(), part.size());
    }
    const std::vector<CSQ> all = whole.ToVector();
    EXPECT_TRUE(SameSquareLists(FirstSquares(all, part.size()), part.ToVector()));
}

INSTANTIATE_TEST_SUITE_P(Ways, OneBlock,
                         ::testing::Values(Way{1, 0}, Way{1, 64}, Way{4, 0}, Way{4, 16}, Way{8, 1},
                                           Way{3, 5000}));

// A block's pages are kept for the next one: a small list, a bigger one
// after it, then a small one again read back right (the kept room grows or
// is cut to what the next search reserves).
TEST(OneBlockRoom, KeptRoomServesTheNextLists)
{
    const std::vector<std::vector<int>> loops = {
        Comb(5, 4), Comb(60, 40), {2, 2, -2, -2}, Comb(60, 40), Comb(3, 2)};
    for (const std::vector<int>& lengths : loops) {
        const std::vector<CP> points = Points(lengths);
        SearchOptions options;
        options.threads = 4;
        options.method = SearchMethod::Pairs;
        SquareList inParts;
        ASSERT_TRUE(MakeSquareList(points, inParts, options));
        options.oneBlock = true;
        SquareList inOne;
        ASSERT_TRUE(MakeSquareList(points, inOne, options));
        EXPECT_TRUE(SameSquareLists(inParts.ToVector(), inOne.ToVector()));
    }
}

// Two lists in one block alive at once: the second does not take the
// first's room.
TEST(OneBlockRoom, ListsAliveTogetherKeepTheirOwnSquares)
{
    const std::vector<CP> a = Points(Comb(20, 10));
    const std::vector<CP> b = Points(Comb(25, 15));
    SearchOptions options;
    options.oneBlock = true;
    options.method = SearchMethod::Pairs;
    SquareList first, second, third;
    ASSERT_TRUE(MakeSquareList(a, first, options));
    const std::vector<CSQ> before = first.ToVector();
    ASSERT_TRUE(MakeSquareList(b, second, options));
    first.clear();
    ASSERT_TRUE(MakeSquareList(a, third, options));
    EXPECT_TRUE(SameSquareLists(before, third.ToVector()));
    SquareList againB;
    options.oneBlock = false;
    ASSERT_TRUE(MakeSquareList(b, againB, options));
    EXPECT_TRUE(SameSquareLists(againB.ToVector(), second.ToVector()));
}

}  // namespace
