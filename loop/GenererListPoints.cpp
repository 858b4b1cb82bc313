#include "loop/Lacet.h"

#include "loop/BackgroundSearch.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

std::vector<CP>* sharedPoints = nullptr;
vorn::SearchProgress searchProgress;
vorn::SearchSettings searchSettings;
bool lastStopped = false;
// The chain of the last listing, while its points wait to be listed.
std::vector<int> staleLengths;
bool pointsStale = false;
WalkStatus lastWalk = WalkStatus::Ok;

// The square search of a big loop calls the editor's progress callback,
// which may let other messages through: an edit that asks for a new listing
// (of this loop or another), or a document closed with its loop. The one
// point list cannot serve two listings at once, so a listing asked for
// meanwhile waits its turn (and a stale search of the same loop stops), and
// the results of a loop that died meanwhile are dropped.
bool running = false;
Lacet* searching = nullptr;
// The loops booked meanwhile, each with the settings it was asked with.
std::vector<std::pair<Lacet*, vorn::SearchSettings>> waiting;

bool IsWaiting(const Lacet* pLacet)
{
    return std::any_of(waiting.begin(), waiting.end(),
                       [pLacet](const auto& w) { return w.first == pLacet; });
}

// Points, hits and validity of one loop, then its squares.
void ListOne(Lacet* pLacet, std::vector<CP>& ListPoints, const vorn::SearchSettings& settings)
{
    static Ligne* pTmp;
    static std::vector<int> Lengths;
    static std::vector<std::size_t> Hits;
    static bool Valide;
    static SquareList Found;

    pLacet->ListLigne.clear();
    Lengths.clear();
    for (pTmp = pLacet->pFirst; pTmp != nullptr; pTmp = pTmp->pNext) {
        Lengths.push_back(pTmp->Length);
    }

    // The editor's search runs on a thread of its own, which lists the
    // points itself: here only the hits and the validity are needed, and
    // they cost the segments, not the points. The shared point list is
    // listed when someone asks for it.
    const bool background = vorn::BackgroundSearchBudget() != 0;
    if (background) {
        lastWalk = ListHitSegments(Lengths, Hits, Valide);
        staleLengths = Lengths;
        pointsStale = true;
    } else {
        lastWalk = ListLatticePoints(Lengths, ListPoints, Hits, Valide);
        pointsStale = false;
    }
    pLacet->Valide = Valide;

    // Hits come in chain order, as indexes: walk the chain once alongside.
    std::size_t index = 0;
    std::size_t next = 0;
    for (pTmp = pLacet->pFirst; pTmp != nullptr && next < Hits.size();
         pTmp = pTmp->pNext, ++index) {
        if (Hits[next] == index) {
            pLacet->ListLigne.push_back(pTmp);
            ++next;
        }
    }
    pTmp = nullptr;

    if (background) {
        vorn::detail::SearchSquares(pLacet, Lengths, settings);
        return;
    }

    SearchOptions options;
    options.threads = settings.threads;
    options.maxSquares = settings.maxSquares;
    options.progress = [pLacet](std::size_t done, std::size_t total) {
        if (searching != pLacet || IsWaiting(pLacet)) {
            return false;
        }
        return !searchProgress || searchProgress(done, total);
    };
    searching = pLacet;
    const bool complete = MakeSquareList(ListPoints, Found, options);
    if (searching == pLacet) {
        pLacet->ListCarre.swap(Found);
        lastStopped = !complete;
        pLacet->SearchStopped = !complete;
    }
    // What is left here is the loop's previous list (or the squares of a
    // loop that died meanwhile): kept, its room would follow into the next
    // loop's list, and a small loop would hold on to a huge one's memory.
    Found.clear();
    searching = nullptr;
}

}  // namespace

namespace vorn {

const std::vector<CP>& ListPoints()
{
    static const std::vector<CP> none;
    if (sharedPoints == nullptr) {
        return none;
    }
    if (pointsStale) {
        // The search's thread listed the same points from the same chain.
        if (!detail::TakeListedPoints(staleLengths, *sharedPoints)) {
            std::vector<std::size_t> hits;
            bool valid = false;
            ListLatticePoints(staleLengths, *sharedPoints, hits, valid);
        }
        pointsStale = false;
    }
    return *sharedPoints;
}

void SetSearchProgress(SearchProgress progress)
{
    searchProgress = std::move(progress);
}

void SetSearchSettings(const SearchSettings& settings)
{
    searchSettings = settings;
}

const SearchSettings& GetSearchSettings()
{
    return searchSettings;
}

void SetSearchThreads(unsigned threads)
{
    searchSettings.threads = threads;
}

bool LastSearchStopped()
{
    return lastStopped;
}

WalkStatus LastWalkStatus()
{
    return lastWalk;
}

namespace detail {
void SetLastSearchStopped(bool stopped)
{
    lastStopped = stopped;
}
}  // namespace detail

void ForgetLacet(const Lacet* pLacet)
{
    detail::ForgetSearch(pLacet);
    if (searching == pLacet) {
        searching = nullptr;
    }
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                 [pLacet](const auto& w) { return w.first == pLacet; }),
                  waiting.end());
}

}  // namespace vorn

bool GenererListPoints(Lacet* pLacet)
{
    return GenererListPoints(pLacet, searchSettings);
}

bool GenererListPoints(Lacet* pLacet, const vorn::SearchSettings& settings)
{
    // One list for the whole program, shared by every loop, reused from
    // call to call so that it grows only for a loop bigger than any before.
    static std::vector<CP> ListPoints;
    sharedPoints = &ListPoints;

    if (running) {
        if (!IsWaiting(pLacet)) {
            waiting.emplace_back(pLacet, settings);
        }
        return true;
    }
    struct Running {
        Running() { running = true; }
        ~Running()
        {
            running = false;
            searching = nullptr;
            waiting.clear();
        }
    } guard;

    ListOne(pLacet, ListPoints, settings);
    while (!waiting.empty()) {
        const auto [next, nextSettings] = waiting.front();
        waiting.erase(waiting.begin());
        ListOne(next, ListPoints, nextSettings);
    }
    return true;
}
