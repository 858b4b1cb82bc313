// Hunt reports: the record orders, the lower median, the loops dealt out
// over N, JSON both ways, merging of shards (and its refusals), and hunts
// that give the same report whatever their workers and shards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hunt/HuntReport.h"
#include "hunt/HuntRun.h"
#include "loop/Chain.h"
#include "loop/Lacet.h"
#include "tests/support/QuietTrace.h"

namespace {

using vorn::hunt::HuntPlan;
using vorn::hunt::HuntReport;
using vorn::hunt::LoopRecord;
using vorn::hunt::Method;
using vorn::hunt::SegmentsReport;

// Checks the parts of a hunt report on small hand-made data first, then on real hunts. Records
// built here feed the ordering and ratio checks, and one sample report serves the JSON tests and,
// cut into shards, the merge refusals. The last tests run small hunts with different numbers of
// workers and shards and compare the reports as JSON text, after clearing the fields that say how
// the work was split. That comparison holds only because a loop depends on its seed, which the
// final test checks directly.
LoopRecord Rec(std::uint64_t index, std::uint64_t squares, std::uint64_t points = 10)
{
    return LoopRecord{index, index * 7, squares, points, {}};
}

// Keeps the order of the list, so a comparison of indexes checks both which records were kept and
// how they are sorted.
std::vector<std::uint64_t> Indexes(const std::vector<LoopRecord>& list)
{
    std::vector<std::uint64_t> out;
    for (const LoopRecord& r : list) {
        out.push_back(r.index);
    }
    return out;
}

TEST(HuntRecords, KeepBestKeepsTheKBestInOrderTiesToTheLowerIndex)
{
    // Arrivals are fed in the order given. The dropped list holds records that were in the list
    // and were pushed out, in the order they left; one that never got in is not reported.
    struct Case {
        const char* name;
        bool (*better)(const LoopRecord&, const LoopRecord&);
        std::size_t keep;
        std::vector<LoopRecord> arrivals;
        std::vector<std::uint64_t> kept;
        std::vector<std::uint64_t> dropped;
    };
    // In "fewest", 5, 1 and 2 fill the three places, then 3 pushes out 5, 0 pushes out 2, and 9
    // pushes out 3, which leaves 9, 0, 1. In "most", 1 arrives at a full list with the fewest
    // squares and appears in neither result, as do both records when nothing is kept.
    const std::vector<Case> cases = {
        {"fewest",
         vorn::hunt::FewerSquares,
         3,
         {Rec(5, 9), Rec(1, 4), Rec(2, 7), Rec(3, 4), Rec(0, 4), Rec(9, 1)},
         {9, 0, 1},
         {5, 2, 3}},
        {"most",
         vorn::hunt::MoreSquares,
         2,
         {Rec(4, 2), Rec(8, 6), Rec(3, 6), Rec(1, 1)},
         {3, 8},
         {4}},
        {"none kept", vorn::hunt::FewerSquares, 0, {Rec(1, 1), Rec(2, 2)}, {}, {}},
        {"fewer than K", vorn::hunt::FewerSquares, 5, {Rec(2, 3), Rec(1, 3)}, {1, 2}, {}},
    };
    for (const Case& c : cases) {
        std::vector<LoopRecord> list;
        std::vector<LoopRecord> dropped;
        for (const LoopRecord& r : c.arrivals) {
            vorn::hunt::KeepBest(list, r, c.keep, c.better, &dropped);
        }
        EXPECT_EQ(Indexes(list), c.kept) << c.name;
        EXPECT_EQ(Indexes(dropped), c.dropped) << c.name;
    }
}

TEST(HuntRecords, RatiosCompareExactlyWhereDoublesCannotTell)
{
    // 333333333333333333 / 10^18 and 1 / 3 are one double apart at most.
    const LoopRecord third = Rec(2, 1, 3);
    // Cross-multiplied, the two ratios are 999999999999999999 against 1000000000000000000, a
    // difference of one. The smaller ratio has the lower index on purpose: a comparison that saw
    // them as equal would prefer it by the tie rule and fail here.
    const LoopRecord below = Rec(1, 333333333333333333ull, 1000000000000000000ull);
    EXPECT_TRUE(vorn::hunt::HigherRatio(third, below));
    EXPECT_FALSE(vorn::hunt::HigherRatio(below, third));
    // Equal ratios: the lower index.
    EXPECT_TRUE(vorn::hunt::HigherRatio(Rec(1, 2, 6), Rec(2, 1, 3)));
    // 2/6 and 1/3 are compared both ways round, since a sort needs an order in which just one of
    // the two comes first.
    EXPECT_FALSE(vorn::hunt::HigherRatio(Rec(2, 1, 3), Rec(1, 2, 6)));
}

TEST(HuntReports, MinLowerMedianAndMaxFollowTheHistogram)
{
    struct Case {
        std::map<std::uint64_t, std::uint64_t> histogram;
        // Optional, so that a report without loops has no value instead of a 0 that could pass for
        // a result.
        std::optional<std::uint64_t> min, median, max;
    };
    // Keys are squares and values are the loops that had them. For 3, 1 and 2 loops the running
    // count reaches the 3rd of 6 at the first key, 1; for 1, 1 and 3 it goes 1, 2, 5 and reaches
    // the 3rd of 5 at 8.
    const std::vector<Case> cases = {
        {{}, std::nullopt, std::nullopt, std::nullopt},
        {{{7, 1}}, 7, 7, 7},
        {{{2, 1}, {5, 1}}, 2, 2, 5},  // even count: the lower one
        {{{2, 1}, {5, 1}, {9, 1}}, 2, 5, 9},
        {{{1, 3}, {4, 1}, {8, 2}}, 1, 1, 8},  // the 3rd of 6
        {{{1, 1}, {4, 1}, {8, 3}}, 1, 8, 8},  // the 3rd of 5
    };
    for (const Case& c : cases) {
        SegmentsReport s;
        s.histogram = c.histogram;
        EXPECT_EQ(s.Min(), c.min);
        EXPECT_EQ(s.Median(), c.median);
        EXPECT_EQ(s.Max(), c.max);
    }
}

TEST(HuntReports, LoopsAreDealtOutOverEveryNAndShardsCoverThemOnce)
{
    HuntPlan plan;
    plan.segments = {10, 20, 30};
    plan.loops = 4;
    // One cell for each pair of N and loop. Twelve values of k with no cell hit twice must fill
    // all 3 x 4 cells, so no separate check for gaps is needed.
    std::vector<std::vector<bool>> seen(3, std::vector<bool>(4, false));
    for (std::uint64_t k = 0; k < *plan.TotalLoops(); ++k) {
        const vorn::hunt::HuntLoop at = vorn::hunt::HuntLoopAt(plan, k);
        ASSERT_LT(at.rank, 3u);
        ASSERT_LT(at.index, 4u);
        EXPECT_FALSE(seen[at.rank][at.index]);
        seen[at.rank][at.index] = true;
        // Neighbouring k go to different N: 0, 1 and 2 fall on 10, 20 and 30. A shard, being a run
        // of consecutive k, so gets a near equal share of each N.
        EXPECT_EQ(at.rank, k % 3);
    }
    std::uint64_t next = 0;
    // 12 loops do not divide evenly by 5, so the shards differ in size. Ranges are half open: each
    // has to begin where the one before ended, and the last ends at 12.
    for (std::uint64_t s = 1; s <= 5; ++s) {
        std::uint64_t first = 0, end = 0;
        vorn::hunt::ShardRange(12, s, 5, first, end);
        EXPECT_EQ(first, next);
        next = end;
    }
    EXPECT_EQ(next, 12u);
    // Three times the largest 64-bit number overflows, and the total must then be absent, not a
    // wrapped small count.
    plan.loops = UINT64_MAX;
    EXPECT_FALSE(plan.TotalLoops().has_value());
}

// The numbers have to agree with each other, because reading a report back checks them: the range
// ends at 2 x 10 loops, and the histogram's 4 + 6 makes the 10 valid loops. One record has a file
// and the others have none, and the second N has no valid loops, so empty parts are covered too.
HuntReport Sample()
{
    HuntPlan plan;
    plan.method = Method::Polyomino;
    plan.seed = 4242;
    plan.segments = {12, 16};
    plan.segmentsText = "12:16:4";
    plan.loops = 10;
    plan.keepFewest = 2;
    plan.keepMost = 1;
    HuntReport r = HuntReport::Empty(plan);
    r.end = 20;
    SegmentsReport& a = r.bySegments[0];
    a.loops = 10;
    a.closed = 10;
    a.valid = 10;
    a.histogram = {{3, 4}, {5, 6}};
    a.fewest = {Rec(1, 3), Rec(4, 3)};
    a.fewest[0].file = "fewest-12-1.qv";
    a.most = {Rec(9, 5)};
    a.bestRatio = Rec(9, 5, 14);
    r.bySegments[1].loops = 10;
    return r;
}

TEST(HuntReports, JsonGivesTheSameReportBack)
{
    const HuntReport r = Sample();
    // Goes through text, not just the JSON object, so that the numbers come back with the types a
    // parser gives them.
    const HuntReport back = vorn::hunt::FromJson(nlohmann::json::parse(ToJson(r).dump()));
    EXPECT_EQ(ToJson(back).dump(), ToJson(r).dump());
    EXPECT_TRUE(back.plan.SameHunt(r.plan));
    EXPECT_EQ(back.bySegments[0].fewest, r.bySegments[0].fewest);
}

TEST(HuntReports, JsonThatIsNoReportIsRefusedByName)
{
    const nlohmann::json good = nlohmann::json::parse(ToJson(Sample()).dump());
    struct Case {
        const char* what;
        nlohmann::json json;
    };
    std::vector<Case> cases;
    cases.push_back({"no \"hunt\"", nlohmann::json::object()});
    // Starts again from the good report before each change, so that a refusal can only come from
    // the one thing spoiled.
    nlohmann::json j = good;
    j["hunt"]["method"] = "spiral";
    cases.push_back({"neither walk nor polyomino", j});
    j = good;
    j["shard"] = {3, 2};
    cases.push_back({"\"shard\" is not [I, M] with I from 1 to M", j});
    j = good;
    j["end"] = 7;
    cases.push_back({"not the range of its shard", j});
    j = good;
    j["by_segments"].erase(1);
    cases.push_back({"one entry for each number of segments", j});
    j = good;
    // Both records have 3 squares, with indexes 1 and 4, so the swap breaks nothing but the tie
    // rule, and that alone must be refused.
    j["by_segments"][0]["fewest"] = {j["by_segments"][0]["fewest"][1],
                                     j["by_segments"][0]["fewest"][0]};
    cases.push_back({"is not the records it claims to be", j});
    j = good;
    j["by_segments"][0]["histogram"] = {{1}};
    cases.push_back({"not [squares, loops]", j});
    j = good;
    // Converted to an unsigned count without a check, -1 would become the largest 64-bit number.
    j["by_segments"][0]["valid"] = -1;
    cases.push_back({"\"valid\" is not a count", j});
    for (const Case& c : cases) {
        try {
            vorn::hunt::FromJson(c.json);
            ADD_FAILURE() << "accepted: " << c.what;
        } catch (const vorn::hunt::ReportError& e) {
            // Looks for the text anywhere in the message. An exception of another type, such as
            // one from the JSON library, is not caught here and fails the test.
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
        }
    }
}

// Copies the plan and sets the range but leaves the counts empty, which is enough for the merge
// checks. The plan's total must exist, since it is dereferenced without a check.
HuntReport ShardOf(const HuntReport& whole, std::uint64_t shard, std::uint64_t shards)
{
    HuntReport r = HuntReport::Empty(whole.plan);
    r.shard = shard;
    r.shards = shards;
    vorn::hunt::ShardRange(*whole.plan.TotalLoops(), shard, shards, r.first, r.end);
    return r;
}

TEST(HuntReports, MergingRefusesOtherHuntsAndNamesMissingOrDoubledShards)
{
    const HuntReport base = Sample();
    const HuntReport s1 = ShardOf(base, 1, 3);
    const HuntReport s2 = ShardOf(base, 2, 3);
    const HuntReport s3 = ShardOf(base, 3, 3);
    HuntReport other = ShardOf(base, 2, 3);
    other.plan.seed = 1;
    const HuntReport four = ShardOf(base, 2, 4);
    struct Case {
        std::vector<HuntReport> reports;
        const char* message;
    };
    // The letters are the names passed along with the reports, by position: in the fourth case
    // shard 1 comes first and third, hence "a and c".
    const std::vector<Case> cases = {
        {{s1, other, s3}, "b is of another hunt than a"},
        {{s1, s3}, "1 shard is missing: 2/3"},
        {{s2}, "2 shards are missing: 1/3, 3/3"},
        {{s1, s2, s1, s3}, "shard 1/3 is given twice: a and c"},
        {{s1, four}, "b is shard 2/4, but a is one of 3 shards"},
    };
    for (const Case& c : cases) {
        try {
            vorn::hunt::MergeShards(c.reports, {"a", "b", "c", "d"});
            ADD_FAILURE() << "merged: " << c.message;
        } catch (const vorn::hunt::ReportError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
    // Given out of order and without names, the shards must still join into the whole range of 20.
    const HuntReport merged = vorn::hunt::MergeShards({s3, s1, s2}, {});
    EXPECT_EQ(merged.mergedFrom, 3u);
    EXPECT_EQ(merged.end, 20u);
}

// Two values of N with 40 loops each make 80 loops. The number of workers is the only thing a
// caller varies here for one method.
vorn::hunt::HuntParams SmallHunt(Method method, unsigned jobs)
{
    vorn::hunt::HuntParams p;
    p.plan.method = method;
    p.plan.seed = 77;
    p.plan.segments = method == Method::Walk ? std::vector<int>{8, 12} : std::vector<int>{20, 30};
    p.plan.segmentsText = "range";
    p.plan.loops = 40;
    p.plan.keepFewest = 3;
    p.plan.keepMost = 2;
    p.jobs = jobs;
    return p;
}

// Works on a copy and levels the shard, the range and the merge count, which rightly differ
// between one run and a merged one. Whatever remains must match byte for byte.
std::string Body(HuntReport r)
{
    r.shard = r.shards = 1;
    r.first = r.end = r.mergedFrom = 0;
    return ToJson(r).dump();
}

TEST(HuntRuns, TheReportIsTheSameForAnyWorkersAndShards)
{
    const vorn::test::QuietTrace quiet;
    for (Method method : {Method::Walk, Method::Polyomino}) {
        const HuntReport one = vorn::hunt::RunHunt(SmallHunt(method, 1));
        const HuntReport three = vorn::hunt::RunHunt(SmallHunt(method, 3));
        EXPECT_EQ(Body(one), Body(three)) << MethodName(method);
        std::vector<HuntReport> shards;
        for (std::uint64_t s = 1; s <= 4; ++s) {
            // Each shard also runs with two workers, so both ways of splitting the work are
            // combined before the merge.
            vorn::hunt::HuntParams p = SmallHunt(method, 2);
            p.shard = s;
            p.shards = 4;
            shards.push_back(vorn::hunt::RunHunt(p));
        }
        EXPECT_EQ(Body(vorn::hunt::MergeShards(shards, {})), Body(one)) << MethodName(method);
        std::uint64_t loops = 0;
        for (const SegmentsReport& s : one.bySegments) {
            loops += s.loops;
            // Loops counted as cut do not enter the list of the fewest, so it holds three records,
            // or fewer if less than three uncut valid loops were found.
            EXPECT_EQ(s.fewest.size(), std::min<std::uint64_t>(3, s.valid - s.cut));
        }
        EXPECT_EQ(loops, 80u);
        if (method == Method::Polyomino) {
            EXPECT_EQ(one.bySegments[0].valid, 40u) << "every polyomino loop is valid";
        }
    }
}

TEST(HuntRuns, ALoopIsTheSameFromItsSeedAndNeighboursDiffer)
{
    const vorn::test::QuietTrace quiet;
    // Builds a new Lacet on each call, so equal lengths come from the seed and not from something
    // kept from the call before.
    const auto lengths = [](Method method, int n, std::uint64_t seed) {
        Lacet lacet;
        EXPECT_TRUE(vorn::hunt::MakeHuntLoop(lacet, method, n, seed));
        return vorn::ChainLengths(lacet);
    };
    for (Method method : {Method::Walk, Method::Polyomino}) {
        const std::uint64_t a = vorn::hunt::HuntLoopSeed(1, 40, 0);
        const std::uint64_t b = vorn::hunt::HuntLoopSeed(1, 40, 1);
        // Neither the next index nor another N may give the same seed, or two loops of one hunt
        // would be copies.
        EXPECT_NE(a, b);
        EXPECT_NE(a, vorn::hunt::HuntLoopSeed(1, 42, 0));
        EXPECT_EQ(lengths(method, 40, a), lengths(method, 40, a));
        EXPECT_NE(lengths(method, 40, a), lengths(method, 40, b));
    }
    // For a polyomino loop the number asked for is exact: 40 segments give 40 lengths.
    EXPECT_EQ(lengths(Method::Polyomino, 40, 9).size(), 40u);
}

}  // namespace
