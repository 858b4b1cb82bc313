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

}  // namespace vorn::python
