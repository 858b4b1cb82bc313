// vorn-cli hunt's throughput in loops per second, on one worker process and
// on one per core, for walk loops of 20, 50 and 100 segments and polyomino
// loops of 100 and 1,000. The goal: all cores together at least 80 % of the
// one-core rate times the number of cores.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <thread>

#include "hunt/HuntRun.h"
#include "tests/support/QuietTrace.h"

namespace {

// CPU seconds used so far by the worker processes that have ended.
double WorkerSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

unsigned Cores()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

// Loops per worker and iteration: a few tenths of a second of work each, so
// that starting the workers and the last loops of a hunt weigh little.
std::uint64_t LoopsPerWorker(vorn::hunt::Method method, int segments)
{
    if (method == vorn::hunt::Method::Polyomino) {
        return segments <= 100 ? 400 : 40;
    }
    return segments <= 20 ? 6000 : segments <= 50 ? 1500 : 500;
}

void Throughput(benchmark::State& state, vorn::hunt::Method method)
{
    const vorn::test::QuietTrace quiet;
    vorn::hunt::HuntParams params;
    const int segments = static_cast<int>(state.range(0));
    params.plan.method = method;
    params.plan.segments = {segments};
    params.plan.segmentsText = std::to_string(segments);
    params.plan.keepFewest = 10;
    params.jobs = state.range(1) == 0 ? Cores() : static_cast<unsigned>(state.range(1));
    params.plan.loops = LoopsPerWorker(method, segments) * params.jobs;
    std::uint64_t loops = 0;
    const double cpuBefore = WorkerSeconds();
    for (auto _ : state) {
        // Other loops at every iteration, as a longer hunt would draw them.
        ++params.plan.seed;
        const vorn::hunt::HuntReport report = vorn::hunt::RunHunt(params);
        benchmark::DoNotOptimize(report.bySegments.front().valid);
        loops += report.bySegments.front().loops;
    }
    const double cpu = WorkerSeconds() - cpuBefore;
    state.counters["jobs"] = params.jobs;
    // Loops per CPU second of the workers: equal for one worker and for
    // many when the workers do not slow one another down, so a wall-clock
    // rate below the cores' sum comes from cores that other programs hold.
    state.counters["loops_per_cpu_s"] = cpu > 0 ? static_cast<double>(loops) / cpu : 0.0;
    state.counters["loops_per_s"] =
        benchmark::Counter(static_cast<double>(loops), benchmark::Counter::kIsRate);
    state.counters["loops_per_s_per_job"] =
        benchmark::Counter(static_cast<double>(loops) / params.jobs, benchmark::Counter::kIsRate);
}
void HuntThroughput(benchmark::State& state)
{
    Throughput(state, vorn::hunt::Method::Walk);
}

void HuntPolyominoThroughput(benchmark::State& state)
{
    Throughput(state, vorn::hunt::Method::Polyomino);
}

// Second argument: worker processes, 0 for one per core. The work is done in
// the workers, so only the wall-clock time means anything.
BENCHMARK(HuntThroughput)
    ->ArgsProduct({{20, 50, 100}, {1, 0}})
    ->ArgNames({"segments", "jobs"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(HuntPolyominoThroughput)
    ->ArgsProduct({{100, 1000}, {1, 0}})
    ->ArgNames({"segments", "jobs"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
