// vorn.random_loop: vorn-cli random's two methods, the editor's random walk
// and the boundary of a random polyomino.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

namespace vorn::python {

class Loop;

std::shared_ptr<Loop> RandomLoop(const pybind11::handle& n, const std::string& method,
                                 const pybind11::handle& seed, const pybind11::handle& threads);

// vorn-cli random's bounds on the walk's segments: the editor's dialog asks
// for at least 4, and beyond 500 an attempt that meets no dead end takes
// minutes to come by.
inline constexpr long long kMinWalkSegments = 4;
inline constexpr long long kMaxWalkSegments = 500;

}  // namespace vorn::python
