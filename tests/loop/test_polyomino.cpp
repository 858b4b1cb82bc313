// Polyomino loops: exactly the segments asked for, closed without a closing
// segment, never touching themselves, every length one a file holds, the same
// loop for the same seed; the refused counts; a growth stopped by its
// progress callback.
#include "ChainHelpers.h"

#include "loop/LacetFile.h"
#include "loop/Polyomino.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

using vorn::test::QuietTrace;

struct LoopCase {
    long long n;
    std::uint64_t seed;
};

// The walk of the lengths from (0, 0) visits every lattice point once and
// comes back to (0, 0) at its very end; segments alternate axes and none is
// empty or longer than a file's byte holds.
std::string CheckSimpleClosed(const std::vector<int>& lengths)
{
    std::set<std::pair<long long, long long>> seen{{0, 0}};
    long long x = 0;
    long long y = 0;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        const int len = lengths[k];
        if (len == 0 || std::abs(len) > vorn::kMaxStoredLength) {
            return "segment " + std::to_string(k) + " has the length " + std::to_string(len);
        }
        const int step = len > 0 ? 1 : -1;
        for (int i = 0; i < std::abs(len); ++i) {
            (k % 2 == 0 ? x : y) += step;
            const bool last = k + 1 == lengths.size() && i + 1 == std::abs(len);
            if (last) {
                if (x != 0 || y != 0) {
                    return "the walk ends at (" + std::to_string(x) + ", " + std::to_string(y) +
                           ")";
                }
            } else if (!seen.insert({x, y}).second) {
                return "segment " + std::to_string(k) + " meets (" + std::to_string(x) + ", " +
                       std::to_string(y) + ") again";
            }
        }
    }
    return {};
}

TEST(PolyominoLengths, ExactCountsClosedSimpleAndValidForTheUpdate)
{
    QuietTrace quiet;
    const LoopCase cases[] = {
        {4, 0},    {4, 9},    {6, 1},     {8, 2},     {10, 3},           {12, 77},
        {14, 5},   {16, 6},   {30, 7},    {64, 8},    {100, 12345},      {250, 9},
        {1000, 1}, {1000, 2}, {4096, 10}, {6, ~0ull}, {100, 1ull << 63},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE("n " + std::to_string(c.n) + ", seed " + std::to_string(c.seed));
        const std::vector<int> lengths = vorn::PolyominoLengths(c.n, c.seed);
        ASSERT_EQ(static_cast<long long>(lengths.size()), c.n);
        EXPECT_EQ(CheckSimpleClosed(lengths), "");

        // Through the editor's update: closed as it is, valid.
        Lacet loop;
        vorn::ReplaceChain(loop, lengths, false);
        loop.UpDateLacet();
        EXPECT_TRUE(loop.Valide);
        EXPECT_EQ(GetLacetSize(&loop), c.n) << "no closing segment added";
        std::size_t k = 0;
        for (Ligne* l = loop.pFirst; l != nullptr; l = l->pNext, ++k) {
            ASSERT_LT(k, lengths.size());
            EXPECT_FALSE(l->AutoAdded);
            EXPECT_EQ(l->Length, lengths[k]);
            EXPECT_EQ(l->hWnd, nullptr);
        }
    }
}

TEST(PolyominoLengths, TheSameSeedGivesTheSameLoopAndOtherSeedsOthers)
{
    for (long long n : {12LL, 40LL, 500LL, 3000LL}) {
        std::set<std::vector<int>> loops;
        for (std::uint64_t seed : {1ull, 2ull, 3ull, 1000ull}) {
            const std::vector<int> first = vorn::PolyominoLengths(n, seed);
            EXPECT_EQ(vorn::PolyominoLengths(n, seed), first) << n << " " << seed;
            loops.insert(first);
        }
        EXPECT_EQ(loops.size(), 4u) << "four seeds, four loops of " << n;
    }
}

TEST(PolyominoLengths, RefusesCountsItCannotMake)
{
    const std::pair<long long, const char*> cases[] = {
        {3, "3 is below 4"}, {0, "0 is below 4"},   {-8, "-8 is below 4"},
        {5, "5 is odd"},     {1001, "1001 is odd"}, {vorn::kMaxPolyominoSegments + 2, "is above"},
    };
    for (const auto& [n, text] : cases) {
        EXPECT_NE(vorn::PolyominoCountError(n).find(text), std::string::npos)
            << n << ": " << vorn::PolyominoCountError(n);
        EXPECT_THROW(vorn::PolyominoLengths(n, 1), std::invalid_argument) << n;
    }
    for (long long n : {4LL, 6LL, vorn::kMaxPolyominoSegments}) {
        EXPECT_EQ(vorn::PolyominoCountError(n), "") << n;
    }
}

TEST(PolyominoLengths, TheProgressCallbackSeesTheCountGrowAndCanStopIt)
{
    std::vector<long long> seen;
    const auto stopped = vorn::PolyominoLengths(200000, 4, [&](long long segments) {
        seen.push_back(segments);
        return seen.size() < 3;
    });
    EXPECT_FALSE(stopped.has_value());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_LT(seen[2], 200000);

    // Answering true all the way gives the loop made without a callback.
    const auto whole = vorn::PolyominoLengths(2000, 4, [](long long) { return true; });
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(*whole, vorn::PolyominoLengths(2000, 4));
}

}  // namespace
