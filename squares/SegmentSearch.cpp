#include "squares/SegmentSearch.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "squares/SquareList.h"

namespace vorn::squares_detail {

namespace {

using I64 = std::int64_t;

struct Vec {
    I64 x, y;
};
Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y};
}
Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y};
}
Vec operator*(I64 k, Vec a)
{
    return {k * a.x, k * a.y};
}
// A quarter turn counterclockwise.
Vec Turn(Vec a)
{
    return {-a.y, a.x};
}

struct Box {
    I64 minX, maxX, minY, maxY;
};

Box Around(std::initializer_list<Vec> corners)
{
    Box b{std::numeric_limits<I64>::max(), std::numeric_limits<I64>::min(),
          std::numeric_limits<I64>::max(), std::numeric_limits<I64>::min()};
    for (const Vec& v : corners) {
        b.minX = std::min(b.minX, v.x);
        b.maxX = std::max(b.maxX, v.x);
        b.minY = std::min(b.minY, v.y);
        b.maxY = std::max(b.maxY, v.y);
    }
    return b;
}

// Positions whose point stands at an earlier position too, as sorted
// disjoint intervals, and from them the rank of every first position.
class Repeats {
public:
    explicit Repeats(const std::vector<Run>& runs)
    {
        std::vector<std::pair<I64, I64>> found;
        for (std::size_t j = 0; j < runs.size(); ++j) {
            for (std::size_t i = 0; i < j; ++i) {
                Overlap(runs[i], runs[j], found);
            }
        }
        std::sort(found.begin(), found.end());
        for (const auto& [lo, hi] : found) {
            if (!spans_.empty() && lo <= spans_.back().hi + 1) {
                spans_.back().hi = std::max(spans_.back().hi, hi);
            } else {
                spans_.push_back({lo, hi, 0});
            }
        }
        I64 before = 0;
        for (Span& s : spans_) {
            s.before = before;
            before += s.hi - s.lo + 1;
        }
    }

    // -1 when the position repeats an earlier one, else the rank of its point.
    I64 RankAt(I64 p) const
    {
        if (spans_.empty()) {
            return p;
        }
        auto it = std::upper_bound(spans_.begin(), spans_.end(), p,
                                   [](I64 v, const Span& s) { return v < s.lo; });
        if (it == spans_.begin()) {
            return p;
        }
        --it;
        if (p <= it->hi) {
            return -1;
        }
        return p - (it->before + it->hi - it->lo + 1);
    }
    bool Any() const { return !spans_.empty(); }

    // The runs cut where their positions repeat an earlier one.
    std::vector<Run> Cut(const std::vector<Run>& runs) const
    {
        std::vector<Run> pieces;
        std::size_t k = 0;  // the first span that may reach the run
        for (const Run& r : runs) {
            const I64 from = static_cast<I64>(r.first), to = from + r.n - 1;
            while (k < spans_.size() && spans_[k].hi < from) {
                ++k;
            }
            std::size_t j = k;
            for (I64 p = from; p <= to;) {
                if (j < spans_.size() && spans_[j].lo <= p) {
                    p = spans_[j].hi + 1;
                    ++j;
                    continue;
                }
                const I64 end = j < spans_.size() ? std::min(to, spans_[j].lo - 1) : to;
                Run piece = r;
                piece.ox = r.ox + (p - from) * r.dx;
                piece.oy = r.oy + (p - from) * r.dy;
                piece.n = end - p + 1;
                piece.first = static_cast<std::size_t>(p);
                pieces.push_back(piece);
                p = end + 1;
            }
        }
        return pieces;
    }

    // RankAt of every position, in one table (-1 for a repeat).
    std::vector<std::int32_t> Table(std::size_t positions) const
    {
        std::vector<std::int32_t> table(positions);
        std::size_t span = 0;
        I64 rank = 0;
        for (std::size_t p = 0; p < positions; ++p) {
            while (span < spans_.size() && spans_[span].hi < static_cast<I64>(p)) {
                ++span;
            }
            const bool repeat = span < spans_.size() && spans_[span].lo <= static_cast<I64>(p);
            table[p] = repeat ? -1 : static_cast<std::int32_t>(rank++);
        }
        return table;
    }

private:
    struct Span {
        I64 lo, hi, before;
    };
    // The positions of b whose point is a point of a.
    static void Overlap(const Run& a, const Run& b, std::vector<std::pair<I64, I64>>& out)
    {
        const auto extent = [](const Run& r, bool alongX) {
            const I64 o = alongX ? r.ox : r.oy;
            const I64 far = o + (r.n - 1) * (alongX ? r.dx : r.dy);
            return std::pair<I64, I64>{std::min(o, far), std::max(o, far)};
        };
        const auto param = [](const Run& r, I64 x, I64 y) {
            return r.dy == 0 ? (x - r.ox) * r.dx : (y - r.oy) * r.dy;
        };
        const bool ah = a.dy == 0, bh = b.dy == 0;
        if (ah == bh) {
            // Parallel: on one line, over the common stretch.
            if ((ah && a.oy != b.oy) || (!ah && a.ox != b.ox)) {
                return;
            }
            const auto [alo, ahi] = extent(a, ah);
            const auto [blo, bhi] = extent(b, ah);
            const I64 lo = std::max(alo, blo), hi = std::min(ahi, bhi);
            if (lo > hi) {
                return;
            }
            I64 z0 = ah ? param(b, lo, b.oy) : param(b, b.ox, lo);
            I64 z1 = ah ? param(b, hi, b.oy) : param(b, b.ox, hi);
            if (z0 > z1) {
                std::swap(z0, z1);
            }
            out.emplace_back(static_cast<I64>(b.first) + z0, static_cast<I64>(b.first) + z1);
            return;
        }
        // Crossing: one point at most.
        const Run& h = ah ? a : b;
        const Run& v = ah ? b : a;
        const auto [hlo, hhi] = extent(h, true);
        const auto [vlo, vhi] = extent(v, false);
        if (v.ox < hlo || v.ox > hhi || h.oy < vlo || h.oy > vhi) {
            return;
        }
        const I64 z = param(b, v.ox, h.oy);
        out.emplace_back(static_cast<I64>(b.first) + z, static_cast<I64>(b.first) + z);
    }
    std::vector<Span> spans_;
};

}  // namespace

RunIndex::RunIndex(const std::vector<Run>& runs)
{
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        const std::int64_t far = r.ox + (r.n - 1) * r.dx, farY = r.oy + (r.n - 1) * r.dy;
        if (r.dy == 0) {
            horizontal_.push_back({r.oy, std::min(r.ox, far), std::max(r.ox, far), i});
        } else {
            vertical_.push_back({r.ox, std::min(r.oy, farY), std::max(r.oy, farY), i});
        }
    }
    const auto byFixed = [](const Entry& a, const Entry& b) { return a.fixed < b.fixed; };
    std::sort(horizontal_.begin(), horizontal_.end(), byFixed);
    std::sort(vertical_.begin(), vertical_.end(), byFixed);
}

std::vector<Run> DistinctRuns(const std::vector<Run>& runs)
{
    return Repeats(runs).Cut(runs);
}

std::vector<Run> FindRuns(const std::vector<CP>& points)
{
    std::vector<Run> runs;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n;) {
        Run r;
        r.ox = points[i].x;
        r.oy = points[i].y;
        r.first = i;
        std::size_t j = i;
        if (i + 1 < n) {
            const I64 sx = I64{points[i + 1].x} - points[i].x;
            const I64 sy = I64{points[i + 1].y} - points[i].y;
            if (std::abs(sx) + std::abs(sy) == 1) {
                r.dx = static_cast<int>(sx);
                r.dy = static_cast<int>(sy);
                while (j + 1 < n && I64{points[j + 1].x} - points[j].x == sx &&
                       I64{points[j + 1].y} - points[j].y == sy) {
                    ++j;
                }
            }
        }
        r.n = static_cast<I64>(j - i + 1);
        runs.push_back(r);
        i = j + 1;
    }
    return runs;
}

namespace {

// Every quadruple of runs (A on r1, B on r2, C on r3, D on r4) with its
// interval of s, where A = r1's point s: visit(r1, r2, r3, r4, s0, s1, t(s),
// w(s), z(s) as affine coefficients). Stops when `progress` answers false
// after some r1.
struct Stretch {
    std::size_t a, b, c, d;              // first positions of the four runs
    I64 lo, hi;                          // the s of the stretch
    I64 tau0, tau1, om0, om1, ze0, ze1;  // t, w and z as affine functions of s
};

template <class Visit, class Progress>
bool ForEachStretch(const std::vector<Run>& runs, const RunIndex& index, Visit&& visit,
                    Progress&& progress)
{
    for (std::size_t i1 = 0; i1 < runs.size(); ++i1) {
        const Run& r1 = runs[i1];
        const Vec o1{r1.ox, r1.oy}, d1{r1.dx, r1.dy};
        for (const Run& r2 : runs) {
            const Vec o2{r2.ox, r2.oy}, d2{r2.dx, r2.dy};
            // C = cBase + t e + s f, D = dBase + t Turn(d2) + s (d1 - Turn(d1)).
            const Vec e = d2 + Turn(d2), f = Vec{0, 0} - Turn(d1);
            const Vec cBase = o2 + Turn(o2 - o1);
            const Vec dBase = o1 + Turn(o2 - o1);
            const I64 s1 = r1.n - 1, t1 = r2.n - 1;
            const Box cBox =
                Around({cBase, cBase + s1 * f, cBase + t1 * e, cBase + t1 * e + s1 * f});
            index.Meeting(cBox.minX, cBox.maxX, cBox.minY, cBox.maxY, [&](std::size_t i3) {
                const Run& r3 = runs[i3];
                const Vec k = cBase - Vec{r3.ox, r3.oy};
                // The component across r3 fixes t; the one along it gives w.
                I64 tau0, tau1, om0, om1;
                if (r3.dy == 0) {
                    tau0 = -e.y * k.y;
                    tau1 = -e.y * f.y;
                    om0 = r3.dx * (k.x + e.x * tau0);
                    om1 = r3.dx * (e.x * tau1 + f.x);
                } else {
                    tau0 = -e.x * k.x;
                    tau1 = -e.x * f.x;
                    om0 = r3.dy * (k.y + e.y * tau0);
                    om1 = r3.dy * (e.y * tau1 + f.y);
                }
                I64 lo = 0, hi = s1;
                if (!Narrow(lo, hi, tau0, tau1, 0, t1) || !Narrow(lo, hi, om0, om1, 0, r3.n - 1)) {
                    return;
                }
                const Vec td = Turn(d2);
                const Vec d0 = dBase + tau0 * td;
                const Vec delta = tau1 * td + d1 - Turn(d1);
                const Box dBox = Around({d0 + lo * delta, d0 + hi * delta});
                index.Meeting(dBox.minX, dBox.maxX, dBox.minY, dBox.maxY, [&](std::size_t i4) {
                    const Run& r4 = runs[i4];
                    // z = zeta0 + zeta1 s along r4, once D is on its line.
                    I64 across0, across1, zeta0, zeta1;
                    if (r4.dy == 0) {
                        across0 = d0.y - r4.oy;
                        across1 = delta.y;
                        zeta0 = r4.dx * (d0.x - r4.ox);
                        zeta1 = r4.dx * delta.x;
                    } else {
                        across0 = d0.x - r4.ox;
                        across1 = delta.x;
                        zeta0 = r4.dy * (d0.y - r4.oy);
                        zeta1 = r4.dy * delta.y;
                    }
                    I64 a = lo, b = hi;
                    if (across1 == 0) {
                        if (across0 != 0) {
                            return;
                        }
                    } else {
                        if (across0 % across1 != 0) {
                            return;
                        }
                        const I64 s = -across0 / across1;
                        if (s < a || s > b) {
                            return;
                        }
                        a = b = s;
                    }
                    if (!Narrow(a, b, zeta0, zeta1, 0, r4.n - 1)) {
                        return;
                    }
                    visit(Stretch{r1.first, r2.first, r3.first, r4.first, a, b, tau0, tau1, om0,
                                  om1, zeta0, zeta1});
                });
            });
        }
        if (!progress(i1 + 1, runs.size())) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool SegmentsPay(std::size_t points, const std::vector<Run>& runs, unsigned threads)
{
    // Measured on the bench's loops (Release, one core of this machine's
    // kind): the pair search costs about 1.2 ns a pair of points, and its
    // threads gain about 0.8 each; the search by segments costs up to about
    // 50 ns per triple of runs for its geometry, then about 25 ns per
    // candidate for the squares it writes, on one thread. The candidates are
    // counted (the geometry once more) only when the geometry alone costs
    // under a quarter of the pair search, so that counting never wastes much.
    const double p = static_cast<double>(points), s = static_cast<double>(runs.size());
    const double cores = threads <= 1 ? 1.0 : 0.8 * threads;
    const double pairNs = 1.2 * p * p / 2 / cores;
    const double geometryNs = 50.0 * s * s * s;
    if (4 * geometryNs >= pairNs) {
        return false;
    }
    const double candidates = static_cast<double>(SegmentCandidates(runs));
    return geometryNs + 25.0 * candidates < pairNs;
}

std::uint64_t SegmentCandidates(const std::vector<Run>& runs)
{
    const RunIndex index(runs);
    std::uint64_t count = 0;
    ForEachStretch(
        runs, index,
        [&count](const Stretch& st) { count += static_cast<std::uint64_t>(st.hi - st.lo + 1); },
        [](std::size_t, std::size_t) { return true; });
    return count;
}

bool SegmentSquareList(const std::vector<CP>& points, const std::vector<Run>& runs,
                       SquareList& squares, const SearchOptions& options)
{
    const Repeats repeats(runs);
    const RunIndex index(runs);
    const std::vector<std::int32_t> rankOf = repeats.Table(points.size());
    std::vector<SquareRanks> found;
    const bool ran = ForEachStretch(
        runs, index,
        [&](const Stretch& st) {
            for (I64 s = st.lo; s <= st.hi; ++s) {
                const std::int32_t ra = rankOf[st.a + static_cast<std::size_t>(s)];
                const std::int32_t rb =
                    rankOf[st.b + static_cast<std::size_t>(st.tau0 + st.tau1 * s)];
                const std::int32_t rc =
                    rankOf[st.c + static_cast<std::size_t>(st.om0 + st.om1 * s)];
                const std::int32_t rd =
                    rankOf[st.d + static_cast<std::size_t>(st.ze0 + st.ze1 * s)];
                // Each point at its first position, each square from its
                // corner of lowest rank (a repeat has rank -1).
                if (ra < 0 || rb <= ra || rc <= ra || rd <= ra) {
                    continue;
                }
                found.push_back(
                    SquareRanks{static_cast<std::uint32_t>(ra), static_cast<std::uint32_t>(rb),
                                static_cast<std::uint32_t>(rc), static_cast<std::uint32_t>(rd)});
            }
        },
        [&options](std::size_t done, std::size_t total) {
            return !options.progress || options.progress(done, total);
        });

    auto table = std::make_shared<std::vector<CP>>();
    if (!ran) {
        // Nothing is in order before the end: the leading part is empty.
        squares.Assign(table, {});
        return false;
    }
    table->reserve(points.size());
    for (std::size_t p = 0; p < points.size(); ++p) {
        if (rankOf[p] >= 0) {
            table->push_back(points[p]);
        }
    }
    // Into list order: counted out by A, then each A's few squares by B.
    std::vector<std::uint32_t> start(table->size() + 1, 0);
    for (const SquareRanks& r : found) {
        ++start[r.A + 1];
    }
    for (std::size_t a = 0; a < table->size(); ++a) {
        start[a + 1] += start[a];
    }
    std::vector<SquareRanks> sorted(found.size());
    {
        std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
        for (const SquareRanks& r : found) {
            sorted[next[r.A]++] = r;
        }
    }
    std::vector<SquareRanks>().swap(found);
    for (std::size_t a = 0; a < table->size(); ++a) {
        std::sort(sorted.begin() + start[a], sorted.begin() + start[a + 1],
                  [](const SquareRanks& x, const SquareRanks& y) { return x.B < y.B; });
    }
    bool complete = true;
    if (options.maxSquares != 0 && sorted.size() > options.maxSquares) {
        sorted.resize(options.maxSquares);
        sorted.shrink_to_fit();
        complete = false;
    }
    std::vector<std::vector<SquareRanks>> parts;
    parts.push_back(std::move(sorted));
    squares.Assign(std::move(table), std::move(parts));
    return complete;
}

}  // namespace vorn::squares_detail
