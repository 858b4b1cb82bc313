// Random loops. The walk keeps a record of the lattice points it has visited
// and steers clear of them and of boxed-in points; when no direction is left
// for the drawn length, the whole attempt starts over.
#include "loop/LacetAleatoire.h"

#include "loop/Trace.h"

#include <ctime>
#include <ostream>
#include <random>
#include <set>

namespace vorn {

namespace {

class Mt19937Draws final : public RandomDraws {
public:
    void Seed(std::uint32_t seed) override { gen_.seed(seed); }
    std::uint32_t Draw() override { return gen_() >> 1; }

private:
    std::mt19937 gen_{0};
};

// End point of a move of `len` in direction `dir` (0 +x, 1 +y, 2 -x, 3 -y).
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

int DrawMod(RandomDraws& draws, int k)
{
    return static_cast<int>(draws.Draw() % static_cast<std::uint32_t>(k));
}

// How often, in moves, a long attempt asks whether to go on.
constexpr int kMovesBetweenProgress = 256;

enum class Attempt { Built, DeadEnd, Cancelled };

Attempt OneAttempt(Lacet& pLacet, int n, RandomDraws& draws, const AleatoireOptions& options,
                   int attempts)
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
    if (options.createWindows) {
        first->CreateLigneWindow();
    }
    Trace() << static_cast<void*>(first) << std::endl;

    x = xT;
    y = yT;
    int movesLeft = n - 2;
    int moves = 0;
    while (movesLeft >= 0) {
        if (options.progress && ++moves % kMovesBetweenProgress == 0 &&
            !options.progress(attempts)) {
            return Attempt::Cancelled;
        }
        Len = DrawMod(draws, 5) + 1;
        if (!ContinuePossible(PathPoints, x, y, LastDir, Len)) {
            Trace() << "!ContinuePossible" << std::endl;
            return Attempt::DeadEnd;
        }
        do {
            xT = x;
            yT = y;
            do {
                Dir = DrawMod(draws, 4);
            } while (Dir == (LastDir + 2) % 4);
            Move(Dir, Len, xT, yT);
        } while (!Admissible(PathPoints, x, y, xT, yT));

        LastDir = Dir;
        AddLinePoints(PathPoints, x, y, xT, yT);

        Trace() << "Ligne(&pLacet,pLacet.pLast,NULL,(x-xT)?(x-xT):(y-yT));" << std::endl;
        Ligne* next = new Ligne(&pLacet, pLacet.pLast, nullptr, (x - xT) ? (x - xT) : (y - yT));
        pLacet.pLast = next;
        if (options.createWindows) {
            next->CreateLigneWindow();
        }
        Trace() << static_cast<void*>(next) << " " << next->Length << std::endl;

        x = xT;
        y = yT;
        --movesLeft;
    }
    return Attempt::Built;
}

}  // namespace

RandomDraws& ProcessDraws()
{
    static Mt19937Draws draws;
    return draws;
}

bool LacetAleatoire(Lacet& pLacet, int n, const AleatoireOptions& options)
{
    RandomDraws& draws = options.draws ? *options.draws : ProcessDraws();
    std::set<std::uint32_t> usedSeeds;
    for (int attempts = 1;; ++attempts) {
        if (attempts > 1 && options.progress && !options.progress(attempts)) {
            DestroyLacet(&pLacet);
            return false;
        }
        Trace() << "LacetAleatoire" << std::endl;
        DestroyLacet(&pLacet);

        const std::int64_t now =
            options.clock ? options.clock() : static_cast<std::int64_t>(std::time(nullptr));
        std::uint32_t seed = static_cast<std::uint32_t>(now);
        while (!usedSeeds.insert(seed).second) {
            ++seed;
        }
        draws.Seed(seed);

        if (n - 2 <= 1) {
            return false;
        }
        switch (OneAttempt(pLacet, n, draws, options, attempts)) {
            case Attempt::Built:
                return true;
            case Attempt::Cancelled:
                DestroyLacet(&pLacet);
                return false;
            case Attempt::DeadEnd:
                break;
        }
    }
}

bool LacetAleatoireSeeded(Lacet& pLacet, int n, std::uint32_t seed,
                          const std::function<bool(int attempts)>& progress)
{
    // A clock that never moves makes the seeds seed, seed + 1, seed + 2, ...
    Mt19937Draws draws;
    AleatoireOptions options;
    options.clock = [seed] { return static_cast<std::int64_t>(seed); };
    options.draws = &draws;
    options.progress = progress;
    options.createWindows = false;
    return LacetAleatoire(pLacet, n, options);
}

}  // namespace vorn

bool Centre(const std::vector<CP>& PathPoints, const CP& point)
{
    const CP neighbours[4] = {CP(point.x + 1, point.y), CP(point.x, point.y + 1),
                              CP(point.x - 1, point.y), CP(point.x, point.y - 1)};
    for (const CP& n : neighbours) {
        if (ExsitePas(PathPoints, n)) {
            return false;
        }
    }
    return true;
}

bool ContinuePossible(const std::vector<CP>& PathPoints, const int& x, const int& y,
                      const int& LastDir, const int& Len)
{
    static bool R[4];
    static int xT;
    static int yT;
    static CP Point;
    for (int i = 0; i < 4; ++i) {
        if (i == (LastDir + 2) % 4) {
            R[i] = false;
            continue;
        }
        xT = x;
        yT = y;
        vorn::Move(i, Len, xT, yT);
        Point = CP(xT, yT);
        R[i] = !LineHit(PathPoints, x, y, xT, yT, false) && !Centre(PathPoints, Point);
    }
    return R[0] || R[1] || R[2] || R[3];
}

bool LacetAleatoire(Lacet& pLacet, int n)
{
    return vorn::LacetAleatoire(pLacet, n, vorn::AleatoireOptions{});
}
