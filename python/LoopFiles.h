// vorn.load and vorn.save: loop files (.qv, one byte a segment) read and
// written by the editor's own code, their failures as Python exceptions.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>

namespace vorn::python {

class Loop;

// The loop of the file `path`, through the update as a loaded loop: the
// bytes decoded as the editor decodes them (bit 7 the sign, 0 becomes 1).
// OSError (errno, path) when the file cannot be read; ValueError when it is
// empty or holds a chain too big to walk.
std::shared_ptr<Loop> LoadLoop(const pybind11::handle& path);

// Saves through the editor's save, hence the program's one replace routine:
// the old file stays until the new bytes are complete on disk. A Loop is
// saved with its closing segments, a sequence of lengths as given.
// OSError (errno, path) when the file cannot be written; ValueError for a
// length that a byte cannot hold.
void SaveLoop(const pybind11::handle& path, const pybind11::handle& loopOrLengths);

// Raises OSError for the platform's error number `code` and `path` (the
// subclass that the errno gives, FileNotFoundError, PermissionError, ...).
[[noreturn]] void RaiseFileError(unsigned long code, const pybind11::handle& path);

}  // namespace vorn::python
