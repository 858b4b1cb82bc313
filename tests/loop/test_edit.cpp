// Inserting and removing segments, on loops that are not shown: the chain
// that results after the update, and the segments that survive.
#include "ChainHelpers.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

namespace {

using looptest::At;
using looptest::AutoMarks;
using looptest::Build;
using looptest::LinkProblems;
using vorn::ChainLengths;
using vorn::test::QuietTrace;

// One edit and the chain it must leave. `autoFrom` and `autoFromAfter` give the index of the first
// segment marked as added by the closing, and -1 means that none is marked; `at` is the index of
// the segment edited.
struct EditCase {
    const char* name;
    std::vector<int> before;
    int autoFrom;
    int at;
    std::vector<int> after;  // after the update, closing segments included
    int autoFromAfter;
};

// The marks run from `autoFrom` to the end of the chain: size 6 with 4 marks the last two, and -1
// marks none.
std::vector<bool> Marks(std::size_t size, int autoFrom)
{
    std::vector<bool> marks(size, false);
    for (std::size_t i = 0; i < size; ++i) {
        marks[i] = autoFrom >= 0 && static_cast<int>(i) >= autoFrom;
    }
    return marks;
}

class Insert : public ::testing::TestWithParam<EditCase> {};

// The expected chain includes what the update adds, since the edit runs the update itself.
TEST_P(Insert, ChainAfterTheUpdate)
{
    const EditCase& c = GetParam();
    Lacet lacet;
    Build(lacet, c.before, c.autoFrom);
    QuietTrace quiet;
    At(lacet, c.at)->Ajouter();
    EXPECT_EQ(ChainLengths(lacet), c.after);
    EXPECT_EQ(AutoMarks(lacet), Marks(c.after.size(), c.autoFromAfter));
    EXPECT_EQ(LinkProblems(lacet), "");
}

// A segment longer than one unit gives a unit to the new segment two places on, which has its
// direction, and the next old segment likewise: 3, 2 becomes 2, 1, 1, 1, so both sums stay as they
// were. Units are not shortened, so 1, -1 grows to 1, -1, 1, -1 and needs -2, 2 to close. After
// the last segment nothing is shortened: 3, 2, 1, 1 sums to 4 one way and 3 the other, hence -4,
// -3.
INSTANTIATE_TEST_SUITE_P(
    Cases, Insert,
    ::testing::Values(
        EditCase{"AfterLastThenClosed", {3, 2}, -1, 1, {3, 2, 1, 1, -4, -3}, 4},
        EditCase{"AtFirstOfClosedStaysClosed", {3, 2, -3, -2}, -1, 0, {2, 1, 1, 1, -3, -2}, -1},
        EditCase{"UnitLengthsUnchanged", {1, -1}, -1, 0, {1, -1, 1, -1, -2, 2}, 4},
        EditCase{"ZeroFromAMergeBecomesOne", {0, -2}, -1, 0, {1, -1, -1, -1}, -1},
        EditCase{"OnlySegment", {2}, -1, 0, {2, 1, 1}, -1},
        EditCase{"InsideNegativeNeighbour", {-3, 2, 3, -2}, -1, 1, {-3, 1, 1, 1, 2, -2}, -1}),
    vorn::test::CaseName());

TEST(Insert, AfterLastTheSecondNewSegmentIsLastAndMadeFirst)
{
    Lacet lacet;
    Build(lacet, {3, 2});
    Ligne* s = lacet.pLast;
    // Capturing starts after the loop is built, so the lines of its own segments do not shift the
    // indexes used below.
    vorn::test::TraceCapture trace;
    s->Ajouter();
    // Made in this order: T2 (after S, nothing after it), then T1 between.
    const auto lines = trace.Lines();
    ASSERT_GE(lines.size(), 4u);
    Ligne* t1 = s->pNext;
    Ligne* t2 = t1->pNext;
    std::ostringstream first, second;
    // A line holds the loop, the segment before, the segment after and the length; the 0 stands
    // for no segment after.
    first << static_cast<const void*>(&lacet) << " " << static_cast<const void*>(s) << " 0 1";
    second << static_cast<const void*>(&lacet) << " " << static_cast<const void*>(s) << " "
           << static_cast<const void*>(t2) << " 1";
    EXPECT_EQ(lines[1], first.str());
    EXPECT_EQ(lines[3], second.str());
}

TEST(Insert, KeepsTheActiveSegment)
{
    Lacet lacet;
    Build(lacet, {3, 2, -3, -2});
    lacet.SetActive(lacet.pFirst);
    QuietTrace quiet;
    lacet.pFirst->Ajouter();
    EXPECT_EQ(lacet.GetActive(), lacet.pFirst);
    // The loop is not shown, so the new segment has no window yet.
    EXPECT_EQ(lacet.pFirst->pNext->hWnd, nullptr);
}

class Remove : public ::testing::TestWithParam<EditCase> {};

TEST_P(Remove, ChainAfterTheUpdate)
{
    const EditCase& c = GetParam();
    Lacet lacet;
    Build(lacet, c.before, c.autoFrom);
    lacet.SetActive(At(lacet, c.at));
    QuietTrace quiet;
    At(lacet, c.at)->Supprimer();
    EXPECT_EQ(ChainLengths(lacet), c.after);
    EXPECT_EQ(AutoMarks(lacet), Marks(c.after.size(), c.autoFromAfter));
    // Not shown, so no window took the focus: the removed segment must not
    // stay active.
    EXPECT_EQ(lacet.GetActive(), nullptr);
    EXPECT_EQ(LinkProblems(lacet), "");
}

// Removing inside the chain adds the segment after to the one before: 3 and -3 give 0, and the sum
// stops at INT_MAX or INT_MIN instead of wrapping. Removing an end merges nothing; 2, -3, -2 then
// needs a closing 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, Remove,
    ::testing::Values(EditCase{"FirstMirrorsTheRest", {3, 2, -3, -2}, -1, 0, {2, -3, -2, 3}, 3},
                      EditCase{"SecondMergesIntoZero", {3, 2, -3, -2}, -1, 1, {0, -2}, -1},
                      EditCase{"LastThenClosedAgain", {3, 2, -3, -2}, -1, 3, {3, 2, -3, -2}, 3},
                      EditCase{"OnlySegment", {5}, -1, 0, {}, -1},
                      EditCase{"UnitLengthsMerge", {1, -1, 1, -1}, -1, 1, {2, -1}, -1},
                      EditCase{"MergeBeforeClosingSegment", {2, 1, -2, -1}, 3, 1, {0, -1}, 1},
                      EditCase{"MergeSaturatesHigh", {INT_MAX, 1, 5, 1}, -1, 1, {INT_MAX, 1}, -1},
                      EditCase{"MergeSaturatesLow", {INT_MIN, 1, -5, 1}, -1, 1, {INT_MIN, 1}, -1}),
    vorn::test::CaseName());

TEST(Remove, InsideKeepsTheSegmentBeforeAndDropsTheOneAfter)
{
    Lacet lacet;
    Build(lacet, {3, 2, -3, -2, 4, 1});
    // Both are taken before the removal, because the indexes shift afterwards.
    Ligne* p = At(lacet, 0);
    Ligne* m = At(lacet, 3);
    QuietTrace quiet;
    At(lacet, 1)->Supprimer();
    EXPECT_EQ(lacet.pFirst, p);
    EXPECT_EQ(p->pNext, m);
    EXPECT_EQ(m->pPrev, p);
}

TEST(Remove, MergedNeighbourThatWasActiveIsForgotten)
{
    Lacet lacet;
    Build(lacet, {3, 2, -3, -2});
    // This segment is merged away although it is not the one removed, so keeping it active would
    // leave a pointer to a segment no longer in the chain.
    lacet.SetActive(At(lacet, 2));  // N of the removal below
    QuietTrace quiet;
    At(lacet, 1)->Supprimer();
    EXPECT_EQ(lacet.GetActive(), nullptr);
    EXPECT_EQ(LinkProblems(lacet), "");
}

TEST(Remove, ActiveElsewhereIsKept)
{
    Lacet lacet;
    Build(lacet, {3, 2, -3, -2, 1, 1});
    Ligne* kept = At(lacet, 4);
    lacet.SetActive(kept);
    QuietTrace quiet;
    At(lacet, 1)->Supprimer();
    EXPECT_EQ(lacet.GetActive(), kept);
}

TEST(Update, RebuildsPointsAndSquares)
{
    Lacet lacet;
    Build(lacet, {2, 1, -2});
    QuietTrace quiet;
    lacet.UpDateLacet();
    // The lengths 2 and -2 cancel, and the 1 left over is closed by -1.
    EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{2, 1, -2, -1}));
    EXPECT_TRUE(lacet.Valide);
    EXPECT_EQ(lacet.ListCarre.size(), 2u);  // the two unit squares of a 2 x 1 rectangle
}

}  // namespace
