// The name of a parameterised test's case: the `name` of its parameter, for
// INSTANTIATE_TEST_SUITE_P's last argument.
#pragma once

#include <string>

namespace vorn::test {

struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        return std::string(info.param.name);
    }
};

}  // namespace vorn::test
