// The errors of vorn-cli and its exit codes. main prints an error's message
// on one line of standard error and exits with the error's code:
//   0  done, and the answer is complete;
//   1  a failure of the system: a file that cannot be read or written,
//      memory, a worker process of a hunt that died;
//   2  bad input: bad numbers, unknown options, a missing command or
//      option (the command line is input too), a loop that cannot be used;
//   3  done, but the answer is incomplete: the list of squares stopped at
//      its limit (--max-squares) or at --timeout;
//   128 + the signal (130 for SIGINT, 143 for SIGTERM): interrupted, after
//      what was known had been printed as incomplete.
#pragma once

#include <stdexcept>
#include <string>

namespace vorn::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitBadInput = 2;
inline constexpr int kExitIncomplete = 3;
inline constexpr int kExitSignalBase = 128;

// The input itself is wrong (a length that is not a number, a chain too big
// to walk, ...).
class BadInput : public std::runtime_error {
public:
    explicit BadInput(const std::string& what) : std::runtime_error(what) {}
};

// The input was fine, the system failed us (a file that cannot be written,
// a worker that died).
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace vorn::cli
