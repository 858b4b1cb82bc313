// A progress bar on standard error for long batch work: done and total, the
// rate and the time left. Drawn only when standard error is a terminal, so
// that logs and pipes get nothing of it; standard output is never touched.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vorn::cli {

class ProgressBar {
public:
    // `unit` names what is counted ("loops"). Nothing is drawn before
    // `delay` has passed, so that short work leaves the terminal alone.
    ProgressBar(std::uint64_t total, std::string unit,
                std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    ProgressBar(std::uint64_t total, std::string unit, std::chrono::milliseconds delay,
                bool enabled);
    ~ProgressBar();

    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Redraws at most a few times a second. The total may change (work that
    // learns its size as it goes).
    void Update(std::uint64_t done);
    void Update(std::uint64_t done, std::uint64_t total);
    // Clears the bar, leaving the line as it was.
    void Finish();

    bool Enabled() const { return enabled_; }

    // The bar's text without the terminal codes, for `done` after `seconds`.
    static std::string Text(std::uint64_t done, std::uint64_t total, double seconds,
                            const std::string& unit);

private:
    std::uint64_t total_;
    std::string unit_;
    std::chrono::milliseconds delay_;
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace vorn::cli
