// vorn-cli render: a picture of a loop as the document window draws it,
// for papers and reports: the same picture, byte for byte, for the same
// input.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "cli/CliError.h"
#include "cli/CmdRenderPicture.h"
#include "cli/Commands.h"
#include "cli/LoopInput.h"
#include "loop/Lacet.h"

namespace vorn::cli {
namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    if (text.size() < end.size()) {
        return false;
    }
    return std::equal(end.begin(), end.end(), text.end() - static_cast<long>(end.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

}  // namespace

void AddRenderCommand(CLI::App& app)
{
    struct Options {
        LoopInputOptions input;
        std::string output;
        int unit = 50;
        std::size_t square = 0;
        bool allSquares = false;
        bool points = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand(
        "render",
        "Draws a loop as the editor's document window does (black segments, dashed red segments "
        "that run into the loop, chosen squares dashed blue) into an SVG or PNG picture");
    AddLoopInputOptions(*cmd, options->input);
    cmd->add_option("-o,--output", options->output,
                    "The picture to write: a name ending in .svg or .png")
        ->type_name("FILE")
        ->required();
    cmd->add_option("--unit", options->unit, "Pixels per lattice unit, 1 to 1000 (default 50)")
        ->check(CLI::Range(1, 1000));
    CLI::Option* square = cmd->add_option(
        "--square", options->square,
        "Draw the square of this index in the loop's list of squares (0 for the first)");
    CLI::Option* all =
        cmd->add_flag("--all-squares", options->allSquares, "Draw every square of the loop");
    square->excludes(all);
    all->excludes(square);
    cmd->add_flag("--points", options->points, "Mark the lattice points of the loop");
    cmd->callback([options, square] {
        const bool svg = EndsWith(options->output, ".svg");
        if (!svg && !EndsWith(options->output, ".png")) {
            throw BadInput("-o: '" + options->output +
                           "' does not end in .svg or .png, so its kind of picture is unknown");
        }
        const std::unique_ptr<Lacet> lacet = LoadLoop(options->input);
        PictureRequest request;
        request.unit = options->unit;
        request.points = options->points;
        if (square->count() > 0) {
            request.squares = PictureRequest::Squares::One;
            request.square = options->square;
        } else if (options->allSquares) {
            request.squares = PictureRequest::Squares::All;
        }
        const Picture picture = LayOut(*lacet, vorn::ListPoints(), request);
        WriteFileReplacing(options->output, svg ? SvgText(picture) : PngBytes(picture));
    });
}

}  // namespace vorn::cli
