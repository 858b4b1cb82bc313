// Running a hunt: many random loops, each drawn from its own seed (the
// editor's walk, or the boundary of a random polyomino) and taken through the
// editor's update, counted into a HuntReport; the valid loops without a
// square and the record holders saved as loop files.
//
// The walk and the update keep their working values in function-level
// statics shared by the whole program, so the loops are shared out between
// worker processes, never threads: each process has its own copy of those
// statics. Every count is a sum and every record list is chosen by a total
// order, so the report does not depend on which worker took which loop.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "hunt/HuntReport.h"

class Lacet;

namespace vorn::hunt {

struct HuntParams {
    HuntPlan plan;
    // This run's part: shard I of M of the hunt's loops.
    std::uint64_t shard = 1;
    std::uint64_t shards = 1;
    unsigned jobs = 1;
    // Threads of each worker's square search.
    unsigned threads = 1;
    // Where to save the loops (square-free ones and record holders); empty:
    // nowhere.
    std::string outDir;
};

// A failure of the hunt (a worker that failed or died, a loop that could
// not be saved): a message of one line.
class HuntFailure : public std::runtime_error {
public:
    explicit HuntFailure(const std::string& what) : std::runtime_error(what) {}
};

// The seed of loop `index` of N segments in a hunt seeded with `seed`: a mix
// of the three, so that neither neighbouring loops nor neighbouring N share
// their draws.
std::uint64_t HuntLoopSeed(std::uint32_t seed, int segments, std::uint64_t index);

// Makes loop `index` of N segments of the hunt into `lacet` (without its
// update). False when `keepGoing` stopped the walk. Throws for a count that
// the method cannot make.
bool MakeHuntLoop(Lacet& lacet, Method method, int segments, std::uint64_t loopSeed,
                  const std::function<bool()>& keepGoing = {});

// The name of the file a square-free loop is saved to inside the folder:
// INDEX.qv for a hunt of one N, N-INDEX.qv for several.
std::string SquareFreeFileName(const HuntPlan& plan, int segments, std::uint64_t index);

// Writes the loop's segments as a loop file, through the program's one
// replace routine. False when a length does not fit in a file's byte; throws
// HuntFailure when the file cannot be written.
bool SaveHuntLoop(const std::string& path, const Lacet& lacet);

// Runs the part of the hunt with params.jobs worker processes; `progress` is
// called on the calling thread about ten times a second with the loops done,
// and answering false stops every worker within a moment (the report then
// holds the loops done until then, and says it is not complete). The record
// files of loops that the whole part does not keep are removed at the end.
// Throws HuntFailure as soon as a worker fails, after stopping the others.
HuntReport RunHunt(const HuntParams& params,
                   const std::function<bool(std::uint64_t done)>& progress = {});

}  // namespace vorn::hunt
