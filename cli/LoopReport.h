// What vorn-cli prints about a loop after its update, gathered once and
// printed as text or as JSON by every subcommand alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/SearchWatch.h"
#include "loop/Lacet.h"

namespace vorn::cli {

struct LoopReport {
    std::vector<int> lengths;
    std::vector<bool> autoAdded;
    std::int64_t endX = 0, endY = 0;
    bool closed = false;
    bool valid = false;
    std::size_t points = 0;
    std::vector<std::size_t> hits;  // chain indexes of the segments in ListLigne
    const SquareList* squares = nullptr;
    // Whether the list of squares is the whole list; when not, why it
    // stopped: "limit", "timeout" or "interrupt".
    bool complete = true;
    std::string stoppedBy;
};

// Reads the loop after its update (and the shared point list of that update),
// with what its search's watch said of the list.
LoopReport MakeReport(const Lacet& lacet, const SearchOutcome& outcome = {});

// The lines of `vorn-cli info`.
void PrintInfo(std::ostream& out, const LoopReport& report);
// One square per line: Ax Ay Bx By Cx Cy Dx Dy.
void PrintSquares(std::ostream& out, const LoopReport& report);
// One JSON object on one line; with the squares themselves when asked.
void PrintJson(std::ostream& out, const LoopReport& report, bool withSquares);

}  // namespace vorn::cli
