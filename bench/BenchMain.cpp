// vorn-bench: the square search and the whole update of a loop on random and
// structured loops, against the literal search and a plain hash-set peer.
// After the runs it prints the ratios and how the cost grows with the points.
//
//   vorn-bench                  everything (a few minutes)
//   vorn-bench --quick          sizes up to 4,000 points only
//   vorn-bench --peer-64k       also the peer at 64,000 points (slow)
//   vorn-bench --editor-qt      also the editor on the Qt host with big loop
//                               files (QT_QPA_PLATFORM=offscreen by default)
// Google Benchmark's own flags (--benchmark_filter=...) work as usual.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "bench/EditorQt.h"
#include "bench/PeerSearch.h"
#include "bench/Shapes.h"
#include "cli/SquareStream.h"
#include "loop/Chain.h"
#include "loop/Lacet.h"
#include "loop/Trace.h"
#include "squares/CarreFunctions.h"
#include "squares/MissingCorners.h"
#include "squares/SearchThreads.h"
#include "squares/SquareList.h"
#include "tests/support/ReferenceSquares.h"

namespace {

using vorn::bench::MakeShape;
using vorn::bench::Shape;
using vorn::bench::ShapeName;

constexpr Shape kShapes[] = {Shape::Random,    Shape::RandomCompact, Shape::Rectangle,
                             Shape::Staircase, Shape::Spiral,        Shape::Polyomino,
                             Shape::Maze};

// The shapes rich in squares: their lists are big, and the peer slow.
bool SquareRich(Shape shape)
{
    return shape == Shape::Polyomino || shape == Shape::Maze;
}

// The sizes a shape is measured at: a maze of 64,000 points has 336 million
// squares (5 GB), beyond what a shared machine should be asked for; the
// square boundary goes on to 100,000 points.
std::vector<std::size_t> SizesOf(Shape shape, const std::vector<std::size_t>& sizes)
{
    std::vector<std::size_t> out;
    for (std::size_t n : sizes) {
        if (!(shape == Shape::Maze && n > 16000)) {
            out.push_back(n);
        }
    }
    if (shape == Shape::Rectangle && sizes.back() >= 64000) {
        out.push_back(100000);
    }
    return out;
}

// The closed point array of a shape, as the update would list it.
std::vector<CP> PointsOf(const std::vector<int>& lengths)
{
    std::vector<CP> points;
    std::vector<std::size_t> hits;
    bool valid = false;
    ListLatticePoints(lengths, points, hits, valid);
    return points;
}

struct Case {
    std::vector<int> lengths;
    std::vector<CP> points;
};

const Case& CaseFor(Shape shape, std::size_t n)
{
    static std::map<std::pair<int, std::size_t>, Case> cache;
    auto& c = cache[{static_cast<int>(shape), n}];
    if (c.points.empty()) {
        c.lengths = MakeShape(shape, n);
        c.points = PointsOf(c.lengths);
    }
    return c;
}

void SetCounters(benchmark::State& state, const Case& c, std::size_t squares)
{
    state.counters["points"] = static_cast<double>(c.points.size());
    state.counters["squares"] = static_cast<double>(squares);
}

std::string Name(const char* what, Shape shape, std::size_t n);

// What the last search of each benchmark left: whether it listed every
// square, and what its list costs a square.
struct ListFigures {
    bool complete = false;
    double bytesPerSquare = 0;    // all the list holds for its squares
    double storagePerSquare = 0;  // of which the squares' own storage
    std::size_t squares = 0;
};
std::map<std::string, ListFigures>& Figures()
{
    static std::map<std::string, ListFigures> figures;
    return figures;
}

// The search of `c` run after run into `squares`; whether the last run's
// list is complete.
bool TimeSearches(benchmark::State& state, const Case& c, const SearchOptions& options,
                  SquareList& squares)
{
    bool complete = false;
    for (auto _ : state) {
        // Giving the last run's list back is not this run's search (a list
        // of 16 million squares takes about 20 ms to free, on one thread).
        state.PauseTiming();
        squares.clear();
        state.ResumeTiming();
        complete = MakeSquareList(c.points, squares, options);
        benchmark::DoNotOptimize(squares.size());
    }
    return complete;
}

void Search(benchmark::State& state, Shape shape, std::size_t n, unsigned threads)
{
    const Case& c = CaseFor(shape, n);
    SquareList squares;
    SearchOptions options;
    options.threads = threads;
    const bool complete = TimeSearches(state, c, options, squares);
    SetCounters(state, c, squares.size());
    ListFigures& f = Figures()[Name(threads == 1   ? "search1"
                                    : threads == 2 ? "search2"
                                                   : "searchN",
                                    shape, n)];
    f.complete = complete;
    f.squares = squares.size();
    f.storagePerSquare = squares.empty() ? 0
                                         : static_cast<double>(squares.StorageBytes()) /
                                               static_cast<double>(squares.size());
    f.bytesPerSquare = squares.empty() ? 0
                                       : static_cast<double>(squares.SquareBytes()) /
                                             static_cast<double>(squares.size());
    state.counters["complete"] = complete ? 1 : 0;
    state.counters["bytes_per_square"] = f.bytesPerSquare;
}

// vorn-cli corners' work: the missing corners of the half-squares, with
// their counts, on the same loops as the search.
void Corners(benchmark::State& state, Shape shape, std::size_t n, unsigned threads)
{
    const Case& c = CaseFor(shape, n);
    std::size_t count = 0;
    std::uint64_t halfSquares = 0;
    for (auto _ : state) {
        const std::vector<MissingCorner> corners = FindMissingCorners(c.points, threads);
        count = corners.size();
        benchmark::DoNotOptimize(corners.data());
        halfSquares = 0;
        for (const MissingCorner& m : corners) {
            halfSquares += m.halfSquares;
        }
    }
    state.counters["points"] = static_cast<double>(c.points.size());
    state.counters["corners"] = static_cast<double>(count);
    state.counters["half_squares"] = static_cast<double>(halfSquares);
}

// Corners and the search of the same loop, run by turns in one benchmark, so
// that whatever else the machine runs slows both alike: the medians of each,
// for the goal's ratio.
struct PairedFigures {
    double search = -1, corners = -1;  // seconds
};
std::map<std::string, PairedFigures>& Paired()
{
    static std::map<std::string, PairedFigures> figures;
    return figures;
}

double Median(std::vector<double> v)
{
    if (v.empty()) {
        return -1;
    }
    std::sort(v.begin(), v.end());
    return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void CornersBySearch(benchmark::State& state, Shape shape, std::size_t n, unsigned threads)
{
    using Clock = std::chrono::steady_clock;
    const Case& c = CaseFor(shape, n);
    SquareList squares;
    SearchOptions options;
    options.threads = threads;
    std::vector<double> search, corners;
    for (auto _ : state) {
        state.PauseTiming();
        squares.clear();
        state.ResumeTiming();
        const Clock::time_point t0 = Clock::now();
        MakeSquareList(c.points, squares, options);
        const Clock::time_point t1 = Clock::now();
        const std::vector<MissingCorner> found = FindMissingCorners(c.points, threads);
        const Clock::time_point t2 = Clock::now();
        benchmark::DoNotOptimize(found.data());
        search.push_back(std::chrono::duration<double>(t1 - t0).count());
        corners.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    PairedFigures& f = Paired()[Name(threads == 1 ? "paired1" : "pairedN", shape, n)];
    f.search = Median(search);
    f.corners = Median(corners);
    state.counters["search_ms"] = f.search * 1e3;
    state.counters["corners_ms"] = f.corners * 1e3;
    state.counters["ratio"] = f.search > 0 ? f.corners / f.search : 0;
}

// The list in one block (SearchOptions::oneBlock), as the Python module asks
// for it: against searchN and search1, what the block costs the search.
void SearchOneBlock(benchmark::State& state, Shape shape, std::size_t n, unsigned threads)
{
    const Case& c = CaseFor(shape, n);
    SquareList squares;
    SearchOptions options;
    options.threads = threads;
    options.oneBlock = true;
    const bool complete = TimeSearches(state, c, options, squares);
    SetCounters(state, c, squares.size());
    state.counters["complete"] = complete ? 1 : 0;
    state.counters["parts"] = static_cast<double>(squares.PartCount());
    // The block's pages: 16 bytes a square, and the rest of its last page.
    state.counters["bytes_per_square"] =
        squares.empty()
            ? 0
            : static_cast<double>(squares.SquareBytes()) / static_cast<double>(squares.size());
}

// vorn-cli squares' work: the search, then every square as a text line into
// a file.
void SquaresToFile(benchmark::State& state, Shape shape, std::size_t n)
{
    const Case& c = CaseFor(shape, n);
    char path[] = "/tmp/vorn-bench-squares-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    ::close(fd);
    std::size_t count = 0;
    for (auto _ : state) {
        SquareList squares;
        MakeSquareList(c.points, squares);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        vorn::cli::WriteSquareLines(out, squares);
        out.close();
        count = squares.size();
    }
    std::remove(path);
    SetCounters(state, c, count);
}

void Peer(benchmark::State& state, Shape shape, std::size_t n)
{
    const Case& c = CaseFor(shape, n);
    std::size_t count = 0;
    for (auto _ : state) {
        count = vorn::bench::PeerSquareCount(c.points);
        benchmark::DoNotOptimize(count);
    }
    // A peer that finds other squares would make the ratios meaningless.
    SquareList squares;
    MakeSquareList(c.points, squares);
    if (squares.size() != count) {
        state.SkipWithError("the peer and the search disagree on the number of squares");
    }
    SetCounters(state, c, count);
}

void Literal(benchmark::State& state, Shape shape, std::size_t n)
{
    const Case& c = CaseFor(shape, n);
    std::vector<CSQ> squares;
    for (auto _ : state) {
        vorn::reference::ReferenceMakeSquareList(c.points, squares);
        benchmark::DoNotOptimize(squares.data());
    }
    SetCounters(state, c, squares.size());
}

// The whole update of a loop built as the editor builds it: closing, walk,
// validity, hits and search.
void Update(benchmark::State& state, Shape shape, std::size_t n, unsigned threads)
{
    const Case& c = CaseFor(shape, n);
    Lacet lacet;
    vorn::ReplaceChain(lacet, c.lengths);
    vorn::SetSearchThreads(threads);
    for (auto _ : state) {
        lacet.UpDateLacet();
        benchmark::DoNotOptimize(lacet.ListCarre.size());
    }
    vorn::SetSearchThreads(0);
    SetCounters(state, c, lacet.ListCarre.size());
    state.counters["valid"] = lacet.Valide ? 1 : 0;
}

// Collects the mean real time of every run by name, for the ratios.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.iterations > 0 && run.run_type == Run::RT_Iteration) {
                const double seconds =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
                seconds_[run.run_name.function_name] = seconds;
                if (!run.run_name.args.empty()) {
                    seconds_[run.run_name.function_name + "/" + run.run_name.args] = seconds;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Seconds(const std::string& name) const
    {
        auto it = seconds_.find(name);
        return it == seconds_.end() ? -1 : it->second;
    }

private:
    std::map<std::string, double> seconds_;
};

std::string Name(const char* what, Shape shape, std::size_t n)
{
    return std::string(what) + "/" + ShapeName(shape) + "/" + std::to_string(n);
}

// Milliseconds, or "-" for a benchmark that did not run.
std::string Ms(double seconds)
{
    if (seconds < 0) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds * 1e3);
    return text;
}

// Least-squares slope of log(time) against log(points) over the sizes that
// ran: time grows as points^k.
double FittedExponent(const Collector& r, const char* what, Shape shape,
                      const std::vector<std::size_t>& sizes)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    for (std::size_t size : SizesOf(shape, sizes)) {
        const double t = r.Seconds(Name(what, shape, size));
        if (t <= 0) {
            continue;
        }
        const double x = std::log(static_cast<double>(CaseFor(shape, size).points.size()));
        const double y = std::log(t);
        sx += x, sy += y, sxx += x * x, sxy += x * y;
        ++n;
    }
    if (n < 2) {
        return std::nan("");
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

void Goal(const char* what, double value, const char* unit, const char* sign, double goal,
          const char* note = "")
{
    if (value < 0 || std::isnan(value)) {
        std::printf("  %-46s %12s %-3s (goal %s %g %s) not measured\n", what, "-", unit, sign, goal,
                    unit);
        return;
    }
    const bool met = std::strcmp(sign, "<") == 0    ? value < goal
                     : std::strcmp(sign, "<=") == 0 ? value <= goal
                                                    : value >= goal;
    std::printf("  %-46s %12.3f %-3s (goal %s %g %s) %s%s\n", what, value, unit, sign, goal, unit,
                met ? "met" : "NOT MET", note);
}

void PrintGoals(const Collector& r, const std::vector<std::size_t>& sizes)
{
    std::printf("\nGoals (all cores = the processors this process may run on):\n");
    const auto complete = [](const std::string& name) {
        const auto it = Figures().find(name);
        return it != Figures().end() && it->second.complete;
    };
    const std::string poly16 = Name("searchN", Shape::Polyomino, 16000);
    Goal("polyomino 16k, full list, all cores", r.Seconds(poly16) * 1e3, "ms", "<", 300,
         complete(poly16) ? ", 100 % listed" : ", NOT all listed");
    const std::string maze16 = Name("searchN", Shape::Maze, 16000);
    Goal("maze 16k (21 M squares), full list, all cores", r.Seconds(maze16) * 1e3, "ms", "<", 300,
         complete(maze16) ? ", 100 % listed" : ", NOT all listed");
    const std::string spiral64 = Name("searchN", Shape::Spiral, 64000);
    Goal("spiral 64k, full list", r.Seconds(spiral64) * 1e3, "ms", "<", 1500,
         complete(spiral64) ? ", 100 % listed" : ", NOT all listed");
    Goal("square boundary 100k, 1 core", r.Seconds(Name("search1", Shape::Rectangle, 100000)) * 1e3,
         "ms", "<", 30);
    const double peer4 = r.Seconds(Name("peer", Shape::Polyomino, 4000));
    const double poly4 = r.Seconds(Name("searchN", Shape::Polyomino, 4000));
    Goal("polyomino 4k, hash peer / all cores", peer4 > 0 && poly4 > 0 ? peer4 / poly4 : -1, "x",
         ">=", 100);
    const double block4 = r.Seconds(Name("blockN", Shape::Polyomino, 4000));
    Goal("polyomino 4k, list in one block / in parts",
         block4 > 0 && poly4 > 0 ? block4 / poly4 : -1, "x", "<=", 1.05);
    const double maze4 = r.Seconds(Name("searchN", Shape::Maze, 4000));
    const double peerMaze4 = r.Seconds(Name("peer", Shape::Maze, 4000));
    Goal("maze 4k, hash peer / all cores", peerMaze4 > 0 && maze4 > 0 ? peerMaze4 / maze4 : -1, "x",
         ">=", 100);
    // A square costs its 16 bytes of ranks; the list's parts cost a few
    // dozen bytes each besides, which a list of a handful of squares cannot
    // spread. The goal holds for the squares' storage in lists of at least
    // 2^16 squares; the parts' share there, and the worst of every list,
    // are printed beside it.
    constexpr std::size_t kBigList = std::size_t{1} << 16;
    double worst = -1, worstStorage = -1, worstBig = -1;
    std::string worstName;
    std::size_t worstSize = 0;
    for (const auto& [name, f] : Figures()) {
        if (f.bytesPerSquare <= 0 || r.Seconds(name) <= 0) {
            continue;
        }
        if (f.squares >= kBigList) {
            worstStorage = std::max(worstStorage, f.storagePerSquare);
            worstBig = std::max(worstBig, f.bytesPerSquare);
        }
        if (f.bytesPerSquare > worst) {
            worst = f.bytesPerSquare;
            worstName = name;
            worstSize = f.squares;
        }
    }
    Goal("memory per listed square (lists >= 65,536)", worstStorage, "B", "<=", 16);
    if (worstBig > 0) {
        std::printf("  %-46s %12.3f B   (with the parts' bookkeeping)\n", "", worstBig);
    }
    if (worst > 0) {
        std::printf("  %-46s %12.3f B   (%s, %zu squares)\n", "memory per listed square (any list)",
                    worst, worstName.c_str(), worstSize);
    }
    Goal("squares of polyomino 4k to a file",
         r.Seconds(Name("tofile", Shape::Polyomino, 4000)) * 1e3, "ms", "<=", 150);
    Goal("arrow key on a 2,000-segment loop", r.Seconds("ArrowKeyOnLargeLoop/2000") * 1e3, "ms",
         "<=", 2);
    // corners against the search of the same loop, on one core and on all:
    // the medians of the two run by turns.
    std::printf(
        "\nvorn-cli corners against the square search of the same loop (run by turns, "
        "medians):\n");
    double worstCorners = -1;
    for (Shape shape : kShapes) {
        for (std::size_t n : SizesOf(shape, sizes)) {
            for (const char* cores : {"1", "N"}) {
                const auto it =
                    Paired().find(Name((std::string("paired") + cores).c_str(), shape, n));
                if (it == Paired().end() || it->second.corners <= 0 || it->second.search <= 0) {
                    continue;
                }
                const double c = it->second.corners;
                const double q = it->second.search;
                std::printf("  %-10s %6zu %s  corners %9s ms  search %9s ms  %6.2fx\n",
                            ShapeName(shape), n, cores[0] == '1' ? "1 core   " : "all cores",
                            Ms(c).c_str(), Ms(q).c_str(), c / q);
                worstCorners = std::max(worstCorners, c / q);
            }
        }
    }
    Goal("corners against the search, worst loop", worstCorners, "x", "<=", 3);
    std::printf("\nTime against points, fitted exponent k of time ~ points^k:\n");
    for (Shape shape : kShapes) {
        std::printf("  %-10s 1 core %5.2f   all cores %5.2f\n", ShapeName(shape),
                    FittedExponent(r, "search1", shape, sizes),
                    FittedExponent(r, "searchN", shape, sizes));
    }
}

void PrintSummary(const Collector& r, const std::vector<std::size_t>& sizes)
{
    std::printf("\nMachine: %u hardware threads, %u of them for this process\n",
                std::thread::hardware_concurrency(), vorn::AvailableProcessors());
    std::printf("\n%-10s %7s %11s %11s %11s %11s %11s %9s %10s %6s %7s\n", "shape", "points",
                "search1 ms", "search2 ms", "searchN ms", "update1 ms", "update2 ms", "peer/s1",
                "literal/s1", "s1/s2", "growth");
    for (Shape shape : kShapes) {
        double prevT = -1, prevN = 0;
        for (std::size_t n : SizesOf(shape, sizes)) {
            const double s1 = r.Seconds(Name("search1", shape, n));
            const double s2 = r.Seconds(Name("search2", shape, n));
            const double sn = r.Seconds(Name("searchN", shape, n));
            const double peer = r.Seconds(Name("peer", shape, n));
            const double lit = r.Seconds(Name("literal", shape, n));
            const double u1 = r.Seconds(Name("update1", shape, n));
            const double u2 = r.Seconds(Name("update2", shape, n));
            if (s1 < 0) {
                continue;
            }
            const double points = static_cast<double>(CaseFor(shape, n).points.size());
            char peerRatio[32] = "-", litRatio[32] = "-", growth[32] = "-";
            if (peer > 0) {
                std::snprintf(peerRatio, sizeof peerRatio, "%.1f", peer / s1);
            }
            if (lit > 0) {
                std::snprintf(litRatio, sizeof litRatio, "%.0f", lit / s1);
            }
            if (prevT > 0) {
                // Exponent k of time ~ points^k between this size and the last.
                std::snprintf(growth, sizeof growth, "%.2f",
                              std::log(s1 / prevT) / std::log(points / prevN));
            }
            char parallel[32] = "-";
            if (s2 > 0) {
                std::snprintf(parallel, sizeof parallel, "%.2f", s1 / s2);
            }
            std::printf("%-10s %7.0f %11s %11s %11s %11s %11s %9s %10s %6s %7s\n", ShapeName(shape),
                        points, Ms(s1).c_str(), Ms(s2).c_str(), Ms(sn).c_str(), Ms(u1).c_str(),
                        Ms(u2).c_str(), peerRatio, litRatio, parallel, growth);
            prevT = s1;
            prevN = points;
        }
    }
    PrintGoals(r, sizes);
    for (Shape shape : {Shape::Random, Shape::RandomCompact}) {
        const double u2 = r.Seconds(Name("update2", shape, 10000));
        const double u1 = r.Seconds(Name("update1", shape, 10000));
        if (u2 <= 0) {
            continue;
        }
        std::printf(
            "\nWhole update, %s loop of %zu points: %.2f ms on 2 threads, %.2f ms on 1 "
            "(target: under 50 ms on 2 cores)\n",
            ShapeName(shape), CaseFor(shape, 10000).points.size(), u2 * 1e3, u1 * 1e3);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    SetTraceEnabled(false);
    bool quick = false, peer64k = false, editorQt = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else if (std::strcmp(argv[i], "--peer-64k") == 0) {
            peer64k = true;
        } else if (std::strcmp(argv[i], "--editor-qt") == 0) {
            editorQt = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    std::vector<std::size_t> sizes = {1000, 4000, 16000, 64000};
    if (quick) {
        sizes = {1000, 4000};
    }
    const auto ms = benchmark::kMillisecond;
    for (Shape shape : kShapes) {
        for (std::size_t n : SizesOf(shape, sizes)) {
            benchmark::RegisterBenchmark(Name("search1", shape, n).c_str(), Search, shape, n, 1u)
                ->Unit(ms)
                ->UseRealTime();
            benchmark::RegisterBenchmark(Name("search2", shape, n).c_str(), Search, shape, n, 2u)
                ->Unit(ms)
                ->UseRealTime();
            benchmark::RegisterBenchmark(Name("searchN", shape, n).c_str(), Search, shape, n, 0u)
                ->Unit(ms)
                ->UseRealTime();
            if ((n <= 16000 && !(SquareRich(shape) && n > 4000)) ||
                (peer64k && shape != Shape::Maze)) {
                benchmark::RegisterBenchmark(Name("peer", shape, n).c_str(), Peer, shape, n)
                    ->Unit(ms)
                    ->UseRealTime()
                    ->Iterations(n >= 16000 ? 1 : 3);
            }
            if (n <= 1000 && !SquareRich(shape)) {
                benchmark::RegisterBenchmark(Name("literal", shape, n).c_str(), Literal, shape, n)
                    ->Unit(ms)
                    ->UseRealTime()
                    ->Iterations(1);
            }
        }
        for (std::size_t n : SizesOf(shape, sizes)) {
            if (n > 16000 || (SquareRich(shape) && n > 4000)) {
                continue;
            }
            benchmark::RegisterBenchmark(Name("corners1", shape, n).c_str(), Corners, shape, n, 1u)
                ->Unit(ms)
                ->UseRealTime();
            benchmark::RegisterBenchmark(Name("cornersN", shape, n).c_str(), Corners, shape, n, 0u)
                ->Unit(ms)
                ->UseRealTime();
            for (const unsigned threads : {1u, 0u}) {
                benchmark::RegisterBenchmark(
                    Name(threads == 1 ? "paired1" : "pairedN", shape, n).c_str(), CornersBySearch,
                    shape, n, threads)
                    ->Unit(ms)
                    ->UseRealTime()
                    ->MinTime(1.0);
            }
        }
        if (shape == Shape::Polyomino) {
            for (std::size_t n : SizesOf(shape, sizes)) {
                if (n > 16000) {
                    continue;
                }
                benchmark::RegisterBenchmark(Name("block1", shape, n).c_str(), SearchOneBlock,
                                             shape, n, 1u)
                    ->Unit(ms)
                    ->UseRealTime();
                benchmark::RegisterBenchmark(Name("blockN", shape, n).c_str(), SearchOneBlock,
                                             shape, n, 0u)
                    ->Unit(ms)
                    ->UseRealTime();
            }
            for (std::size_t n : {std::size_t{4000}}) {
                benchmark::RegisterBenchmark(Name("tofile", shape, n).c_str(), SquaresToFile, shape,
                                             n)
                    ->Unit(ms)
                    ->UseRealTime();
            }
        }
        if (SquareRich(shape)) {
            continue;  // their updates are their searches
        }
        std::vector<std::size_t> updateSizes = sizes;
        updateSizes.push_back(10000);
        for (std::size_t n : updateSizes) {
            benchmark::RegisterBenchmark(Name("update1", shape, n).c_str(), Update, shape, n, 1u)
                ->Unit(ms)
                ->UseRealTime();
            benchmark::RegisterBenchmark(Name("update2", shape, n).c_str(), Update, shape, n, 2u)
                ->Unit(ms)
                ->UseRealTime();
        }
    }
    if (editorQt) {
        vorn::bench::RegisterEditorQt();
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    PrintSummary(collector, sizes);
    benchmark::Shutdown();
    return 0;
}
