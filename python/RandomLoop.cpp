/*
 * Checks the arguments of a random loop, runs one of two generators on the count and seed, and
 * wraps the segment lengths in a Loop. The Python arguments are all read before the generators
 * start, because these run with the GIL released. They poll the watch through their progress
 * callbacks, and a stop is raised only once the GIL is held again, before a Loop is built.
 */
#include "python/RandomLoop.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

#include "loop/LacetAleatoire.h"
#include "loop/Polyomino.h"
#include "python/Arguments.h"
#include "python/InterruptWatch.h"
#include "python/Loop.h"
#include "python/ModelLock.h"

namespace vorn::python {

namespace py = pybind11;

std::shared_ptr<Loop> RandomLoop(const py::handle& n, const std::string& method,
                                 const py::handle& seed, const py::handle& threads)
{
    const bool walk = method == "walk";
    if (!walk && method != "polyomino") {
        throw py::value_error("method: " + Quoted(method) + " is not 'walk' or 'polyomino'");
    }
    // The bound given here is four times the largest accepted count, so a count moderately over
    // the limit still reaches the checks below and gets their message.
    const auto count = static_cast<long long>(
        ReadWhole(n, "n", 0, static_cast<std::uint64_t>(vorn::kMaxPolyominoSegments) * 4));
    // vorn-cli random's bounds and messages.
    if (count < vorn::kMinWalkSegments) {
        throw py::value_error(
            "n: " + std::to_string(count) + " is below " + std::to_string(vorn::kMinWalkSegments) +
            ": a random loop has at least " + std::to_string(vorn::kMinWalkSegments) + " segments");
    }
    if (count > vorn::kMaxPolyominoSegments) {
        throw py::value_error("n: " + std::to_string(count) + " is above " +
                              std::to_string(vorn::kMaxPolyominoSegments) +
                              ", the most segments a random loop may have");
    }
    // Tested after the general bound, so a count that is pointed to 'polyomino' here is already
    // within that method's upper limit.
    if (walk && count > vorn::kMaxWalkSegments) {
        throw py::value_error("n: " + std::to_string(count) + " is above " +
                              std::to_string(vorn::kMaxWalkSegments) +
                              ", the most segments the walk may have (method='polyomino' makes "
                              "loops of up to " +
                              std::to_string(vorn::kMaxPolyominoSegments) + ")");
    }
    // An empty text means the count will do.
    if (!walk && !vorn::PolyominoCountError(count).empty()) {
        throw py::value_error("n: " + vorn::PolyominoCountError(count));
    }
    // Without a seed the clock chooses, in whole seconds, as in the editor;
    // the loop keeps it.
    const std::uint32_t s =
        seed.is_none() ? static_cast<std::uint32_t>(std::time(nullptr))
                       : static_cast<std::uint32_t>(ReadWhole(seed, "seed", 0, UINT32_MAX));
    const unsigned walkThreads = walk ? vorn::WalkThreads(ReadThreads(threads)) : 0;

    ModelLock lock;
    InterruptWatch watch;
    std::vector<int> lengths;
    {
        py::gil_scoped_release release;
        if (walk) {
            AleatoireOptions options;
            // The seed reaches the walk as a clock that stands still at `s`.
            options.clock = [s] { return static_cast<std::int64_t>(s); };
            options.progress = [&watch](std::uint64_t) { return watch.KeepGoing(); };
            options.createWindows = false;
            options.threads = walkThreads;
            WalkResult result = RandomWalk(static_cast<int>(count), options);
            lengths = std::move(result.lengths);
        } else {
            // Without a value `lengths` stays empty; after a stop, RaiseIfStopped below raises
            // before the empty vector is used.
            std::optional<std::vector<int>> grown =
                vorn::PolyominoLengths(count, s, [&watch](long long) { return watch.KeepGoing(); });
            if (grown) {
                lengths = std::move(*grown);
            }
        }
    }
    watch.RaiseIfStopped();
    auto loop = std::make_shared<Loop>(lengths);
    loop->seed = s;
    return loop;
}

}  // namespace vorn::python
