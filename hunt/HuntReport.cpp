/*
 * Computes, serialises and merges the statistics of a hunt. ToJson writes a report out; FromJson
 * reads one back, rebuilds the plan first and checks the shard range and the lists against it, so
 * what it returns fits its own plan. MergeShards takes such reports, proves that they cover one
 * hunt exactly once, then folds them one by one through AddInto into a report made by Empty.
 * AddInto relies on KeepBest and the three record orders, which need lists already sorted, and
 * pairs the entries of two reports by position, so the order of plan.segments matters throughout.
 */
#include "hunt/HuntReport.h"

#include <algorithm>
#include <set>

namespace vorn::hunt {

// These words are also what ToJson writes and MethodNamed accepts, so the two functions have to
// change together.
const char* MethodName(Method method)
{
    return method == Method::Polyomino ? "polyomino" : "walk";
}

// Matches exactly, case included; any other text gives an empty optional, which FromJson turns
// into an error.
std::optional<Method> MethodNamed(const std::string& name)
{
    if (name == "walk") {
        return Method::Walk;
    }
    if (name == "polyomino") {
        return Method::Polyomino;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> HuntPlan::TotalLoops() const
{
    const auto n = static_cast<std::uint64_t>(segments.size());
    // Dividing the limit tests for overflow before the product is formed. The test of n comes
    // first because a plan without segments would divide by zero; its total is 0.
    if (n != 0 && loops > UINT64_MAX / n) {
        return std::nullopt;
    }
    return n * loops;
}

// segmentsText is left out on purpose of the comparison's result: two spellings that yield the
// same N in the same order are one hunt. The order of segments does count, because HuntLoopAt
// deals the loops out by it.
bool HuntPlan::SameHunt(const HuntPlan& o) const
{
    return method == o.method && seed == o.seed && segments == o.segments && loops == o.loops &&
           keepFewest == o.keepFewest && keepMost == o.keepMost && maxSquares == o.maxSquares;
}

// The file takes part, so a saved loop and the same loop with no file name are unequal.
bool LoopRecord::operator==(const LoopRecord& o) const
{
    return index == o.index && seed == o.seed && squares == o.squares && points == o.points &&
           file == o.file;
}

// The tie on index makes this a strict order in which two different loops of one N never rank
// equal, so the records kept do not depend on the order in which shards are added.
bool FewerSquares(const LoopRecord& a, const LoopRecord& b)
{
    return a.squares != b.squares ? a.squares < b.squares : a.index < b.index;
}

bool MoreSquares(const LoopRecord& a, const LoopRecord& b)
{
    return a.squares != b.squares ? a.squares > b.squares : a.index < b.index;
}

bool HigherRatio(const LoopRecord& a, const LoopRecord& b)
{
    // a.squares / a.points against b.squares / b.points, crosswise in 128
    // bits: the same answer on every machine.
    using Wide = unsigned __int128;
    // With 7 squares on 3 points against 9 on 4, left is 7 * 4 = 28 and right is 9 * 3 = 27, so a
    // ranks higher. The product of two 64-bit numbers always fits in 128 bits.
    const Wide left = Wide(a.squares) * b.points;
    const Wide right = Wide(b.squares) * a.points;
    return left != right ? left > right : a.index < b.index;
}

// The list must already be sorted by better and hold no more than keep records: the last one is
// then the worst, and the binary search finds the right place. With keep 2 and squares 3 and 5 in
// a FewerSquares list, a record of 4 gives 3 and 4, and the 5 goes to dropped.
bool KeepBest(std::vector<LoopRecord>& list, const LoopRecord& record, std::size_t keep,
              bool (*better)(const LoopRecord&, const LoopRecord&),
              std::vector<LoopRecord>* dropped)
{
    // Must come first: with keep 0 and an empty list, the next test would call back() on nothing.
    if (keep == 0) {
        return false;
    }
    // A full list takes only a record strictly better than its last, so one that ranks equal to
    // the last is turned away.
    if (list.size() >= keep && !better(record, list.back())) {
        return false;
    }
    list.insert(std::upper_bound(list.begin(), list.end(), record, better), record);
    while (list.size() > keep) {
        if (dropped != nullptr) {
            dropped->push_back(list.back());
        }
        list.pop_back();
    }
    return true;
}

namespace {

// For example, kind "fewest", 100 segments and index 7 give "fewest-100-7.qv". The kind keeps
// apart the files of a loop that holds several records.
std::string RecordName(const char* kind, int segments, std::uint64_t index)
{
    return std::string(kind) + "-" + std::to_string(segments) + "-" + std::to_string(index) + ".qv";
}

}  // namespace

std::string FewestFileName(int segments, std::uint64_t index)
{
    return RecordName("fewest", segments, index);
}

std::string MostFileName(int segments, std::uint64_t index)
{
    return RecordName("most", segments, index);
}

std::string RatioFileName(int segments, std::uint64_t index)
{
    return RecordName("ratio", segments, index);
}

// The map is sorted by number of squares, so the first key is the smallest and, in Max, the last
// key the greatest.
std::optional<std::uint64_t> SegmentsReport::Min() const
{
    if (histogram.empty()) {
        return std::nullopt;
    }
    return histogram.begin()->first;
}

std::optional<std::uint64_t> SegmentsReport::Max() const
{
    if (histogram.empty()) {
        return std::nullopt;
    }
    return histogram.rbegin()->first;
}

std::optional<std::uint64_t> SegmentsReport::Median() const
{
    std::uint64_t total = 0;
    for (const auto& entry : histogram) {
        total += entry.second;
    }
    if (total == 0) {
        return std::nullopt;
    }
    // Half the total rounded up, written without total + 1 so that it cannot overflow. For the
    // histogram {3: 2, 5: 1, 9: 1} the total is 4 and the rank 2, which the first bin already
    // reaches, so the median is 3.
    const std::uint64_t rank = total / 2 + total % 2;
    std::uint64_t seen = 0;
    for (const auto& [squares, count] : histogram) {
        seen += count;
        if (seen >= rank) {
            return squares;
        }
    }
    // The loop has returned by now, since after the last bin seen equals total, which is at least
    // rank; this only gives the function a value on every path.
    return histogram.rbegin()->first;
}

// Entries follow plan.segments one for one, which AddInto and the JSON form depend on. The range
// stays [0, 0) until the caller sets it.
HuntReport HuntReport::Empty(const HuntPlan& plan)
{
    HuntReport r;
    r.plan = plan;
    for (int n : plan.segments) {
        SegmentsReport s;
        s.segments = n;
        r.bySegments.push_back(std::move(s));
    }
    return r;
}

// A linear search that gives the first match, or null for an N outside the report. The pointer
// leads into bySegments, so adding entries there can invalidate it.
SegmentsReport* HuntReport::For(int segments)
{
    for (SegmentsReport& s : bySegments) {
        if (s.segments == segments) {
            return &s;
        }
    }
    return nullptr;
}

// The two reports must be different objects, because the lists of part are walked while those of
// into change.
void AddInto(HuntReport& into, const HuntReport& part)
{
    for (std::size_t k = 0; k < into.bySegments.size() && k < part.bySegments.size(); ++k) {
        SegmentsReport& a = into.bySegments[k];
        const SegmentsReport& b = part.bySegments[k];
        a.loops += b.loops;
        a.closed += b.closed;
        a.valid += b.valid;
        a.squareFree += b.squareFree;
        a.unsaved += b.unsaved;
        a.cut += b.cut;
        for (const auto& [squares, count] : b.histogram) {
            a.histogram[squares] += count;
        }
        for (const LoopRecord& r : b.fewest) {
            // No dropped list is passed, so records that fall out are simply forgotten; no file is
            // touched here.
            KeepBest(a.fewest, r, into.plan.keepFewest, FewerSquares);
        }
        for (const LoopRecord& r : b.most) {
            KeepBest(a.most, r, into.plan.keepMost, MoreSquares);
        }
        // HigherRatio may be asked only when both sides have a record; otherwise the one that
        // exists is taken as it is.
        if (b.bestRatio && (!a.bestRatio || HigherRatio(*b.bestRatio, *a.bestRatio))) {
            a.bestRatio = b.bestRatio;
        }
    }
    // One incomplete part makes the sum incomplete, and the first such part gives the reason;
    // later ones do not overwrite it.
    if (!part.complete && into.complete) {
        into.complete = false;
        into.stoppedBy = part.stoppedBy;
    }
}

// With three N, loop 7 has rank 7 % 3 = 1 and index 7 / 3 = 2: the third loop of the second N. The
// plan must have at least one N, or this divides by zero.
HuntLoop HuntLoopAt(const HuntPlan& plan, std::uint64_t k)
{
    const auto n = static_cast<std::uint64_t>(plan.segments.size());
    return HuntLoop{static_cast<std::size_t>(k % n), k / n};
}

// Each end is computed by the same formula as the next shard's first, so the ranges meet without
// gap or overlap. Ten loops in 3 shards give [0, 3), [3, 6) and [6, 10). The shard must lie
// between 1 and shards; with more shards than loops some ranges are empty.
void ShardRange(std::uint64_t count, std::uint64_t shard, std::uint64_t shards,
                std::uint64_t& first, std::uint64_t& end)
{
    using Wide = unsigned __int128;
    // The product is taken in 128 bits because count * shard can exceed 64 bits even though the
    // quotient fits.
    first = static_cast<std::uint64_t>(Wide(count) * (shard - 1) / shards);
    end = static_cast<std::uint64_t>(Wide(count) * shard / shards);
}

namespace {

using Json = nlohmann::ordered_json;

Json OptionalJson(const std::optional<std::uint64_t>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json RecordJson(const LoopRecord& r)
{
    Json j;
    j["index"] = r.index;
    j["seed"] = r.seed;
    j["squares"] = r.squares;
    j["points"] = r.points;
    // An unsaved record is written as null, which RecordFrom turns back into an empty name.
    j["file"] = r.file.empty() ? Json(nullptr) : Json(r.file);
    return j;
}

Json RecordsJson(const std::vector<LoopRecord>& list)
{
    Json a = Json::array();
    for (const LoopRecord& r : list) {
        a.push_back(RecordJson(r));
    }
    return a;
}

// Being noreturn, it lets the readers below go on after a failed check as if the value were good,
// with no return of their own.
[[noreturn]] void Bad(const std::string& what)
{
    throw ReportError("not a hunt report: " + what);
}

// Accepts a non-negative number stored as signed too, as in a JSON value built from ints. The
// unsigned test comes first, so that values above the signed range are not converted to a negative
// number.
bool IsCount(const nlohmann::json& v)
{
    return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
}

// Checks before it reads, so that a missing key or a value that is no object ends in a ReportError
// rather than the library's own exception. The reference points into j, which must outlive it.
const nlohmann::json& Field(const nlohmann::json& j, const char* key)
{
    if (!j.is_object() || !j.contains(key)) {
        Bad(std::string("no \"") + key + "\"");
    }
    return j.at(key);
}

std::uint64_t Count(const nlohmann::json& j, const char* key)
{
    const nlohmann::json& v = Field(j, key);
    if (!IsCount(v)) {
        Bad(std::string("\"") + key + "\" is not a count");
    }
    return v.get<std::uint64_t>();
}

std::string Text(const nlohmann::json& j, const char* key)
{
    const nlohmann::json& v = Field(j, key);
    if (!v.is_string()) {
        Bad(std::string("\"") + key + "\" is not a text");
    }
    return v.get<std::string>();
}

LoopRecord RecordFrom(const nlohmann::json& j)
{
    LoopRecord r;
    r.index = Count(j, "index");
    r.seed = Count(j, "seed");
    r.squares = Count(j, "squares");
    r.points = Count(j, "points");
    const nlohmann::json& file = Field(j, "file");
    if (!file.is_null() && !file.is_string()) {
        Bad("a record's \"file\" is not a text");
    }
    r.file = file.is_null() ? std::string() : file.get<std::string>();
    return r;
}

std::vector<LoopRecord> RecordsFrom(const nlohmann::json& j, const char* key, std::size_t keep,
                                    bool (*better)(const LoopRecord&, const LoopRecord&))
{
    const nlohmann::json& list = Field(j, key);
    if (!list.is_array()) {
        Bad(std::string("\"") + key + "\" is not a list");
    }
    std::vector<LoopRecord> out;
    for (const nlohmann::json& item : list) {
        out.push_back(RecordFrom(item));
    }
    // Both conditions are what KeepBest needs of a list, so a file with records out of order or
    // too many of them is refused here instead of spoiling a merge later.
    if (out.size() > keep || !std::is_sorted(out.begin(), out.end(), better)) {
        Bad(std::string("the list \"") + key + "\" is not the records it claims to be");
    }
    return out;
}

}  // namespace

// The ordered JSON type keeps keys in the order they are assigned, so moving these lines changes
// the text of the report.
nlohmann::ordered_json ToJson(const HuntReport& r)
{
    Json j;
    Json hunt;
    hunt["method"] = MethodName(r.plan.method);
    hunt["seed"] = r.plan.seed;
    hunt["segments"] = r.plan.segmentsText;
    hunt["segment_counts"] = r.plan.segments;
    hunt["loops"] = r.plan.loops;
    hunt["keep_fewest"] = r.plan.keepFewest;
    hunt["keep_most"] = r.plan.keepMost;
    hunt["max_squares"] = r.plan.maxSquares == 0 ? Json(nullptr) : Json(r.plan.maxSquares);
    j["hunt"] = std::move(hunt);
    // A braced pair of numbers becomes a two-element array; the histogram bins below use the same
    // form.
    j["shard"] = {r.shard, r.shards};
    j["first"] = r.first;
    j["end"] = r.end;
    // This key and stopped_by are written only when they apply, and FromJson looks for them under
    // the same conditions.
    if (r.mergedFrom != 0) {
        j["merged_from"] = r.mergedFrom;
    }
    j["complete"] = r.complete;
    if (!r.complete) {
        j["stopped_by"] = r.stoppedBy;
    }
    Json list = Json::array();
    for (const SegmentsReport& s : r.bySegments) {
        Json n;
        n["segments"] = s.segments;
        n["loops"] = s.loops;
        n["closed"] = s.closed;
        n["valid"] = s.valid;
        n["square_free"] = s.squareFree;
        n["unsaved"] = s.unsaved;
        n["cut"] = s.cut;
        // The minimum, median and maximum are for readers of the file; FromJson skips them, as the
        // histogram yields them again.
        n["squares_min"] = OptionalJson(s.Min());
        n["squares_median"] = OptionalJson(s.Median());
        n["squares_max"] = OptionalJson(s.Max());
        Json histogram = Json::array();
        for (const auto& [squares, count] : s.histogram) {
            histogram.push_back({squares, count});
        }
        n["histogram"] = std::move(histogram);
        n["fewest"] = RecordsJson(s.fewest);
        n["most"] = RecordsJson(s.most);
        if (s.bestRatio) {
            Json ratio = RecordJson(*s.bestRatio);
            // The quotient is for display only and is not read back; comparisons use the whole
            // numbers. Zero points would give a value that JSON has no number for.
            ratio["ratio"] = s.bestRatio->points == 0
                                 ? 0.0
                                 : static_cast<double>(s.bestRatio->squares) /
                                       static_cast<double>(s.bestRatio->points);
            n["max_ratio"] = std::move(ratio);
        } else {
            n["max_ratio"] = nullptr;
        }
        list.push_back(std::move(n));
    }
    j["by_segments"] = std::move(list);
    return j;
}

HuntReport FromJson(const nlohmann::json& j)
{
    HuntReport r;
    const nlohmann::json& hunt = Field(j, "hunt");
    const std::optional<Method> method = MethodNamed(Text(hunt, "method"));
    if (!method) {
        Bad("\"method\" is neither walk nor polyomino");
    }
    r.plan.method = *method;
    const std::uint64_t seed = Count(hunt, "seed");
    // Checked at full width, since the cast below would silently drop the upper bits. The two keep
    // limits are handled alike.
    if (seed > UINT32_MAX) {
        Bad("\"seed\" is above 4294967295");
    }
    r.plan.seed = static_cast<std::uint32_t>(seed);
    r.plan.segmentsText = Text(hunt, "segments");
    const nlohmann::json& counts = Field(hunt, "segment_counts");
    if (!counts.is_array() || counts.empty()) {
        Bad("\"segment_counts\" is not a list of numbers of segments");
    }
    for (const nlohmann::json& n : counts) {
        if (!n.is_number_integer() || n.get<std::int64_t>() < 4 ||
            n.get<std::int64_t>() > INT32_MAX) {
            Bad("\"segment_counts\" holds something that is not a number of segments");
        }
        r.plan.segments.push_back(n.get<int>());
    }
    r.plan.loops = Count(hunt, "loops");
    const std::uint64_t fewest = Count(hunt, "keep_fewest");
    const std::uint64_t most = Count(hunt, "keep_most");
    if (fewest > UINT32_MAX || most > UINT32_MAX) {
        Bad("\"keep_fewest\" or \"keep_most\" is too big");
    }
    r.plan.keepFewest = static_cast<unsigned>(fewest);
    r.plan.keepMost = static_cast<unsigned>(most);
    const nlohmann::json& bound = Field(hunt, "max_squares");
    r.plan.maxSquares = bound.is_null() ? 0 : Count(hunt, "max_squares");
    // Has to precede the ShardRange call, which dereferences the total.
    if (!r.plan.TotalLoops()) {
        Bad("more loops than 64 bits can count");
    }

    const nlohmann::json& shard = Field(j, "shard");
    if (!shard.is_array() || shard.size() != 2 || !IsCount(shard[0]) || !IsCount(shard[1])) {
        Bad("\"shard\" is not [I, M]");
    }
    r.shard = shard[0].get<std::uint64_t>();
    r.shards = shard[1].get<std::uint64_t>();
    // This also rules out zero shards, which ShardRange would divide by.
    if (r.shard < 1 || r.shard > r.shards) {
        Bad("\"shard\" is not [I, M] with I from 1 to M");
    }
    r.first = Count(j, "first");
    r.end = Count(j, "end");
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    // The range follows from the plan and the shard, so the stored one must agree: shard 2 of 3
    // over 10 loops has to say 3 and 6. A merged report is shard 1 of 1 and passes with 0 and the
    // total.
    ShardRange(*r.plan.TotalLoops(), r.shard, r.shards, first, end);
    if (first != r.first || end != r.end) {
        Bad("\"first\" and \"end\" are not the range of its shard");
    }
    r.mergedFrom = j.contains("merged_from") ? Count(j, "merged_from") : 0;
    const nlohmann::json& complete = Field(j, "complete");
    if (!complete.is_boolean()) {
        Bad("\"complete\" is neither true nor false");
    }
    r.complete = complete.get<bool>();
    if (!r.complete) {
        r.stoppedBy = Text(j, "stopped_by");
    }

    const nlohmann::json& list = Field(j, "by_segments");
    if (!list.is_array() || list.size() != r.plan.segments.size()) {
        Bad("\"by_segments\" does not have one entry for each number of segments");
    }
    for (std::size_t k = 0; k < list.size(); ++k) {
        const nlohmann::json& n = list[k];
        SegmentsReport s;
        s.segments = static_cast<int>(Count(n, "segments"));
        // Position k must mean the same N in the plan and in the list, because AddInto adds
        // entries by position without comparing their N.
        if (s.segments != r.plan.segments[k]) {
            Bad("\"by_segments\" is not in the order of \"segment_counts\"");
        }
        s.loops = Count(n, "loops");
        s.closed = Count(n, "closed");
        s.valid = Count(n, "valid");
        s.squareFree = Count(n, "square_free");
        s.unsaved = Count(n, "unsaved");
        s.cut = Count(n, "cut");
        const nlohmann::json& histogram = Field(n, "histogram");
        if (!histogram.is_array()) {
            Bad("\"histogram\" is not a list");
        }
        for (const nlohmann::json& bin : histogram) {
            if (!bin.is_array() || bin.size() != 2 || !IsCount(bin[0]) || !IsCount(bin[1])) {
                Bad("\"histogram\" holds something that is not [squares, loops]");
            }
            // Bins that repeat a number of squares are added together, and the map sorts them
            // whatever their order in the file.
            s.histogram[bin[0].get<std::uint64_t>()] += bin[1].get<std::uint64_t>();
        }
        s.fewest = RecordsFrom(n, "fewest", r.plan.keepFewest, FewerSquares);
        s.most = RecordsFrom(n, "most", r.plan.keepMost, MoreSquares);
        const nlohmann::json& ratio = Field(n, "max_ratio");
        if (!ratio.is_null()) {
            s.bestRatio = RecordFrom(ratio);
        }
        r.bySegments.push_back(std::move(s));
    }
    return r;
}

namespace {

std::string ShardName(std::uint64_t shard, std::uint64_t shards)
{
    return std::to_string(shard) + "/" + std::to_string(shards);
}

}  // namespace

// The reports may come in any order. All checks are done before anything is added, so a failure
// leaves no half-made result.
HuntReport MergeShards(const std::vector<HuntReport>& reports,
                       const std::vector<std::string>& names)
{
    if (reports.empty()) {
        throw ReportError("no report to merge");
    }
    const HuntReport& head = reports.front();
    // Falls back to a 1-based "report 2" and the like when fewer names than reports were given.
    const auto name = [&names](std::size_t k) {
        return k < names.size() ? names[k] : "report " + std::to_string(k + 1);
    };
    // Maps each shard number to the position of the report that brought it, so that a duplicate
    // can name both.
    std::map<std::uint64_t, std::size_t> seen;
    for (std::size_t k = 0; k < reports.size(); ++k) {
        const HuntReport& r = reports[k];
        if (!r.plan.SameHunt(head.plan)) {
            throw ReportError(name(k) + " is of another hunt than " + name(0) +
                              " (seed, method, segments, loops, kept records or bound on "
                              "squares differ)");
        }
        if (r.shards != head.shards) {
            throw ReportError(name(k) + " is shard " + ShardName(r.shard, r.shards) + ", but " +
                              name(0) + " is one of " + std::to_string(head.shards) + " shards");
        }
        const auto [at, fresh] = seen.emplace(r.shard, k);
        if (!fresh) {
            throw ReportError("shard " + ShardName(r.shard, r.shards) +
                              " is given twice: " + name(at->second) + " and " + name(k));
        }
    }
    // With shard numbers distinct and within 1 to head.shards, an equal count means that none is
    // missing.
    if (seen.size() != head.shards) {
        std::string missing;
        std::size_t count = 0;
        // Stops after ten names to keep the message short. With shards 1 and 3 of 4 given, it
        // reads "2 shards are missing: 2/4, 4/4"; with more than ten absent, it ends in ", ...".
        for (std::uint64_t s = 1; s <= head.shards && count < 10; ++s) {
            if (seen.count(s) == 0) {
                missing += (count++ == 0 ? "" : ", ") + ShardName(s, head.shards);
            }
        }
        const std::uint64_t absent = head.shards - seen.size();
        throw ReportError(std::to_string(absent) + (absent == 1 ? " shard is" : " shards are") +
                          " missing: " + missing + (absent > count ? ", ..." : ""));
    }
    HuntReport merged = HuntReport::Empty(head.plan);
    // Together with the default shard 1 of 1, this is the range that FromJson will recompute when
    // the merged report is read back.
    merged.first = 0;
    merged.end = *head.plan.TotalLoops();
    merged.mergedFrom = head.shards;
    for (const HuntReport& r : reports) {
        AddInto(merged, r);
    }
    return merged;
}

}  // namespace vorn::hunt
