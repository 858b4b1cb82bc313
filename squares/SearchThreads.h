// How many threads a search or a walk may use: the processors this process
// may run on, or what the user asked for (a command's --threads, or the
// VORN_THREADS variable that the editor honours too); and the running of a
// search's work on them, with its progress and its errors.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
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

}  // namespace vorn
