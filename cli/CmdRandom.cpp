// vorn-cli random: one random loop, from the editor's own walk or grown as a
// polyomino, taken through the same update as every loop, and printed as
// `info` prints a loop.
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
#include "cli/NumberOptions.h"
#include "cli/SearchOptions.h"
#include "cli/SearchWatch.h"
#include "loop/Chain.h"
#include "loop/LacetAleatoire.h"
#include "loop/Polyomino.h"
#include "squares/SearchThreads.h"

namespace vorn::cli {

namespace {

// The segment count N of `random`: a whole number from kMinSegments to the
// most that either method makes; the callback then holds it to its method.
CLI::Validator SegmentCount()
{
    // CLI11 takes an empty string from a validator as acceptance and anything else as the message
    // to show.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            long long n = 0;
            std::size_t used = 0;
            try {
                // stoll stops at the first character it cannot use, and `used` tells how many it
                // took: "12x" gives 2 of 3 and is refused below. Text without a number, or with
                // one too big for long long, throws, which sets `used` to 0 and ends in the same
                // message.
                n = std::stoll(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != text.size()) {
                return "'" + text + "' is not a whole number";
            }
            if (n < kMinSegments) {
                return std::to_string(n) + " is below " + std::to_string(kMinSegments) +
                       ": a random loop has at least " + std::to_string(kMinSegments) + " segments";
            }
            // The validator sees the text of N but not the method, so it can apply only the wider
            // bound here.
            if (n > kMaxPolyominoSegments) {
                return std::to_string(n) + " is above " + std::to_string(kMaxPolyominoSegments) +
                       ", the most segments a random loop may have";
            }
            return {};
        },
        "INT in [" + std::to_string(kMinSegments) + " - " + std::to_string(kMaxSegments) +
            "] (walk), even in [" + std::to_string(kMinPolyominoSegments) + " - " +
            std::to_string(kMaxPolyominoSegments) + "] (polyomino)",
        "segments");
}

}  // namespace

void AddRandomCommand(CLI::App& app)
{
    struct Options {
        int segments = 0;
        std::uint32_t seed = 0;
        std::string method = "walk";
        // 0 stands for "not given": the option accepts nothing below 1, so the two cannot be
        // confused.
        unsigned threads = 0;
        std::string output;
        bool json = false;
        SearchLimits limits;
    };
    // The options are bound to these fields and the callback runs during parsing, after this
    // function has returned. The callback's copy of the pointer keeps the fields alive until then.
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand(
        "random",
        "A random loop of N segments, closed and checked by the editor's update, printed as "
        "info prints it (after a line with the seed): the editor's random walk, or a valid loop "
        "that is the boundary of a random polyomino");
    cmd->add_option("N", options->segments, "Number of segments the loop is made of")
        ->required()
        ->check(SegmentCount());
    // The option itself is kept because 0 is a legal seed: only its count tells `--seed 0` from no
    // seed at all.
    CLI::Option* seed = AddWholeOption(
        *cmd, "--seed", options->seed,
        "Seed, 0 to 4294967295: the walk seeds its attempt k with splitmix64(seed * 2^32 + k), "
        "the polyomino grows from the seed itself; the same seed always gives the same loop "
        "(default: the current time in seconds, as the editor)",
        0, UINT32_MAX);
    // default_str sets just the text of the help; the value used without the option is the
    // initialiser of `method`, so the two have to be changed together.
    cmd->add_option("--method", options->method,
                    "walk: the editor's random walk (up to " + std::to_string(kMaxSegments) +
                        " segments, rarely valid); polyomino: the boundary of a random "
                        "polyomino without holes, always valid and closed, for every even N "
                        "up to " +
                        std::to_string(kMaxPolyominoSegments))
        ->check(CLI::IsMember({"walk", "polyomino"}))
        ->default_str("walk");
    AddWholeOption(*cmd, "--threads", options->threads,
                   "Threads of the walk's attempts and of the square search, 1 to 256 "
                   "(default: VORN_THREADS, else the processors this process may run on); "
                   "the output is the same for any count",
                   1, kMaxThreadCount)
        ->type_name("N");
    cmd->add_option("-o,--output", options->output,
                    "Also save the loop to this loop file (.qv), closing segments included when a "
                    "byte holds them")
        ->type_name("FILE");
    cmd->add_flag("--json", options->json, "Print one JSON object");
    AddSearchLimitOptions(*cmd, options->limits);
    // The order matters: N is held to its method before any work, the thread count is set before
    // the search, the loop is built and then updated under the limits, and saving and printing use
    // the updated loop.
    cmd->callback([options, seed] {
        const bool walk = options->method == "walk";
        const long long n = options->segments;
        if (walk && n > kMaxSegments) {
            throw BadInput("N: " + std::to_string(n) + " is above " + std::to_string(kMaxSegments) +
                           ", the most segments the walk may have (--method polyomino makes "
                           "loops of up to " +
                           std::to_string(kMaxPolyominoSegments) + ")");
        }
        // An empty answer means that the count will do; otherwise it is the message itself. This
        // is where a count that the validator let through for its size alone is refused.
        if (!walk && !PolyominoCountError(n).empty()) {
            throw BadInput("N: " + PolyominoCountError(n));
        }
        // Without a seed the clock decides, as in the editor; the seed is
        // printed so that the loop can be had again.
        const std::uint32_t s =
            seed->count() > 0 ? options->seed : static_cast<std::uint32_t>(std::time(nullptr));
        ApplySearchThreads(options->threads);
        Lacet lacet;
        // Both branches only give the loop its segments, the walk by drawing them from the seed
        // and the polyomino by replacing the chain with its boundary lengths. The update below is
        // common to both.
        if (walk) {
            LacetAleatoireSeeded(lacet, options->segments, s, {},
                                 WalkThreads(ResolveThreads(options->threads)));
        } else {
            ReplaceChain(lacet, PolyominoLengths(n, s), false);
        }
        SearchOutcome outcome;
        {
            // The watch is set up with the limits before the update starts and is asked for the
            // outcome straight after it. The block ends its life before the loop is saved and
            // reported.
            SearchWatch watch(options->limits);
            lacet.UpDateLacet();
            outcome = watch.Finish(lacet);
        }
        // Saving comes before printing, so if it throws, this command has not yet printed a loop.
        if (!options->output.empty()) {
            SaveLoopFile(options->output, lacet);
        }
        const LoopReport report = MakeReport(lacet, outcome);
        if (options->json) {
            // The report's own JSON printer writes into a string, which is parsed again so that
            // the seed can join the same object. Going through the printer keeps the keys and
            // values equal to its output, with no second list of fields to maintain here.
            std::ostringstream plain;
            PrintJson(plain, report, false);
            nlohmann::ordered_json j;
            // An ordered_json keeps its keys in the order of insertion, so the seed comes first
            // and the report's keys follow in their printed order.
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

// `value` is bound by reference and written when the command line is parsed, so it must outlive
// this call and the parsing.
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
                // A negative number is still a whole number: "-4" passes the test above and gets
                // this message about the lower bound.
                if (n < kMinSegments) {
                    return std::to_string(n) + " is below " + std::to_string(kMinSegments) +
                           ": a random loop has at least " + std::to_string(kMinSegments) +
                           " segments";
                }
                // The bound is the walk's alone, with no method to choose from, so an N that only
                // a polyomino could have is already refused here.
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
