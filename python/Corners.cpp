/*
 * Computes the missing corners of a loop and shows the result to Python as the class Corners. The
 * function reads its arguments with the GIL held, then searches and sorts the corners into inside
 * and outside without it, filling a CornersResult of plain C++ data. The bound properties read
 * that result later: points and counts are views into its corner list, while inside and components
 * are built anew at each access. The inside flags and the component sizes are filled only for a
 * valid loop, and the properties test `valid` before they use them.
 */
#include "python/Corners.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <memory>

#include "python/Arguments.h"
#include "python/Loop.h"
#include "python/LoopArgument.h"

namespace vorn::python {

namespace py = pybind11;

CornersResult Corners(const py::handle& loopOrLengths, const py::handle& threads)
{
    // Both arguments are read before the GIL is released, since reading them touches Python
    // objects and may raise. The shared pointer keeps the Loop's points alive during the search
    // even if other Python threads drop the object meanwhile.
    const std::shared_ptr<Loop> loop = LoopArgument(loopOrLengths);
    const unsigned count = ReadThreads(threads);
    CornersResult r;
    py::gil_scoped_release release;
    r.valid = loop->Valid();
    r.corners = FindMissingCorners(loop->Points(), count);
    // For a loop that is not valid the flags and both size lists stay empty.
    if (r.valid) {
        r.inside = InsideLoop(loop->Points(), r.corners);
        std::vector<bool> outside(r.inside.size());
        for (std::size_t i = 0; i < r.inside.size(); ++i) {
            // ComponentSizes takes a mask over the same corners, so the outside is the complement:
            // inside flags 1, 0, 1 give 0, 1, 0.
            outside[i] = !r.inside[i];
        }
        r.insideComponents = ComponentSizes(r.corners, r.inside);
        r.outsideComponents = ComponentSizes(r.corners, outside);
    }
    return r;
}

void BindCorners(py::module_& m)
{
    // No constructor is bound, so a script gets such an object only from a function that returns
    // one. The arrays below point into the object, which each of them keeps alive as its base.
    py::class_<CornersResult, std::shared_ptr<CornersResult>>(m, "Corners", R"doc(
The missing corners of a loop's half-squares, as vorn.corners finds them.

A half-square is three corners of a square that are lattice points of the
loop; when the fourth corner is not a point of the loop, that lattice point
is a missing corner. Each is listed once, ordered by y, then x.

Attributes:
    valid: whether the loop is valid (closed, never running into itself);
        only then are its corners inside or outside.
    points: (k, 2) int64 array, the corners' coordinates.
    counts: (k,) uint64 array, how many half-squares each corner completes.
    inside: (k,) bool array, whether each corner lies inside the loop;
        None for a loop that is not valid.
    components: for a valid loop, {"inside": [...], "outside": [...]}, the
        sizes of the 4-neighbour connected components of the inside and of
        the outside corners, largest first; None otherwise.
)doc")
        .def_property_readonly(
            "valid", [](const CornersResult& r) { return r.valid; },
            "Whether the loop is valid: closed and never running into itself.")
        .def_property_readonly(
            "points",
            [](const py::object& self) {
                const auto& r = self.cast<const CornersResult&>();
                const auto k = static_cast<py::ssize_t>(r.corners.size());
                // An empty vector has no first element whose address could be taken, so the empty
                // case returns a fresh array of shape (0, 2).
                if (k == 0) {
                    return py::array(py::array_t<std::int64_t>({k, py::ssize_t{2}}));
                }
                // A view without a copy: a row step is a whole MissingCorner, a column step one
                // std::int64_t. This holds only while y directly follows x in MissingCorner and
                // both are std::int64_t.
                py::array a(py::dtype::of<std::int64_t>(), {k, py::ssize_t{2}},
                            {static_cast<py::ssize_t>(sizeof(MissingCorner)),
                             static_cast<py::ssize_t>(sizeof(std::int64_t))},
                            &r.corners.data()->x, self);
                // The memory is the result's own corner list, shared by every array made from it,
                // so a write through one would change them all.
                a.attr("setflags")(py::arg("write") = false);
                return a;
            },
            "(k, 2) int64 array: the corners, ordered by y, then x.")
        .def_property_readonly(
            "counts",
            [](const py::object& self) {
                const auto& r = self.cast<const CornersResult&>();
                const auto k = static_cast<py::ssize_t>(r.corners.size());
                if (k == 0) {
                    return py::array(py::array_t<std::uint64_t>(k));
                }
                // One field seen through the whole list: the step skips the rest of each
                // MissingCorner, and halfSquares has to be 64 bits wide to match the dtype.
                py::array a(py::dtype::of<std::uint64_t>(), {k},
                            {static_cast<py::ssize_t>(sizeof(MissingCorner))},
                            &r.corners.data()->halfSquares, self);
                a.attr("setflags")(py::arg("write") = false);
                return a;
            },
            "(k,) uint64 array: how many half-squares each corner completes.")
        .def_property_readonly(
            "inside",
            [](const CornersResult& r) -> py::object {
                if (!r.valid) {
                    return py::none();
                }
                // std::vector<bool> has no addressable bool elements to view, so the flags are
                // copied. The array owns its copy and stays writable.
                py::array_t<bool> a(static_cast<py::ssize_t>(r.inside.size()));
                bool* out = a.mutable_data();
                for (std::size_t i = 0; i < r.inside.size(); ++i) {
                    out[i] = r.inside[i];
                }
                return a;
            },
            "(k,) bool array: whether each corner lies inside the loop; None when the loop is "
            "not valid.")
        .def_property_readonly(
            "components",
            [](const CornersResult& r) -> py::object {
                if (!r.valid) {
                    return py::none();
                }
                // The dict and its lists are copies made at each access; changing them leaves the
                // result as it was.
                py::dict d;
                d["inside"] = py::cast(r.insideComponents);
                d["outside"] = py::cast(r.outsideComponents);
                return d;
            },
            "For a valid loop, {'inside': [...], 'outside': [...]}: the sizes of the "
            "4-neighbour connected components of the inside and the outside corners, largest "
            "first; None otherwise.")
        .def("__len__", [](const CornersResult& r) { return r.corners.size(); })
        .def("__repr__", [](const CornersResult& r) {
            // Counted at each call. With 5 corners, 2 of them inside, the text is "Corners(5
            // corners, 2 inside, 3 outside)".
            std::size_t in = 0;
            for (const bool b : r.inside) {
                in += b ? 1 : 0;
            }
            std::string text = "Corners(" + std::to_string(r.corners.size()) + " corners";
            if (r.valid) {
                text += ", " + std::to_string(in) + " inside, " +
                        std::to_string(r.corners.size() - in) + " outside";
            } else {
                text += ", loop not valid";
            }
            return text + ")";
        });
}

}  // namespace vorn::python
