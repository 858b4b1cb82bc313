// Random loops: the walk of 300 segments as vorn-cli random makes it (median
// of 20 seeds, on all threads and on one), against the walk as the editor
// always made it (linear scans, every attempt's segments built); and the
// polyomino loops from a thousand to a million segments, on one core, with
// the fitted cost.
//
// VORN_BENCH_WALK_LIMIT=1 adds the median generation time of the walk for
// 400 to 550 segments, from which the walk's size limit is chosen (minutes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "loop/LacetAleatoire.h"
#include "loop/Polyomino.h"
#include "loop/Trace.h"
#include "tests/support/ReferenceWalk.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One walk as vorn-cli random runs it: seeded from `seed`, no window.
vorn::WalkResult Walk(int n, std::int64_t seed, unsigned threads)
{
    vorn::AleatoireOptions options;
    options.clock = [seed] { return seed; };
    options.createWindows = false;
    options.threads = threads;
    return vorn::RandomWalk(n, options);
}

void SetMedians(benchmark::State& state, const std::vector<double>& seconds,
                const std::vector<double>& attempts)
{
    state.counters["median_ms"] = Median(seconds) * 1e3;
    state.counters["max_ms"] = *std::max_element(seconds.begin(), seconds.end()) * 1e3;
    state.counters["attempts_median"] = Median(attempts);
    state.counters["seeds"] = static_cast<double>(seconds.size());
}

// The median over seeds 1 to `seeds` of one generation each; the goal for
// 300 segments on all threads: under 50 ms.
void WalkMedian(benchmark::State& state, unsigned threads, int seeds)
{
    SetTraceEnabled(false);
    const int n = static_cast<int>(state.range(0));
    std::vector<double> seconds;
    std::vector<double> attempts;
    for (auto _ : state) {
        for (int seed = 1; seed <= seeds; ++seed) {
            const Clock::time_point start = Clock::now();
            const vorn::WalkResult walk = Walk(n, seed, threads);
            seconds.push_back(Since(start));
            attempts.push_back(static_cast<double>(walk.attempts));
            benchmark::DoNotOptimize(walk.lengths.data());
        }
    }
    SetMedians(state, seconds, attempts);
    state.counters["threads"] = vorn::WalkThreads(threads);
}

void WalkMedianOf20AllThreads(benchmark::State& state)
{
    WalkMedian(state, 0, 20);
}
BENCHMARK(WalkMedianOf20AllThreads)
    ->Arg(200)
    ->Arg(300)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void WalkMedianOf20OneThread(benchmark::State& state)
{
    WalkMedian(state, 1, 20);
}
BENCHMARK(WalkMedianOf20OneThread)
    ->Arg(200)
    ->Arg(300)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The walk as it was, on the same seeds (five: it takes about a second a
// loop at 300 segments): the same loops, and how much faster they come now.
void WalkAgainstTheLiteralWalk(benchmark::State& state)
{
    SetTraceEnabled(false);
    const int n = static_cast<int>(state.range(0));
    std::vector<double> literal;
    std::vector<double> fast;
    std::vector<double> attempts;
    for (auto _ : state) {
        for (int seed = 1; seed <= 5; ++seed) {
            Lacet lacet;
            vorn::StandardDraws draws;
            std::uint64_t made = 0;
            Clock::time_point start = Clock::now();
            vorn::reference::ReferenceLacetAleatoire(lacet, n, seed, draws, false, made);
            literal.push_back(Since(start));
            start = Clock::now();
            const vorn::WalkResult walk = Walk(n, seed, 1);
            fast.push_back(Since(start));
            attempts.push_back(static_cast<double>(made));
            if (walk.attempts != made) {
                state.SkipWithError("the walks disagree on the attempts");
                return;
            }
        }
    }
    state.counters["literal_median_ms"] = Median(literal) * 1e3;
    state.counters["one_thread_median_ms"] = Median(fast) * 1e3;
    state.counters["speedup"] = Median(literal) / Median(fast);
    state.counters["attempts_median"] = Median(attempts);
}
BENCHMARK(WalkAgainstTheLiteralWalk)
    ->Arg(200)
    ->Arg(300)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Polyomino loops on one core (the growth has no threads); the goal: 100,000
// segments in under a second, the cost close to linear (the fit's exponent
// is printed as BigO).
void PolyominoLoop(benchmark::State& state)
{
    const long long n = state.range(0);
    std::uint64_t seed = 0;
    for (auto _ : state) {
        const std::vector<int> lengths = vorn::PolyominoLengths(n, ++seed);
        benchmark::DoNotOptimize(lengths.data());
    }
    state.SetComplexityN(n);
    state.counters["segments"] = static_cast<double>(n);
}
BENCHMARK(PolyominoLoop)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The walk's size limit: the largest N whose median generation (nine seeds,
// all threads) stays under ten seconds.
void WalkLimit(benchmark::State& state)
{
    WalkMedian(state, 0, 9);
}

[[maybe_unused]] const bool kWalkLimitRegistered = [] {
    const char* wanted = std::getenv("VORN_BENCH_WALK_LIMIT");
    if (wanted != nullptr && *wanted != '\0' && *wanted != '0') {
        benchmark::RegisterBenchmark("WalkLimit", WalkLimit)
            ->DenseRange(400, 550, 25)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

}  // namespace
