// Random polyomino loops. The polyomino grows one cell at a time from a
// single cell. A cell is added only where the shape stays a disc: no hole, and
// no two cells meeting at a corner alone (their boundary would touch itself
// there). Its boundary is then a simple closed rectilinear curve, whose
// corners are the loop's segment ends. The growth keeps count of the corners,
// so it stops at exactly the number asked for, and it refuses any cell that
// would stretch a straight run of the boundary past what a loop file holds.
//
// Cells that add corners are preferred: a shape grown that way is thin and
// branching, with a few cells per corner, so the cost stays linear in the
// segments (a compact blob would need a number of cells that grows with their
// square).
#include "loop/Polyomino.h"

#include "loop/Lacet.h"
#include "loop/LacetFile.h"

#include <random>
#include <stdexcept>

namespace vorn {

namespace {

// The eight neighbours of a cell, counterclockwise from east: the even
// entries share a side with it, the odd ones a corner only.
constexpr int kRingX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kRingY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// How many cells taken between two calls of the progress callback.
constexpr unsigned kCellsBetweenProgress = 1u << 14;

// Out of this many picks, one takes a cell that keeps the count even when
// cells that add corners are there: without them the tips run out and the
// shape gets stuck in its own thorns, and with them it branches out into
// arms and bays rather than a staircase blob.
constexpr std::uint64_t kKeepOneIn = 2;

// Cells closer than this to the grid's edge make it grow, so that every
// neighbour of a neighbour of a cell is always inside.
constexpr int kMargin = 3;

struct Cell {
    int x;
    int y;
};

// What taking a cell would do to the count of corners, as a class of
// candidates: none (the shape would not stay a disc, a run would not fit, or
// the count would fall), keeps, adds two, adds four.
enum Kind : std::uint32_t { kNone = 0, kKeeps = 1, kAddsTwo = 2, kAddsFour = 3 };

// A dense grid of cells that grows (doubling) to hold the shape. Coordinates
// are the cells' own; a cell is the unit square above and right of its
// lattice point. Each cell's word holds whether it is filled and, for an
// empty one, its kind of candidate and its place in that kind's list.
class Grid {
public:
    Grid() : x0_(-8), y0_(-8), w_(16), h_(16), words_(16 * 16, 0) {}

    bool Filled(int x, int y) const { return (words_[Index(x, y)] & kFilledBit) != 0; }
    void Fill(int x, int y) { words_[Index(x, y)] = kFilledBit; }
    Kind KindOf(int x, int y) const
    {
        return static_cast<Kind>((words_[Index(x, y)] >> kKindShift) & 3u);
    }
    std::uint32_t Place(int x, int y) const { return words_[Index(x, y)] & kPlaceMask; }
    void SetCandidate(int x, int y, Kind kind, std::uint32_t place)
    {
        words_[Index(x, y)] = (static_cast<std::uint32_t>(kind) << kKindShift) | place;
    }

    // Makes room for a filled cell at (x, y) with its margin.
    void Reach(int x, int y)
    {
        while (x - kMargin < x0_ || x + kMargin >= x0_ + w_ || y - kMargin < y0_ ||
               y + kMargin >= y0_ + h_) {
            Grow(x, y);
        }
    }
    int Left() const { return x0_; }
    int Width() const { return w_; }
    int Bottom() const { return y0_; }
    int Height() const { return h_; }

    static constexpr std::uint32_t kPlaceMask = (1u << 29) - 1;

private:
    static constexpr std::uint32_t kFilledBit = 1u << 31;
    static constexpr int kKindShift = 29;

    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y - y0_) * static_cast<std::size_t>(w_) +
               static_cast<std::size_t>(x - x0_);
    }

    // Doubles the grid along each axis where (x, y) needs room, towards it.
    void Grow(int x, int y)
    {
        int nx0 = x0_;
        int nw = w_;
        int ny0 = y0_;
        int nh = h_;
        if (x - kMargin < x0_) {
            nx0 -= w_;
            nw += w_;
        } else if (x + kMargin >= x0_ + w_) {
            nw += w_;
        }
        if (y - kMargin < y0_) {
            ny0 -= h_;
            nh += h_;
        } else if (y + kMargin >= y0_ + h_) {
            nh += h_;
        }
        std::vector<std::uint32_t> grown(
            static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh), 0);
        for (int row = 0; row < h_; ++row) {
            const std::size_t from = static_cast<std::size_t>(row) * static_cast<std::size_t>(w_);
            const std::size_t to =
                static_cast<std::size_t>(row + y0_ - ny0) * static_cast<std::size_t>(nw) +
                static_cast<std::size_t>(x0_ - nx0);
            std::copy(
                words_.begin() + static_cast<std::ptrdiff_t>(from),
                words_.begin() + static_cast<std::ptrdiff_t>(from + static_cast<std::size_t>(w_)),
                grown.begin() + static_cast<std::ptrdiff_t>(to));
        }
        words_.swap(grown);
        x0_ = nx0;
        y0_ = ny0;
        w_ = nw;
        h_ = nh;
    }

    int x0_;
    int y0_;
    int w_;
    int h_;
    std::vector<std::uint32_t> words_;
};

// What adding one cell would do.
struct Addition {
    bool allowed = false;  // the shape stays a disc and every run fits
    int corners = 0;       // change in the number of boundary corners
};

Kind KindOfAddition(const Addition& a)
{
    if (!a.allowed || a.corners < 0) {
        return kNone;
    }
    return a.corners == 0 ? kKeeps : a.corners == 2 ? kAddsTwo : kAddsFour;
}

class Growth {
public:
    explicit Growth(std::uint64_t seed) : random_(seed) {}

    // Grows to exactly n corners. Stuck: no cell can be taken any more
    // (a fresh growth then starts over).
    enum class End { Done, Stopped, Stuck };
    End Run(long long n, const PolyominoProgress& progress)
    {
        n_ = n;
        Add(Cell{0, 0});
        corners_ = 4;
        unsigned taken = 0;
        while (corners_ < n) {
            const long long left = n - corners_;
            const std::size_t adding =
                lists_[kAddsTwo].size() + (left >= 4 ? lists_[kAddsFour].size() : std::size_t{0});
            const std::size_t keeping = lists_[kKeeps].size();
            if (adding == 0 && keeping == 0) {
                // Only a run along a side can have changed since a cell
                // was judged: judge all once more.
                if (!Rejudge()) {
                    return End::Stuck;
                }
                continue;
            }
            Cell c{};
            Kind listed = kNone;
            if (adding > 0 && (keeping == 0 || random_() % kKeepOneIn != 0)) {
                std::size_t i = Pick(adding);
                listed = i < lists_[kAddsTwo].size() ? kAddsTwo : kAddsFour;
                if (listed == kAddsFour) {
                    i -= lists_[kAddsTwo].size();
                }
                c = lists_[listed][i];
            } else {
                listed = kKeeps;
                c = lists_[kKeeps][Pick(keeping)];
            }
            // A run along the cell's side may have grown since it was judged.
            const Addition a = Evaluate(c);
            if (KindOfAddition(a) != listed) {
                Judge(c);
                continue;
            }
            Unlist(c);
            Add(c);
            corners_ += a.corners;
            if (++taken == kCellsBetweenProgress) {
                taken = 0;
                if (progress && !progress(corners_)) {
                    return End::Stopped;
                }
            }
        }
        return End::Done;
    }

    // The boundary, counterclockwise from the lowest row's leftmost cell's
    // lower left corner, as alternating horizontal and vertical lengths.
    std::vector<int> Boundary() const
    {
        int sx = 0;
        for (int x = grid_.Left();; ++x) {
            if (grid_.Filled(x, lowest_)) {
                sx = x;
                break;
            }
        }
        const int sy = lowest_;
        static constexpr int kDx[4] = {1, 0, -1, 0};
        static constexpr int kDy[4] = {0, 1, 0, -1};
        std::vector<int> lengths;
        lengths.reserve(static_cast<std::size_t>(corners_));
        int vx = sx;
        int vy = sy;
        int d = 0;
        int run = 0;
        do {
            vx += kDx[d];
            vy += kDy[d];
            ++run;
            // The cells ahead of the vertex, on the left (inside) and right.
            bool left = false;
            bool right = false;
            switch (d) {
                case 0:
                    left = grid_.Filled(vx, vy);
                    right = grid_.Filled(vx, vy - 1);
                    break;
                case 1:
                    left = grid_.Filled(vx - 1, vy);
                    right = grid_.Filled(vx, vy);
                    break;
                case 2:
                    left = grid_.Filled(vx - 1, vy - 1);
                    right = grid_.Filled(vx - 1, vy);
                    break;
                default:
                    left = grid_.Filled(vx, vy - 1);
                    right = grid_.Filled(vx - 1, vy - 1);
                    break;
            }
            if (left && !right) {
                continue;
            }
            lengths.push_back(d < 2 ? run : -run);
            run = 0;
            d = right ? (d + 3) % 4 : (d + 1) % 4;
        } while (vx != sx || vy != sy || d != 0);
        return lengths;
    }

private:
    // A uniform index below `size`, the same on every platform.
    std::size_t Pick(std::size_t size)
    {
        return static_cast<std::size_t>((static_cast<unsigned __int128>(random_()) * size) >> 64);
    }

    Addition Evaluate(const Cell& c) const
    {
        bool ring[8];
        for (int i = 0; i < 8; ++i) {
            ring[i] = grid_.Filled(c.x + kRingX[i], c.y + kRingY[i]);
        }
        Addition a;
        int runs = 0;
        for (int i = 0; i < 8; ++i) {
            runs += ring[i] && !ring[(i + 7) % 8];
        }
        // One run of neighbours: joining two would close a hole (and none
        // is no neighbour at all).
        if (runs != 1) {
            return a;
        }
        for (int i = 1; i < 8; i += 2) {
            const bool before = ring[i - 1];
            const bool after = ring[(i + 1) % 8];
            // A corner neighbour with neither side neighbour would meet the
            // cell at a point only.
            if (ring[i] && !before && !after) {
                return a;
            }
            // The lattice point shared with that corner neighbour is a
            // boundary corner when one or three of its four cells are
            // filled: with k of the other three filled, 0 or 2 gain it.
            const int k = int{before} + int{ring[i]} + int{after};
            a.corners += (k == 0 || k == 2) ? 1 : -1;
        }
        for (int e = 0; e < 8; e += 2) {
            if (!ring[e] && !RunFits(c, kRingX[e], kRingY[e])) {
                return a;
            }
        }
        a.allowed = true;
        return a;
    }

    // Whether the straight run of boundary along the side of `c` that faces
    // (ex, ey), once `c` is filled, is at most a file's longest length. Only
    // runs along the new cell's open sides can grow.
    bool RunFits(const Cell& c, int ex, int ey) const
    {
        int length = 1;
        for (int sign : {1, -1}) {
            const int tx = -ey * sign;
            const int ty = ex * sign;
            for (int j = 1; length <= kMaxStoredLength; ++j) {
                const int x = c.x + j * tx;
                const int y = c.y + j * ty;
                if (!grid_.Filled(x, y) || grid_.Filled(x + ex, y + ey)) {
                    break;
                }
                ++length;
            }
        }
        return length <= kMaxStoredLength;
    }

    void Unlist(const Cell& c)
    {
        const Kind kind = grid_.KindOf(c.x, c.y);
        if (kind == kNone) {
            return;
        }
        std::vector<Cell>& list = lists_[kind];
        const std::uint32_t place = grid_.Place(c.x, c.y);
        const Cell moved = list.back();
        list[place] = moved;
        list.pop_back();
        if (moved.x != c.x || moved.y != c.y) {
            grid_.SetCandidate(moved.x, moved.y, kind, place);
        }
        grid_.SetCandidate(c.x, c.y, kNone, 0);
    }

    // Puts the empty cell `c` on the list of its kind.
    void Judge(const Cell& c)
    {
        Unlist(c);
        const Kind kind = KindOfAddition(Evaluate(c));
        if (kind == kNone) {
            return;
        }
        std::vector<Cell>& list = lists_[kind];
        if (list.size() > Grid::kPlaceMask) {
            return;  // beyond any count we grow to
        }
        grid_.SetCandidate(c.x, c.y, kind, static_cast<std::uint32_t>(list.size()));
        list.push_back(c);
    }

    // Fills `c` and judges every empty cell around it again: its filling is
    // all that can change their answer, but for the runs along their sides.
    void Add(const Cell& c)
    {
        grid_.Reach(c.x, c.y);
        grid_.Fill(c.x, c.y);
        if (c.y < lowest_) {
            lowest_ = c.y;
        }
        for (int e = 0; e < 8; ++e) {
            const int x = c.x + kRingX[e];
            const int y = c.y + kRingY[e];
            if (!grid_.Filled(x, y)) {
                Judge(Cell{x, y});
            }
        }
    }

    // Judges every empty cell of the grid again; false when none can be
    // taken.
    bool Rejudge()
    {
        bool any = false;
        for (int y = grid_.Bottom() + 1; y + 1 < grid_.Bottom() + grid_.Height(); ++y) {
            for (int x = grid_.Left() + 1; x + 1 < grid_.Left() + grid_.Width(); ++x) {
                if (!grid_.Filled(x, y)) {
                    Judge(Cell{x, y});
                    any = any || grid_.KindOf(x, y) == kKeeps || grid_.KindOf(x, y) == kAddsTwo ||
                          (grid_.KindOf(x, y) == kAddsFour && corners_ + 4 <= n_);
                }
            }
        }
        return any;
    }

    std::mt19937_64 random_;
    Grid grid_;
    std::vector<Cell> lists_[4];
    long long corners_ = 0;
    long long n_ = 0;
    int lowest_ = 0;
};

std::uint64_t SplitMix64(std::uint64_t z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A stuck growth starts over from a seed of its own; after this many the
// count is taken to be out of reach (never seen).
constexpr int kMaxGrowths = 64;

}  // namespace

std::string PolyominoCountError(long long n)
{
    if (n < kMinPolyominoSegments) {
        return std::to_string(n) + " is below " + std::to_string(kMinPolyominoSegments) +
               ": a loop has at least " + std::to_string(kMinPolyominoSegments) + " segments";
    }
    if (n > kMaxPolyominoSegments) {
        return std::to_string(n) + " is above " + std::to_string(kMaxPolyominoSegments) +
               ", the most segments a polyomino loop may have";
    }
    if (n % 2 != 0) {
        return std::to_string(n) + " is odd: a polyomino loop has an even number of segments";
    }
    return {};
}

std::optional<std::vector<int>> PolyominoLengths(long long n, std::uint64_t seed,
                                                 const PolyominoProgress& progress)
{
    const std::string error = PolyominoCountError(n);
    if (!error.empty()) {
        throw std::invalid_argument(error);
    }
    std::uint64_t growthSeed = seed;
    for (int growth = 0; growth < kMaxGrowths; ++growth) {
        Growth g(growthSeed);
        switch (g.Run(n, progress)) {
            case Growth::End::Done:
                return g.Boundary();
            case Growth::End::Stopped:
                return std::nullopt;
            case Growth::End::Stuck:
                growthSeed = SplitMix64(growthSeed);
                break;
        }
    }
    throw std::runtime_error("no polyomino loop of " + std::to_string(n) + " segments was grown");
}

std::vector<int> PolyominoLengths(long long n, std::uint64_t seed)
{
    return *PolyominoLengths(n, seed, PolyominoProgress{});
}

}  // namespace vorn
