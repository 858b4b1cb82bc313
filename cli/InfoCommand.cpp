// vorn-cli info: the state of a loop after its update.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "cli/Commands.h"
#include "cli/LoopInput.h"
#include "cli/LoopReport.h"
#include "cli/SearchOptions.h"

namespace vorn::cli {

// Loads the loop under the search limits, then has MakeReport gather the result for either output
// form. The squares themselves are left out: the JSON form is asked for without them and the text
// form gives their number.
void AddInfoCommand(CLI::App& app)
{
    struct Options {
        LoopInputOptions input;
        bool json = false;
        unsigned threads = 0;
    };
    // Held by the callback too, as parsing fills the fields after this function has returned.
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand(
        "info",
        "Segments, closing segments, end point, validity, lattice points, hits and the "
        "number of squares of a loop");
    AddLoopInputOptions(*cmd, options->input);
    cmd->add_flag("--json", options->json, "Print one JSON object");
    AddThreadsOption(*cmd, options->threads);
    cmd->callback([options] {
        // Must come before LoadLoop, because the square search already runs inside the loading.
        ApplySearchThreads(options->threads);
        SearchOutcome outcome;
        const std::unique_ptr<Lacet> lacet = LoadLoop(options->input, outcome);
        const LoopReport report = MakeReport(*lacet, outcome);
        if (options->json) {
            PrintJson(std::cout, report, false);
        } else {
            PrintInfo(std::cout, report);
        }
    });
}

}  // namespace vorn::cli
