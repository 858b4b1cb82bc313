#include "loop/Lacet.h"

namespace {

// Drops the last segment of the chain (never pFirst: callers make sure that
// one stays). Unlinked before it dies, and no longer active, so that the
// focus handling that its window's death may run sees a whole chain.
void RemoveLast(Lacet* pLacet, Ligne*& Tmp)
{
    Tmp = pLacet->pLast;
    pLacet->pLast = Tmp->pPrev;
    pLacet->pLast->pNext = nullptr;
    if (pLacet->pActive == Tmp) {
        pLacet->pActive = nullptr;
    }
    delete Tmp;
    Tmp = nullptr;
}

Ligne* Append(Lacet* pLacet, int length)
{
    Ligne* added = new Ligne(pLacet, pLacet->pLast, nullptr, length);
    pLacet->SetLast(added);
    return added;
}

}  // namespace

bool AutoEnd(Lacet* pLacet)
{
    static Ligne* Tmp;
    static int H;
    static int V;
    static bool Horizontal;

    if (GetLacetSize(pLacet) <= 2) {
        return true;
    }

    V = 0;
    H = 0;
    Horizontal = true;
    Tmp = pLacet->pFirst;
    while (Tmp != nullptr && !Tmp->AutoAdded) {
        if (Horizontal) {
            H = vorn::AddSaturated(H, Tmp->Length);
        } else {
            V = vorn::AddSaturated(V, Tmp->Length);
        }
        Horizontal = !Horizontal;
        Tmp = Tmp->pNext;
    }

    if (!Horizontal && V != 0 && H == 0) {
        // One closing segment, vertical.
        if (pLacet->pLast->pPrev != nullptr && pLacet->pLast->pPrev->AutoAdded) {
            RemoveLast(pLacet, Tmp);
        }
        if (pLacet->pLast->AutoAdded) {
            pLacet->pLast->Length = vorn::NegateSaturated(V);
        } else {
            Append(pLacet, vorn::NegateSaturated(V))->AutoAdded = true;
        }
        return true;
    }

    if (Horizontal && H != 0 && V != 0) {
        // Two closing segments, horizontal then vertical.
        Ligne* last = pLacet->pLast;
        if (last->AutoAdded && last->pPrev != nullptr && last->pPrev->AutoAdded) {
            last->pPrev->Length = vorn::NegateSaturated(H);
            last->Length = vorn::NegateSaturated(V);
        } else if (last->AutoAdded) {
            Ligne* added = Append(pLacet, 1);
            added->pPrev->Length = vorn::NegateSaturated(H);
            added->Length = vorn::NegateSaturated(V);
            added->AutoAdded = true;
        } else {
            Ligne* first = Append(pLacet, 1);
            first->Length = vorn::NegateSaturated(H);
            first->AutoAdded = true;
            Ligne* second = Append(pLacet, 1);
            second->Length = vorn::NegateSaturated(V);
            second->AutoAdded = true;
        }
        return true;
    }

    while (pLacet->pLast != pLacet->pFirst && pLacet->pLast->AutoAdded) {
        RemoveLast(pLacet, Tmp);
    }
    return true;
}
