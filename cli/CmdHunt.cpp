// vorn-cli hunt: many random loops, each through the editor's walk and
// update, counted; the valid ones without any square are saved. A hunt can
// be split into shards for many machines, whose final lines add up.
#include <stdlib.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/CliError.h"
#include "cli/CmdHuntRun.h"
#include "cli/CmdRandomLimits.h"
#include "cli/Commands.h"
#include "cli/NumberOptions.h"
#include "cli/ProgressBar.h"
#include "cli/StopSignals.h"
#include "platform/win32.h"

namespace vorn::cli {
namespace {

constexpr unsigned kMaxJobs = 1024;

// A whole number of at least `least`, or a one-line message naming `what`.
std::uint64_t ParseCount(const std::string& text, const std::string& what, std::uint64_t least)
{
    std::uint64_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [stop, ec] = std::from_chars(begin, end, value);
    if (ec == std::errc::result_out_of_range) {
        throw BadInput(what + ": '" + text + "' is too big");
    }
    if (text.empty() || ec != std::errc() || stop != end) {
        throw BadInput(what + ": '" + text + "' is not a whole number of at least " +
                       std::to_string(least));
    }
    if (value < least) {
        throw BadInput(what + ": " + text + " is below " + std::to_string(least));
    }
    return value;
}

struct Shard {
    std::uint64_t index = 1;
    std::uint64_t count = 1;
};

Shard ParseShard(const std::string& text)
{
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) {
        throw BadInput("--shard: '" + text + "' is not of the form I/M");
    }
    Shard s;
    s.index = ParseCount(text.substr(0, slash), "--shard", 1);
    s.count = ParseCount(text.substr(slash + 1), "--shard", 1);
    if (s.index > s.count) {
        throw BadInput("--shard: " + text + ": the shard I must be from 1 to M");
    }
    return s;
}

// The folder for the saved loops, made when missing, and proved writable
// before the first loop is drawn rather than at the first loop found.
void PrepareOutDir(const std::string& dir, std::uint64_t lastIndex)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        throw Failure("--out: cannot make the folder " + dir +
                      (ec ? ": " + ec.message() : std::string(": not a folder")));
    }
    const std::string longest = dir + "/" + HuntFileName(lastIndex);
    if (longest.size() >= MAX_PATH) {
        throw BadInput("--out: the path of a loop file in " + dir + " would be too long");
    }
    std::string probe = dir + "/.vorn-hunt-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        throw Failure("--out: cannot write in the folder " + dir + ": " + std::strerror(errno));
    }
    ::close(fd);
    ::unlink(probe.c_str());
}

std::string Optional(const std::optional<std::uint64_t>& value)
{
    return value ? std::to_string(*value) : std::string("-");
}

nlohmann::ordered_json OptionalJson(const std::optional<std::uint64_t>& value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

void AddHuntCommand(CLI::App& app)
{
    struct Options {
        int segments = 0;
        std::string loops;
        std::uint32_t seed = 0;
        unsigned jobs = 0;
        std::string out;
        std::string shard;
        double timeout = 0;
        std::size_t maxSquares = 0;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand(
        "hunt",
        "Random loops of N segments from the editor's walk, each through the editor's update: "
        "counts the closed, valid and square-free ones and the squares of the valid ones, and "
        "saves every valid loop without a square. Ends with one line (or JSON object) whose "
        "counts and histogram add up across shards");
    AddSegmentCountOption(*cmd, "--segments", options->segments, "Segments of every loop")
        ->required();
    cmd->add_option("--loops", options->loops, "Number of loops K of the whole hunt (all shards)")
        ->type_name("UINT")
        ->required();
    CLI::Option* seed = AddWholeOption(
        *cmd, "--seed", options->seed,
        "Seed of the hunt, 0 to 4294967295; loop i is drawn from a seed made of it and i "
        "(default: the current time in seconds, printed with the counts)",
        0, UINT32_MAX);
    AddWholeOption(
        *cmd, "--jobs", options->jobs,
        "Worker processes, 1 to " + std::to_string(kMaxJobs) + " (default: one per core)", 1,
        kMaxJobs);
    cmd->add_option("--out", options->out,
                    "Folder for the valid loops without a square, each saved as INDEX.qv "
                    "(made when missing)")
        ->type_name("DIR");
    cmd->add_option("--shard", options->shard,
                    "Run only the I-th of M equal ranges of the loop indexes, I from 1 to M")
        ->type_name("I/M")
        ->needs(seed);
    AddWholeOption(*cmd, "--max-squares", options->maxSquares,
                   "The most squares listed for one loop (default: half the memory, shared by "
                   "the workers); a valid loop with more is counted as cut, outside the "
                   "histogram, and the counts are reported as incomplete (exit code 3)",
                   1, std::numeric_limits<std::size_t>::max())
        ->type_name("N");
    AddSecondsOption(*cmd, "--timeout", options->timeout,
                     "Stop the hunt after this many seconds and print the counts of the loops "
                     "done until then, as incomplete (exit code 3)");
    cmd->add_flag("--json", options->json, "Print the counts as one JSON object");

    cmd->callback([options, seed] {
        HuntParams params;
        params.segments = options->segments;
        const std::uint64_t loops = ParseCount(options->loops, "--loops", 1);
        const Shard shard = options->shard.empty() ? Shard{} : ParseShard(options->shard);
        params.seed =
            seed->count() > 0 ? options->seed : static_cast<std::uint32_t>(std::time(nullptr));
        ShardRange(loops, shard.index, shard.count, params.first, params.end);
        params.jobs =
            options->jobs != 0 ? options->jobs : std::max(1u, std::thread::hardware_concurrency());
        params.outDir = options->out;
        params.maxSquares = options->maxSquares;
        if (!params.outDir.empty() && params.end > params.first) {
            PrepareOutDir(params.outDir, params.end - 1);
        }

        // Ctrl+C, SIGTERM and --timeout stop the workers; the loops done
        // until then are counted and printed as incomplete.
        StopScope stopScope;
        const auto start = std::chrono::steady_clock::now();
        const auto limit = std::chrono::duration<double>(options->timeout);
        const char* stoppedBy = nullptr;
        ProgressBar bar(params.end - params.first, "loops");
        const HuntResult result = RunHunt(params, [&](std::uint64_t done) {
            if (StopSignal() != 0) {
                stoppedBy = "interrupt";
                return false;
            }
            if (options->timeout > 0 && std::chrono::steady_clock::now() - start >= limit) {
                stoppedBy = "timeout";
                return false;
            }
            bar.Update(done);
            return true;
        });
        bar.Finish();
        const HuntCounts& counts = result.counts;
        if (stoppedBy == nullptr && StopSignal() != 0) {
            stoppedBy = "interrupt";
        }
        if (stoppedBy == nullptr && counts.cut > 0) {
            stoppedBy = "limit";
        }
        const bool complete = stoppedBy == nullptr;
        if (!complete) {
            std::cerr << "vorn-cli: "
                      << (std::string(stoppedBy) == "interrupt"
                              ? std::string("interrupted by ") + SignalName(StopSignal()) +
                                    ": the hunt stopped after " + std::to_string(counts.loops) +
                                    " of " + std::to_string(params.end - params.first) + " loops"
                          : std::string(stoppedBy) == "timeout"
                              ? "incomplete: the hunt stopped at --timeout after " +
                                    std::to_string(counts.loops) + " of " +
                                    std::to_string(params.end - params.first) + " loops"
                              : "incomplete: the squares of " + std::to_string(counts.cut) +
                                    " valid loops stopped at the limit of the list, and they "
                                    "are not in the histogram")
                      << '\n';
            NoteIncomplete();
        }

        if (options->json) {
            nlohmann::ordered_json j;
            j["segments"] = params.segments;
            j["seed"] = params.seed;
            j["shard"] = {shard.index, shard.count};
            j["first"] = params.first;
            j["end"] = params.end;
            j["loops"] = counts.loops;
            j["closed"] = counts.closed;
            j["valid"] = counts.valid;
            j["square_free"] = counts.squareFree;
            j["unsaved"] = counts.unsaved;
            j["cut"] = counts.cut;
            j["squares_min"] = OptionalJson(counts.Min());
            j["squares_median"] = OptionalJson(counts.Median());
            j["squares_max"] = OptionalJson(counts.Max());
            nlohmann::ordered_json histogram = nlohmann::ordered_json::array();
            for (const auto& [squares, count] : counts.histogram) {
                histogram.push_back({squares, count});
            }
            j["histogram"] = std::move(histogram);
            j["complete"] = complete;
            if (!complete) {
                j["stopped_by"] = stoppedBy;
            }
            std::cout << j.dump() << '\n';
        } else {
            std::cout << "segments=" << params.segments << " seed=" << params.seed
                      << " shard=" << shard.index << '/' << shard.count << " first=" << params.first
                      << " end=" << params.end << " loops=" << counts.loops
                      << " closed=" << counts.closed << " valid=" << counts.valid
                      << " square_free=" << counts.squareFree << " unsaved=" << counts.unsaved
                      << " cut=" << counts.cut << " squares_min=" << Optional(counts.Min())
                      << " squares_median=" << Optional(counts.Median())
                      << " squares_max=" << Optional(counts.Max()) << " histogram=";
            const char* comma = "";
            for (const auto& [squares, count] : counts.histogram) {
                std::cout << comma << squares << ':' << count;
                comma = ",";
            }
            std::cout << " complete=" << (complete ? "yes" : "no");
            if (!complete) {
                std::cout << " stopped_by=" << stoppedBy;
            }
            std::cout << '\n';
        }
    });
}

}  // namespace vorn::cli
