/*
 * Turns a list of lengths into a loop's linked segments, and walks those links to read the lengths
 * back.
 */
#include "loop/Chain.h"

#include "loop/Lacet.h"

namespace vorn {

void ReplaceChain(Lacet& lacet, const std::vector<int>& lengths, bool createWindows,
                  const SegmentWatch& watch)
{
    // Runs even when `lengths` is empty; nothing is then added.
    DestroyLacet(&lacet);
    Ligne* previous = nullptr;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        if (watch) {
            watch(k, nullptr);
        }
        Ligne* l = new Ligne(&lacet, previous, nullptr, lengths[k]);
        if (previous == nullptr) {
            lacet.pFirst = l;
        }
        // Both ends are current before the window is made and `watch` sees the segment.
        lacet.pLast = l;
        if (createWindows) {
            l->CreateLigneWindow();
        }
        if (watch) {
            watch(k, l);
        }
        previous = l;
    }
}

std::vector<int> ChainLengths(const Lacet& lacet)
{
    std::vector<int> lengths;
    for (const Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext) {
        lengths.push_back(l->Length);
    }
    return lengths;
}

}  // namespace vorn
