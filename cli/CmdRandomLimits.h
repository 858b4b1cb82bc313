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
// without one falls steeply as loops grow: each 50 more segments take about
// four to seven times as many attempts. On a 15-core machine (its cores
// shared with other work) 300 segments take milliseconds, 450 about a
// second and 500 about ten (the median of a few seeds); beyond that a loop
// may take minutes. The polyomino method has its own, far higher, limit.
inline constexpr int kMaxSegments = 500;

// Adds the option `name` (positional, or "--segments") for a number of
// segments from kMinSegments to kMaxSegments, with a message of one line
// for anything else.
CLI::Option* AddSegmentCountOption(CLI::App& command, const std::string& name, int& value,
                                   const std::string& description);

}  // namespace vorn::cli
