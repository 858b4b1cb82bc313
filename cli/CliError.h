// Errors of vorn-cli that are not usage errors: the input itself is wrong
// (a length that is not a number, a chain too big to walk, ...). main prints
// the message on one line of standard error and exits with kExitBadInput.
#pragma once

#include <stdexcept>
#include <string>

namespace vorn::cli {

inline constexpr int kExitUsage = 1;
inline constexpr int kExitBadInput = 2;

class BadInput : public std::runtime_error {
public:
    explicit BadInput(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace vorn::cli
