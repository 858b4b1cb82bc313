/*
 * Builds a loop from its segment lengths by way of a temporary Lacet: the chain is closed there,
 * read back as plain lengths, and walked for its points, hits and validity. ToLacet goes the other
 * way and restores the marks of the closing segments.
 */
#include "python/Loop.h"

#include <pybind11/pybind11.h>

#include <string>

#include "loop/Chain.h"
#include "loop/Lacet.h"

namespace vorn::python {

Loop::Loop(const std::vector<int>& lengths)
{
    // As vorn-cli: a chain that the point list could never hold is refused
    // before its segments are made, and before the closing adds to it.
    if (CountLatticePoints(lengths) > kMaxLatticePoints) {
        throw pybind11::value_error("the chain has more than " + std::to_string(kMaxLatticePoints) +
                                    " lattice points");
    }
    Lacet lacet;
    ReplaceChain(lacet, lengths);
    AutoEnd(&lacet);

    lengths_ = ChainLengths(lacet);
    for (const Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext) {
        closing_ += l->AutoAdded ? 1 : 0;
    }
    // Even segments are horizontal, odd ones vertical: 2, 2, -2, -2 sums to 0 in both directions,
    // hence a closed loop.
    for (std::size_t k = 0; k < lengths_.size(); ++k) {
        ((k % 2) == 0 ? endX_ : endY_) += lengths_[k];
    }

    std::vector<std::size_t> hits;
    // The limit can be met here although the first check passed, since the closing may have added
    // points.
    switch (ListLatticePoints(lengths_, points_, hits, valid_)) {
        case WalkStatus::Ok:
            break;
        case WalkStatus::TooManyPoints:
            throw pybind11::value_error("the closed chain has more than " +
                                        std::to_string(kMaxLatticePoints) + " lattice points");
        case WalkStatus::CoordinateOverflow:
            throw pybind11::value_error("the chain leaves the 32-bit coordinate range");
    }
    hits_.assign(hits.begin(), hits.end());
}

std::unique_ptr<Lacet> Loop::ToLacet() const
{
    auto lacet = std::make_unique<Lacet>();
    ReplaceChain(*lacet, lengths_);
    std::size_t k = 0;
    // The closing segments are the last: with 4 segments and 1 of them added, index 3 alone is
    // marked.
    const std::size_t firstClosing = lengths_.size() - closing_;
    for (Ligne* l = lacet->pFirst; l != nullptr; l = l->pNext, ++k) {
        l->AutoAdded = k >= firstClosing;
    }
    return lacet;
}

}  // namespace vorn::python
