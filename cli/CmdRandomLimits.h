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
// without one falls steeply as loops grow: each 25 more segments take about
// one and a half to two times as many attempts (a median of 7 thousand at
// 300 segments, 7 million at 500, 12 million at 520, 16 million at 525).
// Measured on a 15-core machine shared with other work, the median time of
// nine seeds on all cores: 300 segments 16 ms, 450 0.8 s, 500 3.8 s, 520
// 5.3 s, 525 16 s, 530 17 s. 520 is the most measured under ten seconds;
// beyond it a loop may take minutes. The polyomino loops have their own,
// far higher, limit.
inline constexpr int kMaxSegments = 520;

// Adds the option `name` (positional, or "--segments") for a number of
// segments from kMinSegments to kMaxSegments, with a message of one line
// for anything else.
CLI::Option* AddSegmentCountOption(CLI::App& command, const std::string& name, int& value,
                                   const std::string& description);

}  // namespace vorn::cli
