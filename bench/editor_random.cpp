// The editor's own costs on the headless host: a random loop built into a
// document window (segment windows, closing, search, painting), and one arrow
// key on a segment of a large loop (update and repaint).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/Child.h"
#include "app/Main.h"
#include "app/Progression.h"
#include "loop/Chain.h"
#include "loop/LacetAleatoire.h"
#include "platform/headless/HeadlessHost.h"
#include "resources/Resources.h"
#include "tests/support/QuietTrace.h"

namespace {

using vorn::platform::headless::ScopedHeadlessHost;

// A started editor with one empty document; boxes answered with OK.
struct EditorSession {
    // The trace as the benchmarks before this one left it, put back after.
    vorn::test::QuietTrace quiet;
    ScopedHeadlessHost host;
    HWND doc = nullptr;

    EditorSession()
    {
        host->setMessageBoxResponder(
            [](HWND, const std::string&, const std::string&, UINT) { return IDOK; });
        if (vorn::StartUp(nullptr, SW_SHOW)) {
            SendMessageA(hdFrame, WM_COMMAND, vorn::IDM_NEW, 0);
            host->pump();
            doc = reinterpret_cast<HWND>(SendMessageA(hdMDIClient, WM_MDIGETACTIVE, 0, 0));
        }
    }
    ~EditorSession()
    {
        if (doc != nullptr && vorn::RecordOf(doc) != nullptr) {
            vorn::RecordOf(doc)->DocModified = false;
        }
        if (IsWindow(hdFrame)) {
            DestroyWindow(hdFrame);
        }
        host->pump();
        vorn::ShutDown();
    }
    Lacet& loop() { return (*vorn::RecordOf(doc))(); }
};

// Generation with windows, then the update and one painting, as the command
// does after the dialog. Seeds from a counter, so every run is reproducible.
void RandomLoopInDocument(benchmark::State& state)
{
    EditorSession s;
    if (s.doc == nullptr) {
        state.SkipWithError("no document window");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    std::int64_t seed = 0;
    vorn::AleatoireOptions options;
    options.clock = [&seed] { return seed; };
    long attempts = 0;
    options.progress = [&attempts](int a) {
        attempts = a;
        return true;
    };
    for (auto _ : state) {
        ++seed;
        DestroyLacet(&s.loop());
        LacetAleatoire(s.loop(), n, options);
        SetLacetFocus(&s.loop());
        s.loop().UpDateLacet();
        s.host->pump();
    }
    state.counters["attempts"] = static_cast<double>(attempts);
}
BENCHMARK(RandomLoopInDocument)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// The editor's random-loop command as it generates (the walk without
// windows, then the loop's segments and windows, the update and a
// painting) against what vorn-cli random does for the same seeds (the walk
// and the update), seed for seed; the goal: within 1.5 times.
void EditorAgainstCliRandomLoop(benchmark::State& state)
{
    EditorSession s;
    if (s.doc == nullptr) {
        state.SkipWithError("no document window");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    std::int64_t seed = 0;
    vorn::RandomLoopOptions() = {};
    vorn::RandomLoopOptions().clock = [&seed] { return seed; };
    using Clock = std::chrono::steady_clock;
    double editor = 0;
    double cli = 0;
    int loops = 0;
    for (auto _ : state) {
        for (seed = 1; seed <= 10; ++seed) {
            Clock::time_point start = Clock::now();
            if (vorn::GenerateRandomLoop(s.doc, s.loop(), n) != vorn::Generation::Built) {
                state.SkipWithError("no loop made");
                return;
            }
            SetLacetFocus(&s.loop());
            s.loop().UpDateLacet();
            s.host->pump();
            editor += std::chrono::duration<double>(Clock::now() - start).count();

            start = Clock::now();
            Lacet lacet;
            vorn::LacetAleatoireSeeded(lacet, n, static_cast<std::uint32_t>(seed), {}, 0);
            lacet.UpDateLacet();
            cli += std::chrono::duration<double>(Clock::now() - start).count();
            benchmark::DoNotOptimize(lacet.ListCarre.size());
            ++loops;
        }
    }
    vorn::RandomLoopOptions() = {};
    state.counters["editor_ms"] = editor / loops * 1e3;
    state.counters["cli_ms"] = cli / loops * 1e3;
    state.counters["editor_over_cli"] = editor / cli;
}
BENCHMARK(EditorAgainstCliRandomLoop)
    ->Arg(300)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The editor's valid random loop: the polyomino grown, then its segments and
// their windows built into the document (the update that follows is the
// search's cost, measured elsewhere).
void ValidLoopIntoDocument(benchmark::State& state)
{
    EditorSession s;
    if (s.doc == nullptr) {
        state.SkipWithError("no document window");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    std::int64_t seed = 0;
    vorn::RandomLoopOptions() = {};
    vorn::RandomLoopOptions().clock = [&seed] { return ++seed; };
    for (auto _ : state) {
        if (vorn::GenerateValidLoop(s.doc, s.loop(), n) != vorn::Generation::Built) {
            state.SkipWithError("no loop made");
            break;
        }
    }
    vorn::RandomLoopOptions() = {};
    DestroyLacet(&s.loop());
    state.counters["segments"] = n;
}
BENCHMARK(ValidLoopIntoDocument)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Undo and redo of a valid random loop made in the document (as the command
// records it): the old chain and the new one rebuilt in place, each followed
// by the loop's update and a painting.
void UndoRedoValidLoop(benchmark::State& state)
{
    EditorSession s;
    if (s.doc == nullptr) {
        state.SkipWithError("no document window");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    std::int64_t seed = 0;
    vorn::RandomLoopOptions() = {};
    vorn::RandomLoopOptions().clock = [&seed] { return ++seed; };
    {
        vorn::EditRecord record(s.loop(), vorn::EditKind::Random);
        if (vorn::GenerateValidLoop(s.doc, s.loop(), n) != vorn::Generation::Built) {
            state.SkipWithError("no loop made");
            return;
        }
        s.loop().UpDateLacet();
    }
    s.host->pump();
    for (auto _ : state) {
        vorn::UndoEdit(s.loop());
        s.host->pump();
        vorn::RedoEdit(s.loop());
        s.host->pump();
    }
    state.counters["segments"] = GetLacetSize(&s.loop());
    state.counters["history_bytes"] = static_cast<double>(s.loop().Historique.Bytes());
    vorn::RandomLoopOptions() = {};
    DestroyLacet(&s.loop());
}
BENCHMARK(UndoRedoValidLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A staircase of n segments (closed by the automatic closing), then Right and
// Left in turn on its first segment: one update and one repaint per key.
void ArrowKeyOnLargeLoop(benchmark::State& state)
{
    EditorSession s;
    if (s.doc == nullptr) {
        state.SkipWithError("no document window");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    Lacet& loop = s.loop();
    vorn::ReplaceChain(loop, std::vector<int>(static_cast<std::size_t>(std::max(0, n - 2)), 1));
    SetLacetFocus(&loop);
    loop.UpDateLacet();
    s.host->pump();
    HWND first = loop.pFirst->hWnd;
    bool right = true;
    for (auto _ : state) {
        s.host->key(right ? VK_RIGHT : VK_LEFT, 0, first);
        s.host->pump();
        right = !right;
    }
    state.counters["segments"] = GetLacetSize(&loop);
    state.counters["valid"] = loop.Valide;
}
BENCHMARK(ArrowKeyOnLargeLoop)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
