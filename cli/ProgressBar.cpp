/*
 * Draws a one-line progress bar on standard error and wipes it again. Update decides whether a
 * redraw is due, Text composes the line from plain numbers, and Finish clears it, at the latest
 * from the destructor. Other output on the same terminal should wait until Finish, or it lands on
 * the bar's line.
 */
#include "cli/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <utility>

#include "cli/StopSignals.h"

namespace vorn::cli {

// Enables the bar only when standard error is a terminal, so redirected output gets no control
// sequences.
ProgressBar::ProgressBar(std::uint64_t total, std::string unit, std::chrono::milliseconds delay)
    : ProgressBar(total, std::move(unit), delay, ::isatty(STDERR_FILENO) == 1)
{
}

// last_ is copied from start_, and members are initialised in the order of their declaration, so
// start_ must be declared first.
ProgressBar::ProgressBar(std::uint64_t total, std::string unit, std::chrono::milliseconds delay,
                         bool enabled)
    : total_(total),
      unit_(std::move(unit)),
      delay_(delay),
      enabled_(enabled),
      start_(std::chrono::steady_clock::now()),
      last_(start_)
{
}

ProgressBar::~ProgressBar()
{
    Finish();
}

namespace {

std::string Clock(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0) {
        return "?";
    }
    // Rounds to the nearest second: 59.6 becomes 60 and shows as 1:00, while 3725 shows as
    // 1:02:05.
    const auto s = static_cast<unsigned long long>(seconds + 0.5);
    char text[48];
    if (s >= 3600) {
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu", s / 60, s % 60);
    }
    return text;
}

}  // namespace

// For 50 of 200 after 10 seconds, the fraction 0.25 fills 7 of 30 places (7.5 cut down), the rate
// is 5 per second and the 150 left take 0:30. A total of 0 counts as complete, and without a rate
// the time left is "?".
std::string ProgressBar::Text(std::uint64_t done, std::uint64_t total, double seconds,
                              const std::string& unit)
{
    constexpr int kWidth = 30;
    const double fraction =
        total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    const int filled = std::clamp(static_cast<int>(fraction * kWidth), 0, kWidth);
    // Two places more than the bar's width, for the brackets.
    std::string bar(kWidth + 2, '.');
    bar.front() = '[';
    bar.back() = ']';
    std::fill_n(bar.begin() + 1, filled, '#');
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    const std::string left =
        rate > 0 ? Clock(static_cast<double>(done < total ? total - done : 0) / rate)
                 : std::string("?");
    char text[160];
    std::snprintf(text, sizeof text, " %3d%% %llu/%llu %.0f %s/s %s left",
                  static_cast<int>(fraction * 100), static_cast<unsigned long long>(done),
                  static_cast<unsigned long long>(total), rate, unit.c_str(), left.c_str());
    return bar + text;
}

void ProgressBar::Update(std::uint64_t done, std::uint64_t total)
{
    total_ = total;
    Update(done);
}

// Nothing is drawn until the delay has passed, so short jobs show no bar. After that, redraws are
// at least 200 ms apart, except that reaching the total draws at once.
void ProgressBar::Update(std::uint64_t done)
{
    if (!enabled_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < delay_) {
        return;
    }
    if (drawn_ && now - last_ < std::chrono::milliseconds(200) && done < total_) {
        return;
    }
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // Back to the line's start, the bar, and the rest of the line cleared.
    NoteProgressLine(true);
    std::cerr << '\r' << Text(std::min(done, total_), total_, seconds, unit_) << "\x1b[K"
              << std::flush;
    drawn_ = true;
}

void ProgressBar::Finish()
{
    // Clears the line only if a bar is on it, so calling this again, as the destructor does,
    // writes nothing.
    if (drawn_) {
        std::cerr << "\r\x1b[K" << std::flush;
        drawn_ = false;
        NoteProgressLine(false);
    }
}

}  // namespace vorn::cli
