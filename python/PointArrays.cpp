/*
 * Hands a vector of lattice points to NumPy, without copying when the point's layout allows it.
 * The array then looks straight into the vector's storage, so the vector must not be resized while
 * the array is in use.
 */
#include "python/PointArrays.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace vorn::python {

namespace py = pybind11;

pybind11::array PointArray(const std::vector<CP>& points, const py::handle& owner, bool writeable)
{
    const auto n = static_cast<py::ssize_t>(points.size());
    py::array array;
    if constexpr (sizeof(CP) == 2 * sizeof(std::int32_t) && std::is_standard_layout_v<CP> &&
                  offsetof(CP, y) == sizeof(std::int32_t)) {
        // data() of an empty vector may be null, and the view below goes through it to reach a
        // member.
        if (n == 0) {
            array = py::array_t<std::int32_t>({n, py::ssize_t{2}});
        } else {
            array = py::array(py::dtype::of<std::int32_t>(), {n, py::ssize_t{2}},
                              {static_cast<py::ssize_t>(sizeof(CP)),
                               static_cast<py::ssize_t>(sizeof(std::int32_t))},
                              &points.data()->x, owner);
        }
    } else {
        py::array_t<std::int32_t> copy({n, py::ssize_t{2}});
        std::int32_t* out = copy.mutable_data();
        for (const CP& p : points) {
            *out++ = p.x;
            *out++ = p.y;
        }
        array = std::move(copy);
    }
    // pybind11 makes a view writeable when its base is not itself an array, so the flag has to be
    // cleared afterwards.
    if (!writeable) {
        array.attr("setflags")(py::arg("write") = false);
    }
    return array;
}

}  // namespace vorn::python
