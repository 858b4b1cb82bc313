#include "bench/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>

#include "loop/Polyomino.h"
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
        case Shape::Maze:
            return "maze";
        case Shape::Polyomino:
            return "polyomino";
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

// Nodes at the cells (2i, 2j) of a k x k grid, joined by the cells between
// them along a random spanning tree (a depth-first maze). The cells of the
// tree form a polyomino without holes; its boundary, counterclockwise from
// the box's corner (0, 0), is the loop.
std::vector<int> Maze(std::size_t points, std::uint32_t seed)
{
    // The box of (2k - 1) cells a side has 2k lattice points a side, every
    // one of them on the boundary.
    const int k = std::max(2, static_cast<int>(std::sqrt(static_cast<double>(points)) / 2));
    const int side = 2 * k - 1;
    // Cells of a grid `width` wide, row by row (every coordinate here is
    // within the grid, so never below 0).
    const auto index = [](int x, int y, int width) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    };
    std::vector<char> in(index(0, side, side), 0);
    const auto cell = [side, &index](int x, int y) { return index(x, y, side); };
    std::mt19937 rng(seed);
    std::vector<char> seen(index(0, k, k), 0);
    std::vector<std::pair<int, int>> stack = {{0, 0}};
    seen[0] = 1;
    in[cell(0, 0)] = 1;
    while (!stack.empty()) {
        const auto [i, j] = stack.back();
        std::pair<int, int> options[4];
        int count = 0;
        const int di[4] = {1, -1, 0, 0}, dj[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; ++d) {
            const int ni = i + di[d], nj = j + dj[d];
            if (ni >= 0 && nj >= 0 && ni < k && nj < k && !seen[index(ni, nj, k)]) {
                options[count++] = {ni, nj};
            }
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        const auto [ni, nj] = options[std::uniform_int_distribution<int>(0, count - 1)(rng)];
        seen[index(ni, nj, k)] = 1;
        in[cell(i + ni, j + nj)] = 1;  // the corridor between them
        in[cell(2 * ni, 2 * nj)] = 1;
        stack.emplace_back(ni, nj);
    }
    const auto filled = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < side && y < side && in[cell(x, y)] != 0;
    };
    // Counterclockwise along the boundary, the polyomino on the left: at a
    // point, facing (dx, dy), look at the two cells ahead of it. An empty
    // cell ahead on the left means the boundary turns left; a filled one
    // ahead on the right, that it turns right; else it goes straight on.
    std::vector<std::pair<int, int>> moves;
    int x = 0, y = 0, dx = 1, dy = 0;
    do {
        // The cells ahead on the left and on the right of the direction.
        const int lx = dx == 1 ? x : dx == -1 ? x - 1 : dy == 1 ? x - 1 : x;
        const int ly = dy == 1 ? y : dy == -1 ? y - 1 : dx == 1 ? y : y - 1;
        const int rx = dx == 1 ? x : dx == -1 ? x - 1 : dy == 1 ? x : x - 1;
        const int ry = dy == 1 ? y : dy == -1 ? y - 1 : dx == 1 ? y - 1 : y;
        if (!filled(lx, ly)) {
            const int t = dx;  // turn left
            dx = -dy;
            dy = t;
        } else if (filled(rx, ry)) {
            const int t = dx;  // turn right
            dx = dy;
            dy = -t;
        } else {
            moves.emplace_back(dx, dy);
            x += dx;
            y += dy;
        }
    } while (x != 0 || y != 0);
    return ToLengths(moves);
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
        case Shape::Maze:
            return Maze(points, seed);
        case Shape::Polyomino:
            // Such a boundary has about 4 points for 3 segments.
            return vorn::PolyominoLengths(
                std::max<long long>(vorn::kMinPolyominoSegments,
                                    static_cast<long long>(points * 3 / 4) & ~1LL),
                seed);
    }
    return {};
}

}  // namespace vorn::bench
