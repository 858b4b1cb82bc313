// What random and hunt share: the number of segments of a random loop and
// its bounds, and the seed of a loop of a hunt.
#pragma once

#include <cstdint>
#include <string>

#include "loop/LacetAleatoire.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace vorn::cli {

// The walk's bounds, which the Python module shares (loop/LacetAleatoire.h
// says why they are what they are).
inline constexpr int kMinSegments = vorn::kMinWalkSegments;
inline constexpr int kMaxSegments = vorn::kMaxWalkSegments;

// Adds the option `name` (positional, or "--segments") for a number of
// segments from kMinSegments to kMaxSegments, with a message of one line
// for anything else.
CLI::Option* AddSegmentCountOption(CLI::App& command, const std::string& name, int& value,
                                   const std::string& description);

}  // namespace vorn::cli
