#include "hunt/HuntRun.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <set>
#include <vector>

#include "diag/CLOG_Main.h"
#include "files/ReplaceFile.h"
#include "loop/Lacet.h"
#include "loop/LacetAleatoire.h"
#include "loop/LacetFile.h"
#include "loop/Polyomino.h"
#include "squares/SearchThreads.h"

namespace vorn::hunt {
namespace {

std::uint64_t SplitMix64(std::uint64_t z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

std::uint64_t HuntLoopSeed(std::uint32_t seed, int segments, std::uint64_t index)
{
    return SplitMix64(SplitMix64(SplitMix64(seed) ^ static_cast<std::uint64_t>(segments)) ^ index);
}

bool MakeHuntLoop(Lacet& lacet, Method method, int segments, std::uint64_t loopSeed,
                  const std::function<bool()>& keepGoing)
{
    if (method == Method::Walk) {
        // The walk takes a seed of 32 bits: the high half of the loop's.
        return LacetAleatoireSeeded(
            lacet, segments, static_cast<std::uint32_t>(loopSeed >> 32),
            [&keepGoing](std::uint64_t) { return !keepGoing || keepGoing(); });
    }
    const std::optional<std::vector<int>> lengths = PolyominoLengths(
        segments, loopSeed, [&keepGoing](long long) { return !keepGoing || keepGoing(); });
    if (!lengths) {
        return false;
    }
    ReplaceChain(lacet, *lengths, false);
    return true;
}

std::string SquareFreeFileName(const HuntPlan& plan, int segments, std::uint64_t index)
{
    return plan.segments.size() == 1
               ? std::to_string(index) + ".qv"
               : std::to_string(segments) + "-" + std::to_string(index) + ".qv";
}

bool SaveHuntLoop(const std::string& path, const Lacet& lacet)
{
    std::string bytes;
    for (const Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext) {
        if (l->Length < -vorn::kMaxStoredLength || l->Length > vorn::kMaxStoredLength) {
            return false;
        }
        bytes.push_back(static_cast<char>(vorn::EncodeLength(l->Length)));
    }
    if (!vorn::ReplaceFileContents(path, bytes.data(), bytes.size())) {
        throw HuntFailure("cannot write " + path + ": " + vorn::FileErrorText(GetLastError()));
    }
    return true;
}

namespace {

// What the workers share: the next loop to take, the loops done (for the
// progress bar, counted loop by loop) and the order to stop. Lives in memory
// shared by the processes, so the atomics must not hide a lock.
struct SharedState {
    std::atomic<std::uint64_t> next;
    std::atomic<std::uint64_t> done;
    std::atomic<int> stop;
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

bool Stopping(const SharedState& shared)
{
    return shared.stop.load(std::memory_order_relaxed) != 0;
}

// A worker's loops and their records, saved as they come and removed when
// they drop out of the worker's own records. The parent removes at the end
// the ones that the whole run does not keep.
class WorkerHunt {
public:
    WorkerHunt(const HuntParams& params, SharedState& shared)
        : params_(params), shared_(shared), report_(HuntReport::Empty(params.plan))
    {
        report_.shard = params.shard;
        report_.shards = params.shards;
        ShardRange(*params.plan.TotalLoops(), params.shard, params.shards, report_.first,
                   report_.end);
        // The bound on a list: what the worker's share of half the memory
        // holds, unless the hunt sets one.
        search_.threads = std::max(1u, params.threads);
        search_.maxSquares = params.plan.maxSquares != 0
                                 ? params.plan.maxSquares
                                 : std::max<std::size_t>(1, vorn::SquaresInHalfTheMemory() /
                                                                std::max(1u, params.jobs));
    }

    // False when the hunt was stopped meanwhile: the loop is not counted.
    bool One(std::uint64_t k)
    {
        const HuntPlan& plan = params_.plan;
        const HuntLoop at = HuntLoopAt(plan, k);
        const int n = plan.segments[at.rank];
        const std::uint64_t seed = HuntLoopSeed(plan.seed, n, at.index);
        Lacet lacet;
        if (!MakeHuntLoop(lacet, plan.method, n, seed, [this] { return !Stopping(shared_); })) {
            return false;
        }
        lacet.UpDateLacet(search_);
        if (lacet.SearchStopped && Stopping(shared_)) {
            return false;
        }
        SegmentsReport& s = report_.bySegments[at.rank];
        long long x = 0;
        long long y = 0;
        std::uint64_t points = 0;
        bool horizontal = true;
        for (const Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext) {
            (horizontal ? x : y) += l->Length;
            points += static_cast<std::uint64_t>(std::llabs(l->Length));
            horizontal = !horizontal;
        }
        ++s.loops;
        s.closed += (x == 0 && y == 0) ? 1 : 0;
        if (!lacet.Valide) {
            return true;
        }
        ++s.valid;
        if (lacet.SearchStopped) {
            ++s.cut;
            return true;
        }
        const std::uint64_t squares = lacet.ListCarre.size();
        ++s.histogram[squares];
        if (squares == 0) {
            ++s.squareFree;
            if (!params_.outDir.empty() &&
                !SaveHuntLoop(Path(SquareFreeFileName(plan, n, at.index)), lacet)) {
                ++s.unsaved;
            }
        }
        // A valid loop's distinct lattice points are its length: it passes
        // each of them once.
        LoopRecord record{at.index, seed, squares, points, {}};
        Keep(s.fewest, record, plan.keepFewest, FewerSquares, FewestFileName(n, at.index), lacet);
        Keep(s.most, record, plan.keepMost, MoreSquares, MostFileName(n, at.index), lacet);
        if (!s.bestRatio || HigherRatio(record, *s.bestRatio)) {
            std::vector<LoopRecord> list;
            if (s.bestRatio) {
                list.push_back(*s.bestRatio);
            }
            Keep(list, record, 1, HigherRatio, RatioFileName(n, at.index), lacet,
                 plan.keepFewest + plan.keepMost > 0);
            s.bestRatio = list.front();
        }
        return true;
    }

    const HuntReport& Report() const { return report_; }

private:
    std::string Path(const std::string& name) const { return params_.outDir + "/" + name; }

    void Keep(std::vector<LoopRecord>& list, LoopRecord record, std::size_t keep,
              bool (*better)(const LoopRecord&, const LoopRecord&), const std::string& name,
              const Lacet& lacet, bool save = true)
    {
        std::vector<LoopRecord> dropped;
        if (!KeepBest(list, record, keep, better, &dropped)) {
            return;
        }
        if (save && !params_.outDir.empty() && SaveHuntLoop(Path(name), lacet)) {
            for (LoopRecord& r : list) {
                if (r.index == record.index && r.file.empty()) {
                    r.file = name;
                }
            }
        }
        for (const LoopRecord& r : dropped) {
            if (!r.file.empty()) {
                ::unlink(Path(r.file).c_str());
            }
        }
    }

    const HuntParams& params_;
    SharedState& shared_;
    HuntReport report_;
    vorn::SearchSettings search_;
};

// The blocks of loops that a worker takes at a time: small enough to keep
// every worker busy to the end, big enough that taking them costs nothing.
std::uint64_t BlockSize(std::uint64_t range, unsigned jobs)
{
    return std::clamp<std::uint64_t>(range / (std::uint64_t{jobs} * 64), 1, 256);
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

// The life of a worker process: loops until they run out, then its report
// (or its error, after telling the others to stop) down the pipe.
[[noreturn]] void Work(const HuntParams& params, std::uint64_t first, std::uint64_t end,
                       unsigned jobs, SharedState& shared, int fd)
{
    // Ctrl+C reaches the whole process group, SIGTERM may too: the parent
    // alone decides, and stops the workers through the shared state, so
    // that it can gather what they know.
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGTERM, SIG_IGN);
    // The search of a big loop stops too when the hunt does.
    vorn::SetSearchProgress([&shared](std::size_t, std::size_t) { return !Stopping(shared); });
    std::string error;
    std::string answer;
    try {
        WorkerHunt hunt(params, shared);
        const std::uint64_t block = BlockSize(end - first, jobs);
        while (!Stopping(shared)) {
            const std::uint64_t begin = shared.next.fetch_add(block, std::memory_order_relaxed);
            if (begin >= end) {
                break;
            }
            const std::uint64_t stop = std::min(end, begin + block);
            for (std::uint64_t k = begin; k < stop && hunt.One(k); ++k) {
                shared.done.fetch_add(1, std::memory_order_relaxed);
            }
        }
        answer = ToJson(hunt.Report()).dump() + '\n';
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
        ::_exit(1);
    }
    WriteAll(fd, answer);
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
        return "a worker process sent a report that cannot be read";
    }
    return StatusText(status);
}

// The worker's report; false when its answer is not one (it died midway).
bool ReadReport(const std::string& text, const HuntPlan& plan, HuntReport& part)
{
    if (text.empty() || text.back() != '\n') {
        return false;
    }
    try {
        part = FromJson(nlohmann::json::parse(text));
    } catch (const std::exception&) {
        return false;
    }
    return part.plan.SameHunt(plan);
}

// The record files of the workers that the merged report does not keep.
void RemoveDroppedRecords(const std::string& dir, const std::set<std::string>& saved,
                          const HuntReport& report)
{
    std::set<std::string> kept;
    for (const SegmentsReport& s : report.bySegments) {
        for (const LoopRecord& r : s.fewest) {
            kept.insert(r.file);
        }
        for (const LoopRecord& r : s.most) {
            kept.insert(r.file);
        }
        if (s.bestRatio) {
            kept.insert(s.bestRatio->file);
        }
    }
    for (const std::string& name : saved) {
        if (!name.empty() && kept.count(name) == 0) {
            ::unlink((dir + "/" + name).c_str());
        }
    }
}

void NoteSaved(const HuntReport& part, std::set<std::string>& saved)
{
    for (const SegmentsReport& s : part.bySegments) {
        for (const LoopRecord& r : s.fewest) {
            saved.insert(r.file);
        }
        for (const LoopRecord& r : s.most) {
            saved.insert(r.file);
        }
        if (s.bestRatio) {
            saved.insert(s.bestRatio->file);
        }
    }
}

}  // namespace

HuntReport RunHunt(const HuntParams& params,
                   const std::function<bool(std::uint64_t done)>& progress)
{
    HuntReport result = HuntReport::Empty(params.plan);
    result.shard = params.shard;
    result.shards = params.shards;
    const std::optional<std::uint64_t> total = params.plan.TotalLoops();
    if (!total) {
        throw HuntFailure("the hunt has more loops than 64 bits can count");
    }
    ShardRange(*total, params.shard, params.shards, result.first, result.end);
    if (result.end <= result.first) {
        return result;
    }
    const std::uint64_t first = result.first;
    const std::uint64_t end = result.end;
    bool stopped = false;
    std::set<std::string> saved;
    const std::uint64_t range = end - first;
    const unsigned jobs = static_cast<unsigned>(std::clamp<std::uint64_t>(params.jobs, 1, range));

    void* memory = ::mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        throw HuntFailure(std::string("cannot share memory with the workers: ") +
                          std::strerror(errno));
    }
    auto* shared = new (memory) SharedState{};
    shared->next.store(first);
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
            Work(params, first, end, jobs, *shared, fds[1]);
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
        if (progress && !stopped && !progress(shared->done.load(std::memory_order_relaxed))) {
            stopped = true;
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
            HuntReport part;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                ReadReport(w.output, params.plan, part)) {
                AddInto(result, part);
                NoteSaved(part, saved);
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
        throw HuntFailure(failure);
    }
    if (!params.outDir.empty()) {
        RemoveDroppedRecords(params.outDir, saved, result);
    }
    if (stopped) {
        result.complete = false;
    }
    if (progress && !stopped) {
        progress(shared->done.load());
    }
    return result;
}

}  // namespace vorn::hunt
