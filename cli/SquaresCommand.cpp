// vorn-cli squares: every square inscribed in a loop, in list order.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "cli/Commands.h"
#include "cli/LoopInput.h"
#include "cli/LoopReport.h"
#include "cli/SearchOptions.h"

namespace vorn::cli {

void AddSquaresCommand(CLI::App& app)
{
    struct Options {
        LoopInputOptions input;
        bool json = false;
        unsigned threads = 0;
    };
    // The parser fills these fields after this function has returned; the callback's copy of the
    // pointer keeps them alive until then.
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand(
        "squares",
        "The squares whose corners are lattice points of a loop, one per line as "
        "Ax Ay Bx By Cx Cy Dx Dy");
    AddLoopInputOptions(*cmd, options->input);
    cmd->add_flag("--json", options->json, "Print one JSON object, with the squares");
    AddThreadsOption(*cmd, options->threads);
    cmd->callback([options] {
        // Has to come before LoadLoop, which runs the search that reads the thread count and fills
        // in the outcome.
        ApplySearchThreads(options->threads);
        SearchOutcome outcome;
        const std::unique_ptr<Lacet> lacet = LoadLoop(options->input, outcome);
        // The outcome goes along with the loop, so that a list cut short is still printed but can
        // be marked as incomplete.
        const LoopReport report = MakeReport(*lacet, outcome);
        if (options->json) {
            PrintJson(std::cout, report, true);
        } else {
            PrintSquares(std::cout, report);
        }
    });
}

}  // namespace vorn::cli
