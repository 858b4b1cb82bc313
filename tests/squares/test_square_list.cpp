// The list of squares as ranks: what it reads back as corners, across the
// parts that a search on several threads leaves, and without a bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "squares/CarreFunctions.h"
#include "squares/SquareList.h"
#include "tests/squares/SquaresTestUtil.h"

namespace {

std::vector<CP> PointsOf(const std::vector<int>& lengths)
{
    std::vector<CP> points;
    std::vector<std::size_t> hits;
    bool valid = false;
    EXPECT_EQ(ListLatticePoints(lengths, points, hits, valid), WalkStatus::Ok);
    return points;
}

// A loop through every lattice point of an n x n box (n even): along the
// bottom row, up and down the columns ... as a serpentine of rows from x = 1,
// and home down the column x = 0.
std::vector<int> Serpentine(int n)
{
    std::vector<int> lengths = {n - 1};
    for (int row = 1; row < n; ++row) {
        lengths.push_back(1);
        lengths.push_back(row % 2 == 1 ? -(n - 2) : n - 2);
    }
    lengths.back() = -(n - 1);  // the top row (odd) runs on to x = 0
    lengths.push_back(-(n - 1));
    return lengths;
}

// Squares with corners among the points of an n x n box: a square in a box of
// side d (d by d cells) has d tilts, and such boxes fit (n - d)^2 ways.
std::uint64_t SquaresOfFullBox(std::uint64_t n)
{
    std::uint64_t count = 0;
    for (std::uint64_t d = 1; d < n; ++d) {
        count += (n - d) * (n - d) * d;
    }
    return count;
}

TEST(SquareList, ReadsBackTheSquaresItWasMadeOf)
{
    const std::vector<CSQ> squares = {Sq({0, 0}, {2, 0}, {2, 2}, {0, 2}),
                                      Sq({1, 0}, {2, 1}, {1, 2}, {0, 1}),
                                      Sq({0, 0}, {2, 0}, {2, 2}, {0, 2})};
    const SquareList list(squares);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(list.empty());
    EXPECT_TRUE(SameSquareLists(squares, list.ToVector()));
    // Every corner has one rank, shared by the squares that have it.
    EXPECT_EQ(list.Points().size(), 8u);
    EXPECT_EQ(list.RanksAt(0).A, list.RanksAt(2).A);
    EXPECT_TRUE(SameSquareLists({squares[1]}, {list[1]}));

    SquareList copy = list;
    SquareList other;
    EXPECT_TRUE(other.empty());
    other.swap(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_TRUE(SameSquareLists(squares, other.ToVector()));
    other.clear();
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(other.begin(), other.end());
}

// Several threads leave several parts; reading by index, by iteration and as
// ranks must agree with the one list that one thread makes.
TEST(SquareList, PartsReadAsOneList)
{
    const std::vector<CP> points = PointsOf(Serpentine(30));
    SearchOptions one;
    one.threads = 1;
    one.method = SearchMethod::Pairs;
    SquareList single;
    ASSERT_TRUE(MakeSquareList(points, single, one));
    ASSERT_EQ(single.size(), SquaresOfFullBox(30));

    SearchOptions many;
    many.method = SearchMethod::Pairs;
    many.threads = 8;
    many.chunkPairs = 997;  // many small parts
    SquareList parted;
    ASSERT_TRUE(MakeSquareList(points, parted, many));
    ASSERT_GT(parted.PartCount(), 8u);
    ASSERT_EQ(parted.size(), single.size());
    std::size_t i = 0;
    for (const CSQ& s : parted) {
        const CSQ at = parted[i];
        const CSQ expected = single[i];
        ASSERT_TRUE(SameSquareLists({expected}, {s})) << i;
        ASSERT_TRUE(SameSquareLists({expected}, {at})) << i;
        const SquareRanks r = parted.RanksAt(i);
        // Every point of this loop but its last is met once: a rank is a position.
        ASSERT_EQ(points[r.A], expected.A) << i;
        ++i;
    }
    EXPECT_EQ(i, single.size());
    std::size_t inParts = 0;
    for (std::size_t k = 0; k < parted.PartCount(); ++k) {
        EXPECT_FALSE(parted.Part(k).empty());
        inParts += parted.Part(k).size();
    }
    EXPECT_EQ(inParts, parted.size());
    // No spare room is kept: 16 bytes a square, and a little for the parts.
    EXPECT_LE(parted.SquareBytes(), parted.size() * 16 + parted.PartCount() * 64);
}

// Runs of parts of fewer than 256 squares are joined, each run into one part
// of its exact size; bigger parts stay as they are; the order is kept.
TEST(SquareList, SmallPartsAreJoinedInOrder)
{
    const std::vector<std::size_t> sizes = {3, 5, 300, 1, 2, 0, 7, 256, 255, 255, 4};
    const std::vector<std::size_t> joined = {8, 300, 10, 256, 514};
    auto points = std::make_shared<std::vector<CP>>();
    for (int i = 0; i < 4; ++i) {
        points->emplace_back(i, i * i);
    }
    std::vector<std::vector<SquareRanks>> parts;
    std::vector<SquareRanks> all;
    std::uint32_t n = 0;
    for (std::size_t size : sizes) {
        std::vector<SquareRanks> part;
        for (std::size_t k = 0; k < size; ++k, ++n) {
            part.push_back(SquareRanks{n % 4, (n / 4) % 4, (n / 16) % 4, (n / 64) % 4});
        }
        all.insert(all.end(), part.begin(), part.end());
        part.shrink_to_fit();  // as the search hands its parts over
        parts.push_back(std::move(part));
    }
    SquareList list;
    list.Assign(points, std::move(parts));
    ASSERT_EQ(list.size(), all.size());
    ASSERT_EQ(list.PartCount(), joined.size());
    for (std::size_t k = 0; k < joined.size(); ++k) {
        EXPECT_EQ(list.Part(k).size(), joined[k]) << k;
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        const SquareRanks r = list.RanksAt(i);
        ASSERT_EQ((std::vector<std::uint32_t>{r.A, r.B, r.C, r.D}),
                  (std::vector<std::uint32_t>{all[i].A, all[i].B, all[i].C, all[i].D}))
            << i;
    }
    EXPECT_EQ(list.StorageBytes(), all.size() * sizeof(SquareRanks));
    EXPECT_GT(list.SquareBytes(), list.StorageBytes());
}

// More squares than the editor's bound, and the list has every one of them:
// the serpentine through the 126 x 126 points of its box has 21,002,625.
TEST(SquareList, HoldsMoreThanTwoToTheTwentyFourSquares)
{
    const std::vector<CP> points = PointsOf(Serpentine(126));
    SearchOptions pairs;
    pairs.method = SearchMethod::Pairs;
    SquareList list;
    ASSERT_TRUE(MakeSquareList(points, list, pairs));
    ASSERT_GT(list.size(), std::size_t{1} << 24);
    EXPECT_EQ(list.size(), SquaresOfFullBox(126));
    // In list order: A by rank, then B by rank.
    SquareRanks previous = list.RanksAt(0);
    std::size_t outOfOrder = 0;
    for (std::size_t k = 0; k < list.PartCount(); ++k) {
        for (const SquareRanks& r : list.Part(k)) {
            outOfOrder += (r.A < previous.A || (r.A == previous.A && r.B < previous.B)) ? 1 : 0;
            previous = r;
        }
    }
    EXPECT_EQ(outOfOrder, 0u);
    const CSQ last = list[list.size() - 1];
    const CP r(-(last.B.y - last.A.y), last.B.x - last.A.x);
    EXPECT_EQ(last.C, CP(last.B.x + r.x, last.B.y + r.y));
    EXPECT_EQ(last.D, CP(last.A.x + r.x, last.A.y + r.y));
}

}  // namespace
