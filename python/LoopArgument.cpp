/*
 * Gives the module's functions one way to accept a Loop or lengths: an existing Loop is shared,
 * not copied, and anything else is read as lengths and built under the ModelLock.
 */
#include "python/LoopArgument.h"

#include <vector>

#include "python/Arguments.h"
#include "python/Loop.h"
#include "python/ModelLock.h"

namespace vorn::python {

namespace py = pybind11;

std::shared_ptr<Loop> LoopArgumentIfLoop(const py::handle& argument)
{
    if (py::isinstance<Loop>(argument)) {
        return argument.cast<std::shared_ptr<Loop>>();
    }
    return nullptr;
}

std::shared_ptr<Loop> MakeLoop(const py::handle& lengths)
{
    // Read before locking: iterating may run Python code that calls this module again, and the
    // mutex cannot be taken twice by one thread.
    const std::vector<int> values = ReadLengths(lengths);
    ModelLock lock;
    return std::make_shared<Loop>(values);
}

std::shared_ptr<Loop> LoopArgument(const py::handle& argument)
{
    if (std::shared_ptr<Loop> loop = LoopArgumentIfLoop(argument)) {
        return loop;
    }
    return MakeLoop(argument);
}

}  // namespace vorn::python
