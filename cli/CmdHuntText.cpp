/*
 * Turns a hunt report into text and reads one back from a JSON file. The printing half writes one
 * line for each segment count of the report, and two small helpers see to it that a missing number
 * or an empty list still prints as a dash. The reading half goes from opening through a size
 * check, loading and parsing to the conversion into a report, and sorts what goes wrong into
 * Failure for reading and BadInput for content.
 */
#include "cli/CmdHuntText.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>

#include "cli/CliError.h"

namespace vorn::cli {
namespace {

std::string Optional(const std::optional<std::uint64_t>& value)
{
    return value ? std::to_string(*value) : std::string("-");
}

// squares:index,squares:index,...
std::string Records(const std::vector<hunt::LoopRecord>& list)
{
    // The comma goes in front of a record once the text holds something: records of 12 squares at
    // index 7 and 9 squares at index 40 give "12:7,9:40".
    std::string text;
    for (const hunt::LoopRecord& r : list) {
        text +=
            (text.empty() ? "" : ",") + std::to_string(r.squares) + ':' + std::to_string(r.index);
    }
    return text.empty() ? "-" : text;
}

}  // namespace

void PrintHuntText(std::ostream& out, const hunt::HuntReport& r)
{
    // Method, seed, shard and range belong to the whole report and are repeated on each line, so
    // that a line can be read without its neighbours.
    for (const hunt::SegmentsReport& s : r.bySegments) {
        out << "segments=" << s.segments << " method=" << hunt::MethodName(r.plan.method)
            << " seed=" << r.plan.seed << " shard=" << r.shard << '/' << r.shards
            << " first=" << r.first << " end=" << r.end << " loops=" << s.loops
            << " closed=" << s.closed << " valid=" << s.valid << " square_free=" << s.squareFree
            << " unsaved=" << s.unsaved << " cut=" << s.cut << " squares_min=" << Optional(s.Min())
            << " squares_median=" << Optional(s.Median()) << " squares_max=" << Optional(s.Max())
            << " histogram=";
        const char* comma = "";
        for (const auto& [squares, count] : s.histogram) {
            out << comma << squares << ':' << count;
            comma = ",";
        }
        if (s.histogram.empty()) {
            out << '-';
        }
        // A missing word means that the plan kept no such records; a dash means that it did, but
        // none was found.
        if (r.plan.keepFewest > 0) {
            out << " fewest=" << Records(s.fewest);
        }
        if (r.plan.keepMost > 0) {
            out << " most=" << Records(s.most);
        }
        // Squares, points and loop index, undivided: 12 squares on 40 points in loop 7 print as
        // 12/40:7.
        out << " max_ratio=";
        if (s.bestRatio) {
            out << s.bestRatio->squares << '/' << s.bestRatio->points << ':' << s.bestRatio->index;
        } else {
            out << '-';
        }
        out << " complete=" << (r.complete ? "yes" : "no");
        if (!r.complete) {
            out << " stopped_by=" << r.stoppedBy;
        }
        out << '\n';
    }
}

hunt::HuntReport ReadReportFile(const std::string& path)
{
    // Far more than the report of the biggest hunt takes (ten thousand N with
    // their histograms and records).
    constexpr std::streamoff kMostBytes = std::streamoff{1} << 30;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw Failure("cannot read " + path + ": " + std::strerror(errno));
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Tested before the contents are loaded, so that a huge file does not fill the memory first.
    if (size > kMostBytes) {
        throw BadInput(path + " is too big for a hunt report");
    }
    in.seekg(0);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        throw Failure("cannot read " + path);
    }
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception&) {
        throw BadInput(path + " is not a hunt report: not JSON");
    }
    try {
        return hunt::FromJson(json);
    } catch (const hunt::ReportError& e) {
        throw BadInput(path + ": " + e.what());
    }
}

}  // namespace vorn::cli
