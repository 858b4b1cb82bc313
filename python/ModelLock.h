// The loop layer and the platform under it keep working values of their own
// (the closing's function-level statics, the trace, the message boxes' host),
// so one caller at a time may be inside them; the square search and the
// corners need no lock. Python threads call the module at will, and the
// random walk runs without the GIL, hence a lock of the module's own.
#pragma once

#include <pybind11/pybind11.h>

#include <mutex>

namespace vorn::python {

class ModelLock {
public:
    // Waits without the GIL: the thread that holds the lock may need the
    // GIL meanwhile (to look for Ctrl+C), and must not wait for us.
    ModelLock()
    {
        pybind11::gil_scoped_release release;
        lock_ = std::unique_lock<std::mutex>(Mutex());
    }
    ModelLock(const ModelLock&) = delete;
    ModelLock& operator=(const ModelLock&) = delete;

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    std::unique_lock<std::mutex> lock_;
};

}  // namespace vorn::python
