// vorn-cli hunt: many random loops of one or several sizes, each through the
// editor's update, counted per size; the valid ones without any square and
// the record holders (fewest squares, most squares, most squares per point)
// saved. A hunt can be split into shards for many machines, whose reports
// hunt-merge adds up.
#include <stdlib.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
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
#include <vector>

#include "cli/CliError.h"
#include "cli/CmdHuntText.h"
#include "cli/CmdRandomLimits.h"
#include "cli/Commands.h"
#include "cli/NumberOptions.h"
#include "cli/ProgressBar.h"
#include "cli/StopSignals.h"
#include "files/ReplaceFile.h"
#include "hunt/HuntRun.h"
#include "loop/Polyomino.h"
#include "platform/win32.h"
#include "squares/SearchThreads.h"

namespace vorn::cli {
namespace {

using hunt::HuntPlan;
using hunt::HuntReport;
using hunt::Method;

constexpr unsigned kMaxJobs = 1024;
// A report holds a few numbers for each N and each record: bounded, so that
// a slip of the keyboard does not ask for a report of gigabytes.
constexpr std::uint64_t kMaxSegmentValues = 10000;
// Shared upper end of --keep-fewest and --keep-most; their lower end is 0, which is also the
// default.
constexpr unsigned kMaxKept = 100000;

// A whole number of at least `least`, or a one-line message naming `what`.
std::uint64_t ParseCount(const std::string& text, const std::string& what, std::uint64_t least)
{
    // std::from_chars takes no leading space and no plus sign, and no minus sign for an unsigned
    // type, so such text ends in the "not a whole number" message.
    std::uint64_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [stop, ec] = std::from_chars(begin, end, value);
    // Tested before the general check, which would also catch this error code and call a number
    // such as 99999999999999999999 not whole instead of too big.
    if (ec == std::errc::result_out_of_range) {
        throw BadInput(what + ": '" + text + "' is too big");
    }
    // The comparison of stop with end refuses text that only starts with a number: "12x" and "1.5"
    // parse as 12 and 1 but leave characters over.
    if (text.empty() || ec != std::errc() || stop != end) {
        throw BadInput(what + ": '" + text + "' is not a whole number of at least " +
                       std::to_string(least));
    }
    if (value < least) {
        throw BadInput(what + ": " + text + " is below " + std::to_string(least));
    }
    return value;
}

// The defaults, part 1 of 1, stand for the whole hunt and are what the command uses without
// --shard.
struct Shard {
    std::uint64_t index = 1;
    std::uint64_t count = 1;
};

Shard ParseShard(const std::string& text)
{
    // Only the first slash splits the text. In "1/2/3" the second half is "2/3", which ParseCount
    // then refuses for its leftover characters.
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) {
        throw BadInput("--shard: '" + text + "' is not of the form I/M");
    }
    Shard s;
    s.index = ParseCount(text.substr(0, slash), "--shard", 1);
    s.count = ParseCount(text.substr(slash + 1), "--shard", 1);
    // ParseCount has already refused 0 for both numbers, so this leaves 1 <= index <= count: "3/3"
    // passes and "4/3" does not.
    if (s.index > s.count) {
        throw BadInput("--shard: " + text + ": the shard I must be from 1 to M");
    }
    return s;
}

// Why N is not a size that the method makes, or empty.
std::string SegmentsError(Method method, std::uint64_t n)
{
    // The polyomino's sizes follow their own rule, kept with the generator; the limits of the walk
    // below do not apply to them.
    if (method == Method::Polyomino) {
        return PolyominoCountError(static_cast<long long>(n));
    }
    if (n < static_cast<std::uint64_t>(kMinSegments)) {
        return std::to_string(n) + " is below " + std::to_string(kMinSegments);
    }
    if (n > static_cast<std::uint64_t>(kMaxSegments)) {
        return std::to_string(n) + " is above " + std::to_string(kMaxSegments) +
               ", the most segments the walk may have (--method polyomino makes loops of up to " +
               std::to_string(vorn::kMaxPolyominoSegments) + ")";
    }
    return {};
}

// "N" or "A:B" or "A:B:STEP": every N of the hunt, each one the method makes.
std::vector<int> ParseSegments(const std::string& text, Method method)
{
    // Empty parts are kept, so "10:" gives "10" and "", and the empty one is refused by ParseCount
    // instead of being taken for a default.
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = text.find(':', from);
        // For the last part colon is npos, and npos - from is still at least the length left, so
        // substr takes the rest of the text.
        parts.push_back(text.substr(from, colon - from));
        if (colon == std::string::npos) {
            break;
        }
        from = colon + 1;
    }
    if (parts.size() > 3) {
        throw BadInput("--segments: '" + text + "' is neither N nor A:B[:STEP]");
    }
    // ParseCount would refuse "-5" as well, but only as not a whole number; this pass comes first
    // to give the clearer reason.
    for (const std::string& part : parts) {
        if (!part.empty() && part.front() == '-') {
            throw BadInput("--segments: '" + text + "' holds a negative number");
        }
    }
    // A lone N becomes a range of one value, with b equal to a and step 1. The least value of 1
    // for the step also rules out a division by zero below and a loop that stands still.
    const std::uint64_t a = ParseCount(parts[0], "--segments", 1);
    const std::uint64_t b = parts.size() > 1 ? ParseCount(parts[1], "--segments", 1) : a;
    const std::uint64_t step = parts.size() > 2 ? ParseCount(parts[2], "--segments", 1) : 1;
    // Must come before the count below: with b under a, the unsigned b - a would wrap to a huge
    // number.
    if (b < a) {
        throw BadInput("--segments: " + text + ": the range ends before it starts");
    }
    // The size of the range is worked out before anything is stored. For 20:30:4 it is (30 - 20) /
    // 4 + 1 = 3 values: 20, 24 and 28.
    if ((b - a) / step + 1 > kMaxSegmentValues) {
        throw BadInput("--segments: " + text + " holds more than " +
                       std::to_string(kMaxSegmentValues) + " numbers of segments");
    }
    std::vector<int> segments;
    for (std::uint64_t n = a; n <= b; n += step) {
        // One size that the method refuses fails the whole range; it is not skipped. The check
        // also comes before the cast to int, which relies on the accepted sizes being small
        // enough.
        const std::string error = SegmentsError(method, n);
        if (!error.empty()) {
            throw BadInput("--segments: " + error);
        }
        segments.push_back(static_cast<int>(n));
        // Leaves before n += step can wrap past 64 bits when b is near the top of the range, which
        // would make n <= b true again. For 20:30:4 it stops at 28, since 30 - 28 is less than 4.
        if (b - n < step) {
            break;
        }
    }
    return segments;
}

// The folder for the saved loops, made when missing, and proved writable
// before the first loop is drawn rather than at the first loop found.
void PrepareOutDir(const std::string& dir, const HuntPlan& plan)
{
    namespace fs = std::filesystem;
    // The overloads with an error code do not throw, so each failure becomes a Failure with the
    // option's name. A folder that already exists is no error to create_directories.
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        throw Failure("--out: cannot make the folder " + dir +
                      (ec ? ": " + ec.message() : std::string(": not a folder")));
    }
    // Tries the longest name expected: the largest N with the last index, loops - 1. It needs at
    // least one size and one loop, which ParseSegments and ParseCount have ensured.
    const int widest = *std::max_element(plan.segments.begin(), plan.segments.end());
    const std::string longest = dir + "/" + hunt::FewestFileName(widest, plan.loops - 1);
    // MAX_PATH counts the terminating zero, so a path of exactly that many characters is already
    // too long.
    if (longest.size() >= MAX_PATH) {
        throw BadInput("--out: the path of a loop file in " + dir + " would be too long");
    }
    // mkstemp writes the name it chose over the X's, so the string must be modifiable, and it then
    // holds the path that unlink removes.
    std::string probe = dir + "/.vorn-hunt-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        throw Failure("--out: cannot write in the folder " + dir + ": " + std::strerror(errno));
    }
    ::close(fd);
    ::unlink(probe.c_str());
}

}  // namespace

// Declares the options and leaves the work to a callback that CLI11 runs after parsing. Simple
// numbers are checked by the option helpers during parsing; --segments, --loops and --shard stay
// text until the callback, where the custom parsers throw BadInput.
void AddHuntCommand(CLI::App& app)
{
    struct Options {
        std::string method = "walk";
        std::string segments;
        std::string loops;
        std::uint32_t seed = 0;
        // Here and in threads, maxSquares and timeout, 0 means not given. The whole-number options
        // among them start at 1, so a typed 0 cannot be mistaken for the default.
        unsigned jobs = 0;
        unsigned threads = 0;
        std::string out;
        std::string shard;
        unsigned keepFewest = 0;
        unsigned keepMost = 0;
        double timeout = 0;
        std::size_t maxSquares = 0;
        bool json = false;
        std::string report;
    };
    // Shared ownership keeps the values alive after this function returns: the options write into
    // them during parsing and the callback, which holds a copy of the pointer, reads them later.
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand(
        "hunt",
        "Random loops of N segments (or of each N of a range), from the editor's walk or grown "
        "as polyominoes, each through the editor's update: counts per N the closed, valid and "
        "square-free ones and the squares of the valid ones, keeps the record holders and saves "
        "them with every valid loop without a square. Ends with one line per N (or one JSON "
        "report) whose counts, histograms and records add up across shards (hunt-merge)");
    cmd->add_option("--method", options->method,
                    "walk: the editor's random walk (4 to " + std::to_string(kMaxSegments) +
                        " segments, rarely valid); polyomino: the boundary of a random polyomino "
                        "without holes, always valid, for every even N up to " +
                        std::to_string(vorn::kMaxPolyominoSegments))
        ->check(CLI::IsMember({"walk", "polyomino"}))
        ->default_str("walk");
    cmd->add_option("--segments", options->segments,
                    "Segments of every loop: N, or each N from A to B by STEP (default 1)")
        ->type_name("N|A:B[:STEP]")
        ->required();
    cmd->add_option("--loops", options->loops,
                    "Number of loops K of each N, for the whole hunt (all shards)")
        ->type_name("UINT")
        ->required();
    // The option itself is kept, not just its value, because 0 is a valid seed: only its count
    // tells a typed 0 from no seed at all. --shard refers to it too.
    CLI::Option* seed = AddWholeOption(
        *cmd, "--seed", options->seed,
        "Seed of the hunt, 0 to 4294967295; loop i of N is drawn from a seed made of it, N and "
        "i (default: the current time in seconds, printed with the counts)",
        0, UINT32_MAX);
    AddWholeOption(
        *cmd, "--jobs", options->jobs,
        "Worker processes, 1 to " + std::to_string(kMaxJobs) + " (default: one per processor)", 1,
        kMaxJobs);
    AddWholeOption(*cmd, "--threads", options->threads,
                   "Threads of each worker's square search, 1 to 256 (default: the processors "
                   "divided by the jobs, at least 1); the counts are the same for any number",
                   1, vorn::kMaxThreadCount)
        ->type_name("N");
    cmd->add_option("--out", options->out,
                    "Folder (made when missing) for the valid loops without a square, saved as "
                    "INDEX.qv (N-INDEX.qv for a range of N), and for the record holders, saved "
                    "as fewest-N-INDEX.qv, most-N-INDEX.qv and ratio-N-INDEX.qv")
        ->type_name("DIR");
    // Needs an explicit seed because the default is the current time: shards started at different
    // seconds would draw from different hunts, and their reports would not be parts of one.
    cmd->add_option("--shard", options->shard,
                    "Run only the I-th of M equal parts of the hunt's loops, I from 1 to M")
        ->type_name("I/M")
        ->needs(seed);
    AddWholeOption(*cmd, "--keep-fewest", options->keepFewest,
                   "Keep, for each N, the K valid loops with the fewest squares (ties: the "
                   "lower index first), in the report and as files in --out",
                   0, kMaxKept)
        ->type_name("K");
    AddWholeOption(*cmd, "--keep-most", options->keepMost,
                   "Keep, for each N, the K valid loops with the most squares (ties: the lower "
                   "index first), in the report and as files in --out",
                   0, kMaxKept)
        ->type_name("K");
    AddWholeOption(*cmd, "--max-squares", options->maxSquares,
                   "The most squares listed for one loop (default: half the memory, shared by "
                   "the workers); a valid loop with more is counted as cut, outside the "
                   "histogram and the records, and the report is incomplete (exit code 3)",
                   1, std::numeric_limits<std::size_t>::max())
        ->type_name("N");
    AddSecondsOption(*cmd, "--timeout", options->timeout,
                     "Stop the hunt after this many seconds and report the loops done until "
                     "then, as incomplete (exit code 3)");
    cmd->add_flag("--json", options->json, "Print the report as one JSON object");
    cmd->add_option("--report", options->report,
                    "Also write the JSON report to this file (for hunt-merge and plot)")
        ->type_name("FILE");

    cmd->callback([options, seed] {
        hunt::HuntParams params;
        HuntPlan& plan = params.plan;
        // Dereferenced without a test because the IsMember check has let only "walk" and
        // "polyomino" through. A name added there must also be known to MethodNamed.
        plan.method = *hunt::MethodNamed(options->method);
        plan.segmentsText = options->segments;
        plan.segments = ParseSegments(options->segments, plan.method);
        plan.loops = ParseCount(options->loops, "--loops", 1);
        // TotalLoops gives no value when loops times sizes overflows 64 bits. Refusing that here
        // is what allows the plain dereference further down.
        if (!plan.TotalLoops()) {
            throw BadInput("--loops: " + options->loops + " loops of " +
                           std::to_string(plan.segments.size()) +
                           " numbers of segments are more than 64 bits can count");
        }
        plan.keepFewest = options->keepFewest;
        plan.keepMost = options->keepMost;
        plan.maxSquares = options->maxSquares;
        plan.seed =
            seed->count() > 0 ? options->seed : static_cast<std::uint32_t>(std::time(nullptr));
        const Shard shard = options->shard.empty() ? Shard{} : ParseShard(options->shard);
        params.shard = shard.index;
        params.shards = shard.count;
        const unsigned processors = std::max(1u, vorn::AvailableProcessors());
        params.jobs = options->jobs != 0 ? options->jobs : processors;
        // With 16 processors and 4 jobs each worker searches on 4 threads; with 8 processors and
        // 16 jobs the division gives 0, raised to 1.
        params.threads =
            options->threads != 0 ? options->threads : std::max(1u, processors / params.jobs);
        params.outDir = options->out;
        // Comes after the checks of the numbers, so bad input leaves no new folder behind, and
        // before the hunt, so a bad folder costs no work.
        if (!params.outDir.empty()) {
            PrepareOutDir(params.outDir, plan);
        }

        // Ctrl+C, SIGTERM and --timeout stop the workers; the loops done
        // until then are counted and reported as incomplete.
        StopScope stopScope;
        const auto start = std::chrono::steady_clock::now();
        const auto limit = std::chrono::duration<double>(options->timeout);
        // The reason for an incomplete report, or null. The first one found is kept: interrupt or
        // timeout from the progress callback, then a late signal, then cut lists.
        const char* stoppedBy = nullptr;
        std::uint64_t first = 0;
        std::uint64_t end = 0;
        // Sets first and end to this shard's part of the whole hunt's loops; the bar and the
        // messages count against end - first, not the total.
        hunt::ShardRange(*plan.TotalLoops(), params.shard, params.shards, first, end);
        ProgressBar bar(end - first, "loops");
        HuntReport report;
        try {
            // Returning false asks RunHunt to stop. The signal and the timeout are looked at only
            // when this is called, and the signal first, so it gives the reason when both hold.
            report = RunHunt(params, [&](std::uint64_t done) {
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
        } catch (const hunt::HuntFailure& e) {
            // Translated into the command line's own error type, which stands for exit code 1.
            throw Failure(e.what());
        }
        bar.Finish();
        std::uint64_t loops = 0;
        std::uint64_t cut = 0;
        for (const hunt::SegmentsReport& s : report.bySegments) {
            loops += s.loops;
            cut += s.cut;
        }
        // Catches a signal that came after the last progress call; the report is then marked
        // incomplete even if the loops were all done.
        if (stoppedBy == nullptr && StopSignal() != 0) {
            stoppedBy = "interrupt";
        }
        if (stoppedBy == nullptr && cut > 0) {
            stoppedBy = "limit";
        }
        if (stoppedBy != nullptr) {
            // Set before the JSON is made below, so that the file, the JSON output and the text
            // carry the same status.
            report.complete = false;
            report.stoppedBy = stoppedBy;
            const std::string of = std::to_string(loops) + " of " + std::to_string(end - first);
            const std::string why = std::string(stoppedBy);
            // Goes to standard error, which keeps standard output to the report alone, so --json
            // can still be piped into a parser.
            std::cerr << "vorn-cli: "
                      << (why == "interrupt"
                              ? std::string("interrupted by ") + SignalName(StopSignal()) +
                                    ": the hunt stopped after " + of + " loops"
                          : why == "timeout"
                              ? "incomplete: the hunt stopped at --timeout after " + of + " loops"
                              : "incomplete: the squares of " + std::to_string(cut) +
                                    " valid loops stopped at the limit of the list, and they "
                                    "are not in the histogram")
                      << '\n';
            // No exception is thrown for an incomplete hunt: the code goes on, and the partial
            // report is still written and printed.
            NoteIncomplete();
        }

        const std::string json = hunt::ToJson(report).dump() + '\n';
        // The file is written before anything goes to standard output, so a failure here ends the
        // command with no report printed.
        if (!options->report.empty() &&
            !vorn::ReplaceFileContents(options->report, json.data(), json.size())) {
            throw Failure("--report: cannot write " + options->report + ": " +
                          vorn::FileErrorText(GetLastError()));
        }
        if (options->json) {
            std::cout << json;
        } else {
            PrintHuntText(std::cout, report);
        }
    });
}

}  // namespace vorn::cli
