/*
 * Adds number options to a command and checks their raw text before CLI11 converts it. Each check
 * returns an empty string to accept the text or a one-line message to refuse it. Whole numbers go
 * through CheckWhole with the option's own bounds, seconds through a check written in place. Both
 * look for a minus sign first, so that negative input gets its own message.
 */
#include "cli/NumberOptions.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <string_view>

namespace vorn::cli {
namespace {

// The text as it may appear in a one-line message.
std::string Shown(const std::string& text)
{
    constexpr std::size_t kShown = 40;
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
        // Without the unsigned type, bytes from 0x80 up could count as negative and be shown as
        // '?'.
        const auto c = static_cast<unsigned char>(text[i]);
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    return out + (text.size() > kShown ? "...'" : "'");
}

// Skips leading blanks and tabs, so " -1" counts as negative too. A lone "-" does not, and falls
// through to the message for text that is no number.
bool Negative(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    // "-0" is no less negative in intent, and "-x" no number at all: both
    // are refused as what they start as.
    return text.size() > 1 && text.front() == '-';
}

constexpr double kMaxSeconds = 365.0 * 24 * 3600;

}  // namespace

// Works in 64 bits whatever the option's type is. With bounds 1 to 1000, "0" is below, "5000" is
// above and "12x" is not a whole number; "+5" and " 5" are refused as well, as from_chars skips
// neither a plus sign nor blanks.
std::string CheckWhole(const std::string& text, std::uint64_t least, std::uint64_t most)
{
    if (Negative(text)) {
        return Shown(text) + " is negative: give a whole number from " + std::to_string(least) +
               " to " + std::to_string(most);
    }
    std::uint64_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [stop, ec] = std::from_chars(begin, end, value);
    // Digits that overflow 64 bits are above any upper bound a caller can pass, so the message
    // needs no value.
    if (ec == std::errc::result_out_of_range) {
        return Shown(text) + " is above " + std::to_string(most);
    }
    if (text.empty() || ec != std::errc() || stop != end) {
        return Shown(text) + " is not a whole number from " + std::to_string(least) + " to " +
               std::to_string(most);
    }
    if (value < least) {
        // The text has been read to its end as digits by now, so it can be shown without Shown().
        return text + " is below " + std::to_string(least);
    }
    if (value > most) {
        return text + " is above " + std::to_string(most);
    }
    return {};
}

// The check runs on the text before conversion and compares in 64 bits, not in T, so the upper
// bound passed in must itself fit in T.
template <class T>
CLI::Option* AddWholeOption(CLI::App& command, const std::string& name, T& value,
                            const std::string& description, std::uint64_t least, std::uint64_t most)
{
    return command.add_option(name, value, description)
        ->check(CLI::Validator(
            [least, most](std::string& text) { return CheckWhole(text, least, most); },
            "UINT in [" + std::to_string(least) + " - " + std::to_string(most) + "]", "whole"));
}

// The template's body is in this source file, so it links only for the types instantiated here;
// another option type needs a line of its own.
template CLI::Option* AddWholeOption<int>(CLI::App&, const std::string&, int&, const std::string&,
                                          std::uint64_t, std::uint64_t);
template CLI::Option* AddWholeOption<unsigned>(CLI::App&, const std::string&, unsigned&,
                                               const std::string&, std::uint64_t, std::uint64_t);
// unsigned long and unsigned long long are distinct types even where both have 64 bits, and
// std::size_t or std::uint64_t may be either, depending on the platform.
template CLI::Option* AddWholeOption<unsigned long>(CLI::App&, const std::string&, unsigned long&,
                                                    const std::string&, std::uint64_t,
                                                    std::uint64_t);
template CLI::Option* AddWholeOption<unsigned long long>(CLI::App&, const std::string&,
                                                         unsigned long long&, const std::string&,
                                                         std::uint64_t, std::uint64_t);

// Accepts what from_chars reads as a decimal number, exponents included: "0.5" and "1e3" pass,
// "2s" does not.
CLI::Option* AddSecondsOption(CLI::App& command, const std::string& name, double& value,
                              const std::string& description)
{
    return command.add_option(name, value, description)
        ->type_name("SECONDS")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                if (Negative(text)) {
                    return Shown(text) + " is negative: give a number of seconds above 0";
                }
                double seconds = 0;
                const char* begin = text.data();
                const char* end = begin + text.size();
                const auto [stop, ec] = std::from_chars(begin, end, seconds);
                // from_chars also reads "inf" and "nan" as numbers, so finiteness is tested
                // separately.
                if (text.empty() || ec != std::errc() || stop != end || !std::isfinite(seconds)) {
                    return Shown(text) + " is not a number of seconds";
                }
                if (seconds <= 0) {
                    return text + " is not above 0 seconds";
                }
                if (seconds > kMaxSeconds) {
                    return text + " is more than a year of seconds";
                }
                return {};
            },
            "SECONDS", "seconds"));
}

}  // namespace vorn::cli
