// The segments of a chain that run into the part traced before them, found
// segment against segment: each segment asks the cells of a grid that it
// passes for the earlier segments there, then enters itself in them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "squares/CarreFunctions.h"

namespace {

struct Seg {
    std::int64_t x0, y0, x1, y1;  // the closed segment, x0 <= x1 and y0 <= y1
    bool horizontal;
};

// Whether the points that segment k adds (its own, its start left out) meet
// the closed segment j; for the last segment the origin does not count.
bool Meets(std::int64_t kx, std::int64_t ky, int len, bool kHorizontal, const Seg& j, bool last)
{
    // k's points: from one step past its start to its end.
    std::int64_t lo, hi;
    const std::int64_t start = kHorizontal ? kx : ky;
    if (len > 0) {
        lo = start + 1;
        hi = start + len;
    } else {
        lo = start + len;
        hi = start - 1;
    }
    const std::int64_t fixed = kHorizontal ? ky : kx;  // k's other coordinate
    // j across the same two axes: along k's line, and k's fixed coordinate.
    const std::int64_t jLo = kHorizontal ? j.x0 : j.y0;
    const std::int64_t jHi = kHorizontal ? j.x1 : j.y1;
    const std::int64_t jFixedLo = kHorizontal ? j.y0 : j.x0;
    const std::int64_t jFixedHi = kHorizontal ? j.y1 : j.x1;
    if (fixed < jFixedLo || fixed > jFixedHi) {
        return false;
    }
    const std::int64_t from = std::max(lo, jLo);
    const std::int64_t to = std::min(hi, jHi);
    if (from > to) {
        return false;
    }
    if (last && fixed == 0 && from == 0 && to == 0) {
        return false;  // only the origin, which closes the loop
    }
    return true;
}

// The hits from the walk of the points themselves.
WalkStatus Walked(const std::vector<int>& lengths, std::vector<std::size_t>& hitSegments,
                  bool& valid, std::size_t maxPoints)
{
    std::vector<CP> points;
    return ListLatticePoints(lengths, points, hitSegments, valid, maxPoints);
}

}  // namespace

WalkStatus ListHitSegments(const std::vector<int>& lengths, std::vector<std::size_t>& hitSegments,
                           bool& valid, std::size_t maxPoints)
{
    hitSegments.clear();
    valid = false;
    const std::uint64_t count = CountLatticePoints(lengths);
    if (count > maxPoints) {
        return WalkStatus::TooManyPoints;
    }
    const std::size_t n = lengths.size();
    // Short segments: walking their points costs no more than the grid.
    if (count <= 8 * static_cast<std::uint64_t>(n) + 4096) {
        return Walked(lengths, hitSegments, valid, maxPoints);
    }
    std::vector<Seg> segs;
    segs.reserve(n);
    std::int64_t x = 0, y = 0;
    std::int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const bool horizontal = (k % 2) == 0;
        const std::int64_t nx = horizontal ? x + lengths[k] : x;
        const std::int64_t ny = horizontal ? y : y + lengths[k];
        if (nx < std::numeric_limits<int>::min() || nx > std::numeric_limits<int>::max() ||
            ny < std::numeric_limits<int>::min() || ny > std::numeric_limits<int>::max()) {
            return WalkStatus::CoordinateOverflow;
        }
        segs.push_back(
            Seg{std::min(x, nx), std::min(y, ny), std::max(x, nx), std::max(y, ny), horizontal});
        x = nx;
        y = ny;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (n == 0) {
        valid = true;
        return WalkStatus::Ok;
    }

    // Cells of side 2^shift, about as many as there are segments (at most
    // four times as many), so that a cell holds a few segments on average.
    const double width = static_cast<double>(maxX - minX + 1);
    const double height = static_cast<double>(maxY - minY + 1);
    // Nor more cell entries than a few per segment: long segments in a long
    // thin box would otherwise enter thousands of cells each.
    const double room = 4.0 * static_cast<double>(n) + 16.0;
    int shift = 0;
    while ((width / std::ldexp(1.0, shift)) * (height / std::ldexp(1.0, shift)) > room ||
           static_cast<double>(count >> shift) > room) {
        ++shift;
    }
    const std::int64_t cols = ((maxX - minX) >> shift) + 1;
    const std::int64_t rows = ((maxY - minY) >> shift) + 1;
    std::vector<std::int32_t> heads(static_cast<std::size_t>(cols * rows), -1);
    struct Node {
        std::int32_t seg;
        std::int32_t next;
    };
    std::vector<Node> nodes;
    nodes.reserve(n * 2);
    auto cellRange = [&](const Seg& s, std::int64_t& c0, std::int64_t& c1, std::int64_t& r0,
                         std::int64_t& r1) {
        c0 = (s.x0 - minX) >> shift;
        c1 = (s.x1 - minX) >> shift;
        r0 = (s.y0 - minY) >> shift;
        r1 = (s.y1 - minY) >> shift;
    };

    std::uint64_t tests = 0;
    const std::uint64_t budget = 64 * static_cast<std::uint64_t>(n) + (1u << 20);
    x = 0;
    y = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const Seg& s = segs[k];
        std::int64_t c0, c1, r0, r1;
        cellRange(s, c0, c1, r0, r1);
        const int len = lengths[k];
        if (len != 0) {
            bool hit = false;
            for (std::int64_t r = r0; r <= r1 && !hit; ++r) {
                for (std::int64_t c = c0; c <= c1 && !hit; ++c) {
                    for (std::int32_t i = heads[static_cast<std::size_t>(r * cols + c)]; i >= 0;
                         i = nodes[static_cast<std::size_t>(i)].next) {
                        if (++tests > budget) {
                            // Many segments crowd a few cells (a tight zigzag
                            // inside a wide loop): the walk of the points is
                            // bounded by their number, the grid no longer.
                            return Walked(lengths, hitSegments, valid, maxPoints);
                        }
                        const Seg& j =
                            segs[static_cast<std::size_t>(nodes[static_cast<std::size_t>(i)].seg)];
                        if (Meets(x, y, len, s.horizontal, j, k + 1 == n)) {
                            hit = true;
                            break;
                        }
                    }
                }
            }
            if (hit) {
                hitSegments.push_back(k);
            }
        }
        for (std::int64_t r = r0; r <= r1; ++r) {
            for (std::int64_t c = c0; c <= c1; ++c) {
                std::int32_t& head = heads[static_cast<std::size_t>(r * cols + c)];
                nodes.push_back(Node{static_cast<std::int32_t>(k), head});
                head = static_cast<std::int32_t>(nodes.size() - 1);
            }
        }
        if (s.horizontal) {
            x += len;
        } else {
            y += len;
        }
    }
    valid = x == 0 && y == 0 && hitSegments.empty();
    return WalkStatus::Ok;
}
