// How many threads a search or a walk may use: the processors this process
// may run on, or what the user asked for (a command's --threads, or the
// VORN_THREADS variable that the editor honours too); and the running of a
// search's work on them, with its progress and its errors.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace vorn {

// The environment variable that sets the threads of every search.
inline constexpr const char* kThreadsVariable = "VORN_THREADS";
// More threads than this are refused: they would only add their cost.
inline constexpr unsigned kMaxThreadCount = 256;

// The processors that this process may run on (its affinity mask), at least
// 1: what a default thread count should follow, rather than the machine's
// count (a process held to 4 cores of 64 must not start 64 threads).
unsigned AvailableProcessors();

// "8" -> 8. Empty when the text is not a whole number from 1 to
// kMaxThreadCount (spaces around it are allowed).
std::optional<unsigned> ParseThreadCount(const std::string& text);

// The count that VORN_THREADS asks for: empty when it is unset or empty.
// When it is set to anything else than a valid count, `error` (if given)
// says why and the answer is empty too.
std::optional<unsigned> ThreadsFromEnvironment(std::string* error = nullptr);

}  // namespace vorn

namespace vorn {

// The machine's physical memory in bytes (0 when it cannot be told).
std::uint64_t PhysicalMemoryBytes();

// How many listed squares (16 bytes each) half the physical memory holds:
// vorn-cli's default bound on a list, so that a loop with more squares than
// memory stops with a partial list rather than dying.
std::size_t SquaresInHalfTheMemory();

}  // namespace vorn

namespace vorn {

// What the threads of one run share: the order to stop, which any of them
// may give (the work is done, the list is full, the user asked), and seen
// by all of them between two units of work.
class ThreadRun {
public:
    bool Stopped() const { return stop_.load(std::memory_order_relaxed); }
    void Stop() { stop_.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> stop_{false};
};

// Runs `work(caller, run)` on up to `threads` threads, this one among them
// (caller true) and fewer when the system grants no more: each call takes
// units of work until none is left or the run is stopped. When this thread
// runs out of work before the others, it calls `poll` (when given) every
// 20 ms until they finish; false from it stops the run, so that a search
// can be stopped however its work is shared. The first exception thrown by
// `work` or `poll`, on any thread, stops the run and is rethrown here once
// every thread has finished.
void RunOnThreads(unsigned threads, const std::function<void(bool caller, ThreadRun& run)>& work,
                  const std::function<bool()>& poll);

// Runs `work(t)` once for each t = 0 .. count - 1, on new threads as far as
// the system grants them and the rest on this one, for work cut into a
// fixed number of parts. The first exception thrown by any part is rethrown
// here once every part has finished.
void RunEach(unsigned count, const std::function<void(unsigned part)>& work);

// Work done in steps by threads started once (starting one costs tens of
// microseconds, which work in several short steps would pay at each): the
// units of each step are shared out, and a thread that finds none left
// waits for the others' to end before it goes on, so that each step begins
// once the one before it has ended, however many threads the system
// granted. The first exception thrown, in a unit or between them, stops
// every thread, and is thrown again by Run once they have all ended.
class ThreadSteps {
public:
    // One thread's way through the steps: every thread takes them all, in order.
    class Cursor {
    public:
        explicit Cursor(ThreadSteps& steps) : steps_(steps) {}
        // unit(u) for every u below `units`, on whichever threads take them;
        // returns once all of them have ended.
        template <typename Unit>
        void Share(std::size_t units, const Unit& unit)
        {
            steps_.Share(next_++, units, unit);
        }

    private:
        ThreadSteps& steps_;
        std::size_t next_ = 0;
    };

    // each(self, cursor) on `threads` threads, self from 0 to threads - 1
    // (those that the system does not grant run after the others, on this
    // one, and find every step done).
    template <typename Each>
    void Run(unsigned threads, const Each& each)
    {
        vorn::RunEach(threads, [&](unsigned self) {
            Cursor cursor(*this);
            try {
                each(self, cursor);
            } catch (const Stopped&) {
                // another thread failed: its exception is the one thrown
            } catch (...) {
                Fail(std::current_exception());
            }
        });
        if (error_) {
            std::rethrow_exception(error_);
        }
    }

private:
    struct Stopped {};
    struct Step {
        std::atomic<std::size_t> next{0}, done{0};
    };
    static constexpr std::size_t kMostSteps = 8;
    // Past every count of units, once a thread has failed.
    static constexpr std::size_t kFailed = SIZE_MAX / 2;

    template <typename Unit>
    void Share(std::size_t index, std::size_t units, const Unit& unit)
    {
        if (index >= kMostSteps) {
            throw std::logic_error("more steps than ThreadSteps holds");
        }
        Step& step = steps_[index];
        for (;;) {
            if (failed_.load(std::memory_order_relaxed)) {
                throw Stopped{};
            }
            const std::size_t u = step.next.fetch_add(1, std::memory_order_relaxed);
            if (u >= units) {
                break;
            }
            try {
                unit(u);
            } catch (...) {
                Fail(std::current_exception());
                throw Stopped{};
            }
            if (step.done.fetch_add(1, std::memory_order_acq_rel) + 1 == units) {
                step.done.notify_all();
            }
        }
        for (std::size_t d = step.done.load(std::memory_order_acquire); d < units;
             d = step.done.load(std::memory_order_acquire)) {
            step.done.wait(d, std::memory_order_acquire);
        }
        if (failed_.load(std::memory_order_relaxed)) {
            throw Stopped{};
        }
    }
    // Keeps the first exception and wakes every waiting thread.
    void Fail(std::exception_ptr error)
    {
        const std::lock_guard<std::mutex> lock(lock_);
        if (error_) {
            return;
        }
        error_ = std::move(error);
        failed_.store(true, std::memory_order_relaxed);
        for (Step& step : steps_) {
            step.done.fetch_add(kFailed, std::memory_order_acq_rel);
            step.done.notify_all();
        }
    }
    Step steps_[kMostSteps];
    std::atomic<bool> failed_{false};
    std::mutex lock_;
    std::exception_ptr error_;
};

}  // namespace vorn
