// The undo history's own cost on a loop of n segments: recording one length
// change (the chain read before and after, the changed run kept), and the
// memory a step holds. The update that the key also runs is measured by
// ArrowKeyOnLargeLoop.
#include <benchmark/benchmark.h>

#include <vector>

#include "loop/Chain.h"
#include "loop/History.h"
#include "loop/Lacet.h"
#include "tests/support/QuietTrace.h"

namespace {

void HistoryKeyStep(benchmark::State& state)
{
    const vorn::test::QuietTrace quiet;
    const int n = static_cast<int>(state.range(0));
    std::vector<int> lengths;
    for (int k = 0; k < n; ++k) {
        lengths.push_back((k % 4 < 2) ? 1 + k % 3 : -(1 + k % 5));
    }
    Lacet loop;
    vorn::ReplaceChain(loop, lengths);
    Ligne* a = loop.pFirst;
    for (int k = 0; k < n / 3; ++k) {
        a = a->pNext;
    }
    Ligne* b = a->pNext;
    bool first = true;
    for (auto _ : state) {
        // Two segments in turn: every key is a step of its own.
        Ligne* l = first ? a : b;
        vorn::EditRecord record(loop, vorn::EditKind::Length, l);
        l->Length += 1;
        first = !first;
    }
    const vorn::History& h = loop.Historique;
    state.counters["bytes_per_step"] =
        static_cast<double>(h.Bytes()) / static_cast<double>(h.Steps());
    state.counters["steps"] = static_cast<double>(h.Steps());
}
BENCHMARK(HistoryKeyStep)->Arg(1000)->Arg(65000)->Unit(benchmark::kMicrosecond);

}  // namespace
