/*
 * Runs the square search with the GIL released and gives its list to NumPy as ranks or as
 * coordinates. The list lives on the heap and passes to a capsule, the base of the arrays that
 * look into its memory, so it is freed after the last of them. Coordinates get memory of their
 * own, but the `points` attribute looks into the list in either case.
 */
#include "python/Squares.h"

#include <pybind11/numpy.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "python/Arguments.h"
#include "python/InterruptWatch.h"
#include "python/Loop.h"
#include "python/LoopArgument.h"
#include "python/PointArrays.h"
#include "squares/SquareList.h"

namespace vorn::python {

namespace py = pybind11;

namespace {

// The ranks of the list as one (m, 4) array. A list of one part is seen as
// it is, 16 bytes a square, held by `owner`; one of several parts (the
// threads' stretches) is joined into an array of NumPy's own.
py::array RankArray(const SquareList& list, const py::object& owner)
{
    const auto m = static_cast<py::ssize_t>(list.size());
    if (list.PartCount() == 1) {
        const std::span<const SquareRanks> part = list.Part(0);
        py::array view(py::dtype::of<std::uint32_t>(), {m, py::ssize_t{4}},
                       {static_cast<py::ssize_t>(sizeof(SquareRanks)),
                        static_cast<py::ssize_t>(sizeof(std::uint32_t))},
                       &part.data()->A, owner);
        return view;
    }
    py::array_t<std::uint32_t> joined({m, py::ssize_t{4}});
    // The rows are filled as SquareRanks, which fits only while the struct is exactly four 32-bit
    // numbers without padding.
    auto* out = reinterpret_cast<SquareRanks*>(joined.mutable_data());
    {
        py::gil_scoped_release release;
        for (std::size_t k = 0; k < list.PartCount(); ++k) {
            const std::span<const SquareRanks> part = list.Part(k);
            std::memcpy(out, part.data(), part.size_bytes());
            out += part.size();
        }
    }
    return joined;
}

// Every corner of the list as its point: (m, 4, 2).
py::array CoordArray(const SquareList& list)
{
    const auto m = static_cast<py::ssize_t>(list.size());
    py::array_t<std::int32_t> coords({m, py::ssize_t{4}, py::ssize_t{2}});
    std::int32_t* out = coords.mutable_data();
    {
        py::gil_scoped_release release;
        const CP* table = list.Points().data();
        for (std::size_t k = 0; k < list.PartCount(); ++k) {
            for (const SquareRanks& r : list.Part(k)) {
                // A rank is an index into the table: ranks 0, 3, 5, 7 write the x and y of points
                // 0, 3, 5 and 7, eight numbers in a row.
                for (const std::uint32_t rank : {r.A, r.B, r.C, r.D}) {
                    *out++ = table[rank].x;
                    *out++ = table[rank].y;
                }
            }
        }
    }
    return coords;
}

}  // namespace

py::object Squares(const py::handle& loopOrLengths, const py::handle& limit,
                   const py::handle& threads, bool asCoords)
{
    const std::shared_ptr<Loop> loop = LoopArgument(loopOrLengths);
    SearchOptions options;
    options.threads = ReadThreads(threads);
    options.maxSquares = ReadLimit(limit);
    // One block, which NumPy sees as it is.
    options.oneBlock = true;
    InterruptWatch watch;
    options.progress = [&watch](std::size_t, std::size_t) { return watch.KeepGoing(); };

    auto list = std::make_unique<SquareList>();
    bool complete = false;
    {
        py::gil_scoped_release release;
        complete = MakeSquareList(loop->Points(), *list, options);
    }
    // `stopped_by` below can only say None or "limit", so an interrupted search has to raise
    // before it is labelled.
    watch.RaiseIfStopped();

    // Stays good after release(): the ownership moves to the capsule, the object does not.
    const SquareList& squares = *list;
    const py::object owner =
        py::capsule(list.release(), [](void* p) { delete static_cast<SquareList*>(p); });
    py::array data = asCoords ? CoordArray(squares) : RankArray(squares, owner);
    // A plain ndarray takes no new attributes; the view as a Python subclass does, and it shares
    // the memory of `data`.
    const py::object result = data.attr("view")(py::module_::import("vorn").attr("SquareArray"));
    result.attr("complete") = complete;
    result.attr("stopped_by") = complete ? py::none() : py::object(py::str("limit"));
    result.attr("points") = PointArray(squares.Points(), owner, false);
    return result;
}

}  // namespace vorn::python
