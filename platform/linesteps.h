// The pixels of a one-pixel line, as the platform's LineTo sets them, and
// which of them each pen style sets: shared by the two hosts and by the
// picture renderer, so that a picture drawn off screen has exactly the
// pixels of the window. Part of the platform's interface beside win32.h,
// since the renderer sits above the platform and may not see its core.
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

// The same walk, only over its pixels inside the rectangle [left, right) x
// [top, bottom): `visit(index, x, y)` gets each of them in drawing order with
// its index along the whole line (pen patterns count from the start), and a
// line that passes far outside costs nothing. The pixel of step i has a
// closed form: along the major axis it is i steps from the start, and across
// it ceil((i * minor - major / 2) / major) steps (none before the first),
// which is where the walk above puts it.
template <class Visit>
void lineStepsIn(int x0, int y0, int x1, int y1, long long left, long long top, long long right,
                 long long bottom, Visit&& visit)
{
    if (right <= left || bottom <= top) {
        return;
    }
    const long long dx = std::llabs(static_cast<long long>(x1) - x0);
    const long long dy = std::llabs(static_cast<long long>(y1) - y0);
    const long long steps = std::max(dx, dy);
    if (steps == 0) {
        return;
    }
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    const bool xMajor = dx > dy;
    const long long major = xMajor ? dx : dy;
    const long long minor = xMajor ? dy : dx;
    const long long half = major / 2;
    // Steps across the major axis made before pixel i.
    auto across = [&](long long i) -> long long {
        const __int128 n = static_cast<__int128>(i) * minor - half;
        return n <= 0 ? 0 : static_cast<long long>((n + major - 1) / major);
    };
    const long long majorStart = xMajor ? x0 : y0;
    const long long minorStart = xMajor ? y0 : x0;
    const int majorSign = xMajor ? sx : sy;
    const int minorSign = xMajor ? sy : sx;
    const long long majorLow = xMajor ? left : top;
    const long long majorHigh = xMajor ? right : bottom;
    const long long minorLow = xMajor ? top : left;
    const long long minorHigh = xMajor ? bottom : right;
    // The indexes whose major coordinate is inside.
    long long first = 0;
    long long last = steps;  // one past
    if (majorSign > 0) {
        first = std::max(first, majorLow - majorStart);
        last = std::min(last, majorHigh - majorStart);
    } else {
        first = std::max(first, majorStart - (majorHigh - 1));
        last = std::min(last, majorStart - majorLow + 1);
    }
    if (first >= last) {
        return;
    }
    // The minor coordinate moves one way only: narrow the range to where it
    // is inside too, by bisection on the count of steps across.
    const long long wantLow = minorSign > 0 ? minorLow - minorStart : minorStart - (minorHigh - 1);
    const long long wantHigh = minorSign > 0 ? minorHigh - 1 - minorStart : minorStart - minorLow;
    if (wantHigh < 0 || wantLow > wantHigh) {
        return;
    }
    auto firstReaching = [&](long long count, long long lo, long long hi) {
        // The first index in [lo, hi) with across(index) >= count, hi if none.
        while (lo < hi) {
            const long long mid = lo + (hi - lo) / 2;
            if (across(mid) >= count) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        return lo;
    };
    first = firstReaching(wantLow, first, last);
    last = firstReaching(wantHigh + 1, first, last);
    for (long long i = first; i < last; ++i) {
        const long long a = majorStart + majorSign * i;
        const long long b = minorStart + minorSign * across(i);
        visit(i, static_cast<int>(xMajor ? a : b), static_cast<int>(xMajor ? b : a));
    }
}

}  // namespace vorn::platform
