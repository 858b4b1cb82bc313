// Lattice points as NumPy arrays of shape (n, 2), int32: a view of the
// model's own points where their layout is two 32-bit numbers (it is), kept
// alive by `owner`.
#pragma once

#include <pybind11/numpy.h>

#include <vector>

#include "squares/CarreFunctions.h"

namespace vorn::python {

pybind11::array PointArray(const std::vector<CP>& points, const pybind11::handle& owner,
                           bool writeable);

}  // namespace vorn::python
