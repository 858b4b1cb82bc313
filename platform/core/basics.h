// The few small rules that the window manager and both hosts apply in many
// places, each written once: names compared without regard to ASCII case
// (classes, resources), rectangles compared side by side, and coordinates
// worked out in 64 bits brought back into the 32-bit range of LONG.
#pragma once

#include "platform/win32.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

namespace vorn::platform {

// ASCII letters only: the names are ASCII, and a byte of a UTF-8 sequence
// must never match another one by a locale's rule.
constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    constexpr auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [lower](char x, char y) { return lower(x) == lower(y); });
}

constexpr bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Nothing inside: the right and bottom edges lie outside a rectangle.
constexpr bool emptyRect(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

constexpr bool rectContains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// A point as the mouse messages carry it: x and y as signed 16-bit words.
constexpr LPARAM pointParam(POINT pt)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(pt.x)),
                      static_cast<WORD>(static_cast<SHORT>(pt.y)));
}

// Sums and differences of coordinates are taken in 64 bits (std::int64_t{x}
// + width) and come back through here, so that a window placed near the end
// of the range stops at its edge instead of wrapping around.
constexpr LONG clampLong(std::int64_t v)
{
    return static_cast<LONG>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

}  // namespace vorn::platform
