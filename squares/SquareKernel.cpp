/*
 * Tests candidate corners B against a corner A, in groups of eight where vectors are used, by
 * computing the square's remaining corners and looking them up in a bitmap, a rank table or a tile
 * map. Squares come back as one mask byte per group, half-squares as a packed list of ranks, and
 * pairs of vertical runs as a mask of the pairs worth a closer look. The kernels come in a
 * portable and an AVX2 form; callers take a function pointer from the Choose functions and then
 * call it on read-only tables. The AVX2 mark kernel has its lookup mode fixed when it is chosen,
 * so that choice must be made with the same tables that are later searched.
 */
#include "squares/SquareKernel.h"

#include "squares/PointIndex.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The GNU target attribute and __builtin_cpu_supports let the AVX2 functions be compiled without
// turning AVX2 on for the whole file; the processor is asked at run time.
#define VORN_HAVE_AVX2_KERNEL 1
#endif

namespace vorn::squares_detail {

namespace {

// Bit i lives in word i / 32 at place i % 32, so i = 37 reads bit 5 of word 1. There is no range
// check: callers replace an index outside the box by 0.
inline std::uint32_t Bit(const std::uint32_t* words, std::uint32_t i)
{
    return (words[i >> 5] >> (i & 31)) & 1u;
}

}  // namespace

// Branch-free: about one pair in ten has its C among the points, too often
// and too irregularly for a branch to be predicted.
void MarkPortable(const KernelData& d, std::size_t begin, std::size_t groups, std::uint32_t xa,
                  std::uint32_t ya, std::int32_t minRank, std::uint8_t* masks)
{
    // With r = B - A turned a quarter, r = (ya - Y, X - xa), the parts of D that depend on A alone
    // are taken out of the loop. For A = (1, 1) and B = (3, 2), r = (-1, 2), which gives C = (2,
    // 4) and D = (0, 3).
    const std::uint32_t dxBase = xa + ya, dyBase = ya - xa;
    const std::uint32_t w = d.width, h = d.height;
    for (std::size_t g = 0; g < groups; ++g) {
        std::uint32_t mask = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            // The last group may run past the real points into the padding, whose far offsets fail
            // the box test, so no separate tail loop is needed.
            const std::size_t b = begin + 8 * g + k;
            // Unsigned on purpose: a negative offset wraps to a value near 2^32, so the single
            // test against w or h below rejects both sides of the box.
            const std::uint32_t cx = d.X[b] - d.Y[b] + ya, cy = d.X[b] + d.Y[b] - xa;
            const std::uint32_t dx = dxBase - d.Y[b], dy = dyBase + d.X[b];
            const std::uint32_t in = (cx < w) & (cy < h) & (dx < w) & (dy < h);
            // A lane outside the box reads cell 0 instead of a wild address, and the result is
            // dropped by `in` when the mask is built. Without a bitmap the product may wrap for a
            // large box, which does no harm as ci and di are then not used.
            const std::uint32_t ci = in ? cy * w + cx : 0;
            const std::uint32_t di = in ? dy * w + dx : 0;
            std::uint32_t hit;
            // A null bitmap wins over the rank table: ranks given without words are ignored.
            // ChooseMarkFunction decides in the same order, and both must change together.
            if (d.words == nullptr) {
                const std::uint32_t sh = d.tileShift;
                // With a shift of 4, cell (35, 20) falls in tile (2, 1), bit tilesPerRow + 2. A
                // set bit says only that some point shares the tile, so the hit is a candidate and
                // not yet a square.
                hit = Bit(d.tiles, in ? (cy >> sh) * d.tilesPerRow + (cx >> sh) : 0) &
                      Bit(d.tiles, in ? (dy >> sh) * d.tilesPerRow + (dx >> sh) : 0);
            } else if (d.ranks != nullptr) {
                // Exact, like the vector loop over ranks.
                hit = static_cast<std::uint32_t>(d.ranks[ci] > minRank && d.ranks[di] > minRank);
            } else {
                // minRank plays no part here: a hit may have C or D ranked before A.
                hit = Bit(d.words, ci) & Bit(d.words, di);
            }
            mask |= (in & hit) << k;
        }
        masks[g] = static_cast<std::uint8_t>(mask);
    }
}

// Each B is written to found[n] without a branch, and n moves on only when exactly one corner is a
// point, so a rejected entry is overwritten by the next. When B equals A, P and Q are both A, and
// the pair drops out.
std::size_t MissingCornersPortable(const KernelData& d, std::size_t begin, std::size_t end,
                                   std::uint32_t xa, std::uint32_t ya, std::uint32_t* found)
{
    // The unsigned difference may wrap, but the cast gives back the true signed value, which the
    // halving below needs.
    const auto ua = static_cast<std::int32_t>(xa - ya);
    const auto va = static_cast<std::int32_t>(xa + ya);
    const std::uint32_t w = d.width, h = d.height;
    std::size_t n = 0;
    for (std::size_t b = begin; b < end; ++b) {
        const auto ub = static_cast<std::int32_t>(d.u[b]);
        const auto vb = static_cast<std::int32_t>(d.v[b]);
        // For A = (1, 1) and B = (3, 1), UA = 0, VA = 2, UB = 2 and VB = 4, giving P = (2, 2) and
        // Q = (2, 0). The sums are even only when both ends have the same parity of x + y;
        // otherwise the shift would round to a corner that is not the square's.
        const auto px = static_cast<std::uint32_t>((va + ub) >> 1);
        const auto py = static_cast<std::uint32_t>((vb - ua) >> 1);
        const auto qx = static_cast<std::uint32_t>((ua + vb) >> 1);
        const auto qy = static_cast<std::uint32_t>((va - ub) >> 1);
        const std::uint32_t pIn = (px < w) & (py < h), qIn = (qx < w) & (qy < h);
        const std::uint32_t pHit = Bit(d.words, pIn ? py * w + px : 0) & pIn;
        const std::uint32_t qHit = Bit(d.words, qIn ? qy * w + qx : 0) & qIn;
        // The flag shares the word with the rank, so ranks must stay below 2^31. It is set from Q
        // alone: in an entry that is kept, Q being a point means that P is not.
        found[n] = static_cast<std::uint32_t>(b) | (qHit != 0 ? kMissingP : 0u);
        // Both corners present is a full square and neither is nothing of use; the exclusive or
        // counts just the case between.
        n += pHit ^ qHit;
    }
    return n;
}

// With A = (X, YA) on run a and B on run b, U = X - Y and V = X + Y, the
// other corners are P = ((VA + UB) / 2, (VB - UA) / 2) and
// Q = ((UA + VB) / 2, (VA - UB) / 2): their boxes are the runs' ranges of
// U and V summed, halved downwards (the halves are exact, so they hold).
unsigned ColumnPairsPortable(const ColumnRunTable& t, std::size_t i, std::size_t first)
{
    // Along a column U = x - y falls as y rises, so its least value comes from the top row y1,
    // while V takes its least from y0. A run at x = 5 with rows 2 to 4 has U in 1..3 and V in
    // 7..9.
    const std::int32_t aMinU = t.x[i] - t.y1[i], aMaxU = t.x[i] - t.y0[i];
    const std::int32_t aMinV = t.x[i] + t.y0[i], aMaxV = t.x[i] + t.y1[i];
    unsigned mask = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        const std::size_t j = first + k;
        const std::int32_t minU = t.x[j] - t.y1[j], maxU = t.x[j] - t.y0[j];
        const std::int32_t minV = t.x[j] + t.y0[j], maxV = t.x[j] + t.y1[j];
        // The first box bounds P, the second Q. Each bound pairs extremes that may belong to
        // different diagonals, so a set bit is a maybe, while two boxes without points rule the
        // pair of runs out.
        const bool may = t.points->Any((aMinV + minU) >> 1, (aMaxV + maxU) >> 1,
                                       (minV - aMaxU) >> 1, (maxV - aMinU) >> 1) ||
                         t.points->Any((aMinU + minV) >> 1, (aMaxU + maxV) >> 1,
                                       (aMinV - maxU) >> 1, (aMaxV - minU) >> 1);
        mask |= (may ? 1u : 0u) << k;
    }
    return mask;
}

#ifdef VORN_HAVE_AVX2_KERNEL

namespace {

// Bit i of a bitmap (0 or 1 per lane), for the lanes of `mask`.
__attribute__((target("avx2"), always_inline)) inline __m256i Bits(const int* table, __m256i i,
                                                                   __m256i mask)
{
    // The masked gather loads only lanes whose mask has its top bit set and gives 0 for the
    // others, so an index outside the box is not read. The scale 4 is the size of a word in bytes.
    const __m256i word = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), table,
                                                     _mm256_srli_epi32(i, 5), mask, 4);
    return _mm256_and_si256(_mm256_srlv_epi32(word, _mm256_and_si256(i, _mm256_set1_epi32(31))),
                            _mm256_set1_epi32(1));
}

// Lanes outside the box get a meaningless tile number here; the mask handed to Bits keeps them
// from being loaded.
__attribute__((target("avx2"), always_inline)) inline __m256i TileOf(__m256i x, __m256i y,
                                                                     __m256i tilesPerRow,
                                                                     __m128i shift)
{
    return _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srl_epi32(y, shift), tilesPerRow),
                            _mm256_srl_epi32(x, shift));
}

// Eight B at a time. The offsets are true values in int32 (sides below
// kMaxSide), so signed compares do. kTiles: no bitmap, the occupied tiles
// alone name the candidates; kRanks: C and D are looked up by rank.
template <bool kTiles, bool kRanks>
__attribute__((target("avx2"))) void MarkAvx2(const KernelData& d, std::size_t begin,
                                              std::size_t groups, std::uint32_t xa,
                                              std::uint32_t ya, std::int32_t minRank,
                                              std::uint8_t* masks)
{
    const __m256i vxa = _mm256_set1_epi32(static_cast<int>(xa));
    const __m256i vya = _mm256_set1_epi32(static_cast<int>(ya));
    const __m256i vdxb = _mm256_set1_epi32(static_cast<int>(xa + ya));
    const __m256i vdyb = _mm256_set1_epi32(static_cast<int>(ya - xa));
    const __m256i vw = _mm256_set1_epi32(static_cast<int>(d.width));
    const __m256i vh = _mm256_set1_epi32(static_cast<int>(d.height));
    const __m256i vtw = _mm256_set1_epi32(static_cast<int>(d.tilesPerRow));
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(d.tileShift));
    const __m256i vmin = _mm256_set1_epi32(minRank);
    // Serves twice: x > -1 stands for x >= 0, and it is the rank given to lanes that a masked
    // gather skips. The second use needs minRank to be at least -1, or skipped lanes and empty
    // cells would pass as ranked after A.
    const __m256i minus1 = _mm256_set1_epi32(-1);
    const __m256i one = _mm256_set1_epi32(1);
    const int* words = reinterpret_cast<const int*>(d.words);
    const int* tiles = reinterpret_cast<const int*>(d.tiles);
    const int* ranks = reinterpret_cast<const int*>(d.ranks);

    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t b = begin + 8 * g;
        const __m256i X = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d.X + b));
        const __m256i Y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d.Y + b));
        const __m256i cx = _mm256_add_epi32(_mm256_sub_epi32(X, Y), vya);
        const __m256i cy = _mm256_sub_epi32(_mm256_add_epi32(X, Y), vxa);
        const __m256i dx = _mm256_sub_epi32(vdxb, Y);
        const __m256i dy = _mm256_add_epi32(vdyb, X);
        // AVX2 compares 32-bit lanes as signed only, so each coordinate takes two tests where the
        // portable loop needs one. A lane of `in` is all ones or all zeros from here on and serves
        // directly as a mask.
        __m256i in = _mm256_and_si256(_mm256_cmpgt_epi32(cx, minus1), _mm256_cmpgt_epi32(vw, cx));
        in = _mm256_and_si256(in, _mm256_cmpgt_epi32(cy, minus1));
        in = _mm256_and_si256(in, _mm256_cmpgt_epi32(vh, cy));
        in = _mm256_and_si256(in, _mm256_cmpgt_epi32(dx, minus1));
        in = _mm256_and_si256(in, _mm256_cmpgt_epi32(vw, dx));
        in = _mm256_and_si256(in, _mm256_cmpgt_epi32(dy, minus1));
        in = _mm256_and_si256(in, _mm256_cmpgt_epi32(vh, dy));
        // No lane has both corners in the box, so the costly gathers are skipped; the mask byte
        // must still be written, since the caller reads one per group.
        if (_mm256_testz_si256(in, in)) {
            masks[g] = 0;
            continue;
        }
        if constexpr (kTiles) {
            const __m256i both = _mm256_and_si256(Bits(tiles, TileOf(cx, cy, vtw, shift), in),
                                                  Bits(tiles, TileOf(dx, dy, vtw, shift), in));
            in = _mm256_and_si256(in, _mm256_cmpeq_epi32(both, one));
            // The sign of lane k becomes bit k, the same layout as the portable loop.
            masks[g] = static_cast<std::uint8_t>(_mm256_movemask_ps(_mm256_castsi256_ps(in)));
            continue;
        }
        // C first: few lanes keep a C among the points, and the lookup of D
        // is then spared for most groups.
        const __m256i ci = _mm256_and_si256(in, _mm256_add_epi32(_mm256_mullo_epi32(cy, vw), cx));
        __m256i hit;
        if constexpr (kRanks) {
            // The gather takes its indices as signed 32-bit numbers, so a box searched by rank
            // must have no more than 2^31 cells.
            const __m256i rc = _mm256_mask_i32gather_epi32(minus1, ranks, ci, in, 4);
            hit = _mm256_cmpgt_epi32(rc, vmin);
        } else {
            hit = _mm256_cmpeq_epi32(Bits(words, ci, in), one);
        }
        if (_mm256_testz_si256(hit, hit)) {
            masks[g] = 0;
            continue;
        }
        // `hit` is a subset of `in`, so the lanes still alive have D inside the box as well, and
        // the others are not loaded.
        const __m256i di = _mm256_and_si256(hit, _mm256_add_epi32(_mm256_mullo_epi32(dy, vw), dx));
        if constexpr (kRanks) {
            const __m256i rd = _mm256_mask_i32gather_epi32(minus1, ranks, di, hit, 4);
            hit = _mm256_and_si256(hit, _mm256_cmpgt_epi32(rd, vmin));
        } else {
            hit = _mm256_and_si256(hit, _mm256_cmpeq_epi32(Bits(words, di, hit), one));
        }
        masks[g] = static_cast<std::uint8_t>(_mm256_movemask_ps(_mm256_castsi256_ps(hit)));
    }
}

// All lanes whose (x, y) lies in the box of w x h cells.
__attribute__((target("avx2"), always_inline)) inline __m256i InBox(__m256i x, __m256i y, __m256i w,
                                                                    __m256i h)
{
    const __m256i minus1 = _mm256_set1_epi32(-1);
    __m256i in = _mm256_and_si256(_mm256_cmpgt_epi32(x, minus1), _mm256_cmpgt_epi32(w, x));
    in = _mm256_and_si256(in, _mm256_cmpgt_epi32(y, minus1));
    return _mm256_and_si256(in, _mm256_cmpgt_epi32(h, y));
}

// For each mask of 8 lanes, the lanes it keeps first, in order: a
// permutation that packs them, so that a group's ranks are written at once.
struct PackTable {
    // For mask 37, with bits 0, 2 and 5 set, the row starts 0, 2, 5 and the rest stays 0. Those
    // trailing places only repeat lane 0 and land beyond the entries that are counted.
    std::uint32_t lanes[256][8];
    constexpr PackTable() : lanes{}
    {
        for (unsigned m = 0; m < 256; ++m) {
            unsigned k = 0;
            for (unsigned lane = 0; lane < 8; ++lane) {
                if ((m >> lane) & 1u) {
                    lanes[m][k++] = lane;
                }
            }
        }
    }
};
constexpr PackTable kPack;

// Gives the same list as the portable version but packs a group's survivors in one store. It reads
// u and v in whole groups, up to seven entries past end - 1, which the tables' padding must cover.
__attribute__((target("avx2"))) std::size_t MissingCornersAvx2(const KernelData& d,
                                                               std::size_t begin, std::size_t end,
                                                               std::uint32_t xa, std::uint32_t ya,
                                                               std::uint32_t* found)
{
    const __m256i ua = _mm256_set1_epi32(static_cast<int>(xa - ya));
    const __m256i va = _mm256_set1_epi32(static_cast<int>(xa + ya));
    const __m256i vw = _mm256_set1_epi32(static_cast<int>(d.width));
    const __m256i vh = _mm256_set1_epi32(static_cast<int>(d.height));
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i missingP = _mm256_set1_epi32(static_cast<int>(kMissingP));
    const int* words = reinterpret_cast<const int*>(d.words);
    std::size_t n = 0;
    for (std::size_t b = begin; b < end; b += 8) {
        const __m256i ub = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d.u + b));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d.v + b));
        // The arithmetic shift keeps the sign, so a corner left of or below the box stays negative
        // and InBox turns it away.
        const __m256i px = _mm256_srai_epi32(_mm256_add_epi32(va, ub), 1);
        const __m256i py = _mm256_srai_epi32(_mm256_sub_epi32(vb, ua), 1);
        const __m256i qx = _mm256_srai_epi32(_mm256_add_epi32(ua, vb), 1);
        const __m256i qy = _mm256_srai_epi32(_mm256_sub_epi32(va, ub), 1);
        // Lanes past the end are other points of the table, not padding.
        const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(end - b)), lane);
        const __m256i pIn = _mm256_and_si256(live, InBox(px, py, vw, vh));
        const __m256i qIn = _mm256_and_si256(live, InBox(qx, qy, vw, vh));
        if (_mm256_testz_si256(_mm256_or_si256(pIn, qIn), _mm256_or_si256(pIn, qIn))) {
            continue;
        }
        const __m256i pi = _mm256_and_si256(pIn, _mm256_add_epi32(_mm256_mullo_epi32(py, vw), px));
        const __m256i qi = _mm256_and_si256(qIn, _mm256_add_epi32(_mm256_mullo_epi32(qy, vw), qx));
        // Lanes outside the box come back from Bits as 0 and so compare unequal to one: a corner
        // out there counts as missing.
        const __m256i pHit = _mm256_cmpeq_epi32(Bits(words, pi, pIn), one);
        const __m256i qHit = _mm256_cmpeq_epi32(Bits(words, qi, qIn), one);
        const auto mask = static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_xor_si256(pHit, qHit))));
        if (mask == 0) {
            continue;
        }
        const __m256i rank =
            _mm256_or_si256(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(b)), lane),
                            _mm256_and_si256(qHit, missingP));
        const __m256i order =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kPack.lanes[mask]));
        // Eight entries are written though only the kept ones count; the next store covers the
        // surplus. As n is at most b - begin, the last store can reach seven entries past end -
        // begin, hence the extra room asked of found.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(found + n),
                            _mm256_permutevar8x32_epi32(rank, order));
        n += static_cast<std::size_t>(__builtin_popcount(mask));
    }
    return n;
}

// TileCounts::Any for eight boxes at once: the lanes whose box holds a point.
__attribute__((target("avx2"), always_inline)) inline __m256i TilesHold8(const TileCounts& t,
                                                                         __m256i x0, __m256i x1,
                                                                         __m256i y0, __m256i y1)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i right = _mm256_set1_epi32(static_cast<int>(t.Width()) - 1);
    const __m256i top = _mm256_set1_epi32(static_cast<int>(t.Height()) - 1);
    x0 = _mm256_max_epi32(x0, zero);
    y0 = _mm256_max_epi32(y0, zero);
    x1 = _mm256_min_epi32(x1, right);
    y1 = _mm256_min_epi32(y1, top);
    // Must be taken before the bounds are forced into the table below, which would hide it: a box
    // from x = -6 to -2 becomes 0 to -2 here, hence empty, and is then raised to 0 to 0 merely to
    // have something valid to read.
    const __m256i empty = _mm256_or_si256(_mm256_cmpgt_epi32(x0, x1), _mm256_cmpgt_epi32(y0, y1));
    // Each bound within the box, so that every lane reads inside the table.
    x0 = _mm256_min_epi32(x0, right);
    y0 = _mm256_min_epi32(y0, top);
    x1 = _mm256_max_epi32(x1, zero);
    y1 = _mm256_max_epi32(y1, zero);
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(t.Shift()));
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i stride = _mm256_set1_epi32(static_cast<int>(t.Stride()));
    // Columns and rows run from the first tile touched to one past the last. With a shift of 4, x
    // from 10 to 40 gives c0 = 0 and c1 = 3, that is cells 0 to 47: the box is widened to whole
    // tiles, so a point just outside it can still count.
    const __m256i c0 = _mm256_srl_epi32(x0, shift);
    const __m256i c1 = _mm256_add_epi32(_mm256_srl_epi32(x1, shift), one);
    const __m256i r0 = _mm256_mullo_epi32(_mm256_srl_epi32(y0, shift), stride);
    const __m256i r1 =
        _mm256_mullo_epi32(_mm256_add_epi32(_mm256_srl_epi32(y1, shift), one), stride);
    const int* sums = reinterpret_cast<const int*>(t.Sums());
    // The table holds running sums, entry (r, c) counting the points in tile rows below r and
    // columns below c. The count is the far corner minus two strips plus the part subtracted
    // twice. These gathers have no mask, so every lane loads, the empty ones too.
    const __m256i a = _mm256_i32gather_epi32(sums, _mm256_add_epi32(r1, c1), 4);
    const __m256i b = _mm256_i32gather_epi32(sums, _mm256_add_epi32(r0, c1), 4);
    const __m256i c = _mm256_i32gather_epi32(sums, _mm256_add_epi32(r1, c0), 4);
    const __m256i d = _mm256_i32gather_epi32(sums, _mm256_add_epi32(r0, c0), 4);
    const __m256i count = _mm256_add_epi32(_mm256_sub_epi32(_mm256_sub_epi32(a, b), c), d);
    // Lanes are inverted: a lane is set when its box is not empty and its tiles hold at least one
    // point.
    return _mm256_andnot_si256(_mm256_or_si256(empty, _mm256_cmpeq_epi32(count, zero)),
                               _mm256_set1_epi32(-1));
}

// Works out both corner boxes for eight runs in one go, with no early exit after P. Padding runs
// lie so far to the left that their boxes end at negative x and leave their bits clear.
__attribute__((target("avx2"))) unsigned ColumnPairsAvx2(const ColumnRunTable& t, std::size_t i,
                                                         std::size_t first)
{
    const __m256i aMinU = _mm256_set1_epi32(t.x[i] - t.y1[i]);
    const __m256i aMaxU = _mm256_set1_epi32(t.x[i] - t.y0[i]);
    const __m256i aMinV = _mm256_set1_epi32(t.x[i] + t.y0[i]);
    const __m256i aMaxV = _mm256_set1_epi32(t.x[i] + t.y1[i]);
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.x + first));
    const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.y0 + first));
    const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.y1 + first));
    const __m256i minU = _mm256_sub_epi32(x, y1), maxU = _mm256_sub_epi32(x, y0);
    const __m256i minV = _mm256_add_epi32(x, y0), maxV = _mm256_add_epi32(x, y1);
    const __m256i p = TilesHold8(*t.points, _mm256_srai_epi32(_mm256_add_epi32(aMinV, minU), 1),
                                 _mm256_srai_epi32(_mm256_add_epi32(aMaxV, maxU), 1),
                                 _mm256_srai_epi32(_mm256_sub_epi32(minV, aMaxU), 1),
                                 _mm256_srai_epi32(_mm256_sub_epi32(maxV, aMinU), 1));
    const __m256i q = TilesHold8(*t.points, _mm256_srai_epi32(_mm256_add_epi32(aMinU, minV), 1),
                                 _mm256_srai_epi32(_mm256_add_epi32(aMaxU, maxV), 1),
                                 _mm256_srai_epi32(_mm256_sub_epi32(aMinV, maxU), 1),
                                 _mm256_srai_epi32(_mm256_sub_epi32(aMaxV, minU), 1));
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(p, q))));
}

}  // namespace

MissingCornerFunction ChooseMissingCornerFunction()
{
    // A static local is set once, even when threads arrive together, so later calls cost no new
    // processor query.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? &MissingCornersAvx2 : &MissingCornersPortable;
}

ColumnPairsFunction ChooseColumnPairsFunction()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? &ColumnPairsAvx2 : &ColumnPairsPortable;
}

// The choice rests on which tables are null at this moment; the pointer must be chosen again if
// words or ranks are later added or removed.
MarkFunction ChooseMarkFunction(const KernelData& data)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (!avx2) {
        return &MarkPortable;
    }
    if (data.words == nullptr) {
        return &MarkAvx2<true, false>;  // tiles alone
    }
    return data.ranks != nullptr ? &MarkAvx2<false, true> : &MarkAvx2<false, false>;
}

#else

// The tables need no look here, since MarkPortable tests its pointers itself on each call.
MarkFunction ChooseMarkFunction(const KernelData&)
{
    return &MarkPortable;
}

MissingCornerFunction ChooseMissingCornerFunction()
{
    return &MissingCornersPortable;
}

ColumnPairsFunction ChooseColumnPairsFunction()
{
    return &ColumnPairsPortable;
}

#endif

}  // namespace vorn::squares_detail
