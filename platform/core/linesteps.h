// The pixels of a one-pixel line, as the platform's LineTo sets them, and
// which of them each pen style sets: shared by the Qt canvas and by the
// picture renderer, so that a picture drawn off screen has exactly the
// pixels of the window.
#pragma once

#include "platform/win32.h"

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

// Whether a one-pixel pen of `style` sets the index-th pixel of its line
// (counted from the line's start): dashes are 18 pixels on and 6 off, dots
// 3 on and 3 off; a null pen sets none.
inline bool penSetsPixel(int style, std::size_t index)
{
    switch (style) {
        case PS_DASH:
            return index % 24 < 18;
        case PS_DOT:
            return index % 6 < 3;
        case PS_NULL:
            return false;
        default:
            return true;
    }
}

}  // namespace vorn::platform
