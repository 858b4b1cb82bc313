// The update of arbitrary chains: the lengths (and a tail of closing
// segments left by an earlier update) come from the bytes; after
// Lacet::UpDateLacet the closing must be what the closing rules give, and
// the lattice points, the segments that hit, the validity and the squares
// must be exactly what the literal walk and the literal search give. Every
// index of the fast search, on one thread or several, and a search stopped
// part way, must agree with it too.
//
// Input: one byte of options (bits 0-1: closing segments at the tail, bit 2:
// compare the search's variants), then lengths: a byte is a signed 8-bit
// length, except 0x80, which takes the next four bytes as a 32-bit length.
#include "fuzz/FuzzSupport.h"
#include "fuzz/UpdateBounds.h"
#include "loop/Chain.h"
#include "platform/headless/HeadlessHost.h"
#include "tests/support/ReferenceSquares.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

using vorn::fuzz::Broken;
using vorn::fuzz::Bytes;
using vorn::fuzz::CheckOrDie;

using vorn::fuzz::kFastPoints;
using vorn::fuzz::kReferencePoints;

namespace {

// The chain after the closing, from the user's run and the closing rules;
// false when a sum leaves the int range (the update saturates; only the
// shape is then checked).
bool ExpectedClosing(const std::vector<int>& chain, std::size_t userCount, std::vector<int>& out)
{
    out = chain;
    if (chain.size() <= 2) {
        return true;
    }
    long long H = 0;
    long long V = 0;
    bool horizontal = true;
    for (std::size_t k = 0; k < userCount; ++k) {
        long long& sum = horizontal ? H : V;
        sum += chain[k];
        // A walk that leaves the int range on the way is never walked (its
        // coordinates are refused); the closing then only keeps its shape.
        if (sum > INT_MAX || sum < -INT_MAX) {
            return false;
        }
        horizontal = !horizontal;
    }
    out.assign(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(userCount));
    if (!horizontal && V != 0 && H == 0) {
        out.push_back(static_cast<int>(-V));
    } else if (horizontal && H != 0 && V != 0) {
        out.push_back(static_cast<int>(-H));
        out.push_back(static_cast<int>(-V));
    } else if (userCount == 0) {
        // The closing never removes pFirst.
        out.push_back(chain[0]);
    }
    return true;
}

void SameSquares(const std::vector<CSQ>& expected, const std::vector<CSQ>& got, const char* what)
{
    if (expected.size() != got.size()) {
        Broken(std::string(what) + ": " + std::to_string(got.size()) + " squares instead of " +
               std::to_string(expected.size()));
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!vorn::reference::SameCornersInOrder(expected[i], got[i])) {
            Broken(std::string(what) + ": square " + std::to_string(i) + " differs");
        }
    }
}

void CompareVariants(const std::vector<CP>& points, const std::vector<CSQ>& expected, Bytes& in)
{
    const SearchIndex indexes[] = {SearchIndex::Automatic, SearchIndex::Vector,
                                   SearchIndex::VectorRanks, SearchIndex::Portable,
                                   SearchIndex::Hash};
    for (SearchIndex index : indexes) {
        SearchOptions options;
        options.index = index;
        options.threads = 1 + in.next() % 3;
        options.chunkPairs = in.next() % 64;
        std::vector<CSQ> squares{CSQ()};  // replaced, never appended to
        if (!MakeSquareList(points, squares, options)) {
            Broken("a search without progress callback stopped");
        }
        SameSquares(expected, squares, "search variant");
    }
    // Stopped after a few calls of the progress callback: what was found is
    // a leading part of the whole list, in order.
    SearchOptions options;
    options.threads = 1 + in.next() % 3;
    options.chunkPairs = 1 + in.next() % 32;
    int calls = 1 + in.next() % 8;
    options.progress = [&calls](std::size_t done, std::size_t total) {
        if (done > total) {
            Broken("progress past its total");
        }
        return --calls > 0;
    };
    std::vector<CSQ> part;
    const bool complete = MakeSquareList(points, part, options);
    if (part.size() > expected.size() || (complete && part.size() != expected.size())) {
        Broken("a stopped search found other squares");
    }
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (!vorn::reference::SameCornersInOrder(expected[i], part[i])) {
            Broken("a stopped search is not a leading part of the list");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static vorn::platform::headless::ScopedHeadlessHost* host = nullptr;
    if (host == nullptr) {
        vorn::fuzz::QuietProcess();
        host = new vorn::platform::headless::ScopedHeadlessHost(
            [](const std::string& what) { Broken("unanswered " + what); });
        vorn::SetSearchThreads(1);
        // The bound the editor's search has, its progress callback: a chain
        // that got past the checks below with more points than the fuzzer
        // may search is stopped at once rather than searched for hours.
        vorn::SetSearchProgress(
            [](std::size_t, std::size_t) { return vorn::ListPoints().size() <= kFastPoints; });
    }
    Bytes in(data, size);
    const std::uint8_t options = in.next();
    std::vector<int> chain;
    while (!in.empty() && chain.size() < 400) {
        const std::uint8_t b = in.next();
        chain.push_back(b == 0x80 ? static_cast<int>(in.next32())
                                  : static_cast<int>(static_cast<std::int8_t>(b)));
    }
    std::size_t autos = options & 3;
    if (autos > 2 || autos > chain.size()) {
        autos = 0;
    }
    const std::size_t userCount = chain.size() - autos;

    // Chains whose listing falls between the cheap ones and the walk's bound
    // would only measure the search; so would those that the closing makes
    // so (a chain beyond the bound whose last segment the closing drops, or
    // a small one that it closes with long segments).
    const std::uint64_t before = CountLatticePoints(chain);
    if (before > kFastPoints && before <= kMaxLatticePoints) {
        return 0;
    }
    std::vector<int> closed;
    if (ExpectedClosing(chain, userCount, closed)) {
        const std::uint64_t after = CountLatticePoints(closed);
        if (after > kFastPoints && after <= kMaxLatticePoints) {
            return 0;
        }
    }

    Lacet loop;
    vorn::ReplaceChain(loop, chain);
    std::size_t k = 0;
    for (Ligne* l = loop.pFirst; l != nullptr; l = l->pNext, ++k) {
        l->Length = chain[k];  // a merge can leave a real 0
        l->AutoAdded = k >= userCount;
    }
    loop.UpDateLacet();
    CheckOrDie(loop, false, "UpDateLacet");

    const std::vector<int> after = vorn::ChainLengths(loop);
    std::vector<int> expected;
    if (ExpectedClosing(chain, userCount, expected)) {
        if (after != expected) {
            Broken("the closing does not follow its rules");
        }
    } else if (after.size() < userCount ||
               !std::equal(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(userCount),
                           after.begin())) {
        Broken("the closing changed the user's segments");
    }

    const std::uint64_t count = CountLatticePoints(after);
    const std::vector<CP>& points = vorn::ListPoints();
    if (count > kMaxLatticePoints) {
        if (points.size() != 1 || loop.Valide || !loop.ListCarre.empty() ||
            vorn::LastWalkStatus() == WalkStatus::Ok) {
            Broken("a chain beyond the walk's bound was walked");
        }
        return 0;
    }
    if (vorn::LastWalkStatus() != WalkStatus::Ok || points.size() != count) {
        Broken("the walk listed " + std::to_string(points.size()) + " points instead of " +
               std::to_string(count));
    }
    if (count > kFastPoints) {
        return 0;  // the closing made it big: its search is not for here
    }
    if (count <= kReferencePoints) {
        std::vector<CP> refPoints;
        std::vector<std::size_t> refHits;
        bool refValid = false;
        vorn::reference::ReferenceListPoints(after, refPoints, refHits, refValid);
        if (refPoints != points) {
            Broken("the lattice points differ from the literal walk");
        }
        if (refValid != loop.Valide) {
            Broken("the validity differs from the literal walk");
        }
        std::vector<std::size_t> hits;
        std::size_t index = 0;
        for (const Ligne* l = loop.pFirst; l != nullptr; l = l->pNext, ++index) {
            for (const Ligne* h : loop.ListLigne) {
                if (h == l) {
                    hits.push_back(index);
                }
            }
        }
        if (hits != refHits) {
            Broken("the segments that hit differ from the literal walk");
        }
        std::vector<CSQ> refSquares;
        vorn::reference::ReferenceMakeSquareList(refPoints, refSquares);
        SameSquares(refSquares, loop.ListCarre.ToVector(), "the update");
    }
    if (options & 4) {
        const std::vector<CP> copy = points;
        const std::vector<CSQ> expectedSquares = loop.ListCarre.ToVector();
        // The variants' settings come from the same bytes, read again.
        Bytes settings(data, size);
        CompareVariants(copy, expectedSquares, settings);
    }
    return 0;
}
