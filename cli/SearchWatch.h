// The square search of the commands that read a loop (info, squares,
// render, random): bounded by --max-squares and --timeout, stopped by
// Ctrl+C or SIGTERM, watched on a terminal by a progress line. A list that
// is cut for any reason says so: a line on standard error, "complete" and
// "stopped_by" in the JSON, and the exit code (3, or 128 + the signal).
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "cli/ProgressBar.h"
#include "cli/StopSignals.h"
#include "loop/Lacet.h"

namespace CLI {
class App;
}

namespace vorn::cli {

struct SearchLimits {
    // 0: not given, the program's bound stays (what half the memory holds).
    std::size_t maxSquares = 0;
    double timeout = 0;  // seconds; 0: none
};

// --max-squares N and --timeout SECONDS.
void AddSearchLimitOptions(CLI::App& command, SearchLimits& limits);

struct SearchOutcome {
    bool complete = true;
    // When not complete: "limit", "timeout" or "interrupt".
    std::string stoppedBy;
};

// Watches the searches of the loop updates made while it lives.
class SearchWatch {
public:
    explicit SearchWatch(const SearchLimits& limits);
    ~SearchWatch();
    SearchWatch(const SearchWatch&) = delete;
    SearchWatch& operator=(const SearchWatch&) = delete;

    // After the loop's update: clears the progress line and tells whether
    // the loop's list is complete; an incomplete one is said on standard
    // error and noted for the exit code.
    SearchOutcome Finish(const Lacet& lacet);

private:
    bool Progress(std::size_t done, std::size_t total);

    StopScope stop_;
    SearchLimits limits_;
    // The program's settings before this watch, put back after it.
    vorn::SearchSettings saved_;
    std::size_t bound_ = 0;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    ProgressBar bar_;
    // Why this watch stopped the search, when it did.
    const char* stoppedBy_ = nullptr;
    std::size_t done_ = 0;
    std::size_t total_ = 0;
};

}  // namespace vorn::cli
