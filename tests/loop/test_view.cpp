// Fitting a loop to an area of its window: every lattice point inside with
// the margin, the largest unit that does it, and unit 1 centred on the
// loop's middle when even that is too big.
#include "ChainHelpers.h"

#include "loop/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using looptest::Build;
using vorn::test::QuietTrace;

struct Pixel {
    long long x, y;
};

// Every lattice point of the chain, as pixels of the view.
std::vector<Pixel> Pixels(const Lacet& lacet, const vorn::LoopView& v)
{
    std::vector<Pixel> out;
    long long x = 0;
    long long y = 0;
    bool horizontal = true;
    out.push_back({v.startX + v.unit * x, v.startY - v.unit * y});
    for (const Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext) {
        const int step = l->Length < 0 ? -1 : 1;
        for (int k = 0; k != l->Length; k += step) {
            (horizontal ? x : y) += step;
            out.push_back({v.startX + v.unit * x, v.startY - v.unit * y});
        }
        horizontal = !horizontal;
    }
    return out;
}

bool AllInside(const std::vector<Pixel>& pixels, int width, int height)
{
    const int m = vorn::kFitMargin;
    return std::all_of(pixels.begin(), pixels.end(), [&](const Pixel& p) {
        return p.x >= m && p.x <= width - m && p.y >= m && p.y <= height - m;
    });
}

struct FitCase {
    const char* name;
    std::vector<int> lengths;
    int width, height;
};

TEST(FitView, EveryLatticePointInsideWithTheMarginAtTheLargestUnit)
{
    const FitCase cases[] = {
        {"unit square in a wide window", {1, 1, -1, -1}, 800, 500},
        {"unit square in a tall window", {1, 1, -1, -1}, 300, 900},
        {"wide rectangle", {40, 3, -40, -3}, 640, 400},
        {"tall rectangle", {2, 90, -2, -90}, 640, 400},
        {"left and below the origin", {-7, -5, 3, 9, 4, -4}, 500, 500},
        {"a staircase", {3, 2, 3, 2, 3, 2, -9, -6}, 1024, 700},
        {"a window of odd sizes", {5, 7, -5, -7}, 333, 217},
        {"just the margin wide", {10, 10, -10, -10}, 2 * 30 + 10, 2 * 30 + 10},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        QuietTrace quiet;
        Lacet lacet;
        Build(lacet, c.lengths);
        const vorn::LoopView v = vorn::FitView(lacet, c.width, c.height);
        ASSERT_GE(v.unit, 1);
        EXPECT_TRUE(AllInside(Pixels(lacet, v), c.width, c.height));
        // One more pixel per unit would not fit, wherever the start went.
        long long minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (const Pixel& p : Pixels(lacet, vorn::LoopView{1, 0, 0})) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        const long long room =
            std::min((c.width - 2 * vorn::kFitMargin) / std::max(1LL, maxX - minX),
                     (c.height - 2 * vorn::kFitMargin) / std::max(1LL, maxY - minY));
        EXPECT_EQ(v.unit, std::min<long long>(room, vorn::kMaxFitUnit));
        // The view shows what it fitted.
        lacet.UnitX = v.unit;
        lacet.UnitY = -v.unit;
        lacet.SetStart(v.startX, v.startY);
        EXPECT_TRUE(vorn::ViewShowsLoop(lacet, c.width, c.height));
        DestroyLacet(&lacet);
    }
}

TEST(FitView, CentresTheLoop)
{
    QuietTrace quiet;
    Lacet lacet;
    Build(lacet, {4, 2, -4, -2});
    const vorn::LoopView v = vorn::FitView(lacet, 600, 400);
    // 4 x 2 units in 540 x 340 pixels: 135 pixels a unit, the box centred.
    EXPECT_EQ(v.unit, 135);
    EXPECT_EQ(v.startX, (600 - 4 * 135) / 2);
    EXPECT_EQ(v.startY, (400 - 2 * 135) / 2 + 2 * 135);
}

TEST(FitView, TooBigEvenAtUnitOneIsCentredOnItsMiddle)
{
    QuietTrace quiet;
    Lacet lacet;
    Build(lacet, {1000, 600, -1000, -600});
    const vorn::LoopView v = vorn::FitView(lacet, 400, 300);
    EXPECT_EQ(v.unit, 1);
    // The middle of the loop, (500, 300), on the middle of the area.
    EXPECT_EQ(v.startX + 500, 200);
    EXPECT_EQ(v.startY - 300, 150);
    lacet.UnitX = 1;
    lacet.UnitY = -1;
    lacet.SetStart(v.startX, v.startY);
    EXPECT_FALSE(vorn::ViewShowsLoop(lacet, 400, 300));
}

TEST(FitView, AnEmptyChainKeepsItsUnitAndCentresTheOrigin)
{
    Lacet lacet;
    lacet.UnitX = 35;
    const vorn::LoopView v = vorn::FitView(lacet, 300, 200);
    EXPECT_EQ(v.unit, 35);
    EXPECT_EQ(v.startX, 150);
    EXPECT_EQ(v.startY, 100);
}

TEST(ViewShowsLoop, TheMarginCounts)
{
    QuietTrace quiet;
    Lacet lacet;
    Build(lacet, {2, 2, -2, -2});
    lacet.UnitX = 50;
    lacet.UnitY = -50;
    // From (30, 130) to (130, 30): exactly the margin away from the edges.
    lacet.SetStart(30, 130);
    EXPECT_TRUE(vorn::ViewShowsLoop(lacet, 160, 160));
    EXPECT_FALSE(vorn::ViewShowsLoop(lacet, 159, 160));
    lacet.SetStart(29, 130);
    EXPECT_FALSE(vorn::ViewShowsLoop(lacet, 160, 160));
}

}  // namespace
