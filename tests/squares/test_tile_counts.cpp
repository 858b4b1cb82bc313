// The occupancy counts that the search prunes its blocks with: a rectangle
// said to hold no point must hold none, whatever the tiles' size and however
// the rectangle reaches past the box.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "squares/PointIndex.h"

namespace {

using vorn::squares_detail::TileCounts;

struct Points {
    std::vector<std::uint32_t> X, Y;
    std::uint32_t w = 0, h = 0;
};

Points RandomPoints(std::uint32_t w, std::uint32_t h, std::size_t count, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    Points p;
    p.w = w;
    p.h = h;
    for (std::size_t i = 0; i < count; ++i) {
        p.X.push_back(static_cast<std::uint32_t>(rng() % w));
        p.Y.push_back(static_cast<std::uint32_t>(rng() % h));
    }
    return p;
}

bool Holds(const Points& p, std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1)
{
    for (std::size_t i = 0; i < p.X.size(); ++i) {
        if (p.X[i] >= x0 && p.X[i] <= x1 && p.Y[i] >= y0 && p.Y[i] <= y1) {
            return true;
        }
    }
    return false;
}

struct BoxCase {
    std::uint32_t w, h;
    std::size_t points;
};

class TileCountsTest : public testing::TestWithParam<BoxCase> {};

// Never "empty" where a point lies; and on boxes small enough for tiles of
// one cell, exact both ways.
TEST_P(TileCountsTest, NeverDismissesARectangleThatHoldsAPoint)
{
    const BoxCase c = GetParam();
    const Points p = RandomPoints(c.w, c.h, c.points, c.w * 7919u + c.h);
    TileCounts counts;
    counts.Build(p.X.data(), p.Y.data(), p.X.size(), p.w, p.h);
    ASSERT_TRUE(counts.Built());
    // Boxes this small get tiles of one cell.
    const bool exact = (std::uint64_t{c.w} + 1) * (c.h + 1) <= 1024;
    std::mt19937 rng(c.points);
    const auto coordinate = [&rng](std::uint32_t side) {
        // From well before the box to well past it.
        return static_cast<std::int64_t>(rng() % (3 * side + 3)) - static_cast<std::int64_t>(side) -
               1;
    };
    int dismissed = 0;
    for (int k = 0; k < 4000; ++k) {
        std::int64_t x0 = coordinate(c.w), x1 = coordinate(c.w);
        std::int64_t y0 = coordinate(c.h), y1 = coordinate(c.h);
        if (k % 3 == 0) {
            x1 = x0 + static_cast<std::int64_t>(rng() % 4);  // small ones, as the blocks make
            y1 = y0 + static_cast<std::int64_t>(rng() % 4);
        }
        const bool holds = Holds(p, x0, x1, y0, y1);
        const bool any = counts.Any(x0, x1, y0, y1);
        if (holds) {
            ASSERT_TRUE(any) << "x " << x0 << ".." << x1 << " y " << y0 << ".." << y1;
        } else if (exact) {
            ASSERT_FALSE(any) << "x " << x0 << ".." << x1 << " y " << y0 << ".." << y1;
        }
        dismissed += any ? 0 : 1;
    }
    // A check that dismisses nothing would pass the test above.
    EXPECT_GT(dismissed, 100);
}

INSTANTIATE_TEST_SUITE_P(Boxes, TileCountsTest,
                         testing::Values(BoxCase{1, 1, 1}, BoxCase{5, 3, 4}, BoxCase{40, 40, 30},
                                         BoxCase{127, 129, 200}, BoxCase{1000, 1000, 400},
                                         BoxCase{4096, 17, 300}, BoxCase{3, 5000, 100}));

TEST(TileCounts, EmptyAndReversedRangesHoldNothing)
{
    const std::vector<std::uint32_t> X = {0, 2}, Y = {0, 1};
    TileCounts counts;
    counts.Build(X.data(), Y.data(), X.size(), 3, 2);
    EXPECT_TRUE(counts.Any(0, 0, 0, 0));
    EXPECT_TRUE(counts.Any(2, 2, 1, 1));
    EXPECT_FALSE(counts.Any(1, 0, 0, 1));    // x1 < x0
    EXPECT_FALSE(counts.Any(0, 2, 1, 0));    // y1 < y0
    EXPECT_FALSE(counts.Any(3, 9, 0, 1));    // right of the box
    EXPECT_FALSE(counts.Any(-5, -1, 0, 1));  // left of it
    EXPECT_FALSE(counts.Any(0, 2, 2, 7));    // above it
    EXPECT_FALSE(counts.Any(1, 1, 0, 1));    // the empty column between
    EXPECT_TRUE(counts.Any(-100, 100, -100, 100));
}

}  // namespace
