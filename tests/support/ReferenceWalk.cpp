/*
 * Builds a random chain of segments by drawing lengths and directions, starting afresh after a
 * dead end until an attempt succeeds. An attempt keeps two records in step: the lattice points,
 * which decide where the next segment may go, and the linked Ligne objects, which are the result.
 * Draws are taken in a fixed order, so adding, dropping or moving one changes the whole loop that
 * follows from a seed.
 */
#include "ReferenceWalk.h"

#include "loop/Trace.h"

#include <ostream>

namespace vorn::reference {

namespace {

// Opposite directions differ by 2: 0 and 2 move along x, 1 and 3 along y. The reversal check in
// OneAttempt relies on this.
void Move(int dir, int len, int& xT, int& yT)
{
    switch (dir) {
        case 0:
            xT += len;
            break;
        case 1:
            yT += len;
            break;
        case 2:
            xT -= len;
            break;
        default:
            yT -= len;
            break;
    }
}

bool Admissible(const std::vector<CP>& PathPoints, int x, int y, int xT, int yT)
{
    return !LineHit(PathPoints, x, y, xT, yT, false) && !Centre(PathPoints, CP(xT, yT));
}

// Uses up exactly one draw and gives 0 to k - 1; k must be positive.
int DrawMod(RandomDraws& draws, int k)
{
    return static_cast<int>(draws.Draw() % static_cast<std::uint32_t>(k));
}

// One attempt: true when it made all n segments, false at a dead end.
bool OneAttempt(Lacet& pLacet, int n, RandomDraws& draws, bool createWindows)
{
    std::vector<CP> PathPoints;
    int x = 0;
    int y = 0;
    int xT = 0;
    int yT = 0;
    int Len = 0;
    int Dir = 0;
    int LastDir = 10;

    PathPoints.push_back(CP(x, y));
    Len = DrawMod(draws, 5) + 1;
    xT = x;
    yT = y;
    if (DrawMod(draws, 2) == 0) {
        xT += Len;
    } else {
        xT -= Len;
    }
    PathPoints.push_back(CP(xT, yT));

    Trace() << "Ligne(&pLacet,NULL,NULL,xT);" << std::endl;
    Ligne* first = new Ligne(&pLacet, nullptr, nullptr, xT);
    pLacet.pFirst = first;
    pLacet.pLast = first;
    if (createWindows) {
        first->CreateLigneWindow();
    }
    Trace() << static_cast<void*>(first) << std::endl;

    x = xT;
    y = yT;
    // Counts down to 0 inclusive, so n - 1 moves follow the first segment: for n = 4, three moves
    // and four segments.
    int movesLeft = n - 2;
    while (movesLeft >= 0) {
        Len = DrawMod(draws, 5) + 1;
        // Must come before the loop below, which ends only on an admissible move and redraws the
        // direction but not the length.
        if (!ContinuePossible(PathPoints, x, y, LastDir, Len)) {
            Trace() << "!ContinuePossible" << std::endl;
            return false;
        }
        do {
            xT = x;
            yT = y;
            do {
                // Refuses to turn straight back: after direction 1, a 3 is drawn again.
                Dir = DrawMod(draws, 4);
            } while (Dir == (LastDir + 2) % 4);
            Move(Dir, Len, xT, yT);
        } while (!Admissible(PathPoints, x, y, xT, yT));

        LastDir = Dir;
        AddLinePoints(PathPoints, x, y, xT, yT);

        Trace() << "Ligne(&pLacet,pLacet.pLast,NULL,(x-xT)?(x-xT):(y-yT));" << std::endl;
        Ligne* next = new Ligne(&pLacet, pLacet.pLast, nullptr, (x - xT) ? (x - xT) : (y - yT));
        pLacet.pLast = next;
        if (createWindows) {
            next->CreateLigneWindow();
        }
        Trace() << static_cast<void*>(next) << " " << next->Length << std::endl;

        x = xT;
        y = yT;
        --movesLeft;
    }
    return true;
}

}  // namespace

bool ReferenceLacetAleatoire(Lacet& pLacet, int n, std::int64_t start, RandomDraws& draws,
                             bool createWindows, std::uint64_t& attempts)
{
    for (std::uint64_t k = 0;; ++k) {
        attempts = k + 1;
        Trace() << "LacetAleatoire" << std::endl;
        // Clears what a failed attempt left behind, and also the caller's old loop, even when n is
        // 3 or less and nothing is built.
        DestroyLacet(&pLacet);
        // The seed depends only on start and k, so an attempt can be repeated without running the
        // earlier ones.
        draws.Seed(AttemptSeed(start, k));
        if (n - 2 <= 1) {
            return false;
        }
        if (OneAttempt(pLacet, n, draws, createWindows)) {
            return true;
        }
    }
}

}  // namespace vorn::reference
