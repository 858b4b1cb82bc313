/*
 * Converts Python arguments into plain C++ values and raises TypeError or ValueError, naming the
 * argument, before any work starts. Whole numbers pass through AsWhole, which settles the kind of
 * object, and are then narrowed and checked against a range. ReadThreads and ReadLimit deal with
 * None themselves and hand anything else to ReadWhole, so the range messages have one source. The
 * code calls into Python throughout and therefore needs the GIL; it keeps no state between calls.
 */
#include "python/Arguments.h"

#include <climits>
#include <cstdint>

#include "squares/SearchThreads.h"

namespace vorn::python {

std::string Quoted(const std::string& text)
{
    constexpr std::size_t kShown = 40;
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
        // Unsigned, because where char is signed a byte from 0x80 up would be negative, count as
        // below 0x20 and turn every non-ASCII letter into '?'.
        const auto c = static_cast<unsigned char>(text[i]);
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    return out + (text.size() > kShown ? "...'" : "'");
}

namespace {

std::string Shown(const py::handle& item)
{
    return Quoted(py::str(item).cast<std::string>());
}

// The whole number an object stands for (an int, a NumPy integer, anything
// with __index__), or empty for anything else. Floats are not whole numbers
// even when their value is: 3.0 may well be a result that was meant to be
// 2.9999.
std::optional<py::int_> AsWhole(const py::handle& item)
{
    PyObject* index = PyNumber_Index(item.ptr());
    if (index == nullptr) {
        // The failed call leaves a Python exception pending; it is dropped here because the
        // callers raise their own, which names the argument.
        PyErr_Clear();
        return std::nullopt;
    }
    // PyNumber_Index returns a new reference, which the py::int_ takes over without counting it
    // again.
    return py::reinterpret_steal<py::int_>(index);
}

// The value of a Python int as a long long; false when it does not fit.
bool ToLongLong(const py::int_& value, long long& out)
{
    // Too big a value only sets this flag to 1 or -1 and leaves no Python exception to clear.
    int overflow = 0;
    out = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    return overflow == 0;
}

}  // namespace

std::vector<int> ReadLengths(const py::handle& lengths)
{
    // Both are iterable, and bytes would even pass as lengths, since iterating them yields
    // integers.
    if (py::isinstance<py::str>(lengths) || py::isinstance<py::bytes>(lengths)) {
        throw py::type_error("lengths: give a sequence of whole numbers, not a string");
    }
    if (!py::hasattr(lengths, "__iter__")) {
        throw py::type_error("lengths: give a sequence of whole numbers, not " +
                             Quoted(py::str(py::type::handle_of(lengths)).cast<std::string>()));
    }
    std::vector<int> out;
    // Only saves reallocations: a generator has no __len__ and is read just the same.
    if (py::hasattr(lengths, "__len__")) {
        out.reserve(py::len(lengths));
    }
    for (const py::handle item : lengths) {
        const std::optional<py::int_> whole = AsWhole(item);
        // bool is a subclass of int, so AsWhole accepts True; it takes this second test to refuse
        // it.
        if (!whole || py::isinstance<py::bool_>(item)) {
            throw py::type_error("lengths: " + Shown(item) + " is not a whole number");
        }
        long long value = 0;
        // 2**70 already fails in ToLongLong; 2147483648 fits a long long and is caught by the
        // comparison with INT32_MAX.
        if (!ToLongLong(*whole, value) || value < INT32_MIN || value > INT32_MAX) {
            throw py::value_error("lengths: " + Shown(item) +
                                  " is outside the 32-bit range of a length");
        }
        out.push_back(static_cast<int>(value));
    }
    if (out.empty()) {
        throw py::value_error("lengths: the list of lengths is empty");
    }
    return out;
}

std::uint64_t ReadWhole(const py::handle& value, const char* name, std::uint64_t least,
                        std::uint64_t most)
{
    const std::string label = std::string(name) + ": ";
    const std::optional<py::int_> whole = AsWhole(value);
    if (!whole || py::isinstance<py::bool_>(value)) {
        throw py::type_error(label + Shown(value) + " is not a whole number from " +
                             std::to_string(least) + " to " + std::to_string(most));
    }
    // Tested before the conversion, which fails for negative numbers and for those too big alike;
    // after this a failure can only mean too big.
    if (PyObject_RichCompareBool(whole->ptr(), py::int_(0).ptr(), Py_LT) == 1) {
        throw py::value_error(label + Shown(value) + " is negative: give a whole number from " +
                              std::to_string(least) + " to " + std::to_string(most));
    }
    const unsigned long long v = PyLong_AsUnsignedLongLong(whole->ptr());
    // The error value equals 2^64 - 1, which is also a proper result, so only a pending exception
    // tells the two apart.
    if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        PyErr_Clear();
        throw py::value_error(label + Shown(value) + " is above " + std::to_string(most));
    }
    if (v < least) {
        throw py::value_error(label + std::to_string(v) + " is below " + std::to_string(least));
    }
    if (v > most) {
        throw py::value_error(label + std::to_string(v) + " is above " + std::to_string(most));
    }
    return v;
}

unsigned ReadThreads(const py::handle& threads)
{
    if (threads.is_none()) {
        std::string error;
        const std::optional<unsigned> fromEnvironment = vorn::ThreadsFromEnvironment(&error);
        if (!error.empty()) {
            throw py::value_error(error);
        }
        // 0 cannot come from an explicit argument, whose least value is 1, so it is free to mean
        // that no count was given.
        return fromEnvironment.value_or(0);
    }
    return static_cast<unsigned>(ReadWhole(threads, "threads", 1, vorn::kMaxThreadCount));
}

std::size_t ReadLimit(const py::handle& limit)
{
    if (limit.is_none()) {
        return vorn::SquaresInHalfTheMemory();
    }
    return static_cast<std::size_t>(ReadWhole(limit, "limit", 1, SIZE_MAX));
}

std::string ReadPath(const py::handle& path)
{
    // os.fsencode takes str, bytes and os.PathLike, and gives the bytes the
    // system calls see (undecodable names round-trip through surrogates).
    const py::object encoded = py::module_::import("os").attr("fsencode")(path);
    return encoded.cast<std::string>();
}

}  // namespace vorn::python
