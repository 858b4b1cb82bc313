// vorn.squares: the square search of a loop, its list handed to NumPy.
#pragma once

#include <pybind11/pybind11.h>

namespace vorn::python {

// The list of squares of the loop (or of the loop of the lengths) as a
// vorn.SquareArray: (m, 4) ranks into the list's table of points, or with
// `asCoords` (m, 4, 2) coordinates. `limit` and `threads` as the module's
// docstring says. The search runs without the GIL, and Ctrl+C stops it.
pybind11::object Squares(const pybind11::handle& loopOrLengths, const pybind11::handle& limit,
                         const pybind11::handle& threads, bool asCoords);

}  // namespace vorn::python
