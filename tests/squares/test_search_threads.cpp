// The threads of a search: every thread's exception (the work's, the
// progress callback's, while working or while waiting for the others) comes
// back to the caller once all have stopped, and a stop asked by the progress
// callback reaches every thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "squares/CarreFunctions.h"
#include "squares/SearchThreads.h"
#include "squares/SquareList.h"
#include "tests/support/CaseName.h"

namespace {

enum class Thrower { Worker, Caller, Poll };

struct ErrorCase {
    const char* name;
    unsigned threads;
    Thrower thrower;
};

class RunOnThreadsError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RunOnThreadsError, FirstErrorComesBackAfterEveryThreadStopped)
{
    const ErrorCase& c = GetParam();
    std::atomic<unsigned> running{0};
    std::atomic<unsigned> ended{0};
    std::atomic<bool> workerThrew{false};
    std::atomic<unsigned> sawStop{0};  // the workers that the error stopped
    const auto work = [&](bool caller, vorn::ThreadRun& run) {
        ++running;
        if (caller && c.thrower == Thrower::Caller) {
            ++ended;
            throw std::runtime_error("caller");
        }
        if (!caller && c.thrower == Thrower::Worker && !workerThrew.exchange(true)) {
            ++ended;
            throw std::runtime_error("worker");
        }
        // The others go on until the run is stopped (or a generous bound,
        // so that a fault fails the test instead of hanging it).
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!caller && !run.Stopped() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::yield();
        }
        if (!caller && run.Stopped()) {
            ++sawStop;
        }
        ++ended;
    };
    const auto poll = [&]() -> bool {
        if (c.thrower == Thrower::Poll) {
            throw std::runtime_error("poll");
        }
        return true;
    };
    std::string message;
    try {
        vorn::RunOnThreads(c.threads, work, poll);
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    EXPECT_EQ(message, c.thrower == Thrower::Worker   ? "worker"
                       : c.thrower == Thrower::Caller ? "caller"
                                                      : "poll");
    EXPECT_EQ(ended.load(), running.load());
    EXPECT_GE(running.load(), 1u);
    // Every worker but the one that threw waited for the stop and saw it.
    const unsigned waiting = running.load() - 1 - (c.thrower == Thrower::Worker ? 1u : 0u);
    EXPECT_EQ(sawStop.load(), waiting);
}

INSTANTIATE_TEST_SUITE_P(Threads, RunOnThreadsError,
                         ::testing::Values(ErrorCase{"worker", 3, Thrower::Worker},
                                           ErrorCase{"caller", 3, Thrower::Caller},
                                           ErrorCase{"callerAlone", 1, Thrower::Caller},
                                           ErrorCase{"poll", 3, Thrower::Poll}),
                         vorn::test::CaseName());

TEST(RunOnThreads, PollStopsTheOthers)
{
    std::atomic<unsigned> stopped{0};
    std::atomic<unsigned> polls{0};
    vorn::RunOnThreads(
        4,
        [&](bool caller, vorn::ThreadRun& run) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!caller && !run.Stopped() && std::chrono::steady_clock::now() < limit) {
                std::this_thread::yield();
            }
            stopped += run.Stopped() ? 1u : 0u;
        },
        [&] { return ++polls < 3; });
    EXPECT_EQ(polls.load(), 3u);
    EXPECT_GE(stopped.load(), 1u);  // the workers saw the stop (the caller left before)
}

TEST(RunEach, EveryPartRunsAndTheErrorComesBack)
{
    std::vector<std::atomic<int>> runs(5);
    std::string message;
    try {
        vorn::RunEach(5, [&](unsigned part) {
            ++runs[part];
            if (part == 2) {
                throw std::runtime_error("part 2");
            }
        });
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "part 2");
    for (std::size_t part = 0; part < runs.size(); ++part) {
        EXPECT_EQ(runs[part].load(), 1) << "part " << part;
    }
}

// Steps of a few units and of many, on one thread and on several: every
// unit runs once, and none before every unit of the step before it ended.
TEST(ThreadSteps, EachStepBeginsOnceTheOneBeforeHasEnded)
{
    constexpr std::size_t kUnits[] = {1, 40, 7, 100};
    constexpr std::size_t kSteps = std::size(kUnits);
    for (const unsigned threads : {1u, 3u, 8u}) {
        std::vector<std::vector<std::atomic<int>>> runs;
        for (const std::size_t units : kUnits) {
            runs.emplace_back(units);
        }
        std::atomic<std::size_t> ended[kSteps] = {};
        std::atomic<int> early{0};
        vorn::ThreadSteps steps;
        steps.Run(threads, [&](unsigned, vorn::ThreadSteps::Cursor& cursor) {
            for (std::size_t s = 0; s < kSteps; ++s) {
                cursor.Share(kUnits[s], [&](std::size_t u) {
                    if (s > 0 && ended[s - 1].load() != kUnits[s - 1]) {
                        ++early;
                    }
                    ++runs[s][u];
                    std::this_thread::yield();
                    ++ended[s];
                });
            }
        });
        EXPECT_EQ(early.load(), 0) << threads << " threads";
        for (std::size_t s = 0; s < kSteps; ++s) {
            for (std::size_t u = 0; u < kUnits[s]; ++u) {
                EXPECT_EQ(runs[s][u].load(), 1)
                    << threads << " threads, step " << s << ", unit " << u;
            }
        }
    }
}

// An exception in a unit, or in one thread between two steps, stops every
// thread (none waits for the others for ever) and comes back from Run; the
// steps after a failed unit's never begin.
TEST(ThreadSteps, AnErrorStopsEveryThreadAndComesBack)
{
    for (const bool inUnit : {true, false}) {
        for (const unsigned threads : {1u, 4u}) {
            std::atomic<int> later{0};
            std::string message;
            try {
                vorn::ThreadSteps steps;
                steps.Run(threads, [&](unsigned self, vorn::ThreadSteps::Cursor& cursor) {
                    cursor.Share(30, [&](std::size_t u) {
                        if (inUnit && u == 5) {
                            throw std::runtime_error("unit 5");
                        }
                        std::this_thread::yield();
                    });
                    if (!inUnit && self == 0) {
                        throw std::runtime_error("thread 0");
                    }
                    cursor.Share(30, [&](std::size_t) { ++later; });
                });
            } catch (const std::runtime_error& e) {
                message = e.what();
            }
            EXPECT_EQ(message, inUnit ? "unit 5" : "thread 0") << threads << " threads";
            if (inUnit) {
                EXPECT_EQ(later.load(), 0) << threads << " threads";
            }
        }
    }
}

// A square boundary of 2,000 points: its pairs make many chunks.
std::vector<CP> Boundary()
{
    std::vector<CP> points;
    std::vector<std::size_t> hits;
    bool valid = false;
    ListLatticePoints({500, 500, -500, -500}, points, hits, valid);
    return points;
}

// The callback throws at its third report, or at the last one if it comes
// first: on several threads the others may take every chunk while this one
// is still starting them (under a loaded machine), and then the only
// report is the search's last.
TEST(SearchThreads, ProgressErrorStopsTheSearchAndComesBack)
{
    const std::vector<CP> points = Boundary();
    for (unsigned threads : {1u, 3u}) {
        SearchOptions options;
        options.threads = threads;
        options.chunkPairs = 1000;
        options.method = SearchMethod::Pairs;
        int calls = 0;
        options.progress = [&calls](std::size_t done, std::size_t total) -> bool {
            if (++calls == 3 || done == total) {
                throw std::runtime_error("progress");
            }
            return true;
        };
        SquareList squares;
        EXPECT_THROW(MakeSquareList(points, squares, options), std::runtime_error)
            << "threads " << threads;
        if (threads == 1) {
            EXPECT_EQ(calls, 3);  // this thread reports every chunk: the third stops it
        } else {
            EXPECT_GE(calls, 1) << "threads " << threads;
            EXPECT_LE(calls, 3) << "threads " << threads;  // no report after the throw
        }
    }
}

}  // namespace
