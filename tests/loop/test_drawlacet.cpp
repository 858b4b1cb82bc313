// The drawing of the loop into the document window and the placing of the
// segment windows.
#include "WindowFixture.h"
#include "tests/support/CaseName.h"

#include <climits>

namespace {

using looptest::At;
using looptest::LoopWindows;
using vorn::platform::headless::RecordedLine;

using Drawing = LoopWindows;

struct Line {
    int x0, y0, x1, y1;
};

void ExpectLines(const std::vector<RecordedLine>& lines, const std::vector<Line>& expected)
{
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].x0, expected[i].x0) << "line " << i;
        EXPECT_EQ(lines[i].y0, expected[i].y0) << "line " << i;
        EXPECT_EQ(lines[i].x1, expected[i].x1) << "line " << i;
        EXPECT_EQ(lines[i].y1, expected[i].y1) << "line " << i;
    }
}

TEST_F(Drawing, RectangleLinesAndWindowCentres)
{
    lacet.SetStart(200, 150);
    Show({2, 3, -2, -3}, -1, -1);
    const auto lines = DocLines();
    ExpectLines(lines,
                {{200, 150, 300, 150}, {300, 150, 300, 0}, {300, 0, 200, 0}, {200, 0, 200, 150}});
    for (const auto& line : lines) {
        EXPECT_EQ(line.pen.style, PS_SOLID);
        EXPECT_EQ(line.pen.color, RGB(0, 0, 0));
        EXPECT_EQ(line.pen.width, 1);
    }
    // Each window's top left is its segment's middle less half its size.
    const POINT expectedCentres[] = {{250, 150}, {300, 75}, {250, 0}, {200, 75}};
    for (int i = 0; i < 4; ++i) {
        const SIZE size = WindowSize(At(lacet, i));
        const POINT topLeft = TopLeft(At(lacet, i));
        EXPECT_EQ(topLeft.x, expectedCentres[i].x - size.cx / 2) << i;
        EXPECT_EQ(topLeft.y, expectedCentres[i].y - size.cy / 2) << i;
        EXPECT_TRUE(IsWindowVisible(At(lacet, i)->hWnd));
    }
}

TEST_F(Drawing, NegativeUnitLengthAtUnit45)
{
    lacet.SetStart(100, 100);
    lacet.UnitX = 45;
    lacet.UnitY = -45;
    Show({-1}, -1, -1);
    ExpectLines(DocLines(), {{100, 100, 55, 100}});
    const SIZE size = WindowSize(lacet.pFirst);
    // -45 / 2 is -22, the remainder dropped towards zero.
    EXPECT_EQ(TopLeft(lacet.pFirst).x, 100 - 22 - size.cx / 2);
    EXPECT_EQ(TopLeft(lacet.pFirst).y, 100 - size.cy / 2);
}

TEST_F(Drawing, ZeroLengthSegmentSitsOnItsStart)
{
    lacet.SetStart(100, 100);
    Show({0, 2}, -1, -1);
    // Nothing visible for the 0: at most a line that ends where it starts.
    std::vector<RecordedLine> drawn;
    for (const auto& line : DocLines()) {
        if (line.x0 != line.x1 || line.y0 != line.y1) {
            drawn.push_back(line);
        }
    }
    ExpectLines(drawn, {{100, 100, 100, 0}});
    const SIZE size = WindowSize(lacet.pFirst);
    EXPECT_EQ(TopLeft(lacet.pFirst).x, 100 - size.cx / 2);
    EXPECT_EQ(TopLeft(lacet.pFirst).y, 100 - size.cy / 2);
}

TEST_F(Drawing, HiddenWindowsStillGetTheirLines)
{
    lacet.HideLignes = true;
    Show({2, 3}, -1, -1);
    EXPECT_EQ(DocLines().size(), 2u);
    ASSERT_NE(lacet.pFirst->hWnd, nullptr);
    EXPECT_FALSE(IsWindowVisible(lacet.pFirst->hWnd));
    EXPECT_FALSE(IsWindowVisible(lacet.pLast->hWnd));

    // A segment added while hidden gets a window that the drawing hides.
    lacet.pLast->Ajouter();
    host->pump();
    ASSERT_NE(lacet.pLast->hWnd, nullptr);
    EXPECT_FALSE(IsWindowVisible(lacet.pLast->hWnd));

    lacet.HideLignes = false;
    Repaint();
    for (Ligne* p = lacet.pFirst; p != nullptr; p = p->pNext) {
        EXPECT_TRUE(IsWindowVisible(p->hWnd));
    }
}

TEST_F(Drawing, HidingTheFocusedWindowSettles)
{
    Show({2, 3, -2, -3}, -1, 1);
    lacet.HideLignes = true;
    Repaint();
    for (Ligne* p = lacet.pFirst; p != nullptr; p = p->pNext) {
        EXPECT_FALSE(IsWindowVisible(p->hWnd));
    }
    EXPECT_EQ(lacet.GetActive(), At(lacet, 1));
    // The document took the focus from the hidden window and gave it back
    // to the active segment; nothing is left to go round again.
    EXPECT_EQ(GetFocus(), At(lacet, 1)->hWnd);
    const int paints = host->paintCount(doc);
    EXPECT_EQ(host->pump(), 0);
    EXPECT_EQ(host->paintCount(doc), paints);
}

TEST_F(Drawing, SegmentsThatHitAreRedAndDashed)
{
    looptest::Build(lacet, {2, 2, -1, -3}, 3);  // the closing flag changes nothing here
    GenererListPoints(&lacet);
    ASSERT_EQ(lacet.ListLigne.size(), 1u);
    Repaint();
    const auto lines = DocLines();
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].pen.style, PS_SOLID) << i;
        EXPECT_EQ(lines[i].pen.color, RGB(0, 0, 0)) << i;
    }
    EXPECT_EQ(lines[3].pen.style, PS_DASH);
    EXPECT_EQ(lines[3].pen.color, RGB(255, 0, 0));
    EXPECT_EQ(lines[3].pen.width, 1);
}

TEST_F(Drawing, EmptyLoopDrawsNothing)
{
    Repaint();
    EXPECT_TRUE(DocLines().empty());
}

struct ExtremeCase {
    const char* name;
    int unit;
    std::vector<int> lengths;
};

class ExtremeUnits : public LoopWindows, public ::testing::WithParamInterface<ExtremeCase> {};

TEST_P(ExtremeUnits, DrawWithinTheDeviceRange)
{
    const ExtremeCase& c = GetParam();
    lacet.UnitX = c.unit;
    lacet.UnitY = c.unit == INT_MIN ? INT_MAX : -c.unit;
    // From the far corner of the coordinates, and from inside the window,
    // where the first line is drawn however far it reaches (lines wholly
    // off the window are not drawn at all).
    lacet.SetStart(INT_MAX - 5, INT_MIN + 5);
    Show(c.lengths, -1, -1);
    for (const bool inside : {false, true}) {
        if (inside) {
            lacet.SetStart(320, 240);
        }
        const auto lines = DocLines();
        EXPECT_LE(lines.size(), c.lengths.size());
        if (inside) {
            ASSERT_FALSE(lines.empty()) << "the first line starts in the window";
            EXPECT_EQ(lines[0].x0, 320);
            EXPECT_EQ(lines[0].y0, 240);
        }
        constexpr int kLimit = 1 << 24;
        for (const auto& line : lines) {
            for (int v : {line.x0, line.y0, line.x1, line.y1}) {
                EXPECT_LE(std::abs(static_cast<long long>(v)), kLimit);
            }
            // Lines stay along one axis whatever the clamping.
            EXPECT_TRUE(line.x0 == line.x1 || line.y0 == line.y1);
        }
        for (Ligne* p = lacet.pFirst; p != nullptr; p = p->pNext) {
            const POINT topLeft = TopLeft(p);
            EXPECT_LE(std::abs(static_cast<long long>(topLeft.x)), kLimit);
            EXPECT_LE(std::abs(static_cast<long long>(topLeft.y)), kLimit);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtremeUnits,
    ::testing::Values(ExtremeCase{"ZeroUnit", 0, {5, -5, INT_MAX}},
                      ExtremeCase{"NegativeUnit", -50, {3, 4, -3, -4}},
                      ExtremeCase{"LargestUnit", INT_MAX, {INT_MAX, INT_MAX, INT_MIN, INT_MIN, 1}},
                      ExtremeCase{"LowestUnit", INT_MIN, {INT_MIN, INT_MAX, 7}}),
    vorn::test::CaseName());

TEST_F(Drawing, VisiblePartIsExactEvenWithAHugeNeighbour)
{
    // A huge first segment runs off the device; the short one after it,
    // back on screen, must still be drawn where it is.
    lacet.SetStart(100, 100);
    lacet.UnitX = 50;
    lacet.UnitY = -50;
    Show({INT_MAX, 1, -INT_MAX, -1}, -1, -1);
    const auto lines = DocLines();
    // The second segment, far off the window, is not drawn at all.
    ASSERT_EQ(lines.size(), 3u);
    ExpectLines({lines[2]}, {{100, 50, 100, 100}});
}

TEST_F(Drawing, APaintingOfAPartDrawsOnlyTheLinesThatCrossIt)
{
    lacet.SetStart(320, 240);
    Show({4, 3, -4, -3}, -1, -1);
    std::vector<POINT> placed;
    for (int i = 0; i < 4; ++i) {
        placed.push_back(TopLeft(At(lacet, i)));
    }
    // Around the second segment only: (520, 240) up to (520, 90).
    const RECT part{500, 100, 540, 200};
    InvalidateRect(doc, &part, TRUE);
    host->pump();
    ExpectLines(host->lastPainting(doc).lines, {{520, 240, 520, 90}});
    // Every window is still placed on its segment, and shown.
    for (int i = 0; i < 4; ++i) {
        const POINT was = placed[static_cast<std::size_t>(i)];
        EXPECT_EQ(TopLeft(At(lacet, i)).x, was.x) << i;
        EXPECT_EQ(TopLeft(At(lacet, i)).y, was.y) << i;
        EXPECT_TRUE(IsWindowVisible(At(lacet, i)->hWnd)) << i;
    }
}

TEST_F(Drawing, SegmentsFarOffTheWindowAreNeitherDrawnNorPainted)
{
    // A long first segment takes the loop far to the right of the 640-pixel
    // document and back: the lines that lie wholly off the window are not
    // drawn, and the windows placed there are never painted.
    lacet.SetStart(100, 100);
    Show({200, 1, 1, 1, -201, -2}, -1, -1);
    ExpectLines(DocLines(), {{100, 100, 10100, 100}, {10150, 0, 100, 0}, {100, 0, 100, 100}});
    for (int i = 0; i < 5; ++i) {
        EXPECT_GT(TopLeft(At(lacet, i)).x, 5000) << i << " is placed on its segment";
        EXPECT_EQ(host->paintCount(At(lacet, i)->hWnd), 0) << i << " is never painted";
    }
    EXPECT_LT(TopLeft(At(lacet, 5)).x, 200);
    EXPECT_GT(host->paintCount(At(lacet, 5)->hWnd), 0);
}

}  // namespace
