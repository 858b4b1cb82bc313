// The loop and segment model: construction, linking, trace lines, counting
// and destroying the chain.
#include "ChainHelpers.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

namespace {

using looptest::Build;
using looptest::LinkProblems;
using vorn::ChainLengths;
using vorn::test::TraceCapture;

// Exercises a loop and its segment chain directly, from the values a new loop holds to the state
// left once its chain is destroyed. Tests build a chain from signed lengths, act on it, then read
// the public fields or walk the links to see what changed. Trace output counts as behaviour here:
// a capture is opened after the neighbouring segments exist, so that it holds the text of the
// segment under test alone. The helper below writes addresses through a stream, to give expected
// trace lines the same form as the printed ones.
std::string Pointer(const void* p)
{
    std::ostringstream out;
    out << p;
    return out.str();
}

TEST(LacetModel, NewLoopHasTheInitialValues)
{
    Lacet lacet;
    EXPECT_TRUE(lacet.ListCarre.empty());
    EXPECT_TRUE(lacet.ListLigne.empty());
    EXPECT_EQ(lacet.pFirst, nullptr);
    EXPECT_EQ(lacet.pLast, nullptr);
    EXPECT_EQ(lacet.pActive, nullptr);
    EXPECT_EQ(lacet.HandleParent, nullptr);
    EXPECT_FALSE(lacet.HideLignes);
    EXPECT_TRUE(lacet.HideCarre);
    EXPECT_FALSE(lacet.LockCarre);
    EXPECT_FALSE(lacet.Valide);
    EXPECT_EQ(lacet.CurrentCarre, 0);
    EXPECT_EQ(lacet.UnitX, 50);
    EXPECT_EQ(lacet.UnitY, -50);
}

// The one-argument constructor neither prints nor links, unlike the four-argument one, so tests
// can use it for neighbours without disturbing a capture. Its length starts at 1, not 0.
TEST(LacetModel, FreeSegmentIsSilentAndUnlinked)
{
    Lacet lacet;
    TraceCapture trace;
    Ligne ligne(&lacet);
    EXPECT_EQ(trace.Text(), "");
    EXPECT_EQ(ligne.pPrev, nullptr);
    EXPECT_EQ(ligne.pNext, nullptr);
    EXPECT_EQ(ligne.LacetOwner(), &lacet);
    EXPECT_EQ(ligne.hWnd, nullptr);
    EXPECT_FALSE(ligne.AutoAdded);
    EXPECT_FALSE(ligne.Collapsed);
    EXPECT_EQ(ligne.Length, 1);
}

// Pairs the length passed in with the length stored. Zero is the one tabled value that changes,
// becoming 1; negative lengths, down to INT_MIN, are stored as given.
struct ConstructorCase {
    const char* name;
    int length;
    int expectedLength;
};

class FourArgumentConstructor : public ::testing::TestWithParam<ConstructorCase> {};

TEST_P(FourArgumentConstructor, PrintsTwoLinesAndKeepsTheLengthArgument)
{
    const ConstructorCase& c = GetParam();
    Lacet lacet;
    Ligne prev(&lacet);
    Ligne next(&lacet);
    // The neighbours start out linked to each other, so the checks below prove that the
    // constructor redirects both sides to the inserted segment.
    prev.pNext = &next;
    next.pPrev = &prev;
    TraceCapture trace;
    Ligne* ligne = new Ligne(&lacet, &prev, &next, c.length);
    const auto lines = trace.Lines();
    // Stops the test on a wrong line count, because the indexing below would otherwise read past
    // the end.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Ligne::Ligne(Lacet*, Ligne*, Ligne*, int)");
    // The trace shows the argument, not the stored value: for the Zero case this line ends in 0
    // although Length becomes 1.
    EXPECT_EQ(lines[1], Pointer(&lacet) + " " + Pointer(&prev) + " " + Pointer(&next) + " " +
                            std::to_string(c.length));
    EXPECT_EQ(ligne->Length, c.expectedLength);
    EXPECT_EQ(ligne->pPrev, &prev);
    EXPECT_EQ(ligne->pNext, &next);
    EXPECT_EQ(prev.pNext, ligne);
    EXPECT_EQ(next.pPrev, ligne);
    EXPECT_EQ(ligne->hWnd, nullptr);
    EXPECT_FALSE(ligne->AutoAdded);
    EXPECT_FALSE(ligne->Collapsed);
    delete ligne;
}

INSTANTIATE_TEST_SUITE_P(Lengths, FourArgumentConstructor,
                         ::testing::Values(ConstructorCase{"Zero", 0, 1},
                                           ConstructorCase{"Positive", 3, 3},
                                           ConstructorCase{"Negative", -7, -7},
                                           ConstructorCase{"Lowest", INT_MIN, INT_MIN}),
                         vorn::test::CaseName());

TEST(LacetModel, NullNeighboursPrintAsZero)
{
    Lacet lacet;
    TraceCapture trace;
    Ligne ligne(&lacet, nullptr, nullptr, 2);
    const auto lines = trace.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The zeros are spelled out rather than made with Pointer(nullptr), as the text a stream gives
    // for a null pointer depends on the standard library.
    EXPECT_EQ(lines[1], Pointer(&lacet) + " 0 0 2");
}

// The constructor updates the previous segment's link but never the loop's pLast, so whoever
// appends must call SetLast. Until then pLast still names the segment of length 5 while the chain
// already runs on to 3.
TEST(LacetModel, ConstructorLinksAfterPrevAndLeavesLastAlone)
{
    Lacet lacet;
    Build(lacet, {2, 5});
    Ligne* oldLast = lacet.pLast;
    {
        vorn::test::QuietTrace quiet;
        Ligne* added = new Ligne(&lacet, oldLast, nullptr, 3);
        EXPECT_EQ(oldLast->pNext, added);
        EXPECT_EQ(added->pPrev, oldLast);
        EXPECT_EQ(added->pNext, nullptr);
        EXPECT_EQ(lacet.pLast, oldLast);
        lacet.SetLast(added);
    }
    EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{2, 5, 3}));
    EXPECT_EQ(LinkProblems(lacet), "");
}

TEST(LacetModel, SizeCountsTheChain)
{
    Lacet lacet;
    EXPECT_EQ(GetLacetSize(&lacet), 0);
    Build(lacet, {1});
    EXPECT_EQ(GetLacetSize(&lacet), 1);
    Build(lacet, {1, 2, -3, 4});  // in place of the first chain
    // Segments are counted, not their lengths or signs: 1, 2, -3, 4 gives 4.
    EXPECT_EQ(GetLacetSize(&lacet), 4);
}

TEST(LacetModel, DestroyingAnEmptyLoopOnlyClearsThePointers)
{
    Lacet lacet;
    lacet.UnitX = 35;
    lacet.Valide = true;
    DestroyLacet(&lacet);
    EXPECT_EQ(lacet.pFirst, nullptr);
    EXPECT_EQ(lacet.pLast, nullptr);
    EXPECT_EQ(lacet.pActive, nullptr);
    EXPECT_EQ(lacet.UnitX, 35);
    EXPECT_TRUE(lacet.Valide);
}

TEST(LacetModel, DestroyingKeepsListsFlagsUnitsAndStart)
{
    Lacet lacet;
    Build(lacet, {1, 1, -1, -1});
    lacet.SetStart(12, 34);
    lacet.UnitX = 70;
    lacet.UnitY = -70;
    lacet.HideLignes = true;
    // Fills the loop with results that must outlive the chain: 1, 1, -1, -1 returns to the start,
    // giving one square and Valide set.
    GenererListPoints(&lacet);
    ASSERT_EQ(lacet.ListCarre.size(), 1u);
    // Gives pActive a real segment, so that the null check after destruction shows it was cleared.
    lacet.SetActive(lacet.pFirst->pNext);

    DestroyLacet(&lacet);

    EXPECT_EQ(lacet.pFirst, nullptr);
    EXPECT_EQ(lacet.pLast, nullptr);
    EXPECT_EQ(lacet.GetActive(), nullptr);
    EXPECT_EQ(GetLacetSize(&lacet), 0);
    // The squares of the destroyed chain stay until the next update.
    EXPECT_EQ(lacet.ListCarre.size(), 1u);
    EXPECT_EQ(lacet.StartX, 12);
    EXPECT_EQ(lacet.StartY, 34);
    EXPECT_EQ(lacet.UnitX, 70);
    EXPECT_TRUE(lacet.HideLignes);
    EXPECT_TRUE(lacet.Valide);
}

TEST(LacetModel, NoDestroyedSegmentStaysInTheHitList)
{
    Lacet lacet;
    // The walk goes (2,0), (2,2), (1,2), then down to (1,-1), crossing the first segment at (1,0).
    // That fourth segment is the hit, and the fifth gives it a successor, which the unlinking
    // below dereferences.
    Build(lacet, {2, 2, -1, -3, 1});
    GenererListPoints(&lacet);
    ASSERT_EQ(lacet.ListLigne.size(), 1u);
    // The hitting segment goes on its own (as the closing drops one)...
    Ligne* hit = lacet.ListLigne.front();
    Ligne* before = hit->pPrev;
    // Both neighbours are joined around the segment before it is deleted, so the chain holds no
    // pointer to freed memory when it is destroyed later.
    before->pNext = hit->pNext;
    hit->pNext->pPrev = before;
    delete hit;
    // Deleting a segment also takes it out of its loop's hit list, which would otherwise keep a
    // dangling pointer.
    EXPECT_TRUE(lacet.ListLigne.empty());
    // ... and with the whole chain.
    DestroyLacet(&lacet);
    Build(lacet, {2, 2, -1, -3});
    GenererListPoints(&lacet);
    ASSERT_FALSE(lacet.ListLigne.empty());
    DestroyLacet(&lacet);
    // Unlike the squares, which are plain results, the hit list points at segments, so it must be
    // empty once they are gone.
    EXPECT_TRUE(lacet.ListLigne.empty());
}

TEST(LacetModel, AccessorsStoreAndLoad)
{
    Lacet lacet;
    Build(lacet, {1, 2});
    Ligne* first = lacet.pFirst;
    Ligne* last = lacet.pLast;
    lacet.SetStart(-5, 9);
    EXPECT_EQ(lacet.StartX, -5);
    EXPECT_EQ(lacet.StartY, 9);
    // An arbitrary number serves as the handle, since only storing and loading are tested; it is
    // reset to null right after.
    auto handle = reinterpret_cast<HWND>(static_cast<std::intptr_t>(0x1234));
    lacet.SetHandleParent(handle);
    EXPECT_EQ(lacet.GetHandleParent(), handle);
    lacet.SetHandleParent(nullptr);
    lacet.SetActive(last);
    EXPECT_EQ(lacet.GetActive(), last);
    // The setters store the pointer without relinking anything. First and last are therefore put
    // back before LinkProblems looks at the chain.
    lacet.SetFirst(last);
    EXPECT_EQ(lacet.GetFirst(), last);
    lacet.SetFirst(first);
    lacet.SetLast(first);
    EXPECT_EQ(lacet.GetLast(), first);
    lacet.SetLast(last);
    EXPECT_EQ(LinkProblems(lacet), "");
}

TEST(LacetModel, SilencedTraceWritesNothing)
{
    Lacet lacet;
    std::ostringstream out;
    SetTraceStream(&out);
    SetTraceEnabled(false);
    {
        // The inner scope makes both construction and destruction happen while tracing is off.
        Ligne ligne(&lacet, nullptr, nullptr, 4);
    }
    SetTraceEnabled(true);
    // The stream is detached before `out` leaves scope, so the trace keeps no pointer to a dead
    // local.
    SetTraceStream(nullptr);
    EXPECT_EQ(out.str(), "");
}

TEST(LacetModel, SaturatedArithmetic)
{
    EXPECT_EQ(vorn::AddSaturated(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(vorn::AddSaturated(INT_MIN, -1), INT_MIN);
    // Opposite extremes add up to -1, which fits in an int, so nothing is clamped.
    EXPECT_EQ(vorn::AddSaturated(INT_MAX, INT_MIN), -1);
    EXPECT_EQ(vorn::AddSaturated(3, -5), -2);
    // The true result would be one more than INT_MAX, so it is clamped; negating INT_MAX fits and
    // stays exact.
    EXPECT_EQ(vorn::NegateSaturated(INT_MIN), INT_MAX);
    EXPECT_EQ(vorn::NegateSaturated(INT_MAX), -INT_MAX);
    EXPECT_EQ(vorn::NegateSaturated(-4), 4);
}

}  // namespace
