// The bound on the squares of one search: past it the list stops as a leading
// part of the whole one and the search answers as stopped, whatever the
// thread count; at or under it nothing changes.
#include "squares/CarreFunctions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The points of a rectilinear chain from (0, 0), as the walk lists them.
std::vector<CP> Points(const std::vector<int>& lengths)
{
    std::vector<CP> points;
    std::vector<std::size_t> hits;
    bool valid = false;
    EXPECT_EQ(ListLatticePoints(lengths, points, hits, valid), WalkStatus::Ok);
    return points;
}

void ExpectLeadingPart(const std::vector<CSQ>& part, const std::vector<CSQ>& whole)
{
    ASSERT_LE(part.size(), whole.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
        ASSERT_EQ(part[i].A, whole[i].A) << i;
        ASSERT_EQ(part[i].B, whole[i].B) << i;
        ASSERT_EQ(part[i].C, whole[i].C) << i;
        ASSERT_EQ(part[i].D, whole[i].D) << i;
    }
}

class SquareBound : public ::testing::TestWithParam<unsigned> {};

TEST_P(SquareBound, PastTheBoundTheListStopsAsALeadingPart)
{
    // A comb of teeth two units apart: many squares between the teeth.
    std::vector<int> lengths;
    for (int t = 0; t < 40; ++t) {
        lengths.insert(lengths.end(), {2, 30, 2, -30});
    }
    lengths.push_back(-160);
    lengths.push_back(-1);
    lengths.push_back(0);
    const std::vector<CP> points = Points(lengths);

    SearchOptions unbounded;
    unbounded.maxSquares = 0;
    unbounded.threads = GetParam();
    unbounded.chunkPairs = 1 << 12;  // many chunks, so threads share them
    std::vector<CSQ> whole;
    ASSERT_TRUE(MakeSquareList(points, whole, unbounded));
    ASSERT_GT(whole.size(), 200u);

    SearchOptions bounded = unbounded;
    bounded.maxSquares = 100;
    std::vector<CSQ> part;
    EXPECT_FALSE(MakeSquareList(points, part, bounded));
    EXPECT_EQ(part.size(), 100u);
    ExpectLeadingPart(part, whole);

    // A bound the loop stays within changes nothing.
    bounded.maxSquares = whole.size();
    EXPECT_TRUE(MakeSquareList(points, part, bounded));
    EXPECT_EQ(part.size(), whole.size());
    ExpectLeadingPart(part, whole);
}

INSTANTIATE_TEST_SUITE_P(Threads, SquareBound, ::testing::Values(1u, 4u));

}  // namespace
