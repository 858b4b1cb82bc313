// vorn-cli corners: the missing corners of a loop's half-squares (three
// corners of a square on the loop's lattice points, the fourth not on it),
// each once with how many half-squares it completes, and for a valid loop
// whether it lies inside, with the connected parts of the inside and outside
// ones.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/LoopInput.h"
#include "cli/SearchOptions.h"
#include "squares/MissingCorners.h"

namespace vorn::cli {

// Registers the subcommand; the loop is read and the corners are computed when the callback runs.
// Both output forms walk the corners in the order FindMissingCorners returned them and look up the
// inside flag by the same index.
void AddCornersCommand(CLI::App& app)
{
    struct Options {
        LoopInputOptions input;
        bool json = false;
        unsigned threads = 0;
    };
    // Shared because the callback runs after this function has returned: its copy of the pointer
    // keeps the fields alive that CLI11 writes the parsed values into.
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand(
        "corners",
        "The missing corners of the loop's half-squares, one per line as x y count and, for a "
        "valid loop, inside or outside; ordered by y, then x");
    // No search limits here, since this command does not report the squares and loads its loop
    // without a watch.
    AddLoopInputOptions(*cmd, options->input, false);
    cmd->add_flag("--json", options->json,
                  "Print one JSON object: the corners, the inside and outside counts and the "
                  "sizes of their 4-neighbour connected components");
    AddThreadsOption(*cmd, options->threads);
    cmd->callback([options] {
        const unsigned threads = ResolveThreads(options->threads);
        const std::unique_ptr<Lacet> lacet = LoadLoop(options->input);
        // A reference to the point list left by the update in LoadLoop. Loading another loop
        // before the corners are found and sorted into inside and outside would mix two loops.
        const std::vector<CP>& points = vorn::ListPoints();
        const std::vector<MissingCorner> corners = FindMissingCorners(points, threads);
        const bool valid = lacet->Valide;
        // Stays empty for an invalid loop, so each later read of it must be guarded by valid.
        std::vector<bool> inside;
        if (valid) {
            inside = InsideLoop(points, corners);
        } else {
            // Goes to standard error so that standard output holds nothing but rows or JSON; the
            // corners are still printed, without a side.
            std::cerr << "vorn-cli: the loop is not valid (it is open or runs into itself), so "
                         "its corners are neither inside nor outside\n";
        }
        if (!options->json) {
            std::string line;
            for (std::size_t i = 0; i < corners.size(); ++i) {
                line = std::to_string(corners[i].x) + ' ' + std::to_string(corners[i].y) + ' ' +
                       std::to_string(corners[i].halfSquares);
                if (valid) {
                    line += inside[i] ? " inside" : " outside";
                }
                line += '\n';
                std::cout << line;
            }
            return;
        }
        nlohmann::ordered_json j;
        j["valid"] = valid;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        std::size_t in = 0;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            nlohmann::ordered_json c;
            c["x"] = corners[i].x;
            c["y"] = corners[i].y;
            c["count"] = corners[i].halfSquares;
            if (valid) {
                // Indexing a vector of bool gives a proxy object, so the cast hands the JSON
                // library a real bool.
                c["inside"] = static_cast<bool>(inside[i]);
                if (inside[i]) {
                    ++in;
                }
            }
            list.push_back(std::move(c));
        }
        j["corners"] = std::move(list);
        if (valid) {
            // ComponentSizes takes a mask over the corners, so the outside parts need the
            // complement. With 5 corners and 2 of them inside, in is 2 and outside is 3.
            std::vector<bool> outside(inside.size());
            for (std::size_t i = 0; i < inside.size(); ++i) {
                outside[i] = !inside[i];
            }
            j["inside"] = in;
            j["outside"] = corners.size() - in;
            j["components"] = {{"inside", ComponentSizes(corners, inside)},
                               {"outside", ComponentSizes(corners, outside)}};
        }
        std::cout << j.dump() << '\n';
    });
}

}  // namespace vorn::cli
