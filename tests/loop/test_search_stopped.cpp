// A square search stopped by its progress callback (the user's Cancel) marks
// its own loop, shows the mark after the square count in the status bar, and
// the next search of that loop that runs to its end clears it.
#include "ChainHelpers.h"
#include "loop/LacetCarre.h"
#include "platform/headless/HeadlessHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using looptest::Build;
using vorn::platform::headless::ScopedHeadlessHost;

// A search of many steps, all on this thread, stopped at its first report.
void StoppedSearch(Lacet& loop)
{
    vorn::SetSearchThreads(1);
    vorn::SetSearchProgress([](std::size_t, std::size_t) { return false; });
    GenererListPoints(&loop);
    vorn::SetSearchProgress({});
    vorn::SetSearchThreads(0);
}

class SearchStopped : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        InitCommonControls();
        bar = CreateWindowExA(0, "msctls_statusbar32", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                              parent, nullptr, nullptr, nullptr);
        ASSERT_NE(bar, nullptr);
        int edges[3] = {200, 400, 600};
        SendMessageA(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
    }
    void TearDown() override
    {
        vorn::SetSearchProgress({});
        vorn::SetSearchThreads(0);
    }
    std::string Part(int part)
    {
        char text[128] = {};
        SendMessageA(bar, SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
        return text;
    }

    ScopedHeadlessHost host;
    vorn::test::QuietTrace quiet;
    HWND parent = nullptr;
    HWND bar = nullptr;
};

TEST_F(SearchStopped, TheStoppedLoopKeepsALeadingPartAndSaysSo)
{
    Lacet loop;
    Build(loop, {250, 250, -250, -250});
    StoppedSearch(loop);
    ASSERT_TRUE(loop.SearchStopped);
    EXPECT_TRUE(loop.Valide);
    const std::vector<CSQ> partial = loop.ListCarre.ToVector();

    loop.UpDateStatusBar(bar);
    EXPECT_EQ(Part(0),
              "Nombre de Carré : " + std::to_string(partial.size()) + " (recherche interrompue)");
    EXPECT_EQ(Part(1), "Nombre de Ligne : 4");
    EXPECT_EQ(Part(2), "Lacet Valide");

    // The whole search lists more, begins with what was kept, and clears
    // the mark.
    GenererListPoints(&loop);
    EXPECT_FALSE(loop.SearchStopped);
    ASSERT_GT(loop.ListCarre.size(), partial.size());
    for (std::size_t i = 0; i < partial.size(); ++i) {
        ASSERT_EQ(loop.ListCarre[i].A, partial[i].A) << i;
        ASSERT_EQ(loop.ListCarre[i].B, partial[i].B) << i;
        ASSERT_EQ(loop.ListCarre[i].C, partial[i].C) << i;
        ASSERT_EQ(loop.ListCarre[i].D, partial[i].D) << i;
    }
    loop.UpDateStatusBar(bar);
    EXPECT_EQ(Part(0), "Nombre de Carré : " + std::to_string(loop.ListCarre.size()));
}

TEST_F(SearchStopped, TheMarkBelongsToItsLoop)
{
    Lacet big;
    Lacet small;
    Build(big, {250, 250, -250, -250});
    Build(small, {2, 2, -2, -2});
    StoppedSearch(big);
    ASSERT_TRUE(big.SearchStopped);

    // Another document's complete search leaves the first one's mark.
    GenererListPoints(&small);
    EXPECT_FALSE(small.SearchStopped);
    EXPECT_FALSE(vorn::LastSearchStopped());
    EXPECT_TRUE(big.SearchStopped);
    small.UpDateStatusBar(bar);
    EXPECT_EQ(Part(0), "Nombre de Carré : 2");
    big.UpDateStatusBar(bar);
    EXPECT_NE(Part(0).find(" (recherche interrompue)"), std::string::npos);

    // A stopped search of the other loop leaves a finished one unmarked.
    GenererListPoints(&big);
    EXPECT_FALSE(big.SearchStopped);
    StoppedSearch(small);  // one piece of work, done before its report
    EXPECT_FALSE(small.SearchStopped);
    EXPECT_FALSE(big.SearchStopped);
}

TEST_F(SearchStopped, AnEmptiedChainIsNotLeftMarked)
{
    Lacet loop;
    Build(loop, {250, 250, -250, -250});
    StoppedSearch(loop);
    ASSERT_TRUE(loop.SearchStopped);
    DestroyLacet(&loop);
    GenererListPoints(&loop);
    EXPECT_FALSE(loop.SearchStopped);
    EXPECT_TRUE(loop.ListCarre.empty());
    loop.UpDateStatusBar(bar);
    EXPECT_EQ(Part(0), "Nombre de Carré : 0");
}

}  // namespace
