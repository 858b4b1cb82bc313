#include "bench/Shapes.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>

#include "squares/CarreFunctions.h"

namespace vorn::bench {

const char* ShapeName(Shape shape)
{
    switch (shape) {
        case Shape::Random:
            return "random";
        case Shape::RandomCompact:
            return "compact";
        case Shape::Rectangle:
            return "rectangle";
        case Shape::Staircase:
            return "staircase";
        case Shape::Spiral:
            return "spiral";
    }
    return "?";
}

namespace {

// Axis moves (dx, dy) to alternating lengths: runs along one axis merge, and
// moves of length 0 vanish. The first move must be horizontal.
std::vector<int> ToLengths(const std::vector<std::pair<int, int>>& moves)
{
    std::vector<int> lengths;
    bool horizontal = true;
    for (const auto& [dx, dy] : moves) {
        const bool h = dy == 0;
        const int len = h ? dx : dy;
        if (len == 0) {
            continue;
        }
        if (!lengths.empty() && h != horizontal) {
            lengths.back() += len;  // same axis as the last run
            continue;
        }
        lengths.push_back(len);
        horizontal = !h;
    }
    return lengths;
}

// A random x-monotone loop: the top and bottom edges are random walks of
// steps up to maxStep, kept within limit of the middle.
std::vector<int> MonotoneLoop(int width, std::uint32_t seed, int maxStep, int limit)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> step(-maxStep, maxStep);
    std::vector<int> top(static_cast<std::size_t>(width)), bottom(top.size());
    int t = 10, b = -10;
    for (std::size_t x = 0; x < top.size(); ++x) {
        t = std::clamp(t + step(rng), 1, limit);
        b = std::clamp(b + step(rng), -limit, -1);
        top[x] = t;
        bottom[x] = b;
    }
    // From the bottom-left corner, taken as the origin: along the bottom,
    // up the right side, back along the top, down the left side.
    std::vector<std::pair<int, int>> moves;
    for (std::size_t x = 0; x < bottom.size(); ++x) {
        moves.emplace_back(1, 0);
        if (x + 1 < bottom.size()) {
            moves.emplace_back(0, bottom[x + 1] - bottom[x]);
        }
    }
    moves.emplace_back(0, top.back() - bottom.back());
    for (std::size_t x = top.size(); x-- > 0;) {
        moves.emplace_back(-1, 0);
        if (x > 0) {
            moves.emplace_back(0, top[x - 1] - top[x]);
        }
    }
    moves.emplace_back(0, bottom.front() - top.front());
    return ToLengths(moves);
}

std::vector<int> Staircase(std::size_t points)
{
    const int k = std::max(1, static_cast<int>(points / 4));
    std::vector<int> lengths;
    for (int i = 0; i < k; ++i) {
        lengths.push_back(1);
        lengths.push_back(1);
    }
    lengths.push_back(-k);
    lengths.push_back(-k);
    return lengths;
}

std::vector<int> Spiral(std::size_t points)
{
    std::vector<int> lengths;
    std::uint64_t count = 0;
    int x = 0, y = 0;
    for (int k = 1; count < points; ++k) {
        const int len = ((k % 2) ? 4 : -4) * k;
        lengths.push_back(len);
        lengths.push_back(len);
        x += len;
        y += len;
        count += 2 * static_cast<std::uint64_t>(std::abs(len));
    }
    // Straight home: across the turns of the spiral.
    lengths.push_back(-x);
    lengths.push_back(-y);
    return lengths;
}

}  // namespace

std::vector<int> MakeShape(Shape shape, std::size_t points, std::uint32_t seed)
{
    switch (shape) {
        case Shape::Random:
        case Shape::RandomCompact: {
            // Widen until the loop has enough points. The compact one takes
            // big vertical steps and may stray as far as its width.
            const bool compact = shape == Shape::RandomCompact;
            int width = static_cast<int>(points / (compact ? 40 : 4)) + 1;
            for (;;) {
                std::vector<int> lengths = compact ? MonotoneLoop(width, seed, 12, width / 2 + 10)
                                                   : MonotoneLoop(width, seed, 2, 40);
                const std::uint64_t n = CountLatticePoints(lengths);
                if (n >= points) {
                    return lengths;
                }
                width += static_cast<int>((points - n) / (compact ? 40 : 6)) + 1;
            }
        }
        case Shape::Rectangle: {
            const int side = std::max(1, static_cast<int>(points / 4));
            return {side, side, -side, -side};
        }
        case Shape::Staircase:
            return Staircase(points);
        case Shape::Spiral:
            return Spiral(points);
    }
    return {};
}

}  // namespace vorn::bench
