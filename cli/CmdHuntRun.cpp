#include "cli/CmdHuntRun.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <sstream>
#include <vector>

#include "cli/CliError.h"
#include "cli/LoopFileInput.h"
#include "diag/CLOG_Main.h"
#include "loop/Lacet.h"
#include "loop/LacetAleatoire.h"
#include "loop/LacetFile.h"
#include "squares/SearchThreads.h"

namespace vorn::cli {

void HuntCounts::Add(const HuntCounts& other)
{
    loops += other.loops;
    closed += other.closed;
    valid += other.valid;
    squareFree += other.squareFree;
    unsaved += other.unsaved;
    cut += other.cut;
    for (const auto& [squares, count] : other.histogram) {
        histogram[squares] += count;
    }
}

std::optional<std::uint64_t> HuntCounts::Min() const
{
    if (histogram.empty()) {
        return std::nullopt;
    }
    return histogram.begin()->first;
}

std::optional<std::uint64_t> HuntCounts::Max() const
{
    if (histogram.empty()) {
        return std::nullopt;
    }
    return histogram.rbegin()->first;
}

std::optional<std::uint64_t> HuntCounts::Median() const
{
    std::uint64_t total = 0;
    for (const auto& entry : histogram) {
        total += entry.second;
    }
    if (total == 0) {
        return std::nullopt;
    }
    const std::uint64_t rank = (total + 1) / 2;
    std::uint64_t seen = 0;
    for (const auto& [squares, count] : histogram) {
        seen += count;
        if (seen >= rank) {
            return squares;
        }
    }
    return histogram.rbegin()->first;
}

namespace {

std::uint64_t SplitMix64(std::uint64_t z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

std::uint32_t HuntLoopSeed(std::uint32_t seed, std::uint64_t index)
{
    return static_cast<std::uint32_t>(SplitMix64(SplitMix64(seed) ^ index) >> 32);
}

void ShardRange(std::uint64_t loops, std::uint64_t shard, std::uint64_t shards,
                std::uint64_t& first, std::uint64_t& end)
{
    using Wide = unsigned __int128;
    first = static_cast<std::uint64_t>(Wide(loops) * (shard - 1) / shards);
    end = static_cast<std::uint64_t>(Wide(loops) * shard / shards);
}

std::string HuntFileName(std::uint64_t index)
{
    return std::to_string(index) + ".qv";
}

namespace {

// What the workers share: the next index to take, the loops done (for the
// progress bar, counted loop by loop) and the order to stop. Lives in memory
// shared by the processes, so the atomics must not hide a lock.
struct SharedState {
    std::atomic<std::uint64_t> next;
    std::atomic<std::uint64_t> done;
    std::atomic<int> stop;
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

bool FitsInFile(const Lacet& lacet)
{
    for (const Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext) {
        if (l->Length < -vorn::kMaxStoredLength || l->Length > vorn::kMaxStoredLength) {
            return false;
        }
    }
    return true;
}

bool Stopping(const SharedState& shared)
{
    return shared.stop.load(std::memory_order_relaxed) != 0;
}

// One loop of the hunt: the editor's walk, the editor's update with the
// hunt's own search settings. False when the hunt was stopped meanwhile: the
// loop is not counted.
bool HuntOne(const HuntParams& params, const vorn::SearchSettings& search, std::uint64_t index,
             SharedState& shared, HuntCounts& counts)
{
    Lacet lacet;
    const bool built =
        LacetAleatoireSeeded(lacet, params.segments, HuntLoopSeed(params.seed, index),
                             [&shared](int) { return !Stopping(shared); });
    if (!built) {
        return false;
    }
    lacet.UpDateLacet(search);
    if (lacet.SearchStopped && Stopping(shared)) {
        return false;
    }
    long long x = 0;
    long long y = 0;
    bool horizontal = true;
    for (const Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext) {
        (horizontal ? x : y) += l->Length;
        horizontal = !horizontal;
    }
    ++counts.loops;
    counts.closed += (x == 0 && y == 0) ? 1 : 0;
    if (!lacet.Valide) {
        return true;
    }
    ++counts.valid;
    if (lacet.SearchStopped) {
        ++counts.cut;
        return true;
    }
    ++counts.histogram[lacet.ListCarre.size()];
    if (!lacet.ListCarre.empty()) {
        return true;
    }
    ++counts.squareFree;
    if (!params.outDir.empty()) {
        if (FitsInFile(lacet)) {
            SaveLoopFile(params.outDir + "/" + HuntFileName(index), lacet);
        } else {
            ++counts.unsaved;
        }
    }
    return true;
}

// The blocks of indexes that a worker takes at a time: small enough to keep
// every worker busy to the end, big enough that taking them costs nothing.
std::uint64_t BlockSize(const HuntParams& params)
{
    const std::uint64_t range = params.end - params.first;
    return std::clamp<std::uint64_t>(range / (std::uint64_t{params.jobs} * 64), 1, 256);
}

std::string Serialize(const HuntCounts& c)
{
    std::ostringstream out;
    out << "counts " << c.loops << ' ' << c.closed << ' ' << c.valid << ' ' << c.squareFree << ' '
        << c.unsaved << ' ' << c.cut << '\n';
    for (const auto& [squares, count] : c.histogram) {
        out << "squares " << squares << ' ' << count << '\n';
    }
    // The last line: a worker that died midway never sends it.
    out << "end\n";
    return out.str();
}

bool Parse(const std::string& text, HuntCounts& c)
{
    std::istringstream in(text);
    std::string word;
    bool sawCounts = false;
    bool sawEnd = false;
    while (!sawEnd && in >> word) {
        if (word == "end") {
            sawEnd = true;
        } else if (word == "counts") {
            if (!(in >> c.loops >> c.closed >> c.valid >> c.squareFree >> c.unsaved >> c.cut)) {
                return false;
            }
            sawCounts = true;
        } else if (word == "squares") {
            std::uint64_t squares = 0;
            std::uint64_t count = 0;
            if (!(in >> squares >> count)) {
                return false;
            }
            c.histogram[squares] += count;
        } else {
            return false;
        }
    }
    return sawCounts && sawEnd && !(in >> word);
}

void WriteAll(int fd, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::write(fd, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

// The life of a worker process: loops until the indexes run out, then its
// counts (or its error, after telling the others to stop) down the pipe.
[[noreturn]] void Work(const HuntParams& params, SharedState& shared, int fd)
{
    // Ctrl+C reaches the whole process group, SIGTERM may too: the parent
    // alone decides, and stops the workers through the shared state, so
    // that it can gather what they know.
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGTERM, SIG_IGN);
    // The search of a big loop stops too when the hunt does.
    vorn::SetSearchProgress([&shared](std::size_t, std::size_t) { return !Stopping(shared); });
    // Each worker searches on its own thread only: the processes already
    // fill the cores. The bound on a list: what the worker's share of half
    // the memory holds, unless the hunt sets one.
    vorn::SearchSettings search;
    search.threads = 1;
    search.maxSquares =
        params.maxSquares != 0
            ? params.maxSquares
            : std::max<std::size_t>(1, vorn::SquaresInHalfTheMemory() / std::max(1u, params.jobs));
    HuntCounts counts;
    std::string error;
    try {
        const std::uint64_t block = BlockSize(params);
        while (!Stopping(shared)) {
            const std::uint64_t begin = shared.next.fetch_add(block, std::memory_order_relaxed);
            if (begin >= params.end) {
                break;
            }
            const std::uint64_t stop = std::min(params.end, begin + block);
            for (std::uint64_t i = begin; i < stop && HuntOne(params, search, i, shared, counts);
                 ++i) {
                shared.done.fetch_add(1, std::memory_order_relaxed);
            }
        }
    } catch (const std::bad_alloc&) {
        error = "not enough memory for the loops of the hunt";
    } catch (const std::exception& e) {
        error = e.what();
    }
    // What the saves logged, written out: _exit flushes no stream.
    CLOG::Instance(nullptr).LogFile.flush();
    if (!error.empty()) {
        shared.stop.store(1);
        WriteAll(fd, "error " + error + '\n');
        ::_exit(kExitFailure);
    }
    WriteAll(fd, Serialize(counts));
    // No exit handlers, no leak check: the parent's objects are its own.
    ::_exit(0);
}

struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string output;
};

std::string StatusText(int status)
{
    if (WIFSIGNALED(status)) {
        return std::string("a worker process was ended by signal ") +
               std::to_string(WTERMSIG(status)) + " (" + ::strsignal(WTERMSIG(status)) + ")";
    }
    return "a worker process failed with exit code " + std::to_string(WEXITSTATUS(status));
}

// The message of a worker that failed: its own error, or how it ended.
std::string WorkerFailure(const Worker& w, int status)
{
    if (w.output.rfind("error ", 0) == 0) {
        std::string message = w.output.substr(6);
        const std::size_t nl = message.find('\n');
        return nl == std::string::npos ? message : message.substr(0, nl);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return "a worker process sent counts that cannot be read";
    }
    return StatusText(status);
}

}  // namespace

HuntResult RunHunt(const HuntParams& params,
                   const std::function<bool(std::uint64_t done)>& progress)
{
    HuntResult result;
    if (params.end <= params.first) {
        return result;
    }
    const std::uint64_t range = params.end - params.first;
    const unsigned jobs = static_cast<unsigned>(std::clamp<std::uint64_t>(params.jobs, 1, range));

    void* memory = ::mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        throw Failure(std::string("cannot share memory with the workers: ") + std::strerror(errno));
    }
    auto* shared = new (memory) SharedState{};
    shared->next.store(params.first);
    struct Unmap {
        void* memory;
        ~Unmap() { ::munmap(memory, sizeof(SharedState)); }
    } unmap{memory};

    // The log (with --log) is opened here, once: a worker that opened it
    // itself would empty it, as a new run does. Nothing may wait in a
    // buffer either, or every worker would write it again.
    CLOG::Instance(nullptr).LogFile.flush();
    std::cout.flush();
    std::cerr.flush();

    std::vector<Worker> workers;
    std::string failure;
    const pid_t parent = ::getpid();
    for (unsigned w = 0; w < jobs; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) {
            failure = std::string("cannot start a worker process: ") + std::strerror(errno);
            break;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            failure = std::string("cannot start a worker process: ") + std::strerror(errno);
            ::close(fds[0]);
            ::close(fds[1]);
            break;
        }
        if (pid == 0) {
            // A worker dies with the hunt, even one killed outright.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) {
                ::_exit(1);
            }
            ::close(fds[0]);
            for (const Worker& other : workers) {
                ::close(other.fd);
            }
            Work(params, *shared, fds[1]);
        }
        ::close(fds[1]);
        workers.push_back(Worker{pid, fds[0], {}});
    }
    if (!failure.empty()) {
        shared->stop.store(1);
    }

    // Read every worker's answer as it comes, showing the progress between.
    // A worker whose answer ends without its last line has died (killed,
    // or failed): the others are stopped at once rather than at the end.
    std::vector<pollfd> polls;
    for (;;) {
        polls.clear();
        for (const Worker& w : workers) {
            if (w.fd >= 0) {
                polls.push_back(pollfd{w.fd, POLLIN, 0});
            }
        }
        if (polls.empty()) {
            break;
        }
        const int ready = ::poll(polls.data(), polls.size(), 100);
        if (progress && !result.stopped &&
            !progress(shared->done.load(std::memory_order_relaxed))) {
            result.stopped = true;
            shared->stop.store(1);
        }
        if (ready <= 0) {
            continue;
        }
        for (Worker& w : workers) {
            const auto p = std::find_if(polls.begin(), polls.end(),
                                        [&w](const pollfd& q) { return q.fd == w.fd; });
            if (p == polls.end() || p->revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(w.fd, buffer, sizeof buffer);
            if (n > 0) {
                w.output.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            ::close(w.fd);
            w.fd = -1;
            int status = 0;
            while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
            }
            w.pid = -1;
            HuntCounts counts;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && Parse(w.output, counts)) {
                result.counts.Add(counts);
            } else {
                shared->stop.store(1);
                if (failure.empty()) {
                    failure = WorkerFailure(w, status);
                }
            }
        }
    }
    for (Worker& w : workers) {
        if (w.pid > 0) {
            int status = 0;
            while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    if (!failure.empty()) {
        throw Failure(failure);
    }
    if (progress && !result.stopped) {
        progress(shared->done.load());
    }
    return result;
}

}  // namespace vorn::cli
