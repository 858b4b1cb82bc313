// The ranks found from a bitmap's cells: every cell answers the rank given to
// its point, and a cell without a point answers none, whatever the box's
// width against the bitmap's words and however full it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "squares/BitmapRanks.h"
#include "squares/PointIndex.h"

namespace {

using vorn::squares_detail::Bitmap;
using vorn::squares_detail::BitmapRanks;
using vorn::squares_detail::Box;

struct RanksCase {
    const char* name;
    std::int64_t minX, minY, w, h;
    double fill;  // the share of the cells drawn (with repeats)
};

class BitmapRanksTest : public testing::TestWithParam<RanksCase> {};

TEST_P(BitmapRanksTest, EveryCellAnswersTheRankOfItsPoint)
{
    const RanksCase c = GetParam();
    Box box;
    box.Add(c.minX, c.minY);
    box.Add(c.minX + c.w - 1, c.minY + c.h - 1);
    const std::uint64_t cells = box.Cells();
    std::mt19937 rng(static_cast<std::uint32_t>(c.w * 131 + c.h));
    const auto draws = static_cast<std::size_t>(static_cast<double>(cells) * c.fill);
    std::vector<std::pair<std::int64_t, std::int64_t>> points;
    for (std::size_t k = 0; k < draws; ++k) {
        points.emplace_back(
            c.minX + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(c.w)),
            c.minY + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(c.h)));
    }

    // As the search ranks them: the bitmap first, then the ranks by first
    // appearance.
    Bitmap bitmap(box);
    std::size_t distinct = 0;
    for (const auto& [x, y] : points) {
        const std::uint64_t i = bitmap.Index(x, y);
        if (!bitmap.Test(i)) {
            bitmap.Set(i);
            ++distinct;
        }
    }
    BitmapRanks ranks(bitmap, cells, distinct);
    ASSERT_EQ(ranks.Points(), distinct);
    std::map<std::uint64_t, std::int32_t> expected;
    std::int32_t next = 0;
    for (const auto& [x, y] : points) {
        const std::uint64_t i = bitmap.Index(x, y);
        std::int32_t& slot = ranks.RankOfSetCell(i);
        if (slot < 0) {
            slot = next;
            expected[i] = next;
            ++next;
        }
    }
    ASSERT_EQ(static_cast<std::size_t>(next), distinct);

    for (std::uint64_t i = 0; i < cells; ++i) {
        const auto it = expected.find(i);
        ASSERT_EQ(ranks.Find(i), it == expected.end() ? -1 : it->second) << "cell " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, BitmapRanksTest,
                         testing::Values(RanksCase{"OneCell", 0, 0, 1, 1, 1.0},
                                         RanksCase{"Empty", 0, 0, 40, 9, 0.0},
                                         RanksCase{"OneWordWide", -5, 3, 32, 20, 0.3},
                                         RanksCase{"RowsAcrossWords", 10, -7, 37, 61, 0.5},
                                         RanksCase{"ManyRunsOfWords", -300, -200, 513, 97, 0.2},
                                         RanksCase{"Full", 0, 0, 257, 33, 4.0},
                                         RanksCase{"Sparse", 7, 7, 1000, 300, 0.01},
                                         RanksCase{"TallThin", 0, 0, 3, 2000, 0.7}),
                         [](const testing::TestParamInfo<RanksCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
