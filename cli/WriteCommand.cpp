// vorn-cli write: a loop file of the given segment lengths, written by the
// editor's own saving.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "cli/Commands.h"
#include "cli/LoopFileInput.h"
#include "cli/LoopInput.h"
#include "loop/Chain.h"

namespace vorn::cli {

void AddWriteCommand(CLI::App& app)
{
    struct Options {
        std::string lengths;
        std::string output;
    };
    // Shared with the callback, which runs during parsing, when this function's own pointer is
    // gone.
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand(
        "write",
        "Writes a loop file (.qv) of the given segments, one byte each; lengths from -127 to "
        "127 (0 becomes 1). The segments are written as given, without the automatic closing");
    // The whole list is taken as one argument; its commas are left to ParseLengths.
    cmd->add_option("--lengths", options->lengths,
                    "Signed segment lengths L1,L2,... of the chain, first segment horizontal")
        ->required()
        ->allow_extra_args(false);
    cmd->add_option("-o,--output", options->output, "The loop file (.qv) to write")
        ->type_name("FILE")
        ->required();
    cmd->callback([options] {
        // The file is touched last, so lengths that ParseLengths or ReplaceChain refuses with an
        // exception leave an existing file as it was. The exception passes through the parser to
        // main, which prints its first line and picks the exit code.
        const std::vector<int> lengths = ParseLengths(options->lengths);
        Lacet lacet;
        ReplaceChain(lacet, lengths);
        SaveLoopFile(options->output, lacet);
    });
}

}  // namespace vorn::cli
