// The random walk: its draws and their use, the trace, the failure for short
// loops, the admissibility tests, and seeds that never repeat in a generation.
#include "loop/LacetAleatoire.h"
#include "loop/Trace.h"
#include "platform/headless/HeadlessHost.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace {

// Scripted draws first, then a fixed generator; every seed is recorded.
class ScriptedDraws : public vorn::RandomDraws {
public:
    explicit ScriptedDraws(std::deque<std::uint32_t> script = {}) : script_(std::move(script)) {}
    void Seed(std::uint32_t seed) override
    {
        seeds.push_back(seed);
        gen_.seed(seed);
    }
    std::uint32_t Draw() override
    {
        if (!script_.empty()) {
            const std::uint32_t v = script_.front();
            script_.pop_front();
            return v;
        }
        return gen_() >> 1;
    }
    std::vector<std::uint32_t> seeds;

private:
    std::deque<std::uint32_t> script_;
    std::mt19937 gen_;
};

// Silences the trace (or captures it) for the test's duration.
class TraceCapture {
public:
    TraceCapture() { SetTraceStream(&lines_); }
    ~TraceCapture() { SetTraceStream(nullptr); }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        std::istringstream in(lines_.str());
        for (std::string line; std::getline(in, line);) {
            out.push_back(line);
        }
        return out;
    }

private:
    std::ostringstream lines_;
};

std::vector<int> Lengths(Lacet& loop)
{
    std::vector<int> out;
    for (Ligne* l = loop.pFirst; l != nullptr; l = l->pNext) {
        out.push_back(l->Length);
    }
    return out;
}

vorn::AleatoireOptions Windowless(
    ScriptedDraws& draws, std::function<std::int64_t()> clock = [] { return 1000; })
{
    vorn::AleatoireOptions o;
    o.clock = std::move(clock);
    o.draws = &draws;
    o.createWindows = false;
    return o;
}

TEST(LacetAleatoire, BuildsNSegmentsOfLengthsOneToFive)
{
    TraceCapture trace;
    for (int n : {4, 5, 9, 30}) {
        for (std::uint32_t seed = 0; seed < 40; ++seed) {
            Lacet loop;
            ASSERT_TRUE(vorn::LacetAleatoireSeeded(loop, n, seed)) << n << " " << seed;
            const auto lengths = Lengths(loop);
            ASSERT_EQ(static_cast<int>(lengths.size()), n);
            EXPECT_EQ(GetLacetSize(&loop), n);
            for (int len : lengths) {
                EXPECT_NE(len, 0);
                EXPECT_GE(len, -5);
                EXPECT_LE(len, 5);
            }
            for (Ligne* l = loop.pFirst; l; l = l->pNext) {
                EXPECT_EQ(l->hWnd, nullptr) << "the seeded walk makes no window";
            }
            EXPECT_EQ(loop.pLast->pNext, nullptr);
            EXPECT_EQ(loop.pFirst->pPrev, nullptr);
            EXPECT_EQ(loop.pActive, nullptr);
        }
    }
}

TEST(LacetAleatoire, TheEditorsWalkGivesEverySegmentItsWindow)
{
    vorn::platform::headless::ScopedHeadlessHost host;
    TraceCapture trace;
    ASSERT_TRUE(RegisterLigneClass(nullptr));
    HWND doc = CreateWindowExA(0, "STATIC", "doc", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(doc, nullptr);
    Lacet loop;
    loop.SetHandleParent(doc);
    ASSERT_TRUE(LacetAleatoire(loop, 6));
    ASSERT_EQ(GetLacetSize(&loop), 6);
    for (Ligne* l = loop.pFirst; l; l = l->pNext) {
        ASSERT_NE(l->hWnd, nullptr);
        EXPECT_EQ(GetParent(l->hWnd), doc);
    }
    EXPECT_TRUE(host->boxes().empty());
}

TEST(LacetAleatoire, TheSameSeedGivesTheSameLoop)
{
    TraceCapture trace;
    Lacet a;
    Lacet b;
    ASSERT_TRUE(vorn::LacetAleatoireSeeded(a, 40, 77));
    ASSERT_TRUE(vorn::LacetAleatoireSeeded(b, 40, 77));
    EXPECT_EQ(Lengths(a), Lengths(b));
}

// Draw values: first Len (mod 5, + 1), the sign of the first move (mod 2),
// then for each move Len and directions (mod 4) until one is admissible.
struct ScriptCase {
    const char* what;
    std::deque<std::uint32_t> script;
    std::vector<int> leading;  // the first lengths of the chain
};

TEST(LacetAleatoire, DrawsAreUsedInTheirOrder)
{
    const ScriptCase cases[] = {
        // (3, 0), up 2 to (3, 2): -2; left 4 to (-1, 2): 3 - (-1) = 4.
        {"up then left", {2, 0, 1, 1, 3, 2}, {3, -2, 4}},
        // A first move to the left: the first segment keeps the signed extent.
        {"first move left", {1, 1, 0, 1}, {-2, -1}},
        // The second move may not go +x (LastDir starts at 10): the 0 drawn
        // for it is drawn again, and -x from (5, 0) by 1 gives 5 - 4 = 1.
        {"second move never +x", {4, 0, 0, 0, 2}, {5, 1}},
        // After that only the reverse is excluded: straight on is allowed,
        // and the reverse drawn (3 after 1) is drawn again.
        {"straight on", {2, 0, 0, 1, 0, 3, 1}, {3, -1, -1}},
    };
    TraceCapture trace;
    for (const auto& c : cases) {
        ScriptedDraws draws(c.script);
        Lacet loop;
        ASSERT_TRUE(vorn::LacetAleatoire(loop, 4, Windowless(draws))) << c.what;
        const auto lengths = Lengths(loop);
        ASSERT_EQ(lengths.size(), 4u) << c.what;
        for (std::size_t i = 0; i < c.leading.size(); ++i) {
            EXPECT_EQ(lengths[i], c.leading[i]) << c.what << ", segment " << i;
        }
    }
}

TEST(LacetAleatoire, ThreeOrFewerSegmentsFailAndLeaveTheLoopEmpty)
{
    TraceCapture trace;
    for (int n : {3, 2, 1, 0, -7}) {
        Lacet loop;
        ASSERT_TRUE(vorn::LacetAleatoireSeeded(loop, 6, 1));
        ScriptedDraws draws;
        EXPECT_FALSE(vorn::LacetAleatoire(loop, n, Windowless(draws))) << n;
        EXPECT_EQ(loop.pFirst, nullptr);
        EXPECT_EQ(loop.pLast, nullptr);
        EXPECT_EQ(GetLacetSize(&loop), 0);
    }
}

TEST(LacetAleatoire, TraceOfASuccessfulAttempt)
{
    TraceCapture trace;
    Lacet loop;
    ScriptedDraws draws({2, 0, 1, 1, 3, 2});
    ASSERT_TRUE(vorn::LacetAleatoire(loop, 4, Windowless(draws)));
    auto lines = trace.Lines();
    // Only the attempt that finished counts; earlier ones ended in dead ends.
    std::size_t start = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "LacetAleatoire") {
            start = i;
        }
    }
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(start));
    ASSERT_EQ(lines.size(), 1u + 4u * 4u);
    EXPECT_EQ(lines[0], "LacetAleatoire");
    std::vector<Ligne*> segments;
    for (Ligne* l = loop.pFirst; l; l = l->pNext) {
        segments.push_back(l);
    }
    for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t at = 1 + 4 * k;
        EXPECT_EQ(lines[at], k == 0 ? "Ligne(&pLacet,NULL,NULL,xT);"
                                    : "Ligne(&pLacet,pLacet.pLast,NULL,(x-xT)?(x-xT):(y-yT));");
        EXPECT_EQ(lines[at + 1], "Ligne::Ligne(Lacet*, Ligne*, Ligne*, int)");
        std::ostringstream address;
        address << static_cast<void*>(segments[k]);
        if (k > 0) {
            address << " " << segments[k]->Length;
        }
        EXPECT_EQ(lines[at + 3], address.str()) << k;
        EXPECT_EQ(lines[at + 3].rfind("0x", 0), 0u);
    }
}

TEST(LacetAleatoire, DeadEndsNeverReuseASeed)
{
    TraceCapture trace;
    // A clock that stands still, then moves by one second onto a seed that a
    // bumped attempt already took.
    std::deque<std::int64_t> ticks = {5, 5, 6, 6};
    ScriptedDraws draws;
    auto clock = [&] {
        const std::int64_t t = ticks.size() > 1 ? ticks.front() : ticks.back();
        if (ticks.size() > 1) {
            ticks.pop_front();
        }
        return t;
    };
    Lacet loop;
    // Long enough that the first attempts end in dead ends (fourteen of them
    // with these seeds).
    ASSERT_TRUE(vorn::LacetAleatoire(loop, 120, Windowless(draws, clock)));
    ASSERT_GE(draws.seeds.size(), 4u) << "expected dead ends with 120 segments";
    const std::set<std::uint32_t> distinct(draws.seeds.begin(), draws.seeds.end());
    EXPECT_EQ(distinct.size(), draws.seeds.size());
    EXPECT_EQ(draws.seeds[0], 5u);
    EXPECT_EQ(draws.seeds[1], 6u);
    EXPECT_EQ(draws.seeds[2], 7u);
    EXPECT_EQ(draws.seeds[3], 8u);
    int deadEnds = 0;
    for (const auto& line : trace.Lines()) {
        deadEnds += line == "!ContinuePossible";
    }
    EXPECT_EQ(deadEnds + 1, static_cast<int>(draws.seeds.size()));
    EXPECT_EQ(GetLacetSize(&loop), 120);
}

TEST(LacetAleatoire, ProgressCanCancelTheGeneration)
{
    TraceCapture trace;
    ScriptedDraws draws;
    auto options = Windowless(draws);
    int calls = 0;
    options.progress = [&](int) { return ++calls < 2; };
    Lacet loop;
    EXPECT_FALSE(vorn::LacetAleatoire(loop, 5000, options));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(loop.pFirst, nullptr);
    EXPECT_EQ(GetLacetSize(&loop), 0);
}

// ---------------------------------------------------------------- Centre, ContinuePossible

std::vector<CP> Points(std::initializer_list<CP> list)
{
    return std::vector<CP>(list);
}

TEST(Centre, TrueOnlyWhenAllFourNeighboursAreRecorded)
{
    const auto ring = Points({{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    EXPECT_TRUE(Centre(ring, CP(0, 0)));
    EXPECT_FALSE(Centre(Points({{1, 0}, {0, 1}, {-1, 0}}), CP(0, 0)));
    EXPECT_FALSE(Centre(Points({{0, 1}, {-1, 0}, {0, -1}}), CP(0, 0)));
    EXPECT_FALSE(Centre(ring, CP(1, 1)));
    EXPECT_FALSE(Centre({}, CP(0, 0)));
}

struct ContinueCase {
    const char* what;
    std::vector<CP> points;
    int x, y, lastDir, len;
    bool expected;
};

TEST(ContinuePossible, SomeDirectionButTheReverseMustBeAdmissible)
{
    const ContinueCase cases[] = {
        {"open lattice", {{0, 0}}, 3, 0, 0, 2, true},
        // From (1, 0) after a move +x: up, down and on are blocked, back is excluded.
        {"walled in", {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {1, -1}}, 1, 0, 0, 1, false},
        // The same walls, but the reverse (-x) is the only free way: still no.
        {"only the reverse free", {{1, 0}, {2, 0}, {1, 1}, {1, -1}}, 1, 0, 0, 1, false},
        // LastDir 10 excludes +x, up is walled, -x is free.
        {"first choice", {{0, 0}, {2, 0}, {0, 2}, {0, -2}}, 0, 0, 10, 2, true},
        // From (1, 0) after a move +y: +x would end on (2, 0), boxed in on
        // all four sides; up and -x run into recorded points.
        {"boxed-in end",
         {{0, 0}, {1, -1}, {1, 0}, {3, 0}, {2, 1}, {2, -1}, {1, 1}},
         1,
         0,
         1,
         1,
         false},
        {"one side open", {{0, 0}, {1, -1}, {1, 0}, {3, 0}, {2, 1}, {1, 1}}, 1, 0, 1, 1, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContinuePossible(c.points, c.x, c.y, c.lastDir, c.len), c.expected) << c.what;
    }
}

}  // namespace
