// vorn.corners: vorn-cli corners, the missing corners of a loop's
// half-squares.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <vector>

#include "squares/MissingCorners.h"

namespace vorn::python {

// What vorn.corners answers: the corners by y then x, with how many
// half-squares each completes; for a valid loop which lie inside and the
// sizes of the 4-neighbour components of either side, largest first.
struct CornersResult {
    bool valid = false;
    std::vector<MissingCorner> corners;
    std::vector<bool> inside;
    std::vector<std::size_t> insideComponents;
    std::vector<std::size_t> outsideComponents;
};

CornersResult Corners(const pybind11::handle& loopOrLengths, const pybind11::handle& threads);

// The Python class vorn.Corners over it.
void BindCorners(pybind11::module_& m);

}  // namespace vorn::python
