#include "loop/Lacet.h"

#include "loop/Messages.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Loops that DestroyLacet is emptying right now. Destroying a focused segment
// window hands the focus to the document window, whose focus handling would
// otherwise walk the half-destroyed chain or build a default loop that the
// caller (random loop, loading) then loses.
std::vector<const Lacet*>& LoopsBeingDestroyed()
{
    static std::vector<const Lacet*> loops;
    return loops;
}

}  // namespace

namespace vorn {

bool IsBeingDestroyed(const Lacet* pLacet)
{
    const auto& loops = LoopsBeingDestroyed();
    return std::find(loops.begin(), loops.end(), pLacet) != loops.end();
}

int AddSaturated(int a, int b)
{
    long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

int NegateSaturated(int a)
{
    return a == INT_MIN ? INT_MAX : -a;
}

}  // namespace vorn

namespace vorn {
namespace {
std::function<bool()>& LongWorkTick()
{
    static std::function<bool()> tick;
    return tick;
}
}  // namespace

void SetLongWorkTick(std::function<bool()> tick)
{
    LongWorkTick() = std::move(tick);
}

bool LongWorkGoesOn()
{
    return !LongWorkTick() || LongWorkTick()();
}
}  // namespace vorn

Lacet::Lacet() = default;

Lacet::~Lacet()
{
    DestroyLacet(this);
    vorn::ForgetLacet(this);
}

void Lacet::UpDateLacet()
{
    UpDateLacet(vorn::GetSearchSettings());
}

void Lacet::UpDateLacet(const vorn::SearchSettings& settings)
{
    SendMessageA(HandleParent, WM_DOCMODIFIED, 0, 1);
    if (AutoEnd(this)) {
        GenererListPoints(this, settings);
        // A loop that is not shown has nothing to repaint; a null window
        // would stand for every window of the program.
        if (HandleParent != nullptr) {
            InvalidateRect(HandleParent, nullptr, TRUE);
        }
    }
}

void Lacet::SetStart(int x, int y)
{
    StartX = x;
    StartY = y;
}

void Lacet::SetHandleParent(HWND handle)
{
    HandleParent = handle;
}

HWND Lacet::GetHandleParent()
{
    return HandleParent;
}

void Lacet::SetActive(Ligne* ligne)
{
    pActive = ligne;
}

Ligne* Lacet::GetActive()
{
    return pActive;
}

void Lacet::SetFirst(Ligne* ligne)
{
    pFirst = ligne;
}

Ligne* Lacet::GetFirst()
{
    return pFirst;
}

void Lacet::SetLast(Ligne* ligne)
{
    pLast = ligne;
}

Ligne* Lacet::GetLast()
{
    return pLast;
}

namespace {

// Takes the focus off the loop's segment windows while the chain is still
// whole, so that no window dies holding it; the document window keeps it.
void FocusOffSegments(Lacet* pLacet)
{
    HWND focus = GetFocus();
    if (focus != nullptr && pLacet->HandleParent != nullptr) {
        for (Ligne* p = pLacet->pFirst; p != nullptr; p = p->pNext) {
            if (p->hWnd == focus) {
                SetFocus(pLacet->HandleParent);
                break;
            }
        }
    }
}

}  // namespace

vorn::ChainRebuild::ChainRebuild(Lacet* pLacet) : lacet_(pLacet)
{
    LoopsBeingDestroyed().push_back(lacet_);
    FocusOffSegments(lacet_);
    // Every entry may point at a segment about to go; the update after the
    // rebuild lists them again.
    lacet_->ListLigne.clear();
}

vorn::ChainRebuild::~ChainRebuild()
{
    auto& loops = LoopsBeingDestroyed();
    loops.erase(std::find(loops.begin(), loops.end(), lacet_));
}

void DestroyLacet(Lacet* pLacet)
{
    auto& loops = LoopsBeingDestroyed();
    loops.push_back(pLacet);

    FocusOffSegments(pLacet);

    // Every entry would point at a destroyed segment; emptied at once
    // rather than one removal per segment.
    pLacet->ListLigne.clear();

    Ligne* p = pLacet->pFirst;
    pLacet->pFirst = nullptr;
    pLacet->pLast = nullptr;
    pLacet->pActive = nullptr;
    while (p != nullptr) {
        Ligne* next = p->pNext;
        delete p;
        p = next;
    }

    loops.erase(std::find(loops.begin(), loops.end(), pLacet));
}

int GetLacetSize(Lacet* pLacet)
{
    int size = 0;
    for (Ligne* p = pLacet->pFirst; p != nullptr; p = p->pNext) {
        ++size;
    }
    return size;
}
