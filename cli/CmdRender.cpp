// vorn-cli render: a picture of a loop as the document window draws it,
// for papers and reports: the same picture, byte for byte, for the same
// input.
#include <CLI/CLI.hpp>
#include <limits>
#include <memory>
#include <string>

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/LoopInput.h"
#include "cli/NumberOptions.h"
#include "loop/Lacet.h"
#include "render/Picture.h"

namespace vorn::cli {
namespace {

using render::PictureRequest;
using render::RenderError;

// The range is left out for an empty list, where count - 1 would wrap around to the largest
// size_t. Three squares give "3 squares, numbered from 0 to 2", one gives "1 square, numbered from
// 0 to 0".
std::string Squares(std::size_t count)
{
    return std::to_string(count) + " square" + (count == 1 ? "" : "s") +
           (count == 0 ? std::string() : ", numbered from 0 to " + std::to_string(count - 1));
}

// The renderer's refusals in the words of this command's options; a file
// that cannot be written and memory are failures, not faults of the input.
[[noreturn]] void Refuse(const RenderError& e, const char* option, std::size_t index)
{
    // `option` and `index` serve only the missing square, whose message also needs the length of
    // the list that the error carries in `count`. Kinds not named here count as faults of the
    // input.
    switch (e.kind) {
        case RenderError::Kind::TooBig:
            throw BadInput(std::string(e.what()) + ": choose a smaller --unit");
        case RenderError::Kind::NoSuchSquare:
            throw BadInput(std::string(option) + " " + std::to_string(index) + ": the loop has " +
                           Squares(e.count));
        case RenderError::Kind::NoMemory:
        case RenderError::Kind::Encoding:
        case RenderError::Kind::Write:
            throw Failure(e.what());
        default:
            throw BadInput(e.what());
    }
}

// An index past a list that the search did not finish: the square may
// exist, but nobody knows it.
void RequireListed(const Lacet& lacet, const SearchOutcome& outcome, const char* option,
                   std::size_t index)
{
    // If the search stopped after 100 squares, index 99 passes and index 100 is refused here. With
    // a finished list of 100, index 100 passes this test and is refused later as a square that the
    // loop does not have.
    if (!outcome.complete && index >= lacet.ListCarre.size()) {
        throw BadInput(std::string(option) + " " + std::to_string(index) +
                       ": the search stopped (" + outcome.stoppedBy + ") after the first " +
                       std::to_string(lacet.ListCarre.size()) + " squares");
    }
}

}  // namespace

void AddRenderCommand(CLI::App& app)
{
    struct Options {
        LoopInputOptions input;
        std::string output;
        // The help text of --unit repeats this default, so both must change together.
        int unit = 50;
        std::size_t square = 0;
        std::size_t kept = 0;
        bool allSquares = false;
        bool points = false;
        bool corners = false;
    };
    // Shared with the callback, which runs after this function has returned and reads what the
    // parser stored in these fields.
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
    AddWholeOption(*cmd, "--unit", options->unit, "Pixels per lattice unit, 1 to 1000 (default 50)",
                   1, 1000)
        ->type_name("PIXELS");
    // The pointer is kept for its count: index 0 is the first square, so the value alone cannot
    // tell whether the option was given.
    CLI::Option* square = AddWholeOption(
        *cmd, "--square", options->square,
        "Draw the square of this index in the loop's list of squares (0 for the first)", 0,
        std::numeric_limits<std::size_t>::max());
    square->type_name("INDEX");
    CLI::Option* all =
        cmd->add_flag("--all-squares", options->allSquares, "Draw every square of the loop");
    square->excludes(all);
    all->excludes(square);
    CLI::Option* kept = AddWholeOption(
        *cmd, "--kept", options->kept,
        "Draw the square of this index dotted, as the editor draws its kept square (over the "
        "square drawn, in RGB(0, 150, 150) when it is one of them, green otherwise)",
        0, std::numeric_limits<std::size_t>::max());
    kept->type_name("INDEX");
    cmd->add_flag("--points", options->points, "Mark the lattice points of the loop");
    cmd->add_flag("--corners", options->corners,
                  "Mark the missing corners of the loop's half-squares (as vorn-cli corners "
                  "lists them) with small crosses, purple inside the loop and orange outside; "
                  "a valid loop only");
    cmd->callback([options, square, kept] {
        // The name is tested before the loop is loaded, so a wrong ending is reported without
        // waiting for a search.
        const bool svg = render::EndsWithNoCase(options->output, ".svg");
        if (!svg && !render::EndsWithNoCase(options->output, ".png")) {
            throw BadInput("-o: '" + options->output +
                           "' does not end in .svg or .png, so its kind of picture is unknown");
        }
        SearchOutcome outcome;
        const std::unique_ptr<Lacet> lacet = LoadLoop(options->input, outcome);
        // These tests need the outcome that LoadLoop filled in, and come first so that an index
        // past an unfinished list is blamed on the stopped search, not on the loop.
        if (square->count() > 0) {
            RequireListed(*lacet, outcome, "--square", options->square);
        }
        if (kept->count() > 0) {
            RequireListed(*lacet, outcome, "--kept", options->kept);
        }
        PictureRequest request;
        request.unit = options->unit;
        request.points = options->points;
        request.corners = options->corners;
        // --square and --all-squares exclude each other at parsing, so the order of these two
        // branches hides no choice. With neither, the request keeps its default.
        if (square->count() > 0) {
            request.squares = PictureRequest::Squares::One;
            request.square = options->square;
        } else if (options->allSquares) {
            request.squares = PictureRequest::Squares::All;
        }
        // The request takes the kept square itself, while --square is handed over as an index. So
        // validity and range have to be checked here, before the list is indexed.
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
            // One layout serves both formats, which keeps the lines and dots of the SVG and the
            // PNG in the same places.
            const render::Picture picture = render::LayOut(*lacet, vorn::ListPoints(), request);
            render::WritePictureFile(options->output,
                                     svg ? render::SvgText(picture) : render::PngBytes(picture));
        } catch (const RenderError& e) {
            // The index of --kept was checked above, so a missing square reported by the renderer
            // is put down to --square.
            Refuse(e, "--square", options->square);
        }
    });
}

}  // namespace vorn::cli
