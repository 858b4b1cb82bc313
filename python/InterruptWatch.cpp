/*
 * Polls for Python signals during work without the GIL, keeps the exception a handler raised, and
 * rethrows it once the work has returned.
 */
#include "python/InterruptWatch.h"

namespace vorn::python {

bool InterruptWatch::KeepGoing()
{
    if (error_) {
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) {
        return true;
    }
    next_ = now + kInterval;
    pybind11::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() != 0) {
        error_.emplace();
        return false;
    }
    return true;
}

void InterruptWatch::RaiseIfStopped()
{
    if (error_) {
        // Moved out and cleared before the throw, so that the exception is raised only once.
        pybind11::error_already_set error = std::move(*error_);
        error_.reset();
        throw error;
    }
}

}  // namespace vorn::python
