// vorn-cli plot: a picture of a hunt report: the histogram of the squares of
// the valid loops for one N, or the fewest, median and most squares against
// N for a range. The same report always gives the same bytes.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "cli/CliError.h"
#include "cli/CmdHuntText.h"
#include "cli/Commands.h"
#include "hunt/HuntPlot.h"
#include "render/Picture.h"

namespace vorn::cli {

void AddPlotCommand(CLI::App& app)
{
    struct Options {
        std::string report;
        std::string output;
    };
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand(
        "plot",
        "Draws a hunt report (hunt --report, hunt-merge -o) into an SVG or PNG picture: the "
        "histogram of the squares of the valid loops for one N, the fewest, median and most "
        "squares against N for a range");
    cmd->add_option("report", options->report, "The hunt report")
        ->type_name("REPORT.json")
        ->required();
    cmd->add_option("-o,--output", options->output,
                    "The picture to write: a name ending in .svg or .png")
        ->type_name("FILE")
        ->required();
    cmd->callback([options] {
        const bool svg = render::EndsWithNoCase(options->output, ".svg");
        if (!svg && !render::EndsWithNoCase(options->output, ".png")) {
            throw BadInput("-o: '" + options->output +
                           "' does not end in .svg or .png, so its kind of picture is unknown");
        }
        const hunt::HuntReport report = ReadReportFile(options->report);
        try {
            render::WritePictureFile(options->output,
                                     svg ? hunt::PlotSvg(report)
                                         : render::PngFromRgb(hunt::kPlotWidth, hunt::kPlotHeight,
                                                              hunt::PlotRgb(report)));
        } catch (const render::RenderError& e) {
            throw Failure(e.what());
        }
    });
}

}  // namespace vorn::cli
