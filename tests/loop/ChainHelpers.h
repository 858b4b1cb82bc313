// Small helpers for the loop tests: build a chain from its lengths, with the
// trace silenced, and look at its segments.
#pragma once

#include "loop/Chain.h"
#include "loop/Lacet.h"
#include "tests/support/QuietTrace.h"

#include <string>
#include <vector>

namespace looptest {

// The chain of the given lengths, as they are (a 0 stays 0, as a merge can
// leave it); `autoFrom` marks the segments from that index on as closing
// ones (-1: none).
inline void Build(Lacet& lacet, const std::vector<int>& lengths, int autoFrom = -1)
{
    vorn::test::QuietTrace quiet;
    vorn::ReplaceChain(lacet, lengths);
    std::size_t i = 0;
    for (Ligne* ligne = lacet.pFirst; ligne != nullptr; ligne = ligne->pNext, ++i) {
        // The constructor turns 0 into 1.
        ligne->Length = lengths[i];
        ligne->AutoAdded = autoFrom >= 0 && static_cast<int>(i) >= autoFrom;
    }
}

inline std::vector<bool> AutoMarks(const Lacet& lacet)
{
    std::vector<bool> out;
    for (const Ligne* p = lacet.pFirst; p != nullptr; p = p->pNext) {
        out.push_back(p->AutoAdded);
    }
    return out;
}

inline Ligne* At(const Lacet& lacet, int index)
{
    Ligne* p = lacet.pFirst;
    for (int i = 0; i < index && p != nullptr; ++i) {
        p = p->pNext;
    }
    return p;
}

// Checks every link invariant of the chain; empty string when all hold.
inline std::string LinkProblems(const Lacet& lacet)
{
    if ((lacet.pFirst == nullptr) != (lacet.pLast == nullptr)) {
        return "pFirst and pLast disagree on emptiness";
    }
    if (lacet.pFirst == nullptr) {
        return lacet.pActive == nullptr ? "" : "pActive set in an empty loop";
    }
    if (lacet.pFirst->pPrev != nullptr) {
        return "pFirst has a pPrev";
    }
    bool activeFound = lacet.pActive == nullptr;
    const Ligne* last = nullptr;
    for (const Ligne* p = lacet.pFirst; p != nullptr; p = p->pNext) {
        if (p->pLacet != &lacet) {
            return "segment of another loop";
        }
        if (p->pPrev != last) {
            return "pPrev does not match";
        }
        if (p == lacet.pActive) {
            activeFound = true;
        }
        last = p;
    }
    if (last != lacet.pLast) {
        return "pLast is not the end of the chain";
    }
    return activeFound ? "" : "pActive is not in the chain";
}

}  // namespace looptest
