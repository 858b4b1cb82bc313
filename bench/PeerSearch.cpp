/*
 * Counts the squares, tilted ones included, whose four corners are all among the given points.
 * Each ordered pair is taken as a directed side, from which the other two corners follow and are
 * looked up, so time grows quadratically with the distinct points.
 */
#include "bench/PeerSearch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <unordered_set>

namespace vorn::bench {

namespace {

struct CPHash {
    std::size_t operator()(const CP& p) const
    {
        const std::uint64_t k = (std::uint64_t{static_cast<std::uint32_t>(p.x)} << 32) |
                                static_cast<std::uint32_t>(p.y);
        return std::hash<std::uint64_t>{}(k * 0x9E3779B97F4A7C15ull);
    }
};

using Key = std::array<std::uint64_t, 4>;

struct KeyHash {
    std::size_t operator()(const Key& k) const
    {
        std::uint64_t h = 0;
        for (std::uint64_t v : k) {
            h = (h ^ v) * 0x100000001B3ull;
        }
        return static_cast<std::size_t>(h);
    }
};

std::uint64_t Pack(std::int64_t x, std::int64_t y)
{
    // Distinct int pairs give distinct values; wider coordinates would lose their high bits, so
    // they must pass Fits first.
    return (std::uint64_t{static_cast<std::uint32_t>(x)} << 32) | static_cast<std::uint32_t>(y);
}

bool Fits(std::int64_t v)
{
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

}  // namespace

std::size_t PeerSquareCount(const std::vector<CP>& points)
{
    const std::unordered_set<CP, CPHash> set(points.begin(), points.end());
    const std::vector<CP> distinct(set.begin(), set.end());
    std::unordered_set<Key, KeyHash> found;
    for (const CP& p : distinct) {
        for (const CP& q : distinct) {
            if (p == q) {
                continue;
            }
            // The side turned a quarter left, in 64 bits against overflow: p (0, 0) and q (2, 1)
            // give (-1, 2), hence corners (1, 3) and (-1, 2).
            const std::int64_t rx = -(std::int64_t{q.y} - p.y), ry = std::int64_t{q.x} - p.x;
            const std::int64_t cx = q.x + rx, cy = q.y + ry, dx = p.x + rx, dy = p.y + ry;
            // Narrowed to int, such a corner could wrap onto a point of the set.
            if (!Fits(cx) || !Fits(cy) || !Fits(dx) || !Fits(dy)) {
                continue;
            }
            if (set.count(CP(static_cast<int>(cx), static_cast<int>(cy))) == 0 ||
                set.count(CP(static_cast<int>(dx), static_cast<int>(dy))) == 0) {
                continue;
            }
            Key key = {Pack(p.x, p.y), Pack(q.x, q.y), Pack(cx, cy), Pack(dx, dy)};
            // A square is met once from each side, counterclockwise; sorting makes the four keys
            // equal.
            std::sort(key.begin(), key.end());
            found.insert(key);
        }
    }
    return found.size();
}

}  // namespace vorn::bench
