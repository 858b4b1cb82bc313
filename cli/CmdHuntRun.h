// The work of `vorn-cli hunt`, apart from its options and its output, so
// that vorn-bench measures the very code that the command runs.
//
// Every loop of a hunt is the editor's own random walk and update, whose
// working values are function-level statics shared by the whole program. So
// the loops of a hunt are shared out between worker processes, never
// threads: each process has its own copy of those statics and runs the
// editor's code unchanged, and the counts are sums, which do not depend on
// which worker took which loop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace vorn::cli {

struct HuntParams {
    int segments = 0;
    std::uint32_t seed = 0;
    // The loops [first, end) of the hunt, by index.
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    unsigned jobs = 1;
    // The most squares the list of one loop may hold; a loop with more is
    // counted as cut. 0: what half the memory holds, shared by the workers.
    std::size_t maxSquares = 0;
    // Where to save the valid loops without a square; empty: nowhere.
    std::string outDir;
};

struct HuntCounts {
    std::uint64_t loops = 0;
    std::uint64_t closed = 0;
    std::uint64_t valid = 0;
    std::uint64_t squareFree = 0;
    // Valid loops without a square whose closing segment is too long for a
    // loop file (more than 127 units): counted, not saved.
    std::uint64_t unsaved = 0;
    // Valid loops whose list of squares stopped at the search's limit on
    // squares: counted as valid, but not in the histogram, whose counts they
    // would falsify.
    std::uint64_t cut = 0;
    // Number of squares of a valid loop -> how many valid loops have it.
    std::map<std::uint64_t, std::uint64_t> histogram;

    void Add(const HuntCounts& other);
    // Over the valid loops; empty when there is none. The median is the
    // lower one: the (valid + 1) / 2-th smallest count.
    std::optional<std::uint64_t> Min() const;
    std::optional<std::uint64_t> Median() const;
    std::optional<std::uint64_t> Max() const;
};

// The seed of the walk of loop `index` of a hunt seeded with `seed`: a mix
// of both, so that neighbouring loops do not share their draws.
std::uint32_t HuntLoopSeed(std::uint32_t seed, std::uint64_t index);

// The I-th (1-based) of M equal ranges of the indexes 0 .. loops - 1.
void ShardRange(std::uint64_t loops, std::uint64_t shard, std::uint64_t shards,
                std::uint64_t& first, std::uint64_t& end);

// The name of the file that loop `index` is saved to, inside outDir.
std::string HuntFileName(std::uint64_t index);

struct HuntResult {
    HuntCounts counts;
    // The progress callback stopped the hunt: the counts are those of the
    // loops done until then.
    bool stopped = false;
};

// Runs the hunt with params.jobs worker processes; `progress` is called on
// the calling thread about ten times a second with the number of loops done,
// and answering false stops every worker within a moment. Throws Failure as
// soon as a worker fails (a loop that cannot be saved, memory, a worker that
// could not be started or that died), after stopping the others.
HuntResult RunHunt(const HuntParams& params,
                   const std::function<bool(std::uint64_t done)>& progress = {});

}  // namespace vorn::cli
