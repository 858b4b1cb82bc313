/*
 * Bounds and watches a square search through the program-wide settings and progress callback.
 * Building a SearchWatch installs both; the search then calls Progress, whose false return asks it
 * to stop. Finish turns the loop's stopped flag and the recorded reason into an outcome, a message
 * and a note for the exit code. The watch must be alive before the loop's update starts, since its
 * destructor takes callback and settings away again.
 */
#include "cli/SearchWatch.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <iostream>
#include <limits>

#include "cli/NumberOptions.h"
#include "loop/Lacet.h"

namespace vorn::cli {

void AddSearchLimitOptions(CLI::App& command, SearchLimits& limits)
{
    AddWholeOption(command, "--max-squares", limits.maxSquares,
                   "The most squares listed (default: as many as half the memory holds); a "
                   "loop with more gets the first ones, reported as incomplete (exit code 3)",
                   1, std::numeric_limits<std::size_t>::max())
        ->type_name("N");
    AddSecondsOption(command, "--timeout", limits.timeout,
                     "Stop the search after this many seconds and report the squares found "
                     "until then as incomplete (exit code 3)");
}

SearchWatch::SearchWatch(const SearchLimits& limits)
    : limits_(limits), bar_(0, "pairs", std::chrono::seconds(1))
{
    // The time runs from the building of the watch, not from the first pair. Fractions count: 2.5
    // puts the deadline 2500 ms ahead.
    if (limits_.timeout > 0) {
        deadline_ = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(limits_.timeout));
    }
    saved_ = vorn::GetSearchSettings();
    if (limits_.maxSquares != 0) {
        vorn::SearchSettings settings = saved_;
        settings.maxSquares = limits_.maxSquares;
        vorn::SetSearchSettings(settings);
    }
    // Read back after the change, so it holds the bound in force, whether that came from
    // --max-squares or from the program.
    bound_ = vorn::GetSearchSettings().maxSquares;
    vorn::SetSearchProgress(
        [this](std::size_t done, std::size_t total) { return Progress(done, total); });
}

SearchWatch::~SearchWatch()
{
    // The callback holds this watch's address and must go before the watch does. It is cleared,
    // not set back to an earlier one, so two watches must not overlap.
    vorn::SetSearchProgress({});
    vorn::SetSearchSettings(saved_);
    bar_.Finish();
}

bool SearchWatch::Progress(std::size_t done, std::size_t total)
{
    // Kept before the checks, so that the message in Finish counts the pairs of the very call that
    // stopped the search.
    done_ = done;
    total_ = total;
    if (StopSignal() != 0) {
        stoppedBy_ = "interrupt";
        return false;
    }
    if (deadline_ && std::chrono::steady_clock::now() >= *deadline_) {
        stoppedBy_ = "timeout";
        return false;
    }
    bar_.Update(done, total);
    return true;
}

SearchOutcome SearchWatch::Finish(const Lacet& lacet)
{
    bar_.Finish();
    SearchOutcome outcome;
    if (!lacet.SearchStopped) {
        return outcome;
    }
    outcome.complete = false;
    const std::size_t found = lacet.ListCarre.size();
    // A list cut at its bound is the bound's doing, even if a stop came in
    // the same moment; an interrupt always says so.
    const bool atLimit = bound_ != 0 && found >= bound_;
    // The signal is asked for afresh, so one that came after the last Progress call counts too.
    // With a bound of 1000 and a timeout noted, 1000 squares found give "limit" and 999 give
    // "timeout".
    if (StopSignal() != 0) {
        outcome.stoppedBy = "interrupt";
    } else if (atLimit || stoppedBy_ == nullptr) {
        outcome.stoppedBy = "limit";
    } else {
        outcome.stoppedBy = stoppedBy_;
    }
    const std::string first = "; given are the first " + std::to_string(found) +
                              (found == 1 ? " square" : " squares") + " of the list";
    const std::string after =
        " after " + std::to_string(done_) + " of " + std::to_string(total_) + " pairs of points";
    std::cout.flush();
    if (outcome.stoppedBy == "interrupt") {
        std::cerr << "vorn-cli: interrupted by " << SignalName(StopSignal())
                  << ": the search stopped" << after << first << '\n';
    } else if (outcome.stoppedBy == "timeout") {
        std::cerr << "vorn-cli: incomplete: the search stopped at --timeout " << limits_.timeout
                  << after << first << '\n';
    } else {
        std::cerr << "vorn-cli: incomplete: the list of squares stopped at its limit of " << bound_
                  << " (--max-squares)" << first << '\n';
    }
    NoteIncomplete();
    return outcome;
}

}  // namespace vorn::cli
