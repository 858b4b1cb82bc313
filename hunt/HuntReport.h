// The report of a hunt: what was hunted (the plan), and for each number of
// segments N the counts, the histogram of the squares of the valid loops and
// the record holders (the K loops with the fewest squares, the K with the
// most, the loop with the most squares per lattice point). Reports of the
// shards of one hunt add up to the report of the whole hunt: every count is
// a sum, and each shard's record lists hold every record holder of the
// whole hunt that the shard drew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorn::hunt {

enum class Method { Walk, Polyomino };

// "walk" or "polyomino".
const char* MethodName(Method method);
std::optional<Method> MethodNamed(const std::string& name);

// What makes reports parts of one hunt.
struct HuntPlan {
    Method method = Method::Walk;
    std::uint32_t seed = 0;
    // Every N of the hunt, in the order hunted, and as the user wrote them
    // ("1000", "100:1000:100").
    std::vector<int> segments;
    std::string segmentsText;
    // Loops of each N, all shards together.
    std::uint64_t loops = 0;
    unsigned keepFewest = 0;
    unsigned keepMost = 0;
    // The bound on a loop's list of squares when the hunt set one (0: each
    // machine's own default); loops past it are counted as cut.
    std::size_t maxSquares = 0;

    // Loops of the whole hunt: loops for every N. Empty when that would not
    // fit in 64 bits.
    std::optional<std::uint64_t> TotalLoops() const;
    bool SameHunt(const HuntPlan& other) const;
};

// One loop of the hunt, as a record holder.
struct LoopRecord {
    std::uint64_t index = 0;  // the loop's index among the loops of its N
    std::uint64_t seed = 0;   // the seed it was made from
    std::uint64_t squares = 0;
    std::uint64_t points = 0;  // its distinct lattice points
    std::string file;          // where it was saved, relative to the folder; empty: not saved

    bool operator==(const LoopRecord& other) const;
};

// Record orders: fewest squares first, or most first; ties go to the lower
// index. The best ratio of squares to points: greatest first, ties to the
// lower index. Each compares exactly (no floating point).
bool FewerSquares(const LoopRecord& a, const LoopRecord& b);
bool MoreSquares(const LoopRecord& a, const LoopRecord& b);
bool HigherRatio(const LoopRecord& a, const LoopRecord& b);

// Keeps the best `keep` records of `list` plus `record`, in order. Answers
// whether `record` is among them; `dropped` gets the ones that fell out.
bool KeepBest(std::vector<LoopRecord>& list, const LoopRecord& record, std::size_t keep,
              bool (*better)(const LoopRecord&, const LoopRecord&),
              std::vector<LoopRecord>* dropped = nullptr);

// The file names of the record holders of N, inside the hunt's folder.
std::string FewestFileName(int segments, std::uint64_t index);
std::string MostFileName(int segments, std::uint64_t index);
std::string RatioFileName(int segments, std::uint64_t index);

struct SegmentsReport {
    int segments = 0;
    std::uint64_t loops = 0;
    std::uint64_t closed = 0;
    std::uint64_t valid = 0;
    std::uint64_t squareFree = 0;
    // Square-free valid loops whose closing segment is too long for a loop
    // file (more than 127 units): counted, not saved.
    std::uint64_t unsaved = 0;
    // Valid loops whose list of squares stopped at the bound on squares:
    // counted as valid, but outside the histogram and the records.
    std::uint64_t cut = 0;
    // Number of squares of a valid loop -> how many valid loops have it.
    std::map<std::uint64_t, std::uint64_t> histogram;
    std::vector<LoopRecord> fewest;
    std::vector<LoopRecord> most;
    std::optional<LoopRecord> bestRatio;

    // Over the histogram; empty when it is. The median is the lower one:
    // the (n + 1) / 2-th smallest count.
    std::optional<std::uint64_t> Min() const;
    std::optional<std::uint64_t> Median() const;
    std::optional<std::uint64_t> Max() const;
};

struct HuntReport {
    HuntPlan plan;
    // This report's part of the hunt: shard I of M, the loops [first, end)
    // of the hunt's order (see HuntLoopAt). A merged report is shard 1 of 1
    // and says from how many shards it was made.
    std::uint64_t shard = 1;
    std::uint64_t shards = 1;
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    std::uint64_t mergedFrom = 0;  // 0: not merged
    bool complete = true;
    std::string stoppedBy;                   // "limit", "timeout" or "interrupt" when not complete
    std::vector<SegmentsReport> bySegments;  // one per plan.segments, in order

    // An empty report of the plan: a SegmentsReport for each N.
    static HuntReport Empty(const HuntPlan& plan);
    SegmentsReport* For(int segments);
};

// Adds the counts, histograms and record holders of `part` into `into`
// (which must be of the same plan): records kept to the plan's K.
void AddInto(HuntReport& into, const HuntReport& part);

// The loops of a hunt are taken in an order that deals every N out evenly,
// so that shards and workers get loops of every size alike: loop k of the
// hunt is loop k / |N| of the N of rank k % |N|.
struct HuntLoop {
    std::size_t rank;  // in plan.segments
    std::uint64_t index;
};
HuntLoop HuntLoopAt(const HuntPlan& plan, std::uint64_t k);

// The I-th (1-based) of M equal ranges of the indexes 0 .. count - 1.
void ShardRange(std::uint64_t count, std::uint64_t shard, std::uint64_t shards,
                std::uint64_t& first, std::uint64_t& end);

// A report that is not one, or shards that do not make one hunt: a message
// of one line.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const std::string& what) : std::runtime_error(what) {}
};

nlohmann::ordered_json ToJson(const HuntReport& report);
// Throws ReportError naming what is wrong.
HuntReport FromJson(const nlohmann::json& json);

// One report from the reports of the shards of one hunt, equal to the
// report of the same hunt run unsharded. Throws ReportError for reports of
// different hunts, or for shards missing or given twice (naming them).
// `names` names the reports in messages.
HuntReport MergeShards(const std::vector<HuntReport>& reports,
                       const std::vector<std::string>& names);

}  // namespace vorn::hunt
