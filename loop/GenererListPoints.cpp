#include "loop/Lacet.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

const std::vector<CP>* sharedPoints = nullptr;
vorn::SearchProgress searchProgress;
unsigned searchThreads = 0;
bool lastStopped = false;
WalkStatus lastWalk = WalkStatus::Ok;

// The square search of a big loop calls the editor's progress callback,
// which may let other messages through: an edit that asks for a new listing
// (of this loop or another), or a document closed with its loop. The one
// point list cannot serve two listings at once, so a listing asked for
// meanwhile waits its turn (and a stale search of the same loop stops), and
// the results of a loop that died meanwhile are dropped.
bool running = false;
Lacet* searching = nullptr;
std::vector<Lacet*> waiting;

// Points, hits and validity of one loop, then its squares.
void ListOne(Lacet* pLacet, std::vector<CP>& ListPoints)
{
    static Ligne* pTmp;
    static std::vector<int> Lengths;
    static std::vector<std::size_t> Hits;
    static bool Valide;
    static std::vector<CSQ> Found;

    pLacet->ListLigne.clear();
    Lengths.clear();
    for (pTmp = pLacet->pFirst; pTmp != nullptr; pTmp = pTmp->pNext) {
        Lengths.push_back(pTmp->Length);
    }

    lastWalk = ListLatticePoints(Lengths, ListPoints, Hits, Valide);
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

    SearchOptions options;
    options.threads = searchThreads;
    options.progress = [pLacet](std::size_t done, std::size_t total) {
        if (searching != pLacet ||
            std::find(waiting.begin(), waiting.end(), pLacet) != waiting.end()) {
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
    std::vector<CSQ>().swap(Found);
    searching = nullptr;
}

}  // namespace

namespace vorn {

const std::vector<CP>& ListPoints()
{
    static const std::vector<CP> none;
    return sharedPoints != nullptr ? *sharedPoints : none;
}

void SetSearchProgress(SearchProgress progress)
{
    searchProgress = std::move(progress);
}

void SetSearchThreads(unsigned threads)
{
    searchThreads = threads;
}

bool LastSearchStopped()
{
    return lastStopped;
}

WalkStatus LastWalkStatus()
{
    return lastWalk;
}

void ForgetLacet(const Lacet* pLacet)
{
    if (searching == pLacet) {
        searching = nullptr;
    }
    waiting.erase(std::remove(waiting.begin(), waiting.end(), pLacet), waiting.end());
}

}  // namespace vorn

bool GenererListPoints(Lacet* pLacet)
{
    // One list for the whole program, shared by every loop, reused from
    // call to call so that it grows only for a loop bigger than any before.
    static std::vector<CP> ListPoints;
    sharedPoints = &ListPoints;

    if (running) {
        if (std::find(waiting.begin(), waiting.end(), pLacet) == waiting.end()) {
            waiting.push_back(pLacet);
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

    ListOne(pLacet, ListPoints);
    while (!waiting.empty()) {
        Lacet* next = waiting.front();
        waiting.erase(waiting.begin());
        ListOne(next, ListPoints);
    }
    return true;
}
