// Ctrl+C during long work that runs without the GIL (the square search, the
// random walk, the polyomino's growth). Python's own SIGINT handler only
// notes the signal; the KeyboardInterrupt is raised where the interpreter
// looks, which it cannot do while we hold the thread. So the work's progress
// callback looks for it now and then: a few times a second, with the GIL
// taken for that moment only.
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <optional>

namespace vorn::python {

class InterruptWatch {
public:
    // From the progress callback, on the thread that called the module, the
    // GIL released: false once a signal handler has raised (the work then
    // stops as the library stops it for any answer false).
    bool KeepGoing();

    // With the GIL held, after the work: raises the exception that stopped
    // it (KeyboardInterrupt, or whatever a handler of the user's raised).
    void RaiseIfStopped();

    bool Stopped() const { return error_.has_value(); }

private:
    // Often enough that Ctrl+C takes effect well within a second, seldom
    // enough that the GIL costs the work nothing.
    static constexpr std::chrono::milliseconds kInterval{50};
    std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now() + kInterval;
    std::optional<pybind11::error_already_set> error_;
};

}  // namespace vorn::python
