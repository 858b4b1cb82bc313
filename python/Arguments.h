// The arguments of the module's functions, read from Python objects with the
// checks and the messages of vorn-cli's options: a value of the wrong kind
// is a TypeError, a whole number out of its range a ValueError, and either
// names the argument as Python spells it ("threads: 0 is below 1").
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn::python {

namespace py = pybind11;

// Signed segment lengths, first segment horizontal: any iterable of whole
// numbers (a list, a tuple, a NumPy array of integers), each in the 32-bit
// range. A string is refused (vorn-cli's "3,3,-3,-3" is not a sequence of
// numbers here), so is an empty sequence.
std::vector<int> ReadLengths(const py::handle& lengths);

// A whole number from `least` to `most`, or a TypeError / ValueError with
// vorn-cli's text ("'-1' is negative: give a whole number from 1 to 256",
// "300 is above 256"). Booleans are refused as not being counts.
std::uint64_t ReadWhole(const py::handle& value, const char* name, std::uint64_t least,
                        std::uint64_t most);

// The threads of a search or a walk: None takes VORN_THREADS when it is set
// (a ValueError when it holds anything but a count from 1 to 256), else 0,
// which lets the library choose from the processors the process may use.
unsigned ReadThreads(const py::handle& threads);

// The bound on a list of squares: None gives vorn-cli's default, as many
// squares as half the memory holds.
std::size_t ReadLimit(const py::handle& limit);

// A path as the operating system takes it (str, bytes or os.PathLike),
// encoded as Python encodes file names.
std::string ReadPath(const py::handle& path);

// "'text'" as a message shows an item: control characters as '?', cut at
// 40 characters.
std::string Quoted(const std::string& text);

}  // namespace vorn::python
