// Where a subcommand's loop comes from, and the update that every loop goes
// through before anything is printed: the same automatic closing, walk and
// square search as in the editor. Input sources are options of their own;
// each subcommand that reads a loop calls AddLoopInputOptions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/SearchWatch.h"
#include "loop/Lacet.h"

namespace CLI {
class App;
}

namespace vorn::cli {

struct LoopInputOptions {
    std::string lengths;  // "L1,L2,..." as given to --lengths
    bool lengthsGiven = false;
    std::string file;  // a loop file (.qv), loaded as the editor opens one
    SearchLimits limits;
};

// The loop file or --lengths, and the limits of the search (for the
// commands that report the loop's squares).
void AddLoopInputOptions(CLI::App& command, LoopInputOptions& options, bool searchLimits = true);

// "2,-1,3" -> {2, -1, 3}. Throws BadInput for an empty list, an item that is
// not a whole number, or one outside the 32-bit range.
std::vector<int> ParseLengths(const std::string& text);

// Builds the chain from the options (first segment horizontal), or loads the
// loop file, and runs the loop's update, its search watched within the
// options' limits; `outcome` tells whether its list of squares is complete.
// Throws BadInput when the chain cannot be walked or the file cannot be
// used, Failure when it cannot be read.
std::unique_ptr<Lacet> LoadLoop(const LoopInputOptions& options, SearchOutcome& outcome);
// The same for a command that does not report the squares: no watch.
std::unique_ptr<Lacet> LoadLoop(const LoopInputOptions& options);

// Builds a loop from segment lengths, as the editor's loading does (a length
// of 0 becomes 1), and runs its update.
std::unique_ptr<Lacet> BuildLoop(const std::vector<int>& lengths);

}  // namespace vorn::cli
