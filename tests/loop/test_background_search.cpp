// The square search that goes on in the background: a short one is taken in
// the update itself, a long one returns at once and brings the same list
// with its end; the next change stops it, a wait can stop it keeping a
// leading part, and a loop that dies meanwhile leaves nothing behind.
#include "WindowFixture.h"

#include "loop/LacetCarre.h"

#include <chrono>
#include <thread>

namespace {

using looptest::Build;
using looptest::LoopWindows;

class BackgroundSearch : public LoopWindows {
protected:
    void SetUp() override
    {
        LoopWindows::SetUp();
        // Every search not ended within a millisecond goes to the
        // background; the tests that need a search to be still running hold
        // it before it begins (a search of a few thousand points may take
        // less than that).
        vorn::SetBackgroundSearch(1);
        vorn::HoldSearches(false);
    }
    void TearDown() override
    {
        vorn::StopAllSearches();
        vorn::SetBackgroundSearch(0);
        LoopWindows::TearDown();
    }

    // A staircase of `steps` unit steps each way, closed by two long sides:
    // 4 * steps + 1 points, a valid loop with many squares.
    static std::vector<int> Staircase(int steps)
    {
        std::vector<int> lengths(static_cast<std::size_t>(2 * steps), 1);
        lengths.push_back(-steps);
        lengths.push_back(-steps);
        return lengths;
    }

    // The list a search run in the update itself gives for these lengths.
    static std::vector<CSQ> Expected(const std::vector<int>& lengths)
    {
        std::vector<CP> points;
        std::vector<std::size_t> hits;
        bool valid = false;
        ListLatticePoints(lengths, points, hits, valid);
        std::vector<CSQ> squares;
        MakeSquareList(points, squares);
        return squares;
    }

    static std::vector<CSQ> Listed(const Lacet& loop) { return loop.ListCarre.ToVector(); }

    // Dispatches until the loop's search has ended (a minute at most).
    void WaitForEnd()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (vorn::SearchRunning(&lacet) && std::chrono::steady_clock::now() < deadline) {
            host->pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        host->pump();
        ASSERT_FALSE(vorn::SearchRunning(&lacet)) << "the search did not end";
    }
};

TEST_F(BackgroundSearch, ASearchThatEndsWithinTheWaitIsTakenInTheUpdate)
{
    vorn::SetBackgroundSearch(vorn::kForegroundSearchMs);
    Build(lacet, {2, 2, -2, -2});
    lacet.UpDateLacet();
    EXPECT_FALSE(vorn::SearchRunning(&lacet));
    EXPECT_EQ(lacet.ListCarre.size(), 2u) << "listed before the update returned";
    EXPECT_FALSE(lacet.SearchStopped);
    host->pump();
    EXPECT_EQ(searchEnds, 0) << "no end comes later";
}

TEST_F(BackgroundSearch, ALongSearchReturnsAtOnceAndItsEndBringsTheSameList)
{
    const std::vector<int> lengths = Staircase(1000);
    Build(lacet, lengths);
    lacet.CurrentCarre = 5;
    lacet.HideCarre = false;
    vorn::HoldSearches(true);
    lacet.UpDateLacet();
    ASSERT_TRUE(vorn::SearchRunning(&lacet));
    // What is known at once is there: validity and the segments that hit.
    EXPECT_TRUE(lacet.Valide);
    EXPECT_TRUE(lacet.ListLigne.empty());
    EXPECT_TRUE(lacet.ListCarre.empty());
    // Meanwhile the painting shows no square, asks for no warning and keeps
    // the number of the square on display for the list to come.
    Repaint();
    EXPECT_FALSE(vorn::TakeNoSquareWarning(&lacet));
    EXPECT_EQ(lacet.CurrentCarre, 5);
    vorn::HoldSearches(false);
    WaitForEnd();
    EXPECT_EQ(searchEnds, 1);
    EXPECT_FALSE(lacet.SearchStopped);
    EXPECT_FALSE(vorn::LastSearchStopped());
    EXPECT_EQ(Listed(lacet), Expected(lengths));
    EXPECT_EQ(lacet.CurrentCarre, 5);
    // The shared point list is listed when it is asked for.
    std::vector<CP> points;
    std::vector<std::size_t> hits;
    bool valid = false;
    ListLatticePoints(lengths, points, hits, valid);
    EXPECT_EQ(vorn::ListPoints(), points);
}

// The points a search listed serve the shared list only for the chain they
// came from: after a change whose search has not begun, the shared list is
// the changed chain's; once that search has ended, still the same.
TEST_F(BackgroundSearch, TheSharedPointsAreThoseOfTheLastChangeNotOfTheLastSearch)
{
    Build(lacet, Staircase(300));
    lacet.UpDateLacet();
    WaitForEnd();
    vorn::HoldSearches(true);
    lacet.pFirst->Length += 2;
    lacet.UpDateLacet();
    ASSERT_TRUE(vorn::SearchRunning(&lacet));
    const std::vector<int> changed = vorn::ChainLengths(lacet);
    std::vector<CP> points;
    std::vector<std::size_t> hits;
    bool valid = false;
    ListLatticePoints(changed, points, hits, valid);
    EXPECT_EQ(vorn::ListPoints(), points) << "while the changed chain's search waits";
    vorn::HoldSearches(false);
    WaitForEnd();
    EXPECT_EQ(vorn::ListPoints(), points) << "after it";
    lacet.pFirst->Length -= 2;
    lacet.UpDateLacet();
    WaitForEnd();
    ListLatticePoints(vorn::ChainLengths(lacet), points, hits, valid);
    EXPECT_EQ(vorn::ListPoints(), points) << "taken from the search that listed them";
}

TEST_F(BackgroundSearch, TheNextChangeStopsTheSearchAndOnlyTheLastEndCounts)
{
    std::vector<int> lengths = Staircase(1000);
    Build(lacet, lengths);
    vorn::HoldSearches(true);
    lacet.UpDateLacet();
    ASSERT_TRUE(vorn::SearchRunning(&lacet));
    // Two changes in a row, before the first search can end.
    for (int round = 0; round < 2; ++round) {
        lacet.pFirst->Length += 1;
        lacet.UpDateLacet();
        EXPECT_TRUE(vorn::SearchRunning(&lacet));
    }
    vorn::HoldSearches(false);
    WaitForEnd();
    EXPECT_EQ(searchEnds, 1) << "the stopped searches bring nothing";
    EXPECT_EQ(Listed(lacet), Expected(vorn::ChainLengths(lacet)));
}

TEST_F(BackgroundSearch, AWaitThatStopsTheSearchKeepsALeadingPartOfTheList)
{
    const std::vector<int> lengths = Staircase(2000);
    Build(lacet, lengths);
    vorn::HoldSearches(true);
    lacet.UpDateLacet();
    ASSERT_TRUE(vorn::SearchRunning(&lacet));
    int ticks = 0;
    vorn::WaitForSearch(&lacet, [&ticks](double fraction) {
        EXPECT_GE(fraction, 0.0);
        EXPECT_LE(fraction, 1.0);
        return ++ticks < 2;  // the user cancels at the second look
    });
    EXPECT_FALSE(vorn::SearchRunning(&lacet));
    const std::vector<CSQ> full = Expected(lengths);
    const std::vector<CSQ> kept = Listed(lacet);
    ASSERT_LE(kept.size(), full.size());
    EXPECT_EQ(lacet.SearchStopped, kept.size() < full.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), full.begin(), [](const CSQ& a, const CSQ& b) {
        return a.A == b.A && a.B == b.B && a.C == b.C && a.D == b.D;
    }));
    host->pump();
    EXPECT_EQ(searchEnds, 0) << "the wait took the end itself";

    // Waited for to its end, the next search gives the whole list.
    vorn::HoldSearches(false);
    lacet.UpDateLacet();
    vorn::WaitForSearch(&lacet, [](double) { return true; });
    EXPECT_FALSE(lacet.SearchStopped);
    EXPECT_EQ(Listed(lacet), full);
}

TEST_F(BackgroundSearch, ALoopThatDiesWhileItsSearchRunsLeavesNothingBehind)
{
    auto other = std::make_unique<Lacet>();
    other->SetHandleParent(doc);
    Build(*other, Staircase(1500));
    vorn::HoldSearches(true);
    other->UpDateLacet();
    ASSERT_TRUE(vorn::SearchRunning(other.get()));
    const Lacet* gone = other.get();
    other.reset();
    EXPECT_FALSE(vorn::SearchRunning(gone));
    // Nothing reaches the document for it, now or later.
    for (int i = 0; i < 50; ++i) {
        host->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(searchEnds, 0);
    vorn::StopAllSearches();
}

TEST_F(BackgroundSearch, TheStatusBarSaysTheSearchIsRunning)
{
    InitCommonControls();
    HWND bar = CreateWindowExA(0, "msctls_statusbar32", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, doc,
                               nullptr, instance, nullptr);
    ASSERT_NE(bar, nullptr);
    int edges[3] = {100, 200, 300};
    SendMessageA(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
    Build(lacet, Staircase(1000));
    vorn::HoldSearches(true);
    lacet.UpDateLacet();
    ASSERT_TRUE(vorn::SearchRunning(&lacet));
    lacet.UpDateStatusBar(bar);
    char text[64] = {};
    SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    const std::string running = text;
    EXPECT_EQ(running.rfind("Recherche des carrés : ", 0), 0u) << running;
    EXPECT_EQ(running.substr(running.size() - 2), " %") << running;
    SendMessageA(bar, SB_GETTEXTA, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Lacet Valide") << "the other parts at once";
    vorn::HoldSearches(false);
    WaitForEnd();
    lacet.UpDateStatusBar(bar);
    SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::string(text), "Nombre de Carré : " + std::to_string(lacet.ListCarre.size()));
}

}  // namespace
