// The "loop_or_lengths" argument of the module's functions: a vorn.Loop, or
// segment lengths that make one.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>

namespace vorn::python {

class Loop;

// The Loop itself when the argument is one, else null.
std::shared_ptr<Loop> LoopArgumentIfLoop(const pybind11::handle& argument);

// The Loop, or the loop of the lengths (as vorn.Loop(lengths) makes it).
std::shared_ptr<Loop> LoopArgument(const pybind11::handle& argument);

// vorn.Loop(lengths).
std::shared_ptr<Loop> MakeLoop(const pybind11::handle& lengths);

}  // namespace vorn::python
