// Plots of a hunt report, drawn by PLplot with its own vector fonts (so the
// same report gives the same bytes on every machine): for one N the
// histogram of the squares of the valid loops, for several N the fewest,
// median and most squares against N. SVG as text; for PNG the pixels, which
// the caller encodes.
#pragma once

#include <string>
#include <vector>

#include "hunt/HuntReport.h"

namespace vorn::hunt {

inline constexpr int kPlotWidth = 960;
inline constexpr int kPlotHeight = 640;

std::string PlotSvg(const HuntReport& report);

// kPlotWidth x kPlotHeight RGB pixels, top row first.
std::vector<unsigned char> PlotRgb(const HuntReport& report);

}  // namespace vorn::hunt
