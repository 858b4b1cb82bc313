// The vorn Python module: the editor's loop model, its square search and its
// loop files, called as they are (nothing of the model is written here).
// The package vorn (vorn/__init__.py) re-exports what this defines.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <string>

#include "diag/CLOG_Main.h"
#include "loop/LacetAleatoire.h"
#include "loop/Polyomino.h"
#include "loop/Trace.h"
#include "python/Corners.h"
#include "python/Loop.h"
#include "python/LoopArgument.h"
#include "python/LoopFiles.h"
#include "python/PointArrays.h"
#include "python/RandomLoop.h"
#include "python/Squares.h"

namespace py = pybind11;
using vorn::python::Loop;

namespace {

// A read-only 1-D view of one of the loop's own arrays.
template <class T>
py::array VectorView(const std::vector<T>& values, std::size_t first, const py::handle& owner)
{
    // `first` may equal the size, which gives an empty array; it must not exceed it, or the
    // unsigned difference would wrap round.
    const auto n = static_cast<py::ssize_t>(values.size() - first);
    // Passing `owner` as the base makes NumPy use the vector's memory instead of copying it, and
    // keeps the owning Python object alive as long as the array. That is sound because a Loop
    // never resizes its vectors after construction. An empty range has no element to point at, so
    // it gets an array of its own.
    py::array a = n == 0 ? py::array(py::array_t<T>(n))
                         : py::array(py::dtype::of<T>(), {n}, {static_cast<py::ssize_t>(sizeof(T))},
                                     values.data() + first, owner);
    // The points, hits and validity were worked out from the lengths once, in the constructor; a
    // write through a view would leave them contradicting each other.
    a.attr("setflags")(py::arg("write") = false);
    return a;
}

// Gives counts instead of contents, so that a loop of any size prints on one line. For the lengths
// 2, 2, -2, -2 it reports segments=4, closing=0, closed=True, valid=True and points=9. The truth
// values are spelled as Python spells them.
std::string Repr(const Loop& loop)
{
    return "Loop(segments=" + std::to_string(loop.Lengths().size()) +
           ", closing=" + std::to_string(loop.Closing()) +
           ", closed=" + (loop.Closed() ? "True" : "False") +
           ", valid=" + (loop.Valid() ? "True" : "False") +
           ", points=" + std::to_string(loop.Points().size()) +
           ", hits=" + std::to_string(loop.Hits().size()) + ")";
}

// The example can be checked by hand: the walk lists its start and then 2 points for each of 4
// segments, 9 in all, with (0, 0) first and last. The second square is the tilted one, on the
// midpoints of the four sides.
const char kModuleDoc[] = R"doc(
The engine of Vorn for scripts and notebooks: closed rectilinear loops on a
square lattice and every square, tilted or not, whose four corners are
lattice points of the loop.

A loop is a chain of segments given by their signed lengths: segment k is
horizontal for even k and vertical for odd k, positive lengths go right or
up, and the walk starts at (0, 0). Every loop goes through the update of the
editor and vorn-cli: the automatic closing appends one or two segments of
its own where they close the chain with a right angle at the start, then the
chain is walked for its lattice points, the segments that run into the part
before them, and its validity (closed, never touching itself).

    >>> import vorn
    >>> loop = vorn.Loop([2, 2, -2, -2])
    >>> loop.valid, len(loop.points)
    (True, 9)
    >>> vorn.squares(loop, as_coords=True).tolist()
    [[[0, 0], [2, 0], [2, 2], [0, 2]], [[1, 0], [2, 1], [1, 2], [0, 1]]]

Bad lengths and counts raise ValueError (TypeError for what is no whole
number) with vorn-cli's messages; files that cannot be read or written
raise OSError with the errno and the path.
)doc";

// The closing rule in numbers: 2, 2, -2 ends at (0, 2) and needs one vertical segment of -2, while
// 2, 2 ends at (2, 2) and needs a horizontal -2 and a vertical -2. The greatest number of points
// is written out in this text, whereas the constructor compares with kMaxLatticePoints, so a
// change of that constant has to be made here too.
const char kLoopDoc[] = R"doc(
Loop(lengths)

The chain of `lengths` after the editor's update.

lengths: the signed segment lengths, an iterable of whole numbers in the
    32-bit range (a list, a tuple, a NumPy integer array); segment k is
    horizontal for even k and vertical for odd k, positive lengths go
    right or up. A length of 0 becomes 1, as in a loaded loop file.

The automatic closing appends one vertical segment, or a horizontal and a
vertical one, where that closes the chain with a right angle at (0, 0);
`closing` holds the lengths it added, which are the last of `lengths`.
The squares are not searched here but by vorn.squares(loop), so a loop of a
hundred thousand segments is made in milliseconds.

Raises ValueError for an empty sequence, a length outside the 32-bit range
or a chain of more lattice points than a loop may have (33554432), and
TypeError for an item that is no whole number.

A Loop does not change; its arrays are read-only views of its own data.
)doc";

// The tilted square of the module's example shows the row rule: A = (1, 0) and B = (2, 1) give d =
// (1, 1) and r = (-1, 1), hence C = (1, 2) and D = (0, 1). That loop has 9 walk points but 8
// distinct ones, since the start comes twice, so ranks run from 0 to 7 and this row reads 1, 3, 5,
// 7.
const char kSquaresDoc[] = R"doc(
squares(loop_or_lengths, *, limit=None, threads=None, as_coords=False)

Every square whose four corners are lattice points of the loop, each once,
in the editor's order: a vorn.SquareArray (a NumPy array) of shape (m, 4)
and dtype uint32.

loop_or_lengths: a vorn.Loop, or the lengths that make one (as Loop(...)).
limit: the most squares listed, 1 or more; None lists as many as half the
    machine's memory holds (as vorn-cli does). A longer list stops at the
    limit, with `complete` False.
threads: threads of the search, 1 to 256; None takes the VORN_THREADS
    variable when set, else as many of the processors this process may run
    on as the loop's size pays for. The list is the same for any count.
as_coords: give the corners' coordinates instead, shape (m, 4, 2), int32.

Each row A, B, C, D is a square counterclockwise (y up): with d = B - A and
r = (-d.y, d.x), C = B + r and D = A + r. A is the corner that comes first
in the loop's walk, B the one after it counterclockwise; the rows are ordered
by the first position of A in loop.points, then of B.

The numbers in a row index the result's `points`: row r of `points` is the
r-th distinct lattice point of the loop in the order of its first position
in loop.points (loop.points repeats the points that the walk passes twice,
the start of a closed loop among them; `points` holds each once). So
`result.points[result]` gives the coordinates. `points` may be empty when
the list is.

The result also has `complete` (False when the list stopped at `limit`) and
`stopped_by` ("limit", or None). The ranks are those of the search's own
list, seen without a copy where the list is one block.

The search runs without the GIL: other Python threads go on meanwhile.
Ctrl+C stops it within a fraction of a second (KeyboardInterrupt); nothing
of the list is kept then.
)doc";

}  // namespace

// Runs when Python imports the module. The name has to match that of the extension file, because
// the import looks for an init function made from it. Trace and log are switched off before
// anything is bound, so no loop or file can be made through the module ahead of that.
PYBIND11_MODULE(_vorn, m)
{
    // The segment constructor and the random walk trace to standard output
    // in the editor; a script's output is its own. The file classes would
    // log to python3.log in the current folder.
    SetTraceEnabled(false);
    CLOG::DisableFile();

    m.doc() = kModuleDoc;
    // Each docstring begins with its call as Python writes it; pybind11's
    // own signature lines would name C++ types.
    py::options options;
    // The setting lasts as long as `options` lives, here to the end of the function, so it also
    // covers the class that BindCorners adds.
    options.disable_function_signatures();

    // The holder is a shared_ptr because MakeLoop returns one and LoopArgumentIfLoop casts back to
    // one: C++ code can then keep a Loop alive while it works without the GIL. The constructor is
    // a factory, so that the lengths are read and the ModelLock taken in the same way as for
    // lengths given directly to a function.
    py::class_<Loop, std::shared_ptr<Loop>>(m, "Loop", kLoopDoc)
        .def(py::init([](const py::handle& lengths) { return vorn::python::MakeLoop(lengths); }),
             py::arg("lengths"), "Loop(lengths): the chain of `lengths` after the editor's update.")
        .def_property_readonly(
            "lengths",
            [](const py::object& self) {
                // The getter takes the Python object, not a const Loop&, because the array needs
                // it as its owner: the array stays usable after the script has dropped the loop.
                return VectorView(self.cast<const Loop&>().Lengths(), 0, self);
            },
            "(n,) int32 array: every segment's length, the closing segments (the last) included.")
        .def_property_readonly(
            "closing",
            [](const py::object& self) {
                const Loop& loop = self.cast<const Loop&>();
                // The closing segments stand at the end: with 4 segments, 2 of them added, the
                // view starts at index 2. With none added it starts at the size and is empty.
                return VectorView(loop.Lengths(), loop.Lengths().size() - loop.Closing(), self);
            },
            "int32 array: the lengths that the automatic closing appended (zero, one or two), "
            "the last of `lengths`.")
        .def_property_readonly("closed", &Loop::Closed,
                               "Whether the walk ends at its start, (0, 0).")
        .def_property_readonly(
            "valid", &Loop::Valid,
            "Whether the loop is valid: closed, and no segment runs into a lattice point of the "
            "loop before it (only the last segment may come back to (0, 0)).")
        .def_property_readonly(
            "hits",
            [](const py::object& self) {
                // The dtype follows from the element type of Hits(), which Loop stores as
                // std::int64_t for this purpose, not as the std::size_t that the walk delivers.
                return VectorView(self.cast<const Loop&>().Hits(), 0, self);
            },
            "int64 array: the indexes of the segments that run into a lattice point of the "
            "loop before them (the segments the editor draws red), in chain order.")
        .def_property_readonly(
            "points",
            [](const py::object& self) {
                return vorn::python::PointArray(self.cast<const Loop&>().Points(), self, false);
            },
            "(n, 2) int32 array: the lattice points in walk order, (0, 0) first, then each "
            "segment's points after its start; a point passed twice is there twice. A view of "
            "the loop's own points, without a copy.")
        .def_property_readonly(
            "end", [](const Loop& loop) { return py::make_tuple(loop.EndX(), loop.EndY()); },
            "(x, y): where the walk ends.")
        .def_property_readonly(
            "seed",
            [](const Loop& loop) -> py::object {
                // Tests whether a seed is present, not its value, so seed 0 is returned as 0 and
                // not as None. Both branches need one common type, hence the py::object around the
                // int.
                return loop.seed ? py::object(py::int_(*loop.seed)) : py::none();
            },
            "The seed of a loop made by vorn.random_loop (the same seed gives the same loop); "
            "None for other loops.")
        .def("__len__", [](const Loop& loop) { return loop.Lengths().size(); })
        .def("__repr__", &Repr);

    // Loaded here so that a missing NumPy fails the import of the module, and not some later
    // access to an array property.
    py::module_::import("numpy");
    // The classes are the package's: vorn.Loop, not vorn._vorn.Loop.
    m.attr("Loop").attr("__module__") = "vorn";

    // Everything after kw_only has to be named: squares(loop, 100) is a TypeError, squares(loop,
    // limit=100) is not. The None defaults arrive as Python objects, which keeps "not given" apart
    // from any number.
    m.def("squares", &vorn::python::Squares, kSquaresDoc, py::arg("loop_or_lengths"), py::kw_only(),
          py::arg("limit") = py::none(), py::arg("threads") = py::none(),
          py::arg("as_coords") = false);

    // The bounds in the text are the library's.
    static const std::string randomLoopDoc = std::string(R"doc(
random_loop(n, *, method="walk", seed=None, threads=None)

A random loop of n segments, as vorn-cli random makes it, through the update
as every loop (the closing may add segments to a walk's).

n: the number of segments.
method: "walk", the editor's random walk, )doc") +
                                             std::to_string(vorn::kMinWalkSegments) + " to " +
                                             std::to_string(vorn::kMaxWalkSegments) +
                                             R"doc( segments, rarely closed
    and valid; or "polyomino", the boundary of a random polyomino without
    holes, always closed and valid without a closing segment, every segment
    at most 127 long, for every even n from 4 to )doc" +
                                             std::to_string(vorn::kMaxPolyominoSegments) + R"doc(.
seed: 0 to 4294967295; the same seed and method give the same loop on every
    machine. None takes the current time in seconds, as the editor; the
    loop's `seed` tells which.
threads: threads of the walk's attempts, 1 to 256 (None: VORN_THREADS, else
    the processors this process may run on); the loop is the same for any
    count. The polyomino grows on one thread.

Ctrl+C stops a long walk (KeyboardInterrupt). Raises ValueError, with
vorn-cli's messages, for a count the method does not make.
)doc";
    // Only n may be given by position; random_loop(50, "polyomino") is a TypeError. The seed
    // defaults to None because 0 is a seed like any other and could not stand for a missing one.
    m.def("random_loop", &vorn::python::RandomLoop, randomLoopDoc.c_str(), py::arg("n"),
          py::kw_only(), py::arg("method") = "walk", py::arg("seed") = py::none(),
          py::arg("threads") = py::none());

    // By the byte layout described here, 0x03 is a length of 3 and 0x83 one of -3. LoadLoop
    // constructs the Loop itself under the ModelLock it already holds; going through MakeLoop
    // would lock the same mutex twice and never return. A file longer than kCliLoopFileBytes is
    // also refused with a ValueError, before its bytes are read.
    m.def("load", &vorn::python::LoadLoop, R"doc(
load(path)

The loop of a loop file (.qv: one byte a segment, bit 7 the sign, bits 6 to
0 the length; 0 reads as 1), through the update as the editor opens one.

Raises OSError (FileNotFoundError, PermissionError, ...) with the errno and
the path when the file cannot be read, ValueError when it is empty.
)doc",
          py::arg("path"));

    // The two kinds of argument can give different files: a Loop made from 2, 2, -2 is written
    // with its closing segment, as 4 bytes, while the bare list is written as 3. The limit of 127
    // comes from the 7 bits that the sign leaves for the length.
    m.def("save", &vorn::python::SaveLoop, R"doc(
save(path, loop_or_lengths)

Writes a loop file (.qv) as the editor saves one: the new bytes take the old
file's place only once they are complete on disk (through a link, its final
target is written, with its mode kept), so a failed save leaves the old file
as it was.

loop_or_lengths: a vorn.Loop, saved with its closing segments, or a sequence
    of lengths, saved as given (as vorn-cli write does).

Raises ValueError for a length outside -127 to 127, which one byte cannot
hold, and OSError with the errno and the path when the file cannot be
written (a read-only file or folder, a missing folder, a full disk).
)doc",
          py::arg("path"), py::arg("loop_or_lengths"));

    // Has to come before the next line, which looks the class up in the module: a missing
    // attribute would raise and make the whole import fail.
    vorn::python::BindCorners(m);
    m.attr("Corners").attr("__module__") = "vorn";
    // Bound without a call guard that releases the GIL, because Corners needs it for reading its
    // arguments and releases it itself afterwards. The result is returned by value and moved into
    // a new Python object, whose corner list the `points` and `counts` arrays then view.
    m.def("corners", &vorn::python::Corners, R"doc(
corners(loop_or_lengths, *, threads=None)

The missing corners of the loop's half-squares, as vorn-cli corners lists
them: a vorn.Corners. A half-square is three corners of a square that are
lattice points of the loop; when the square's fourth corner is not a point
of the loop, that lattice point is a missing corner. Each is listed once,
ordered by y then x, with the number of half-squares it completes, and for a
valid loop whether it lies inside, and the sizes of the connected parts of
the inside and the outside corners.

threads: as for vorn.squares.
)doc",
          py::arg("loop_or_lengths"), py::kw_only(), py::arg("threads") = py::none());
}
