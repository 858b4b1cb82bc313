// The pixels of a one-pixel line, as the platform's LineTo sets them: shared
// by the Qt canvas and by vorn-cli's pictures, so that a picture drawn off
// screen has exactly the pixels of the window.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace vorn::platform {

// Bresenham, stepping along the major axis; the walk stops one step short of
// the end point. Point is anything built from (x, y).
template <class Point>
std::vector<Point> lineSteps(int x0, int y0, int x1, int y1)
{
    const long long dx = std::llabs(static_cast<long long>(x1) - x0);
    const long long dy = std::llabs(static_cast<long long>(y1) - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    const long long steps = std::max(dx, dy);
    std::vector<Point> pixels;
    pixels.reserve(static_cast<std::size_t>(steps));
    long long err = (dx > dy ? dx : -dy) / 2;
    int x = x0;
    int y = y0;
    for (long long i = 0; i < steps; ++i) {
        pixels.emplace_back(x, y);
        const long long e = err;
        if (e > -dx) {
            err -= dy;
            x += sx;
        }
        if (e < dy) {
            err += dx;
            y += sy;
        }
    }
    return pixels;
}

}  // namespace vorn::platform
