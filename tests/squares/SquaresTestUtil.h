// Small helpers shared by the square tests.
#pragma once

#include <ostream>
#include <utility>
#include <vector>

#include "squares/CarreFunctions.h"

inline std::ostream& operator<<(std::ostream& os, const CP& p)
{
    return os << '(' << p.x << ", " << p.y << ')';
}

// Prints each corner through the operator for CP, which must be declared before this one.
inline std::ostream& operator<<(std::ostream& os, const CSQ& s)
{
    return os << '[' << s.A << ' ' << s.B << ' ' << s.C << ' ' << s.D << ']';
}

// Keeps the order given and any repeated points.
inline std::vector<CP> Pts(std::initializer_list<std::pair<int, int>> xy)
{
    std::vector<CP> out;
    for (const auto& [x, y] : xy) {
        out.emplace_back(x, y);
    }
    return out;
}

// Taking pairs lets a test write each corner as {x, y}. The corner order is kept, and
// SameSquareLists depends on it.
inline CSQ Sq(std::pair<int, int> a, std::pair<int, int> b, std::pair<int, int> c,
              std::pair<int, int> d)
{
    CSQ s;
    s.Set(CP(a.first, a.second), CP(b.first, b.second), CP(c.first, c.second),
          CP(d.first, d.second));
    return s;
}

// Corner by corner, in order; CSQ::operator== would accept any order.
inline ::testing::AssertionResult SameSquareLists(const std::vector<CSQ>& expected,
                                                  const std::vector<CSQ>& actual)
{
    // Compared first, so that the loop below can index both lists by one size without running past
    // the shorter.
    if (expected.size() != actual.size()) {
        return ::testing::AssertionFailure()
               << "expected " << expected.size() << " squares, got " << actual.size();
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const CSQ& e = expected[i];
        const CSQ& a = actual[i];
        // The position in the list counts as well: the same squares listed in another order fail
        // at the first index where they differ, and that index goes into the message.
        if (!(e.A == a.A && e.B == a.B && e.C == a.C && e.D == a.D)) {
            return ::testing::AssertionFailure()
                   << "square " << i << ": expected " << e << ", got " << a;
        }
    }
    return ::testing::AssertionSuccess();
}
