// What random and hunt share: the number of segments of a random loop and
// its bounds, and the seed of a loop of a hunt.
#pragma once

#include <cstdint>
#include <string>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace vorn::cli {

// The editor's dialog asks for at least 4 segments; below that the walk
// refuses.
inline constexpr int kMinSegments = 4;
// The walk starts over at every dead end, and the chance of an attempt
// without one falls steeply as loops grow: 300 segments take about a second,
// 350 already more than a minute, and a few more may take hours.
inline constexpr int kMaxSegments = 300;

// Adds the option `name` (positional, or "--segments") for a number of
// segments from kMinSegments to kMaxSegments, with a message of one line
// for anything else.
CLI::Option* AddSegmentCountOption(CLI::App& command, const std::string& name, int& value,
                                   const std::string& description);

}  // namespace vorn::cli
