// The automatic closing: which closing segments a chain gets, keeps or loses.
#include "ChainHelpers.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using looptest::AutoMarks;
using looptest::Build;
using looptest::LinkProblems;
using vorn::ChainLengths;
using vorn::test::QuietTrace;

// Lengths alternate between the axes, with even indices horizontal and odd ones vertical, so a
// chain closes when each of the two sums is 0.
struct ClosingCase {
    const char* name;
    std::vector<int> before;
    int autoFrom;  // closing segments of the chain before, from this index (-1: none)
    std::vector<int> after;
    int autoFromAfter;
};

// The plain TESTs named Closing do not use this fixture; gtest keeps them apart because the table
// runs under the prefix Cases.
class Closing : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(Closing, ChainAfterTheClosing)
{
    const ClosingCase& c = GetParam();
    Lacet lacet;
    Build(lacet, c.before, c.autoFrom);
    // Build's own silencer ended when it returned, and AutoEnd traces each segment it creates.
    QuietTrace quiet;
    // True is expected in every case, also where the chain is too short or stays open.
    EXPECT_TRUE(AutoEnd(&lacet));
    EXPECT_EQ(ChainLengths(lacet), c.after);
    std::vector<bool> marks(c.after.size(), false);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        // Closing segments are always a tail of the chain, so one index describes all the marks.
        marks[i] = c.autoFromAfter >= 0 && static_cast<int>(i) >= c.autoFromAfter;
    }
    EXPECT_EQ(AutoMarks(lacet), marks);
    EXPECT_EQ(LinkProblems(lacet), "");
}

// Old closing segments are left out of the sums. {2, 1, -1, 2} sums to 1 and 3, so it gets -1 and
// -3. After an odd run only a vertical can follow: {2, 1, -1} still has 1 horizontally and stays
// open. An even run needs both sums nonzero, as a closing segment of length 0 is not made. Sums
// clamp to the int range, and a sum of INT_MIN is closed by INT_MAX because its negation does not
// fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Closing,
    ::testing::Values(
        ClosingCase{"TwoSegmentsUntouched", {3, 2}, -1, {3, 2}, -1},
        ClosingCase{"TwoWithClosingUntouched", {1, 5}, 1, {1, 5}, 1},
        ClosingCase{"OneSegmentUntouched", {4}, -1, {4}, -1},
        ClosingCase{"OddRunGetsOneVertical", {2, 1, -2}, -1, {2, 1, -2, -1}, 3},
        ClosingCase{"EvenRunGetsTwo", {2, 1, -1, 2}, -1, {2, 1, -1, 2, -1, -3}, 4},
        ClosingCase{"TwoClosingAdjusted", {3, 1, -1, 2, -1, -3}, 4, {3, 1, -1, 2, -2, -3}, 4},
        ClosingCase{"ClosedButCrossing", {2, 1, -3, 2}, -1, {2, 1, -3, 2, 1, -3}, 4},
        ClosingCase{"OddRunWithXLeftOpen", {2, 1, -1, -1, -3}, 3, {2, 1, -1}, -1},
        ClosingCase{"EvenRunWithoutXLeftOpen", {2, 1, -2, 2, 4, 4}, 4, {2, 1, -2, 2}, -1},
        ClosingCase{"EvenRunWithoutYLeftOpen", {2, 1, -1, -1, 5}, 4, {2, 1, -1, -1}, -1},
        ClosingCase{"AlreadyClosedByTheUser", {1, 1, -1, -1}, -1, {1, 1, -1, -1}, -1},
        ClosingCase{"OneTooManyDropped", {1, 2, -1, -1, 1}, 3, {1, 2, -1, -2}, 3},
        ClosingCase{"OneClosingAdjusted", {2, 1, -2, 7}, 3, {2, 1, -2, -1}, 3},
        ClosingCase{"OneMissingCreated", {2, 1, 5}, 2, {2, 1, -2, -1}, 2},
        ClosingCase{"RemovalStopsAtFirst", {4, 4, 4}, 0, {4}, 0},
        ClosingCase{"SumsSaturateHigh",
                    {INT_MAX, 1, INT_MAX, 1},
                    -1,
                    {INT_MAX, 1, INT_MAX, 1, -INT_MAX, -2},
                    4},
        ClosingCase{
            "SumsSaturateLow", {INT_MIN, 1, -1, 1}, -1, {INT_MIN, 1, -1, 1, INT_MAX, -2}, 4},
        ClosingCase{"VerticalSumSaturates",
                    {0, INT_MIN, 0, -1, 0},
                    -1,
                    {0, INT_MIN, 0, -1, 0, INT_MAX},
                    5}),
    vorn::test::CaseName());

TEST(Closing, ExistingClosingSegmentsAreReusedInPlace)
{
    Lacet lacet;
    Build(lacet, {2, 1, -1, 2});
    QuietTrace quiet;
    AutoEnd(&lacet);
    // Kept to compare identity later: equal lengths alone would not tell an adjusted segment from
    // a replaced one.
    Ligne* h = lacet.pLast->pPrev;
    Ligne* v = lacet.pLast;
    // The horizontal sum goes from 1 to 2, so the closing -1 must become -2 while -3 stays.
    lacet.pFirst->Length = 3;
    AutoEnd(&lacet);
    EXPECT_EQ(lacet.pLast, v);
    EXPECT_EQ(lacet.pLast->pPrev, h);
    EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{3, 1, -1, 2, -2, -3}));
}

TEST(Closing, FormerClosingSegmentKeptWhenOneIsMissing)
{
    Lacet lacet;
    Build(lacet, {2, 1, 5}, 2);
    Ligne* former = lacet.pLast;
    QuietTrace quiet;
    AutoEnd(&lacet);
    // The marked 5 sits at an even index, so it becomes the horizontal -2 and the new vertical -1
    // is appended behind it.
    EXPECT_EQ(lacet.pLast->pPrev, former);
    EXPECT_EQ(former->Length, -2);
}

TEST(Closing, NewClosingSegmentsHaveNoWindow)
{
    Lacet lacet;
    Build(lacet, {2, 1, -1, 2});
    QuietTrace quiet;
    AutoEnd(&lacet);
    EXPECT_EQ(lacet.pLast->hWnd, nullptr);
    EXPECT_EQ(lacet.pLast->pPrev->hWnd, nullptr);
}

TEST(Closing, RemovedActiveSegmentClearsActive)
{
    Lacet lacet;
    Build(lacet, {2, 1, -1, -1, -3}, 3);
    // The active segment is the second closing one; both are removed because {2, 1, -1} cannot be
    // closed by one vertical.
    lacet.SetActive(lacet.pLast);
    QuietTrace quiet;
    AutoEnd(&lacet);
    EXPECT_EQ(lacet.GetActive(), nullptr);
    EXPECT_EQ(LinkProblems(lacet), "");
}

TEST(Closing, ActiveSegmentThatStaysIsKept)
{
    Lacet lacet;
    Build(lacet, {2, 1, -1, -1, -3}, 3);
    // This is the vertical 1 of the user's part, which the same removal does not reach.
    Ligne* user = lacet.pFirst->pNext;
    lacet.SetActive(user);
    QuietTrace quiet;
    AutoEnd(&lacet);
    EXPECT_EQ(lacet.GetActive(), user);
}

TEST(Closing, OnlyCreatedSegmentsPrintTheirTrace)
{
    Lacet lacet;
    Build(lacet, {2, 1, -1, 2});
    {
        vorn::test::TraceCapture trace;
        AutoEnd(&lacet);
        EXPECT_EQ(trace.Lines().size(), 4u);  // two segments, two lines each
    }
    {
        // A fresh capture, so the lines of the first closing are not counted; changing lengths in
        // place constructs nothing and prints nothing.
        vorn::test::TraceCapture trace;
        lacet.pFirst->Length = 3;
        AutoEnd(&lacet);
        EXPECT_EQ(trace.Text(), "");
    }
}

}  // namespace
