// What hunt, hunt-merge and plot share: the text they print (one line per N,
// its counts, histogram and record holders as key=value words, for shells
// and awk), and the reading of a report file.
#pragma once

#include <iosfwd>
#include <string>

#include "hunt/HuntReport.h"

namespace vorn::cli {

void PrintHuntText(std::ostream& out, const hunt::HuntReport& report);

// The report in the JSON file `path`. Throws Failure when it cannot be read,
// BadInput when it is not a hunt report.
hunt::HuntReport ReadReportFile(const std::string& path);

}  // namespace vorn::cli
