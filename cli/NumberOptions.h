// Options that take a number. CLI11 alone reads "-1" into an unsigned value
// as a huge one; these refuse anything but a whole number in the range (or
// a positive number of seconds), with a message of one line that names the
// option, before the value is converted.
#pragma once

#include <cstdint>
#include <string>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace vorn::cli {

// The check of a whole number from `least` to `most`: "'-1' is negative",
// "'x' is not a whole number", "5000 is above 1000". Empty when `text` is one.
std::string CheckWhole(const std::string& text, std::uint64_t least, std::uint64_t most);

// A whole-number option (of an unsigned or int type) from `least` to `most`.
template <class T>
CLI::Option* AddWholeOption(CLI::App& command, const std::string& name, T& value,
                            const std::string& description, std::uint64_t least,
                            std::uint64_t most);

// A number of seconds above 0 and at most a year: "2", "0.5", "1e3".
CLI::Option* AddSecondsOption(CLI::App& command, const std::string& name, double& value,
                              const std::string& description);

}  // namespace vorn::cli
