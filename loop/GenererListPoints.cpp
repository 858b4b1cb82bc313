#include "loop/Lacet.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace {

const std::vector<CP>* sharedPoints = nullptr;
vorn::SearchProgress searchProgress;
unsigned searchThreads = 0;
bool lastStopped = false;
WalkStatus lastWalk = WalkStatus::Ok;
bool running = false;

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

}  // namespace vorn

bool GenererListPoints(Lacet* pLacet)
{
    static Ligne* pTmp;
    static std::vector<int> Lengths;
    static std::vector<std::size_t> Hits;
    static bool Valide;
    static std::vector<CP> ListPoints;
    sharedPoints = &ListPoints;

    // The one point list is shared by every loop; a progress callback that
    // pumps messages must not start a second listing over the first.
    if (running) {
        return true;
    }
    struct Running {
        Running() { running = true; }
        ~Running() { running = false; }
    } guard;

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
    options.progress = searchProgress;
    lastStopped = !MakeSquareList(ListPoints, pLacet->ListCarre, options);

    return true;
}
