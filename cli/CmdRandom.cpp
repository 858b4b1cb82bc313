// vorn-cli random: one random loop from the editor's own walk, taken through
// the same update as every loop, and printed as `info` prints a loop.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <ctime>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "cli/CliError.h"
#include "cli/CmdRandomLimits.h"
#include "cli/Commands.h"
#include "cli/LoopFileInput.h"
#include "cli/LoopReport.h"
#include "loop/LacetAleatoire.h"

namespace vorn::cli {

void AddRandomCommand(CLI::App& app)
{
    struct Options {
        int segments = 0;
        std::uint32_t seed = 0;
        std::string output;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand(
        "random",
        "A random loop of N segments from the editor's random walk, closed and checked by the "
        "editor's update, printed as info prints it (after a line with the seed)");
    AddSegmentCountOption(*cmd, "N", options->segments, "Number of segments the walk makes")
        ->required();
    CLI::Option* seed =
        cmd->add_option("--seed", options->seed,
                        "Seed of the walk, 0 to 4294967295: the same seed always gives the same "
                        "loop (default: the current time in seconds)");
    cmd->add_option("-o,--output", options->output,
                    "Also save the loop (closing segments included) to this loop file (.qv)")
        ->type_name("FILE");
    cmd->add_flag("--json", options->json, "Print one JSON object");
    cmd->callback([options, seed] {
        // Without a seed the clock decides, as in the editor; the seed is
        // printed so that the loop can be had again.
        const std::uint32_t s =
            seed->count() > 0 ? options->seed : static_cast<std::uint32_t>(std::time(nullptr));
        Lacet lacet;
        LacetAleatoireSeeded(lacet, options->segments, s);
        lacet.UpDateLacet();
        if (!options->output.empty()) {
            SaveLoopFile(options->output, lacet);
        }
        const LoopReport report = MakeReport(lacet);
        if (options->json) {
            std::ostringstream plain;
            PrintJson(plain, report, false);
            nlohmann::ordered_json j;
            j["seed"] = s;
            const nlohmann::ordered_json info = nlohmann::ordered_json::parse(plain.str());
            for (const auto& [key, value] : info.items()) {
                j[key] = value;
            }
            std::cout << j.dump() << '\n';
        } else {
            std::cout << "seed: " << s << '\n';
            PrintInfo(std::cout, report);
        }
    });
}

}  // namespace vorn::cli

namespace vorn::cli {

CLI::Option* AddSegmentCountOption(CLI::App& command, const std::string& name, int& value,
                                   const std::string& description)
{
    const std::string shown = name;
    return command.add_option(name, value, description)
        ->check(CLI::Validator(
            [shown](std::string& text) -> std::string {
                long long n = 0;
                std::size_t used = 0;
                try {
                    n = std::stoll(text, &used);
                } catch (const std::exception&) {
                    used = 0;
                }
                if (used == 0 || used != text.size()) {
                    return "'" + text + "' is not a whole number";
                }
                if (n < kMinSegments) {
                    return std::to_string(n) + " is below " + std::to_string(kMinSegments) +
                           ": a random loop has at least " + std::to_string(kMinSegments) +
                           " segments";
                }
                if (n > kMaxSegments) {
                    return std::to_string(n) + " is above " + std::to_string(kMaxSegments) +
                           ", the most segments a random loop may have";
                }
                return {};
            },
            "INT in [" + std::to_string(kMinSegments) + " - " + std::to_string(kMaxSegments) + "]",
            "segments"));
}

}  // namespace vorn::cli
