/*
 * Gathers the state of an updated loop into one report and prints it as text or JSON. MakeReport
 * walks the chain once and turns segment pointers into chain indexes; the printers then read the
 * report alone. The squares are not copied: the report points into the loop, which must outlive it
 * and stay unchanged until printing is done.
 */
#include "cli/LoopReport.h"

#include "cli/SquareStream.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <unordered_map>

namespace vorn::cli {

LoopReport MakeReport(const Lacet& lacet, const SearchOutcome& outcome)
{
    LoopReport r;
    r.complete = outcome.complete;
    r.stoppedBy = outcome.stoppedBy;
    // Maps each segment to its place in the chain, so that ListLigne, which holds pointers, can be
    // reported as numbers.
    std::unordered_map<const Ligne*, std::size_t> index;
    std::size_t k = 0;
    // Even places are horizontal and add to endX, odd ones are vertical and add to endY. Lengths
    // 2, 1, -2, -1 give 2 - 2 = 0 and 1 - 1 = 0, so the chain is closed.
    for (const Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext, ++k) {
        r.lengths.push_back(l->Length);
        r.autoAdded.push_back(l->AutoAdded);
        // The end in 64 bits: a chain can be reported even where it could
        // not be walked.
        ((k % 2) == 0 ? r.endX : r.endY) += l->Length;
        index.emplace(l, k);
    }
    r.closed = r.endX == 0 && r.endY == 0;
    r.valid = lacet.Valide;
    // The point list is shared between loops, so the report has to be made before another loop is
    // updated.
    r.points = vorn::ListPoints().size();
    for (const Ligne* l : lacet.ListLigne) {
        // at() throws for a segment that is not in the chain, where operator[] would quietly
        // report index 0.
        r.hits.push_back(index.at(l));
    }
    r.squares = &lacet.ListCarre;
    return r;
}

namespace {

// An empty list still prints its label and colon, so the number of lines stays the same.
template <class T>
void PrintList(std::ostream& out, const char* label, const std::vector<T>& items)
{
    out << label << ':';
    for (const T& item : items) {
        out << ' ' << item;
    }
    out << '\n';
}

const char* YesNo(bool b)
{
    return b ? "yes" : "no";
}

}  // namespace

void PrintInfo(std::ostream& out, const LoopReport& r)
{
    std::size_t closing = 0;
    for (bool a : r.autoAdded) {
        closing += a ? 1 : 0;
    }
    out << "segments: " << r.lengths.size() << '\n';
    out << "closing segments: " << closing << '\n';
    PrintList(out, "lengths", r.lengths);
    out << "end: " << r.endX << ' ' << r.endY << '\n';
    out << "closed: " << YesNo(r.closed) << '\n';
    out << "valid: " << YesNo(r.valid) << '\n';
    out << "lattice points: " << r.points << '\n';
    PrintList(out, "hits", r.hits);
    out << "squares: " << r.squares->size() << '\n';
}

void PrintSquares(std::ostream& out, const LoopReport& r)
{
    WriteSquareLines(out, *r.squares);
}

// Keys appear in the order they are set here, as ordered_json keeps insertion order. The key
// stopped_by is present only when the list of squares is incomplete.
void PrintJson(std::ostream& out, const LoopReport& r, bool withSquares)
{
    nlohmann::ordered_json j;
    j["lengths"] = r.lengths;
    j["auto_added"] = r.autoAdded;
    j["end"] = {r.endX, r.endY};
    j["closed"] = r.closed;
    j["valid"] = r.valid;
    j["points"] = r.points;
    j["hits"] = r.hits;
    j["square_count"] = r.squares->size();
    j["complete"] = r.complete;
    if (!r.complete) {
        j["stopped_by"] = r.stoppedBy;
    }
    if (!withSquares) {
        out << j.dump() << '\n';
        return;
    }
    // The squares come last and are streamed: the object is printed without
    // its closing brace, then the array, then the brace.
    std::string head = j.dump();
    // Removes the closing brace that dump() wrote. The object already has members, so the text
    // added next can start with a comma.
    head.pop_back();
    out << head << ",\"squares\":";
    WriteSquareArray(out, *r.squares);
    out << "}\n";
}

}  // namespace vorn::cli
