// The lattice points, the segments that hit and the validity of a loop, as
// GenererListPoints leaves them in the loop.
#include "ChainHelpers.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <utility>

namespace {

using looptest::At;
using looptest::Build;

// Runs GenererListPoints on known chains and checks the points, hits, squares and validity it
// leaves. A table covers single shapes, and later tests call it again from inside a running
// search, through the progress callback, to check that such requests wait their turn. The last
// test compares random chains with a plain step-by-step walk. The point list is shared by all
// loops and follows the latest listing, whereas squares, hits and validity stay with their loop.
// Search threads and progress callback are global too, so tests that change them restore them.
struct PointsCase {
    const char* name;
    std::vector<int> lengths;
    std::vector<CP> points;  // empty: not checked
    std::vector<int> hits;
    bool valid;
};

// Turns the hit pointers into zero-based positions in the chain, so that results can be compared
// with plain numbers.
std::vector<int> HitIndexes(const Lacet& lacet)
{
    std::vector<int> out;
    for (const Ligne* hit : lacet.ListLigne) {
        int index = 0;
        // A pointer that is not in the chain, null included, runs to the end and yields the
        // segment count, an index no real segment has. A stale entry thus shows up as a mismatch.
        for (const Ligne* p = lacet.pFirst; p != nullptr && p != hit; p = p->pNext) {
            ++index;
        }
        out.push_back(index);
    }
    return out;
}

class Points : public ::testing::TestWithParam<PointsCase> {};

TEST_P(Points, ListHitsAndValidity)
{
    const PointsCase& c = GetParam();
    Lacet lacet;
    Build(lacet, c.lengths);
    lacet.ListLigne.push_back(nullptr);  // stale content must go
    EXPECT_TRUE(GenererListPoints(&lacet));
    if (!c.points.empty()) {
        EXPECT_EQ(vorn::ListPoints(), c.points);
    }
    EXPECT_EQ(HitIndexes(lacet), c.hits);
    EXPECT_EQ(lacet.Valide, c.valid);
}

// Odd segments run along x, even ones along y. {2, 1, -1, -1} ends at (1,0) on the first segment,
// so index 3 is a hit. Only the last segment may touch the origin: {1, 1, -1, -2, 2} passes it at
// index 3 and is a hit, while {1, -1, -1, 2} passes it with its last segment, has no hit, yet is
// invalid because it ends at (0,1). A zero length adds no point but still takes its turn in the
// alternation. When x would exceed INT_MAX, the list keeps just the origin and the loop is invalid
// without any hit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Points,
    ::testing::Values(
        PointsCase{"Empty", {}, {CP(0, 0)}, {}, true},
        PointsCase{"TwoByTwo",
                   {2, 2, -2, -2},
                   {CP(0, 0), CP(1, 0), CP(2, 0), CP(2, 1), CP(2, 2), CP(1, 2), CP(0, 2), CP(0, 1),
                    CP(0, 0)},
                   {},
                   true},
        PointsCase{
            "Unit", {1, 1, -1, -1}, {CP(0, 0), CP(1, 0), CP(1, 1), CP(0, 1), CP(0, 0)}, {}, true},
        PointsCase{"Open", {2, 1}, {CP(0, 0), CP(1, 0), CP(2, 0), CP(2, 1)}, {}, false},
        PointsCase{"CrossesTheFirstSegment", {2, 2, -1, -3}, {}, {3}, false},
        PointsCase{"OddChainClosesFromTheFarSide", {2, 1, -3, -1, 1}, {}, {}, true},
        PointsCase{"OriginPassedBeforeTheEnd", {1, 1, -1, -2, 2}, {}, {3}, false},
        PointsCase{"LastPassesTheOrigin", {1, -1, -1, 2}, {}, {}, false},
        PointsCase{"TContact", {2, 1, -1, -1}, {}, {3}, false},
        PointsCase{"ZeroLengthSegment",
                   {2, 1, 0, 1, -2, -2},
                   {CP(0, 0), CP(1, 0), CP(2, 0), CP(2, 1), CP(2, 2), CP(1, 2), CP(0, 2), CP(0, 1),
                    CP(0, 0)},
                   {},
                   true},
        PointsCase{"RepeatedPointListedTwice",
                   {2, 1, -1, -2},
                   {CP(0, 0), CP(1, 0), CP(2, 0), CP(2, 1), CP(1, 1), CP(1, 0), CP(1, -1)},
                   {3},
                   false},
        PointsCase{"OutOfRangeIsInvalid", {INT_MAX, 1, INT_MAX}, {CP(0, 0)}, {}, false}),
    vorn::test::CaseName());

TEST(Points, SquaresOfTheUnitSquare)
{
    Lacet lacet;
    Build(lacet, {1, 1, -1, -1});
    GenererListPoints(&lacet);
    ASSERT_EQ(lacet.ListCarre.size(), 1u);
    EXPECT_FALSE(vorn::LastSearchStopped());
    EXPECT_EQ(vorn::LastWalkStatus(), WalkStatus::Ok);
}

// Validity does not gate the square search: this chain stops at (0,1), one unit short of closing,
// but its four corners are already listed.
TEST(Points, OpenChainIsStillSearched)
{
    Lacet lacet;
    Build(lacet, {1, 1, -1});
    GenererListPoints(&lacet);
    EXPECT_FALSE(lacet.Valide);
    EXPECT_EQ(lacet.ListCarre.size(), 1u);  // (0,0) (1,0) (1,1) (0,1)
}

TEST(Points, SharedListFollowsTheLastLoop)
{
    Lacet a;
    Lacet b;
    Build(a, {1, 1, -1, -1});
    Build(b, {2, 1});
    GenererListPoints(&a);
    GenererListPoints(&b);
    // These are the points of b: the origin, two steps right and one up. The results of a below
    // are untouched by that second listing.
    EXPECT_EQ(vorn::ListPoints().size(), 4u);
    EXPECT_EQ(a.ListCarre.size(), 1u);
    EXPECT_TRUE(a.Valide);
}

TEST(Points, StoppedSearchIsReported)
{
    Lacet lacet;
    // A perimeter of 1000 steps makes the search long enough to report progress; a tiny one can
    // finish before a report could stop it.
    Build(lacet, {250, 250, -250, -250});
    int calls = 0;
    vorn::SetSearchThreads(1);
    vorn::SetSearchProgress([&calls](std::size_t, std::size_t) {
        // Returning false from the callback asks the search to stop.
        ++calls;
        return false;
    });
    GenererListPoints(&lacet);
    // The callback refers to the local `calls` and would stop the next search as well, so it is
    // removed before going on.
    vorn::SetSearchProgress({});
    vorn::SetSearchThreads(0);
    EXPECT_GE(calls, 1);
    EXPECT_TRUE(vorn::LastSearchStopped());

    GenererListPoints(&lacet);
    // The stopped state describes the latest search, so a complete run clears it.
    EXPECT_FALSE(vorn::LastSearchStopped());
}

// Runs `body` from inside the progress callback of the next search, once.
class NestedInProgress {
public:
    explicit NestedInProgress(std::function<void()> body) : body_(std::move(body))
    {
        // With one thread the callback runs on the calling thread, so the body can use the test's
        // locals without locking.
        vorn::SetSearchThreads(1);
        vorn::SetSearchProgress([this](std::size_t, std::size_t) {
            ++calls;
            if (body_) {
                // The body is taken out before it runs, so later reports, including those of
                // searches it requests, do not run it again. The explicit null is needed because a
                // moved-from std::function has an unspecified state.
                auto run = std::move(body_);
                body_ = nullptr;
                run();
            }
            return true;
        });
    }
    // The callback holds `this`, so it must be removed before the object dies.
    ~NestedInProgress()
    {
        vorn::SetSearchProgress({});
        vorn::SetSearchThreads(0);
    }
    // A copy would not be the object the callback points to, and its destructor would remove the
    // callback early.
    NestedInProgress(const NestedInProgress&) = delete;
    NestedInProgress& operator=(const NestedInProgress&) = delete;
    int calls = 0;

private:
    std::function<void()> body_;
};

// Gives the square count of an undisturbed search, as the reference for the nested ones.
std::size_t SquareCount(const std::vector<int>& lengths)
{
    Lacet lacet;
    Build(lacet, lengths);
    GenererListPoints(&lacet);
    return lacet.ListCarre.size();
}

TEST(Points, ListingAskedForDuringASearchRunsAfterIt)
{
    const std::vector<int> big{250, 250, -250, -250};
    const std::size_t bigSquares = SquareCount(big);
    Lacet a;
    Lacet b;
    Build(a, big);
    Build(b, {1, 1, -1, -1});
    // Starts as true so that the check below also fails if the body never runs.
    bool seenEarly = true;
    {
        NestedInProgress nested([&] {
            GenererListPoints(&b);
            seenEarly = !b.ListCarre.empty();
        });
        GenererListPoints(&a);
        ASSERT_GE(nested.calls, 1);
    }
    EXPECT_FALSE(seenEarly);  // booked, not run over the running search
    EXPECT_EQ(b.ListCarre.size(), 1u);
    EXPECT_TRUE(b.Valide);
    EXPECT_EQ(a.ListCarre.size(), bigSquares);
    EXPECT_TRUE(a.Valide);
}

TEST(Points, EditDuringItsOwnSearchGetsTheNewChainListed)
{
    // With -249 the walk ends at (0,1) instead of the origin, so an outdated result shows in
    // Valide and in the point count.
    const std::vector<int> edited{250, 250, -250, -249};
    const std::size_t editedSquares = SquareCount(edited);
    Lacet a;
    Build(a, {250, 250, -250, -250});
    {
        NestedInProgress nested([&] {
            // Changing a length does not itself start a listing; the call after it requests one
            // for the edited chain.
            a.pLast->Length = -249;
            GenererListPoints(&a);
        });
        GenererListPoints(&a);
    }
    EXPECT_FALSE(a.Valide);  // open now
    EXPECT_EQ(a.ListCarre.size(), editedSquares);
    // One origin plus one point per unit step, 1000 in all, against 1001 for the chain before the
    // edit.
    EXPECT_EQ(vorn::ListPoints().size(), 1u + 250 + 250 + 250 + 249);
}

TEST(Points, LoopClosedDuringItsSearchIsLeftAlone)
{
    // Allocated on the heap so that the callback can delete it while its own search is still on
    // the stack.
    auto* a = new Lacet;
    Build(*a, {250, 250, -250, -250});
    Lacet b;
    Build(b, {1, 1, -1, -1});
    {
        NestedInProgress nested([&] {
            GenererListPoints(a);  // booked again, then gone with its loop
            delete a;
            GenererListPoints(&b);
        });
        // The loop is gone when this returns, so neither the listing nor the test may touch it
        // again. The later request for b must still be served.
        GenererListPoints(a);
    }
    EXPECT_EQ(b.ListCarre.size(), 1u);
}

// The walk that the point list stands for, step by step with the literal
// point operations, to compare the loop's results with on random chains.
struct Literal {
    std::vector<CP> points;
    std::vector<int> hits;
    bool valid = true;
};

// Serves as the reference result. It keeps the current point and the segment's end, moving x and y
// in turn.
Literal LiteralWalk(const std::vector<int>& lengths)
{
    Literal out;
    CP point;
    CP end;
    // The origin goes in by hand, since each segment adds the points after its start, up to and
    // including its end.
    out.points.push_back(point);
    bool horizontal = true;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        if (horizontal) {
            end.x += lengths[k];
        } else {
            end.y += lengths[k];
        }
        // The test comes before the segment's own points are added, or it would meet itself. The
        // last argument marks the final segment, which may return to the origin.
        if (LineHit(out.points, point.x, point.y, end.x, end.y, k + 1 == lengths.size())) {
            out.hits.push_back(static_cast<int>(k));
        }
        AddLinePoints(out.points, point.x, point.y, end.x, end.y);
        point = end;
        horizontal = !horizontal;
    }
    // Valid means back at the origin with no hits; the empty chain meets both conditions.
    out.valid = point == CP(0, 0) && out.hits.empty();
    return out;
}

TEST(Points, SameAsTheLiteralWalkOnRandomChains)
{
    // The fixed seed repeats the same chains on each run with a given standard library, so a
    // reported round can be reproduced.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> size(0, 12);
    // Short lengths make contacts and crossings frequent, and the range includes zero-length
    // segments.
    std::uniform_int_distribution<int> length(-4, 4);
    for (int round = 0; round < 400; ++round) {
        std::vector<int> lengths(static_cast<std::size_t>(size(random)));
        for (int& l : lengths) {
            l = length(random);
        }
        Lacet lacet;
        Build(lacet, lengths);
        GenererListPoints(&lacet);
        const Literal expected = LiteralWalk(lengths);
        ASSERT_EQ(vorn::ListPoints(), expected.points) << "round " << round;
        ASSERT_EQ(HitIndexes(lacet), expected.hits) << "round " << round;
        ASSERT_EQ(lacet.Valide, expected.valid) << "round " << round;
    }
}

}  // namespace
