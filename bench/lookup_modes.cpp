// Each lookup of the pair search on one thread, on the shapes that tell them
// apart: rich in squares (maze), random, polyomino, long segments (the
// square boundary, the spiral) and a loop lost in a big box (the
// staircase: a box of tiles at 16,000 points, one too big for a bitmap at
// 64,000). A lookup that does not fit the points falls back to the
// automatic choice, as in the editor. Every lookup kept must be the fastest
// on some shape, or the one that makes some case possible (the portable
// ones on a processor without the vector instructions, the hash for a box
// too wide for 32-bit offsets).
//
//   vorn-bench --benchmark_filter=lookup/
#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/Shapes.h"
#include "squares/CarreFunctions.h"
#include "squares/SquareList.h"

namespace {

using vorn::bench::Shape;

struct Lookup {
    const char* name;
    SearchIndex index;
};

constexpr Lookup kLookups[] = {
    {"automatic", SearchIndex::Automatic},
    {"vector", SearchIndex::Vector},
    {"vector-ranks", SearchIndex::VectorRanks},
    {"portable", SearchIndex::Portable},
    {"portable-ranks", SearchIndex::PortableRanks},
    {"sparse", SearchIndex::Sparse},
    {"portable-sparse", SearchIndex::PortableSparse},
    {"hash", SearchIndex::Hash},
};

struct ShapeSize {
    Shape shape;
    std::size_t points;
};

constexpr ShapeSize kCases[] = {
    {Shape::Maze, 4000},       {Shape::Random, 16000},        {Shape::RandomCompact, 16000},
    {Shape::Polyomino, 16000}, {Shape::Rectangle, 16000},     {Shape::Spiral, 16000},
    {Shape::Staircase, 16000}, {Shape::Staircase, 23000},     {Shape::Staircase, 64000},
    {Shape::Random, 64000},    {Shape::RandomCompact, 64000},
};

const std::vector<CP>& PointsFor(Shape shape, std::size_t n)
{
    static std::map<std::pair<int, std::size_t>, std::vector<CP>> cache;
    std::vector<CP>& points = cache[{static_cast<int>(shape), n}];
    if (points.empty()) {
        std::vector<std::size_t> hits;
        bool valid = false;
        ListLatticePoints(vorn::bench::MakeShape(shape, n), points, hits, valid);
    }
    return points;
}

void SearchWith(benchmark::State& state, Shape shape, std::size_t n, SearchIndex index)
{
    const std::vector<CP>& points = PointsFor(shape, n);
    SearchOptions options;
    options.threads = 1;
    options.method = SearchMethod::Pairs;
    options.index = index;
    SquareList squares;
    for (auto _ : state) {
        state.PauseTiming();
        squares.clear();
        state.ResumeTiming();
        MakeSquareList(points, squares, options);
        benchmark::DoNotOptimize(squares.size());
    }
    state.counters["points"] = static_cast<double>(points.size());
    state.counters["squares"] = static_cast<double>(squares.size());
}

const bool kRegistered = [] {
    for (const ShapeSize& c : kCases) {
        for (const Lookup& lookup : kLookups) {
            const std::string name = std::string("lookup/") + vorn::bench::ShapeName(c.shape) +
                                     "/" + std::to_string(c.points) + "/" + lookup.name;
            benchmark::RegisterBenchmark(name.c_str(), SearchWith, c.shape, c.points, lookup.index)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    return true;
}();

}  // namespace
