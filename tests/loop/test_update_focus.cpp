// The update cycle seen from the document window, and the focus while
// segments are removed or the whole chain is destroyed on screen.
#include "WindowFixture.h"
#include "tests/support/CaseName.h"

namespace {

using looptest::At;
using looptest::AutoMarks;
using looptest::LinkProblems;
using looptest::LoopWindows;
using vorn::ChainLengths;

using UpdateShown = LoopWindows;
using Removal = LoopWindows;
using Destruction = LoopWindows;

TEST_F(UpdateShown, MessageComesFirstThenClosingThenRepaint)
{
    looptest::Build(lacet, {2, 1, -2});
    const int invalidationsBefore = host->invalidations(doc);
    lacet.UpDateLacet();
    ASSERT_EQ(Updates(), 1);
    EXPECT_EQ(docMessages[0].msg, WM_DOCMODIFIED);
    EXPECT_EQ(docMessages[0].wParam, 0u);
    EXPECT_EQ(docMessages[0].lParam, 1);
    // When the document heard of it, the closing had not run yet, nor the
    // repaint been asked for.
    EXPECT_EQ(docMessages[0].chainSize, 3);
    EXPECT_EQ(docMessages[0].invalidations, invalidationsBefore);
    EXPECT_EQ(GetLacetSize(&lacet), 4);
    EXPECT_GT(host->invalidations(doc), invalidationsBefore);
    EXPECT_TRUE(lacet.Valide);
}

TEST_F(UpdateShown, MessageIsSentEvenWhenNothingChanges)
{
    looptest::Build(lacet, {1, 1, -1, -1});
    lacet.UpDateLacet();
    lacet.UpDateLacet();
    ASSERT_EQ(Updates(), 2);
    EXPECT_EQ(docMessages[1].lParam, 1);
    EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{1, 1, -1, -1}));
}

TEST_F(UpdateShown, LoopThatIsNotShownRepaintsNothing)
{
    Lacet hidden;
    looptest::Build(hidden, {2, 1, -2});
    const int invalidations = host->invalidations(doc);
    hidden.UpDateLacet();
    EXPECT_EQ(host->invalidations(doc), invalidations);
    EXPECT_EQ(Updates(), 0);
    EXPECT_EQ(GetLacetSize(&hidden), 4);
}

TEST_F(UpdateShown, InsertSendsOneUpdateAndKeepsTheFocus)
{
    Show({3, 2, -3, -2}, -1, 1);
    At(lacet, 1)->Ajouter();
    EXPECT_EQ(Updates(), 1);
    EXPECT_EQ(docMessages[0].chainSize, 6);  // the pair is in before the message
    EXPECT_EQ(GetFocus(), At(lacet, 1)->hWnd);
    EXPECT_EQ(lacet.GetActive(), At(lacet, 1));
    EXPECT_EQ(At(lacet, 2)->hWnd, nullptr);
    host->pump();
    EXPECT_NE(At(lacet, 2)->hWnd, nullptr);  // the next drawing made it
}

struct RemovalCase {
    const char* name;
    std::vector<int> before;
    int at;
    int focusAfter;  // index in the chain after the removal
    std::vector<int> after;
};

class RemovalFocus : public LoopWindows, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalFocus, NeighbourTakesTheFocusBeforeAnythingGoes)
{
    const RemovalCase& c = GetParam();
    Show(c.before, -1, c.at);
    ASSERT_EQ(lacet.GetActive(), At(lacet, c.at));
    At(lacet, c.at)->Supprimer();
    host->pump();
    EXPECT_EQ(ChainLengths(lacet), c.after);
    Ligne* expected = At(lacet, c.focusAfter);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(GetFocus(), expected->hWnd);
    EXPECT_EQ(lacet.GetActive(), expected);
    // The focus went straight to the neighbour: the document never had it.
    EXPECT_EQ(docFocusCount, 0);
    EXPECT_EQ(Updates(), 1);
    EXPECT_EQ(LinkProblems(lacet), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, RemovalFocus,
    ::testing::Values(RemovalCase{"First", {3, 2, -3, -2}, 0, 0, {2, -3, -2, 3}},
                      RemovalCase{"Last", {3, 2, -3, -2, 4}, 4, 3, {3, 2, -3, -2}},
                      RemovalCase{"Inside", {3, 2, -3, -2}, 1, 0, {0, -2}},
                      RemovalCase{
                          "InsideLaterOn", {1, 2, 3, 4, 5, 6}, 2, 1, {1, 6, 5, 6, -6, -12}}),
    vorn::test::CaseName());

TEST_F(Removal, OnlySegmentEndsWithTheDefaultLoop)
{
    Show({5}, -1, 0);
    Ligne* only = lacet.pFirst;
    only->Supprimer();
    host->pump();
    EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{1, 1}));
    ASSERT_NE(lacet.pFirst->hWnd, nullptr);
    ASSERT_NE(lacet.pLast->hWnd, nullptr);
    EXPECT_EQ(GetFocus(), lacet.pFirst->hWnd);
    EXPECT_EQ(lacet.GetActive(), lacet.pFirst);
    EXPECT_EQ(LinkProblems(lacet), "");
    // The update ran on the empty chain, before the window went.
    ASSERT_EQ(Updates(), 1);
    EXPECT_EQ(docMessages[0].chainSize, 0);
}

TEST_F(Removal, OnlySegmentOfAHiddenLoopLeavesItEmpty)
{
    looptest::Build(lacet, {5});
    lacet.pFirst->Supprimer();
    EXPECT_EQ(lacet.pFirst, nullptr);
    EXPECT_EQ(lacet.GetActive(), nullptr);
}

TEST_F(Removal, CollapsedNeighbourPassesTheFocusOn)
{
    Show({3, 2, -3, -2, 1, 1}, -1, 2);
    At(lacet, 1)->Collapsed = true;
    At(lacet, 2)->Supprimer();  // P is the collapsed segment 1, M the 1 after N
    host->pump();
    EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{3, 0, 1, 1, -4, -1}));
    EXPECT_EQ(GetFocus(), At(lacet, 2)->hWnd);
    EXPECT_EQ(lacet.GetActive(), At(lacet, 2));
    EXPECT_EQ(LinkProblems(lacet), "");
}

TEST_F(Removal, NeighbourWithoutAWindowGetsOneAndTheFocus)
{
    Show({3, 2}, -1, 1);
    lacet.pLast->Ajouter();  // 3, 2, 1, 1 and its closing: new windows only at the next paint
    ASSERT_EQ(At(lacet, 2)->hWnd, nullptr);
    At(lacet, 3)->Supprimer();
    ASSERT_NE(At(lacet, 2)->hWnd, nullptr);
    EXPECT_EQ(GetFocus(), At(lacet, 2)->hWnd);
    EXPECT_EQ(lacet.GetActive(), At(lacet, 2));
}

TEST_F(Removal, FocusedClosingSegmentDroppedByTheUpdate)
{
    Show({2, 1, -1, 2, -1, -3}, 4, 5);
    ASSERT_EQ(lacet.GetActive(), lacet.pLast);
    // The user's run can no longer be closed: the closing pair goes, the
    // focused one with it, and the document hands the focus to the first.
    lacet.pFirst->Length = 1;
    lacet.UpDateLacet();
    host->pump();
    EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{1, 1, -1, 2}));
    EXPECT_EQ(AutoMarks(lacet), (std::vector<bool>(4, false)));
    EXPECT_EQ(GetFocus(), lacet.pFirst->hWnd);
    EXPECT_EQ(lacet.GetActive(), lacet.pFirst);
}

TEST_F(Destruction, FocusedChainGoesWithoutADefaultLoop)
{
    Show({3, 2, -3, -2}, -1, 2);
    std::vector<HWND> windows;
    for (Ligne* p = lacet.pFirst; p != nullptr; p = p->pNext) {
        windows.push_back(p->hWnd);
    }
    DestroyLacet(&lacet);
    EXPECT_EQ(lacet.pFirst, nullptr);
    EXPECT_EQ(lacet.pLast, nullptr);
    EXPECT_EQ(lacet.GetActive(), nullptr);
    EXPECT_EQ(GetFocus(), doc);
    for (HWND hwnd : windows) {
        EXPECT_FALSE(IsWindow(hwnd));
    }
    host->pump();
    EXPECT_EQ(lacet.pFirst, nullptr);

    // The caller's own chain is what the document then shows and focuses.
    looptest::Build(lacet, {4, 4, -4, -4});
    SetLacetFocus(&lacet);
    EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{4, 4, -4, -4}));
    EXPECT_EQ(GetFocus(), lacet.pFirst->hWnd);
}

TEST_F(Destruction, FocusElsewhereIsLeftAlone)
{
    Show({3, 2, -3, -2}, -1, -1);
    SetFocus(doc);
    host->pump();
    docFocusCount = 0;
    DestroyLacet(&lacet);
    EXPECT_EQ(GetFocus(), doc);
    EXPECT_EQ(docFocusCount, 0);
    EXPECT_EQ(lacet.pFirst, nullptr);
}

TEST_F(Destruction, DestroyingTheDocumentWithItsLoop)
{
    Show({3, 2, -3, -2}, -1, 1);
    // As when the document window dies first and its record later.
    DestroyWindow(doc);
    DestroyLacet(&lacet);
    EXPECT_EQ(lacet.pFirst, nullptr);
}

TEST_F(Destruction, DocumentDestroysItsLoopWhileDying)
{
    destroyLoopWithDocument = true;
    Show({3, 2, -3, -2}, -1, 2);
    DestroyWindow(doc);
    EXPECT_EQ(lacet.pFirst, nullptr);
    EXPECT_FALSE(IsWindow(doc));
}

TEST_F(Destruction, LoopDestructorWithTheFocusOnASegment)
{
    // The document's own loop stays out of it: only the dying loop matters.
    focusBuildsLoop = false;
    auto* other = new Lacet;
    other->SetHandleParent(doc);
    looptest::Build(*other, {2, 2, -2, -2});
    SetLacetFocus(other);
    ASSERT_EQ(GetFocus(), other->pFirst->hWnd);
    delete other;
    EXPECT_EQ(GetFocus(), doc);
    EXPECT_EQ(lacet.pFirst, nullptr);
}

}  // namespace
