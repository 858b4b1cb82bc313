#include "squares/MissingCorners.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <numeric>
#include <stdexcept>
#include <thread>

#include "squares/PointIndex.h"
#include "squares/SearchThreads.h"
#include "squares/SquareKernel.h"

namespace detail = vorn::squares_detail;

namespace {

// Pairs per thread below which another thread does not pay.
constexpr std::uint64_t kPairsPerThread = std::uint64_t{1} << 20;

}  // namespace

std::vector<MissingCorner> FindMissingCorners(const std::vector<CP>& points, unsigned threads)
{
    detail::Box box;
    for (const CP& p : points) {
        box.Add(p.x, p.y);
    }
    if (points.empty()) {
        return {};
    }
    if (box.Width() > detail::kMaxSide || box.Height() > detail::kMaxSide ||
        box.Cells() > (std::uint64_t{1} << 30)) {
        throw std::length_error("the loop's box is too big for its missing corners");
    }
    detail::Bitmap bitmap(box);
    std::vector<std::uint32_t> X, Y;
    for (const CP& p : points) {
        const std::uint64_t i = bitmap.Index(p.x, p.y);
        if (!bitmap.Test(i)) {
            bitmap.Set(i);
            X.push_back(static_cast<std::uint32_t>(p.x - box.minX));
            Y.push_back(static_cast<std::uint32_t>(p.y - box.minY));
        }
    }
    const std::size_t m = X.size();
    std::vector<std::uint32_t> u(m + detail::kPadding, detail::kFarAway),
        v(m + detail::kPadding, detail::kFarAway);
    X.resize(m + detail::kPadding, detail::kFarAway);
    Y.resize(m + detail::kPadding, detail::kFarAway);
    for (std::size_t i = 0; i < m; ++i) {
        u[i] = X[i] - Y[i];
        v[i] = X[i] + Y[i];
    }
    detail::KernelData kernel;
    kernel.u = u.data();
    kernel.v = v.data();
    kernel.X = X.data();
    kernel.Y = Y.data();
    kernel.width = static_cast<std::uint32_t>(box.Width());
    kernel.height = static_cast<std::uint32_t>(box.Height());
    kernel.words = bitmap.Words();
    kernel.halfSquares = true;
    const detail::MarkFunction mark = detail::ChooseMarkFunction(kernel);

    // D lies within a box's side of the box: keyed from that far corner,
    // y above x, the keys sort by y then x.
    const std::int64_t baseX = box.minX - static_cast<std::int64_t>(box.Height());
    const std::int64_t baseY = box.minY - static_cast<std::int64_t>(box.Width());
    const std::uint64_t pairs = std::uint64_t{m} * m;
    unsigned count = threads != 0 ? threads : vorn::AvailableProcessors();
    count = static_cast<unsigned>(std::clamp<std::uint64_t>(
        std::min<std::uint64_t>(count, pairs / kPairsPerThread + 1), 1, vorn::kMaxThreadCount));
    std::vector<std::vector<std::uint64_t>> keys(count);
    std::atomic<std::size_t> next{0};
    const auto work = [&](unsigned self) {
        constexpr std::size_t kRun = 4096;
        std::uint8_t masks[kRun / 8];
        std::vector<std::uint64_t>& out = keys[self];
        for (;;) {
            const std::size_t a = next.fetch_add(1, std::memory_order_relaxed);
            if (a >= m) {
                return;
            }
            const std::uint32_t xa = X[a], ya = Y[a];
            for (std::size_t begin = 0; begin < m; begin += kRun) {
                const std::size_t end = std::min(m, begin + kRun);
                const std::size_t groups = (end - begin + 7) / 8;
                mark(kernel, begin, groups, xa, ya, -1, masks);
                for (std::size_t g = 0; g < groups; ++g) {
                    for (unsigned bits = masks[g]; bits != 0; bits &= bits - 1) {
                        const std::size_t b =
                            begin + 8 * g + static_cast<unsigned>(std::countr_zero(bits));
                        if (b >= end || b == a) {
                            continue;
                        }
                        // D = A + r, as offsets that may leave the box.
                        const std::int64_t dx = std::int64_t{xa} + ya - Y[b] + box.minX;
                        const std::int64_t dy = std::int64_t{ya} - xa + X[b] + box.minY;
                        out.push_back((static_cast<std::uint64_t>(dy - baseY) << 32) |
                                      static_cast<std::uint64_t>(dx - baseX));
                    }
                }
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < count; ++t) {
        workers.emplace_back(work, t);
    }
    work(0);
    for (std::thread& t : workers) {
        t.join();
    }
    std::vector<std::uint64_t> all;
    std::size_t total = 0;
    for (const auto& k : keys) {
        total += k.size();
    }
    all.reserve(total);
    for (auto& k : keys) {
        all.insert(all.end(), k.begin(), k.end());
        std::vector<std::uint64_t>().swap(k);
    }
    std::sort(all.begin(), all.end());
    std::vector<MissingCorner> corners;
    for (std::size_t i = 0; i < all.size();) {
        std::size_t j = i;
        while (j < all.size() && all[j] == all[i]) {
            ++j;
        }
        MissingCorner c;
        c.x = static_cast<std::int64_t>(all[i] & 0xffffffffu) + baseX;
        c.y = static_cast<std::int64_t>(all[i] >> 32) + baseY;
        c.halfSquares = j - i;
        corners.push_back(c);
        i = j;
    }
    return corners;
}

std::vector<bool> InsideLoop(const std::vector<CP>& points,
                             const std::vector<MissingCorner>& corners)
{
    // Each vertical unit step, by its lower end: a ray to the right from
    // (x, y) crosses it when its lower end is on row y, right of x (rows
    // half-open, so a ray along a horizontal stretch crosses nothing).
    std::vector<std::pair<std::int64_t, std::int64_t>> steps;  // (y, x)
    for (std::size_t i = 1; i < points.size(); ++i) {
        const CP& a = points[i - 1];
        const CP& b = points[i];
        if (a.x == b.x && (b.y - a.y == 1 || a.y - b.y == 1)) {
            steps.emplace_back(std::min(a.y, b.y), a.x);
        }
    }
    std::sort(steps.begin(), steps.end());
    std::vector<bool> inside(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto row = std::equal_range(
            steps.begin(), steps.end(), std::pair<std::int64_t, std::int64_t>{corners[i].y, 0},
            [](const auto& p, const auto& q) { return p.first < q.first; });
        const auto right =
            std::upper_bound(row.first, row.second, corners[i].x,
                             [](std::int64_t x, const auto& s) { return x < s.second; });
        inside[i] = ((row.second - right) % 2) == 1;
    }
    return inside;
}

std::vector<std::size_t> ComponentSizes(const std::vector<MissingCorner>& corners,
                                        const std::vector<bool>& member)
{
    std::vector<std::size_t> parent(corners.size());
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    const auto find = [&parent](std::size_t i) {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    const auto before = [](const MissingCorner& c, std::pair<std::int64_t, std::int64_t> yx) {
        return c.y != yx.first ? c.y < yx.first : c.x < yx.second;
    };
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (!member[i]) {
            continue;
        }
        // The right and the upper neighbours, found in the (y, x) order.
        for (const auto& yx : {std::pair{corners[i].y, corners[i].x + 1},
                               std::pair{corners[i].y + 1, corners[i].x}}) {
            const auto it = std::lower_bound(corners.begin(), corners.end(), yx, before);
            if (it != corners.end() && it->y == yx.first && it->x == yx.second) {
                const auto j = static_cast<std::size_t>(it - corners.begin());
                if (member[j]) {
                    parent[find(i)] = find(j);
                }
            }
        }
    }
    std::vector<std::size_t> size(corners.size(), 0);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (member[i]) {
            ++size[find(i)];
        }
    }
    std::vector<std::size_t> sizes;
    for (std::size_t s : size) {
        if (s != 0) {
            sizes.push_back(s);
        }
    }
    std::sort(sizes.rbegin(), sizes.rend());
    return sizes;
}
