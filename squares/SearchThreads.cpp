/*
 * Works out how many threads and how many listed squares a search may use, and runs callables on
 * several threads. RunOnThreads and RunEach follow one scheme: start workers, let the calling
 * thread work too, join, then rethrow. FirstError carries an exception from a worker to the
 * caller, and ThreadRun carries the order to stop. Rethrow has to come after the joins.
 */
#include "squares/SearchThreads.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vorn {

unsigned AvailableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) {
            return static_cast<unsigned>(count);
        }
    }
    // Reached when the mask cannot be read, for instance because the kernel's is wider than
    // cpu_set_t. hardware_concurrency may answer 0, hence the floor of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

std::optional<unsigned> ParseThreadCount(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    // At most four characters keep the value within 9999, far from overflow: "0008" gives 8, while
    // "00008" is refused.
    if (begin == end || end - begin > 4) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    if (value < 1 || value > kMaxThreadCount) {
        return std::nullopt;
    }
    return value;
}

std::optional<unsigned> ThreadsFromEnvironment(std::string* error)
{
    const char* text = std::getenv(kThreadsVariable);
    // An empty value leaves `error` untouched, but a lone space goes on to the parser and is
    // reported.
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    const std::optional<unsigned> count = ParseThreadCount(text);
    if (!count && error != nullptr) {
        *error = std::string(kThreadsVariable) + "=" + text + ": not a whole number from 1 to " +
                 std::to_string(kMaxThreadCount);
    }
    return count;
}

}  // namespace vorn

namespace vorn {

std::uint64_t PhysicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

std::size_t SquaresInHalfTheMemory()
{
    const std::uint64_t bytes = PhysicalMemoryBytes();
    // Without an answer, 8 GB's worth: a bound of some kind is better than
    // none, and no machine that runs this has less.
    const std::uint64_t half = bytes != 0 ? bytes / 2 : std::uint64_t{8} << 30;
    // With 16 GiB of memory, 8 GiB / 16 gives 536,870,912 squares. The floor of 1 matters because
    // SegmentSquareList takes a maxSquares of 0 as no limit.
    return static_cast<std::size_t>(std::max<std::uint64_t>(1, half / 16));
}

}  // namespace vorn

namespace vorn {

namespace {

// The first exception of a run, from whichever thread threw it.
class FirstError {
public:
    // Runs `step`; an exception it throws is kept (when it is the first)
    // and stops the run instead of leaving the thread.
    template <typename Step>
    void Guard(ThreadRun& run, const Step& step)
    {
        try {
            step();
        } catch (...) {
            std::lock_guard<std::mutex> lock(lock_);
            if (!error_) {
                error_ = std::current_exception();
            }
            run.Stop();
        }
    }
    void Rethrow()
    {
        // Reads error_ without the lock, so the threads that call Guard must have been joined
        // first.
        if (error_) {
            std::rethrow_exception(error_);
        }
    }

private:
    std::mutex lock_;
    std::exception_ptr error_;
};

}  // namespace

void RunOnThreads(unsigned threads, const std::function<void(bool caller, ThreadRun& run)>& work,
                  const std::function<bool()>& poll)
{
    ThreadRun run;
    FirstError error;
    std::mutex waitLock;
    std::condition_variable finished;
    std::size_t running = 0;  // workers not yet done, under waitLock
    std::vector<std::thread> workers;
    workers.reserve(threads > 0 ? threads - 1 : 0);
    for (unsigned t = 1; t < threads; ++t) {
        try {
            {
                // Counted before the thread starts, so that `running` cannot reach 0 while a
                // worker has yet to begin; the catch below takes it back when no thread was
                // created.
                std::lock_guard<std::mutex> lock(waitLock);
                ++running;
            }
            workers.emplace_back([&] {
                error.Guard(run, [&] { work(false, run); });
                std::lock_guard<std::mutex> lock(waitLock);
                --running;
                finished.notify_one();
            });
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> lock(waitLock);
            --running;
            break;  // no more threads to be had: the ones running share the work
        }
    }
    error.Guard(run, [&] { work(true, run); });
    if (poll) {
        std::unique_lock<std::mutex> lock(waitLock);
        // wait_for gives false when 20 ms pass with workers still running. The lock is dropped
        // around `poll` so that workers can record their end meanwhile. After a stop, `poll` is
        // not called again, but the waiting goes on.
        while (!finished.wait_for(lock, std::chrono::milliseconds(20),
                                  [&running] { return running == 0; })) {
            lock.unlock();
            error.Guard(run, [&] {
                if (!run.Stopped() && !poll()) {
                    run.Stop();
                }
            });
            lock.lock();
        }
    }
    // The workers use this function's locals by reference, and destroying an unjoined std::thread
    // ends the program.
    for (std::thread& t : workers) {
        t.join();
    }
    error.Rethrow();
}

void RunEach(unsigned count, const std::function<void(unsigned part)>& work)
{
    ThreadRun run;  // every part runs, whatever another one threw
    FirstError error;
    std::vector<std::thread> workers;
    workers.reserve(count > 0 ? count - 1 : 0);
    unsigned started = 1;
    for (; started < count; ++started) {
        try {
            // `started` is captured by value because the loop goes on changing it.
            workers.emplace_back([&, started] { error.Guard(run, [&] { work(started); }); });
        } catch (const std::system_error&) {
            break;  // no more threads to be had: this one runs the rest
        }
    }
    for (unsigned part = 0; part < count; ++part) {
        // With count 4 and the third new thread refused, `started` stays at 3: parts 1 and 2 have
        // threads, and this one runs 0 and 3.
        if (part == 0 || part >= started) {
            error.Guard(run, [&] { work(part); });
        }
    }
    for (std::thread& t : workers) {
        t.join();
    }
    error.Rethrow();
}

}  // namespace vorn
