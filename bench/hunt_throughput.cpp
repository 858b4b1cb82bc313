// vorn-cli hunt's throughput in loops per second, on one worker process and
// on one per core, for loops of 20, 50 and 100 segments. The goal: all cores
// together at least 80 % of the one-core rate times the number of cores.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <thread>

#include "cli/CmdHuntRun.h"
#include "loop/Trace.h"

namespace {

unsigned Cores()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

// Loops per worker and iteration: a few tenths of a second of work each, so
// that starting the workers and the last loops of a hunt weigh little.
std::uint64_t LoopsPerWorker(int segments)
{
    return segments <= 20 ? 6000 : segments <= 50 ? 1500 : 500;
}

void HuntThroughput(benchmark::State& state)
{
    SetTraceEnabled(false);
    vorn::cli::HuntParams params;
    params.segments = static_cast<int>(state.range(0));
    params.jobs = state.range(1) == 0 ? Cores() : static_cast<unsigned>(state.range(1));
    params.end = LoopsPerWorker(params.segments) * params.jobs;
    std::uint64_t loops = 0;
    for (auto _ : state) {
        // Other loops at every iteration, as a longer hunt would draw them.
        ++params.seed;
        const vorn::cli::HuntCounts counts = vorn::cli::RunHunt(params);
        benchmark::DoNotOptimize(counts.valid);
        loops += counts.loops;
    }
    state.counters["jobs"] = params.jobs;
    state.counters["loops_per_s"] =
        benchmark::Counter(static_cast<double>(loops), benchmark::Counter::kIsRate);
    state.counters["loops_per_s_per_job"] =
        benchmark::Counter(static_cast<double>(loops) / params.jobs, benchmark::Counter::kIsRate);
    SetTraceEnabled(true);
}
// Second argument: worker processes, 0 for one per core. The work is done in
// the workers, so only the wall-clock time means anything.
BENCHMARK(HuntThroughput)
    ->ArgsProduct({{20, 50, 100}, {1, 0}})
    ->ArgNames({"segments", "jobs"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
