// vorn-cli render: a picture of a loop as the document window draws it,
// for papers and reports: the same picture, byte for byte, for the same
// input.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/LoopInput.h"
#include "loop/Lacet.h"
#include "render/Picture.h"

namespace vorn::cli {
namespace {

using render::PictureRequest;
using render::RenderError;

std::string Squares(std::size_t count)
{
    return std::to_string(count) + " square" + (count == 1 ? "" : "s") +
           (count == 0 ? std::string() : ", numbered from 0 to " + std::to_string(count - 1));
}

// The renderer's refusals in the words of this command's options.
BadInput Refusal(const RenderError& e, const char* option, std::size_t index)
{
    switch (e.kind) {
        case RenderError::Kind::TooBig:
            return BadInput(std::string(e.what()) + ": choose a smaller --unit");
        case RenderError::Kind::NoSuchSquare:
            return BadInput(std::string(option) + " " + std::to_string(index) + ": the loop has " +
                            Squares(e.count));
        default:
            return BadInput(e.what());
    }
}

}  // namespace

void AddRenderCommand(CLI::App& app)
{
    struct Options {
        LoopInputOptions input;
        std::string output;
        int unit = 50;
        std::size_t square = 0;
        std::size_t kept = 0;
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
    CLI::Option* kept = cmd->add_option(
        "--kept", options->kept,
        "Draw the square of this index dotted, as the editor draws its kept square (over the "
        "square drawn, in RGB(0, 150, 150) when it is one of them, green otherwise)");
    cmd->add_flag("--points", options->points, "Mark the lattice points of the loop");
    cmd->callback([options, square, kept] {
        const bool svg = render::EndsWithNoCase(options->output, ".svg");
        if (!svg && !render::EndsWithNoCase(options->output, ".png")) {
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
        if (kept->count() > 0) {
            if (!lacet->Valide) {
                throw BadInput(
                    "the loop is not valid, and the squares of a loop that is not valid are "
                    "not drawn");
            }
            if (options->kept >= lacet->ListCarre.size()) {
                throw BadInput("--kept " + std::to_string(options->kept) + ": the loop has " +
                               Squares(lacet->ListCarre.size()));
            }
            request.kept = lacet->ListCarre[options->kept];
        }
        try {
            const render::Picture picture = render::LayOut(*lacet, vorn::ListPoints(), request);
            render::WritePictureFile(options->output,
                                     svg ? render::SvgText(picture) : render::PngBytes(picture));
        } catch (const RenderError& e) {
            throw Refusal(e, "--square", options->square);
        }
    });
}

}  // namespace vorn::cli
