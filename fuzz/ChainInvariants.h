// What must hold of every loop between two steps of the editor, whatever the
// user did: the chain linked both ways from pFirst to pLast, every segment
// owned by the loop, pActive in the chain or null, the closing segments only
// at the tail, and every segment window alive and pointing back at its
// segment. Shared by the fuzz targets and the reliability tests; each check
// answers the first broken rule in words, or an empty string.
#pragma once

#include "loop/Lacet.h"
#include "platform/win32.h"

#include <cstddef>
#include <set>
#include <sstream>
#include <string>

namespace vorn::invariants {

// `windows`: also check the segment windows (a loop shown in a document).
inline std::string CheckChain(const Lacet& loop, bool windows)
{
    std::ostringstream why;
    if ((loop.pFirst == nullptr) != (loop.pLast == nullptr)) {
        why << "pFirst " << loop.pFirst << " but pLast " << loop.pLast;
        return why.str();
    }
    if (loop.pFirst == nullptr) {
        if (loop.pActive != nullptr) {
            why << "empty chain with pActive " << loop.pActive;
        }
        return why.str();
    }
    if (loop.pFirst->pPrev != nullptr) {
        return "pFirst has a pPrev";
    }
    if (loop.pLast->pNext != nullptr) {
        return "pLast has a pNext";
    }
    // A chain longer than any file or random loop can make means a cycle.
    constexpr std::size_t kBound = std::size_t{1} << 24;
    std::size_t index = 0;
    std::size_t autoCount = 0;
    bool activeSeen = loop.pActive == nullptr;
    const Ligne* previous = nullptr;
    for (const Ligne* l = loop.pFirst; l != nullptr; previous = l, l = l->pNext, ++index) {
        if (index > kBound) {
            return "the chain does not end (a cycle)";
        }
        if (l->pPrev != previous) {
            why << "segment " << index << ": pPrev does not point at the segment before";
            return why.str();
        }
        if (l->pLacet != &loop) {
            why << "segment " << index << " belongs to another loop";
            return why.str();
        }
        if (l->AutoAdded) {
            ++autoCount;
        } else if (autoCount != 0) {
            why << "segment " << index << " is the user's but follows a closing segment";
            return why.str();
        }
        if (l == loop.pActive) {
            activeSeen = true;
        }
        if (windows && l->hWnd != nullptr) {
            if (!IsWindow(l->hWnd)) {
                why << "segment " << index << " keeps a dead window";
                return why.str();
            }
            if (reinterpret_cast<const Ligne*>(GetWindowLongPtrA(l->hWnd, GWL_USERDATA)) != l) {
                why << "segment " << index << ": its window points at another segment";
                return why.str();
            }
            if (GetParent(l->hWnd) != loop.HandleParent) {
                why << "segment " << index << ": its window is not a child of the document";
                return why.str();
            }
        }
    }
    if (previous != loop.pLast) {
        return "the walk from pFirst does not end at pLast";
    }
    if (!activeSeen) {
        return "pActive is not a segment of the chain";
    }
    if (autoCount > 2) {
        why << autoCount << " closing segments";
        return why.str();
    }
    if (windows && loop.HandleParent != nullptr && IsWindow(loop.HandleParent)) {
        // Every segment window of the document belongs to a segment of its
        // chain: none outlives its segment.
        std::set<HWND> owned;
        for (const Ligne* l = loop.pFirst; l != nullptr; l = l->pNext) {
            if (l->hWnd != nullptr) {
                owned.insert(l->hWnd);
            }
        }
        for (HWND c = GetWindow(loop.HandleParent, GW_CHILD); c != nullptr;
             c = GetWindow(c, GW_HWNDNEXT)) {
            const auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(c, GWL_WNDPROC));
            if (proc == ProcLigne && owned.count(c) == 0) {
                return "a segment window without a segment in the chain";
            }
        }
    }
    return {};
}

}  // namespace vorn::invariants
