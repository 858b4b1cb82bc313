// The random walk: its draws and their use, the trace, the failure for short
// loops, the admissibility tests, the seeds of a generation's attempts, and
// the window-less and parallel walks against the walk that builds every
// attempt's segments and windows.
#include "loop/Chain.h"
#include "loop/LacetAleatoire.h"
#include "loop/Trace.h"
#include "platform/headless/HeadlessHost.h"
#include "squares/SearchThreads.h"
#include "tests/support/QuietTrace.h"
#include "tests/support/ReferenceWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
    void Seed(std::uint64_t seed) override
    {
        seeds.push_back(seed);
        gen_.Seed(seed);
    }
    std::uint32_t Draw() override
    {
        if (!script_.empty()) {
            const std::uint32_t v = script_.front();
            script_.pop_front();
            return v;
        }
        return gen_.Draw();
    }
    std::vector<std::uint64_t> seeds;

private:
    std::deque<std::uint32_t> script_;
    vorn::WalkGenerator gen_;
};

using vorn::ChainLengths;
using vorn::test::TraceCapture;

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
            const auto lengths = ChainLengths(loop);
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
    EXPECT_EQ(ChainLengths(a), ChainLengths(b));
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
        const auto lengths = ChainLengths(loop);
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

TEST(LacetAleatoire, AttemptKOfAGenerationBegunAtTIsSeededWithTheMixOfTAndK)
{
    TraceCapture trace;
    int clockReads = 0;
    ScriptedDraws draws;
    Lacet loop;
    // Long enough that the first attempts end in dead ends.
    ASSERT_TRUE(vorn::LacetAleatoire(loop, 120, Windowless(draws, [&] {
                                         ++clockReads;
                                         return std::int64_t{5};
                                     })));
    EXPECT_EQ(clockReads, 1) << "the clock is read when the generation begins";
    ASSERT_GE(draws.seeds.size(), 4u) << "expected dead ends with 120 segments";
    for (std::size_t k = 0; k < draws.seeds.size(); ++k) {
        EXPECT_EQ(draws.seeds[k], vorn::AttemptSeed(5, k)) << k;
    }
    const std::set<std::uint64_t> distinct(draws.seeds.begin(), draws.seeds.end());
    EXPECT_EQ(distinct.size(), draws.seeds.size());
    int deadEnds = 0;
    for (const auto& line : trace.Lines()) {
        deadEnds += line == "!ContinuePossible";
    }
    EXPECT_EQ(deadEnds + 1, static_cast<int>(draws.seeds.size()));
    EXPECT_EQ(GetLacetSize(&loop), 120);
}

TEST(AttemptSeed, IsSplitmix64OfTheStartShiftedBy32BitsPlusTheAttempt)
{
    // splitmix64's first outputs for the states 0 and 1 (the sequence from
    // seed 0 of the generator's reference code).
    EXPECT_EQ(vorn::AttemptSeed(0, 0), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(vorn::AttemptSeed(0, 0x9E3779B97F4A7C15ull), 0x6E789E6AA1B965F4ull);
    // The start goes above the attempt's 32 bits: start and attempt are not
    // interchangeable, and the mix is of start * 2^32 + attempt.
    EXPECT_NE(vorn::AttemptSeed(1, 0), vorn::AttemptSeed(0, 1));
    EXPECT_EQ(vorn::AttemptSeed(1, 0), vorn::AttemptSeed(0, std::uint64_t{1} << 32));
    EXPECT_EQ(vorn::AttemptSeed(3, 7), vorn::AttemptSeed(0, (std::uint64_t{3} << 32) + 7));
}

TEST(LacetAleatoire, TwoGenerationsBegunInDifferentSecondsDiffer)
{
    TraceCapture trace;
    // Neighbouring seconds, far ones, and the seconds of two sessions a few
    // minutes apart: the earlier one's attempts are never the later one's.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {1000, 1001}, {0, 1}, {1700000000, 1700000300}, {-5, 5}, {4294967295, 0},
    };
    for (const auto& [t1, t2] : cases) {
        vorn::AleatoireOptions options;
        options.threads = 1;
        options.clock = [t = t1] { return t; };
        const vorn::WalkResult a = vorn::RandomWalk(60, options);
        options.clock = [t = t2] { return t; };
        const vorn::WalkResult b = vorn::RandomWalk(60, options);
        ASSERT_EQ(a.end, vorn::WalkEnd::Built);
        ASSERT_EQ(b.end, vorn::WalkEnd::Built);
        EXPECT_NE(a.lengths, b.lengths) << t1 << " and " << t2;
    }
}

// ---------------------------------------------------------------- the walk with windows

struct WalkCase {
    int n;
    std::int64_t start;
};

// The walk that builds every attempt's segments and windows, and the
// window-less walk on one thread and on several, on the same attempt seeds:
// the same chain after the same number of attempts.
TEST(RandomWalk, MakesTheLoopOfTheWalkWithWindowsAfterAsManyAttempts)
{
    vorn::platform::headless::ScopedHeadlessHost host;
    ASSERT_TRUE(RegisterLigneClass(nullptr));
    HWND doc = CreateWindowExA(0, "STATIC", "doc", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(doc, nullptr);
    const WalkCase cases[] = {
        {4, 0},    {5, 1},    {6, 2},     {9, 77},   {16, 3},         {30, 4},
        {30, 5},   {45, 100}, {60, 1234}, {80, 9},   {100, 4242},     {120, 5},
        {150, 10}, {150, 18}, {200, 0},   {64, -17}, {33, 1LL << 40},
    };
    std::uint64_t most = 0;
    for (const WalkCase& c : cases) {
        SCOPED_TRACE("n " + std::to_string(c.n) + ", start " + std::to_string(c.start));
        std::vector<int> withWindows;
        std::uint64_t attempts = 0;
        {
            TraceCapture trace;
            Lacet loop;
            loop.SetHandleParent(doc);
            vorn::StandardDraws draws;
            ASSERT_TRUE(vorn::reference::ReferenceLacetAleatoire(loop, c.n, c.start, draws, true,
                                                                 attempts));
            for (Ligne* l = loop.pFirst; l != nullptr; l = l->pNext) {
                ASSERT_NE(l->hWnd, nullptr);
            }
            withWindows = ChainLengths(loop);
        }
        ASSERT_EQ(static_cast<int>(withWindows.size()), c.n);
        most = std::max(most, attempts);
        for (unsigned threads : {1u, 2u, 4u, 8u}) {
            TraceCapture trace;
            vorn::AleatoireOptions options;
            options.clock = [start = c.start] { return start; };
            options.threads = threads;
            const vorn::WalkResult walk = vorn::RandomWalk(c.n, options);
            ASSERT_EQ(walk.end, vorn::WalkEnd::Built) << threads << " threads";
            EXPECT_EQ(walk.lengths, withWindows) << threads << " threads";
            EXPECT_EQ(walk.attempts, attempts) << threads << " threads";
        }
    }
    // (The walk runs its first 256 attempts alone before any thread starts.)
    EXPECT_GT(most, 256u) << "some case must outlast the attempts made before the threads start";
}

// A walk that goes far from the origin (where the points are kept another
// way than near it) and comes back to its own far column: the draws are
// scripted up 1150 units, right, down, then left into the column, which is
// refused, and the literal walk agrees move for move.
TEST(RandomWalk, FarFromTheOriginItRefusesTheMovesTheLiteralWalkRefuses)
{
    // Far enough for a thousand points away from the origin.
    constexpr int kUp = 230;
    constexpr int n = 1 + kUp + 3;
    std::deque<std::uint32_t> script = {4, 0};  // 5 to the right
    for (int i = 0; i < kUp; ++i) {
        script.insert(script.end(), {4, 1});  // 5 up
    }
    // Right, down, then left into the column (refused), so right again:
    // the refused move would have given 5, the one taken gives -5.
    script.insert(script.end(), {4, 0, 4, 3, 4, 2, 0});
    const std::vector<int> leading = [&] {
        std::vector<int> l = {5};
        l.insert(l.end(), kUp, -5);
        l.insert(l.end(), {-5, 5, -5});
        return l;
    }();
    TraceCapture trace;
    ScriptedDraws literalDraws(script);
    Lacet literal;
    std::uint64_t attempts = 0;
    ASSERT_TRUE(
        vorn::reference::ReferenceLacetAleatoire(literal, n, 9, literalDraws, false, attempts));
    ScriptedDraws draws(script);
    vorn::AleatoireOptions options;
    options.clock = [] { return std::int64_t{9}; };
    options.draws = &draws;
    const vorn::WalkResult walk = vorn::RandomWalk(n, options);
    ASSERT_EQ(walk.end, vorn::WalkEnd::Built);
    EXPECT_EQ(walk.lengths, ChainLengths(literal));
    EXPECT_EQ(walk.attempts, attempts);
    EXPECT_EQ(draws.seeds, literalDraws.seeds);
    // The script makes the whole first attempt.
    EXPECT_EQ(attempts, 1u);
    EXPECT_EQ(walk.lengths, leading);
}

// The trace of the window-less walk: two lines for each abandoned attempt,
// in seed order, then every line of the attempt that finishes; the walk with
// windows has the same lines of that attempt.
TEST(RandomWalk, TraceListsEachAbandonedAttemptThenTheWholeLastOne)
{
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const int n = 150;
        const std::int64_t start = 18;
        std::uint64_t attempts = 0;
        std::vector<std::string> reference;
        {
            TraceCapture trace;
            Lacet loop;
            vorn::StandardDraws draws;
            ASSERT_TRUE(
                vorn::reference::ReferenceLacetAleatoire(loop, n, start, draws, false, attempts));
            reference = trace.Lines();
        }
        ASSERT_GT(attempts, 256u) << "the threads must have started";
        TraceCapture trace;
        Lacet loop;
        vorn::AleatoireOptions options;
        options.clock = [] { return start; };
        options.threads = threads;
        options.createWindows = false;
        ASSERT_TRUE(vorn::LacetAleatoire(loop, n, options));
        const auto lines = trace.Lines();
        ASSERT_GE(lines.size(), 2 * (attempts - 1));
        for (std::uint64_t k = 0; k + 1 < attempts; ++k) {
            ASSERT_EQ(lines[2 * k], "LacetAleatoire") << k;
            ASSERT_EQ(lines[2 * k + 1], "!ContinuePossible") << k;
        }
        // The last attempt: its announcements and the constructor's lines
        // name other addresses than the reference's, but read the same.
        const std::vector<std::string> last(lines.begin() + 2 * static_cast<long>(attempts - 1),
                                            lines.end());
        std::size_t from = 0;
        for (std::size_t i = 0; i < reference.size(); ++i) {
            if (reference[i] == "LacetAleatoire") {
                from = i;
            }
        }
        const std::vector<std::string> referenceLast(reference.begin() + static_cast<long>(from),
                                                     reference.end());
        ASSERT_EQ(last.size(), referenceLast.size());
        ASSERT_EQ(last.size(), 1u + 4u * n);
        for (std::size_t i = 0; i < last.size(); ++i) {
            if (last[i].rfind("0x", 0) != 0) {
                EXPECT_EQ(last[i], referenceLast[i]) << i;
            }
        }
        int abandoned = 0;
        for (const auto& line : reference) {
            abandoned += line == "!ContinuePossible";
        }
        EXPECT_EQ(static_cast<std::uint64_t>(abandoned) + 1, attempts);
    }
}

TEST(RandomWalk, ProgressCancelsTheWalkOnOneThreadOrMany)
{
    TraceCapture trace;
    for (unsigned threads : {1u, 4u}) {
        vorn::AleatoireOptions options;
        options.clock = [] { return std::int64_t{3}; };
        options.threads = threads;
        std::uint64_t last = 0;
        int calls = 0;
        options.progress = [&](std::uint64_t attempts) {
            EXPECT_GE(attempts, last) << "the count never goes back";
            last = attempts;
            return ++calls < 50;
        };
        // Far beyond what the walk reaches: it runs until cancelled.
        const vorn::WalkResult walk = vorn::RandomWalk(100000, options);
        EXPECT_EQ(walk.end, vorn::WalkEnd::Cancelled) << threads;
        EXPECT_TRUE(walk.lengths.empty());
        EXPECT_EQ(calls, 50);
        EXPECT_GE(walk.attempts, 1u);
    }
}

TEST(WalkThreads, ARequestOrVornThreadsOrTheProcessorsWeMayUse)
{
    const char* saved = std::getenv("VORN_THREADS");
    const std::string kept = saved != nullptr ? saved : "";
    unsetenv("VORN_THREADS");
    const unsigned processors = vorn::WalkThreads(0);
    EXPECT_EQ(processors, vorn::AvailableProcessors());
    const std::pair<const char*, unsigned> cases[] = {
        {"3", 3},           {" 12 ", 12},        {"1", 1},
        {"256", 256},       {"257", processors}, {"0", processors},
        {"-2", processors}, {"x", processors},   {"4x", processors},
        {"", processors},
    };
    for (const auto& [text, expected] : cases) {
        setenv("VORN_THREADS", text, 1);
        EXPECT_EQ(vorn::WalkThreads(0), expected) << "'" << text << "'";
        EXPECT_EQ(vorn::WalkThreads(5), 5u) << "a request wins over '" << text << "'";
        EXPECT_EQ(vorn::WalkThreads(1000), 256u);
    }
    if (saved != nullptr) {
        setenv("VORN_THREADS", kept.c_str(), 1);
    } else {
        unsetenv("VORN_THREADS");
    }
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
