// The module's loop: a chain of segments after the editor's update, held as
// plain data so that NumPy can see it without a copy.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "squares/CarreFunctions.h"

class Lacet;

namespace vorn::python {

class Loop {
public:
    // The chain of `lengths` (first segment horizontal, positive lengths
    // right or up; a length of 0 becomes 1, as in a loaded file) through the
    // update that every loop of the editor goes through: the automatic
    // closing appends its segments where it can, then the chain is walked
    // for its lattice points, the segments that run into it and its
    // validity. The squares are searched when asked for (vorn.squares): a
    // loop of a hundred thousand segments is made in milliseconds, its list
    // of squares may take minutes. A ValueError, with vorn-cli's message,
    // for a chain too big to walk. The caller holds the ModelLock.
    explicit Loop(const std::vector<int>& lengths);

    // Every segment, the closing ones (always the last) included.
    const std::vector<int>& Lengths() const { return lengths_; }
    // How many of them the closing added.
    std::size_t Closing() const { return closing_; }
    std::int64_t EndX() const { return endX_; }
    std::int64_t EndY() const { return endY_; }
    bool Closed() const { return endX_ == 0 && endY_ == 0; }
    bool Valid() const { return valid_; }
    // The lattice points in walk order, as the update lists them: (0, 0),
    // then each segment's points after its start; repeats kept.
    const std::vector<CP>& Points() const { return points_; }
    // Indexes of the segments that run into the loop before them.
    const std::vector<std::int64_t>& Hits() const { return hits_; }

    // The seed of a random loop (vorn.random_loop), to have it again.
    std::optional<std::uint32_t> seed;

    // The chain as a Lacet, its closing segments marked as the closing's
    // own, for the loop files. The caller holds the ModelLock.
    std::unique_ptr<Lacet> ToLacet() const;

private:
    std::vector<int> lengths_;
    std::size_t closing_ = 0;
    std::int64_t endX_ = 0;
    std::int64_t endY_ = 0;
    bool valid_ = false;
    std::vector<CP> points_;
    std::vector<std::int64_t> hits_;
};

}  // namespace vorn::python
