#include "loop/BackgroundSearch.h"

#include "loop/Messages.h"
#include "squares/SearchThreads.h"
#include "squares/SquareList.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vorn {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often at most a running search tells its window how far it is.
constexpr milliseconds kProgressEvery{250};
// A search over this many points that has reported no progress a fifth into
// the wait is still building its index: its pairs alone will take far
// longer than the wait.
constexpr std::size_t kManyPoints = 100000;
// A loop of a million points or more, on segments short enough for the pair
// search (a few hundred points each at most), spends longer than the wait
// on its index alone: its search goes to the background at once.
constexpr std::uint64_t kHugePoints = 1000000;
constexpr std::uint64_t kShortSegment = 512;

// One search, shared by the thread that runs it and the user-interface
// thread that waits for it or takes its end.
//
// The searches of one loop run one after the other: a search stopped by the
// loop's next change may still be busy for a while (an index is not built
// in parts), and its successor's thread waits for it before it begins, so
// that a held key neither piles up searches side by side nor keeps the
// user-interface thread waiting for one to stop.
struct Job {
    unsigned id = 0;
    HWND notify = nullptr;     // the document window, for the two messages
    std::vector<int> lengths;  // the chain, whose points its thread lists
    std::vector<CP> points;
    SearchOptions options;
    std::shared_ptr<Job> predecessor;  // joined by this job's thread
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    // The update no longer waits: the end is posted to the window.
    std::atomic<bool> background{false};
    std::atomic<bool> progressPosted{false};
    Clock::time_point started;
    Clock::time_point lastPost;  // the search's thread only
    std::mutex lock;
    std::condition_variable ended;
    bool began = false;     // under lock: the search itself has started
    bool finished = false;  // under lock
    SquareList result;
    bool complete = false;
    std::thread thread;
};

struct Searches {
    // The seam that holds searches before they begin, and a stop of any
    // search wakes them to look again.
    std::mutex gateLock;
    std::condition_variable gate;
    bool held = false;

    unsigned budgetMs = 0;
    unsigned nextId = 0;
    std::unordered_map<const Lacet*, std::shared_ptr<Job>> current;
    // Searches of loops that died, still ending; joined once they have.
    std::vector<std::shared_ptr<Job>> retired;
    // The room of the last ended search's copy of the points, under its own
    // lock (searches end on their threads): the next copy goes there, into
    // memory already given to the program, rather than into fresh pages.
    // Until then it holds those points, listed from `spareLengths` (empty
    // when it holds none).
    std::mutex spareLock;
    std::vector<CP> spare;
    std::vector<int> spareLengths;

    // At the end of the program no thread may be left running.
    ~Searches() { StopAll(); }
    void StopAll()
    {
        {
            std::lock_guard<std::mutex> guard(gateLock);
            for (auto& [loop, job] : current) {
                job->stop = true;
                retired.push_back(job);
            }
        }
        gate.notify_all();
        current.clear();
        for (auto& job : retired) {
            if (job->thread.joinable()) {
                job->thread.join();
            }
        }
        retired.clear();
    }
};

Searches& State()
{
    static Searches s;
    return s;
}

// A stop reaches a search held at the gate at once.
void Stop(Job& job)
{
    Searches& s = State();
    {
        std::lock_guard<std::mutex> guard(s.gateLock);
        job.stop = true;
    }
    s.gate.notify_all();
}

void Run(Job& job)
{
    if (job.predecessor != nullptr) {
        if (job.predecessor->thread.joinable()) {
            job.predecessor->thread.join();
        }
        job.predecessor.reset();
    }
    {
        Searches& s = State();
        std::unique_lock<std::mutex> lock(s.gateLock);
        s.gate.wait(lock, [&] { return !s.held || job.stop.load(); });
    }
    bool complete = false;
    bool run = false;
    bool listed = false;  // job.points holds the points of job.lengths
    {
        std::lock_guard<std::mutex> guard(job.lock);
        run = !job.stop.load();
        job.began = run;
    }
    if (run) {
        {
            // The search before this one has just left its room for the
            // points as the spare: taken now, or given back, rather than kept
            // beside this search's own room while it runs.
            Searches& s = State();
            std::lock_guard<std::mutex> guard(s.spareLock);
            if (s.spare.capacity() > job.points.capacity()) {
                job.points.swap(s.spare);
            }
            std::vector<CP>().swap(s.spare);
            s.spareLengths.clear();
        }
        try {
            std::vector<std::size_t> hits;
            bool valid = false;
            ListLatticePoints(job.lengths, job.points, hits, valid);
            listed = true;
            complete = MakeSquareList(job.points, job.result, job.options);
        } catch (...) {
            // Out of memory for the list, or for a thread: what there is
            // stays, and the count says it is not the whole answer.
            complete = false;
        }
    }
    // The points of a search that never began are the next search's to take
    // (under job.lock, while it sees neither began nor finished): they stay.
    if (run) {
        Searches& s = State();
        std::lock_guard<std::mutex> guard(s.spareLock);
        if (listed || job.points.capacity() > s.spare.capacity()) {
            s.spare.swap(job.points);
            if (listed) {
                s.spareLengths = job.lengths;
            } else {
                s.spare.clear();
                s.spareLengths.clear();
            }
        }
        std::vector<CP>().swap(job.points);
    }
    bool post = false;
    {
        std::lock_guard<std::mutex> guard(job.lock);
        job.finished = true;
        job.complete = complete;
        post = run && job.background.load() && !job.stop.load();
    }
    job.ended.notify_all();
    if (post) {
        PostMessageA(job.notify, WM_SEARCHDONE, job.id, 0);
    }
}

bool Finished(Job& job)
{
    std::lock_guard<std::mutex> guard(job.lock);
    return job.finished;
}

// Joins the searches of dead loops that have ended.
void Reap()
{
    auto& retired = State().retired;
    for (auto it = retired.begin(); it != retired.end();) {
        if (Finished(**it)) {
            (*it)->thread.join();
            it = retired.erase(it);
        } else {
            ++it;
        }
    }
}

// Stops the loop's search and hands it back (null when there was none).
std::shared_ptr<Job> Supersede(const Lacet* loop)
{
    auto& current = State().current;
    auto it = current.find(loop);
    if (it == current.end()) {
        return nullptr;
    }
    std::shared_ptr<Job> job = it->second;
    current.erase(it);
    Stop(*job);
    return job;
}

// The loop takes the squares of its ended search.
void Install(Lacet* loop, Job& job)
{
    if (job.thread.joinable()) {
        job.thread.join();
    }
    loop->ListCarre.swap(job.result);
    job.result.clear();
    loop->SearchStopped = !job.complete;
    detail::SetLastSearchStopped(!job.complete);
}

double Fraction(const Job& job)
{
    const double total = static_cast<double>(job.total.load());
    const double done = static_cast<double>(job.done.load());
    return total > 0 ? std::min(1.0, done / total) : 0.0;
}

// Whether the search, seen `elapsed` into the wait, shows that it will last
// far beyond the budget: then it goes to the background at once rather than
// keep the key waiting for the whole budget.
bool ClearlyLong(const Job& job, std::size_t points, Clock::duration elapsed, milliseconds budget)
{
    if (elapsed < budget / 10) {
        return false;
    }
    const double done = static_cast<double>(job.done.load());
    const double total = static_cast<double>(job.total.load());
    if (done <= 0) {
        return points >= kManyPoints && elapsed >= budget / 5;
    }
    if (total <= done) {
        return false;
    }
    const double expected = std::chrono::duration<double>(elapsed).count() * total / done;
    return expected > 4 * std::chrono::duration<double>(budget).count();
}

}  // namespace

void SetBackgroundSearch(unsigned foregroundMs)
{
    State().budgetMs = foregroundMs;
}

unsigned BackgroundSearchBudget()
{
    return State().budgetMs;
}

bool SearchRunning(const Lacet* loop)
{
    return State().current.count(loop) != 0;
}

double SearchFraction(const Lacet* loop)
{
    auto it = State().current.find(loop);
    return it == State().current.end() ? 1.0 : Fraction(*it->second);
}

void EndOfSearch(Lacet* loop, WPARAM search)
{
    auto& current = State().current;
    auto it = current.find(loop);
    if (it == current.end() || it->second->id != search || !Finished(*it->second)) {
        return;
    }
    const std::shared_ptr<Job> job = it->second;
    current.erase(it);
    Install(loop, *job);
    if (loop->HandleParent != nullptr) {
        InvalidateRect(loop->HandleParent, nullptr, TRUE);
    }
}

void SearchProgressShown(Lacet* loop, WPARAM search)
{
    auto it = State().current.find(loop);
    if (it != State().current.end() && it->second->id == search) {
        it->second->progressPosted = false;
    }
}

void WaitForSearch(Lacet* loop, const std::function<bool(double)>& tick)
{
    for (;;) {
        auto it = State().current.find(loop);
        if (it == State().current.end()) {
            return;
        }
        const std::shared_ptr<Job> job = it->second;
        {
            std::unique_lock<std::mutex> lock(job->lock);
            job->ended.wait_for(lock, milliseconds(15), [&job] { return job->finished; });
            if (job->finished) {
                lock.unlock();
                State().current.erase(loop);
                Install(loop, *job);
                if (loop->HandleParent != nullptr) {
                    InvalidateRect(loop->HandleParent, nullptr, TRUE);
                }
                return;
            }
        }
        // The tick may run messages: the search's end among them, or the
        // loop's next change; the loop is looked up again after it.
        if (tick && !tick(Fraction(*job))) {
            Stop(*job);
        }
    }
}

void StopAllSearches()
{
    HoldSearches(false);
    State().StopAll();
}

void HoldSearches(bool hold)
{
    Searches& s = State();
    {
        std::lock_guard<std::mutex> guard(s.gateLock);
        s.held = hold;
    }
    s.gate.notify_all();
}

namespace detail {

void SearchSquares(Lacet* loop, const std::vector<int>& lengths, const SearchSettings& settings)
{
    Reap();
    std::shared_ptr<Job> previous = Supersede(loop);
    // The old list goes before the new one grows: a loop never holds two.
    loop->ListCarre.clear();

    auto job = std::make_shared<Job>();
    job->id = ++State().nextId;
    job->notify = loop->HandleParent;
    // The room of the points: a stopped search's that never began, else the
    // spare one, else new.
    if (previous != nullptr) {
        std::lock_guard<std::mutex> guard(previous->lock);
        if (!previous->began && !previous->finished) {
            job->points.swap(previous->points);
        }
    }
    const std::uint64_t points = CountLatticePoints(lengths);
    if (job->points.capacity() < points) {
        Searches& s = State();
        std::lock_guard<std::mutex> guard(s.spareLock);
        if (s.spare.capacity() > job->points.capacity()) {
            job->points.swap(s.spare);
            s.spareLengths.clear();
        }
    }
    job->lengths = lengths;
    job->predecessor = std::move(previous);
    // A search of the editor leaves one processor to the user-interface
    // thread, which goes on drawing while it runs.
    job->options.threads =
        settings.threads != 0 ? settings.threads : std::max(1u, AvailableProcessors() - 1);
    job->options.maxSquares = settings.maxSquares;
    Job* raw = job.get();
    job->options.progress = [raw](std::size_t done, std::size_t total) {
        raw->done = done;
        raw->total = total;
        if (raw->background.load() && raw->notify != nullptr) {
            const auto now = Clock::now();
            if (now - raw->lastPost >= kProgressEvery && !raw->progressPosted.exchange(true)) {
                raw->lastPost = now;
                PostMessageA(raw->notify, WM_SEARCHPROGRESS, raw->id, 0);
            }
        }
        return !raw->stop.load();
    };
    job->started = Clock::now();
    job->lastPost = job->started;
    try {
        job->thread = std::thread([raw] { Run(*raw); });
    } catch (const std::system_error&) {
        // No thread to be had: the search runs here, to its end.
        Run(*job);
        Install(loop, *job);
        return;
    }

    // A loop that no window shows cannot hear of a later end: it waits.
    const milliseconds budget(loop->HandleParent != nullptr ? State().budgetMs : 0);
    const bool huge = points >= kHugePoints && points < kShortSegment * lengths.size();
    {
        std::unique_lock<std::mutex> lock(job->lock);
        for (;;) {
            if (job->finished) {
                break;
            }
            const auto elapsed = Clock::now() - job->started;
            if (budget.count() != 0 &&
                (huge || elapsed >= budget ||
                 ClearlyLong(*job, static_cast<std::size_t>(points), elapsed, budget))) {
                // From now on its end is posted (the search's thread checks
                // under this lock, so that an end that comes now is seen).
                job->background = true;
                break;
            }
            job->ended.wait_for(lock, milliseconds(2));
        }
        if (!job->finished) {
            lock.unlock();
            loop->SearchStopped = false;
            State().current[loop] = job;
            return;
        }
    }
    Install(loop, *job);
}

void ForgetSearch(const Lacet* loop)
{
    if (std::shared_ptr<Job> job = Supersede(loop)) {
        State().retired.push_back(std::move(job));
    }
}

bool TakeListedPoints(const std::vector<int>& lengths, std::vector<CP>& points)
{
    Searches& s = State();
    std::lock_guard<std::mutex> guard(s.spareLock);
    if (s.spare.empty() || s.spareLengths != lengths) {
        return false;
    }
    points.swap(s.spare);
    s.spare.clear();
    s.spareLengths.clear();
    return true;
}

}  // namespace detail

}  // namespace vorn
