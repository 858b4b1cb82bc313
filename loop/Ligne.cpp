#include "loop/Lacet.h"
#include "loop/Trace.h"

#include <ostream>

namespace {

// One step towards zero, except that a unit length stays; 0 becomes 1.
void StepTowardsZero(Ligne* ligne)
{
    if (ligne->Length == 1 || ligne->Length == -1) {
        return;
    }
    if (ligne->Length > 0) {
        ligne->Length -= 1;
    } else {
        ligne->Length += 1;
    }
}

}  // namespace

Ligne::Ligne(Lacet* owner)
    : pPrev(nullptr),
      pNext(nullptr),
      pLacet(owner),
      hWnd(nullptr),
      AutoAdded(false),
      Collapsed(false),
      Length(1)
{
}

Ligne::Ligne(Lacet* owner, Ligne* prev, Ligne* next, int length)
    : pPrev(nullptr),
      pNext(nullptr),
      pLacet(nullptr),
      hWnd(nullptr),
      AutoAdded(false),
      Collapsed(false),
      Length(1)
{
    Trace() << "Ligne::Ligne(Lacet*, Ligne*, Ligne*, int)" << std::endl;
    Trace() << static_cast<const void*>(owner) << " " << static_cast<const void*>(prev) << " "
            << static_cast<const void*>(next) << " " << length << std::endl;
    pLacet = owner;
    pPrev = prev;
    if (prev != nullptr) {
        prev->pNext = this;
    }
    pNext = next;
    if (next != nullptr) {
        next->pPrev = this;
    }
    hWnd = nullptr;
    Length = length == 0 ? 1 : length;
    AutoAdded = false;
    Collapsed = false;
}

Ligne::~Ligne()
{
    // Forget being the active segment before the window goes: its death may
    // hand the focus to the document window, whose focus handling starts from
    // the active segment.
    // Nor may the list of segments that hit keep pointing at it until the
    // next update rebuilds it.
    if (pLacet != nullptr) {
        if (pLacet->pActive == this) {
            pLacet->pActive = nullptr;
        }
        pLacet->ListLigne.remove(this);
    }
    if (hWnd != nullptr) {
        HWND window = hWnd;
        hWnd = nullptr;
        DestroyWindow(window);
    }
}

Lacet* Ligne::LacetOwner()
{
    return pLacet;
}

void Ligne::Ajouter()
{
    Lacet* lacet = pLacet;
    vorn::EditRecord record(*lacet, vorn::EditKind::Insert);
    if (this == lacet->pLast) {
        Ligne* t2 = new Ligne(lacet, this, nullptr, 1);
        lacet->SetLast(t2);
        new Ligne(lacet, this, t2, 1);
    } else {
        Ligne* n = pNext;
        Ligne* a = new Ligne(lacet, this, n, Length > 0 ? 1 : -1);
        StepTowardsZero(this);
        StepTowardsZero(n);
        new Ligne(lacet, this, a, n->Length > 0 ? 1 : -1);
    }
    lacet->UpDateLacet();
}

void Ligne::Supprimer()
{
    Lacet* lacet = pLacet;
    // Stores the step once this segment is gone, the focus moved on and the
    // loop updated.
    vorn::EditRecord record(*lacet, vorn::EditKind::Remove);
    Ligne* p = pPrev;
    Ligne* n = pNext;

    if (p == nullptr && n == nullptr) {
        lacet->pFirst = nullptr;
        lacet->pLast = nullptr;
        lacet->pActive = nullptr;
    } else if (p == nullptr) {
        n->pPrev = nullptr;
        lacet->pFirst = n;
        vorn::FocusLigne(n);
    } else if (n == nullptr) {
        lacet->pLast = p;
        p->pNext = nullptr;
        vorn::FocusLigne(p);
    } else {
        Ligne* m = n->pNext;
        if (m != nullptr) {
            m->pPrev = p;
        } else {
            lacet->pLast = p;
        }
        p->pNext = m;
        p->Length = vorn::AddSaturated(p->Length, n->Length);
        vorn::FocusLigne(p);
        // The focus went to P, or on past it when P is collapsed; should it
        // have stayed on N's window, N's destructor hands it to the document
        // window and clears pActive first.
        delete n;
    }

    // Unlinked, this segment must not stay active whatever the focus did.
    if (lacet->pActive == this) {
        lacet->pActive = nullptr;
    }
    lacet->UpDateLacet();
    delete this;
}
