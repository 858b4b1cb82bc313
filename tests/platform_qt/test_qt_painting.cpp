// Painting through the Qt host: what a window draws in its WM_PAINT lands in
// the pixels of its widget, with the pens' patterns and without end pixels.
#include "platform/qt/QtCanvas.h"
#include "tests/platform_qt/QtTestSupport.h"

#include <ostream>

namespace vorn::platform::qt::testing {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

int g_paints = 0;

void drawLine(HDC dc, int style, COLORREF color, int x0, int y0, int x1, int y1)
{
    HPEN pen = CreatePen(style, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

LRESULT CALLBACK linesProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        ++g_paints;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        drawLine(dc, PS_SOLID, kBlack, 10, 10, 60, 10);    // horizontal, solid
        drawLine(dc, PS_DASH, kRed, 10, 30, 110, 30);      // horizontal, dashed
        drawLine(dc, PS_SOLID, kBlack, 150, 20, 150, 70);  // vertical, solid
        drawLine(dc, PS_DOT, kBlue, 10, 50, 40, 50);       // horizontal, dotted
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

QColor at(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

bool is(const QImage& image, int x, int y, COLORREF c)
{
    return at(image, x, y) == toQColor(c);
}

class QtPaintingTest : public QtHostTest {};

TEST_F(QtPaintingTest, LinesLandOnTheirPixelsWithTheirPatterns)
{
    HWND hwnd = makeTopLevel(linesProc, 200, 120);
    ASSERT_NE(hwnd, nullptr);
    const QImage image = host().grabClient(hwnd);
    ASSERT_GE(image.width(), 160);
    ASSERT_GE(image.height(), 80);

    // Solid: every pixel from the start to one short of the end.
    for (int x = 10; x < 60; ++x) {
        EXPECT_TRUE(is(image, x, 10, kBlack)) << "solid gap at x=" << x;
    }
    EXPECT_FALSE(is(image, 60, 10, kBlack)) << "the end pixel is not set";
    EXPECT_FALSE(is(image, 9, 10, kBlack));
    for (int y = 20; y < 70; ++y) {
        EXPECT_TRUE(is(image, 150, y, kBlack)) << "vertical gap at y=" << y;
    }
    EXPECT_FALSE(is(image, 150, 70, kBlack));

    // Dashed: 18 on, 6 off, starting with a dash; the gaps are background.
    int red = 0;
    int gaps = 0;
    for (int x = 10; x < 110; ++x) {
        const bool on = ((x - 10) % 24) < 18;
        EXPECT_EQ(is(image, x, 30, kRed), on) << "dash pattern at x=" << x;
        (on ? red : gaps) += 1;
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(gaps, 0);
    EXPECT_FALSE(is(image, 110, 30, kRed));

    // Dotted: 3 on, 3 off.
    for (int x = 10; x < 40; ++x) {
        EXPECT_EQ(is(image, x, 50, kBlue), ((x - 10) % 6) < 3) << "dot pattern at x=" << x;
    }
    // Nothing is smeared around the lines (antialiasing is off).
    EXPECT_TRUE(is(image, 30, 11, RGB(255, 255, 255)));
    EXPECT_TRUE(is(image, 30, 29, RGB(255, 255, 255)));
}

TEST_F(QtPaintingTest, InvalidatedWindowIsPaintedAgainThroughTheHost)
{
    HWND hwnd = makeTopLevel(linesProc, 200, 120);
    ASSERT_NE(hwnd, nullptr);
    const int before = g_paints;
    ASSERT_TRUE(InvalidateRect(hwnd, nullptr, TRUE));
    // No message loop here: the host itself asks the layer for the painting.
    host().processPending();
    EXPECT_GT(g_paints, before);
    EXPECT_FALSE(needsPaint(hwnd));
}

// A window whose painting opens a box: the box is modal, another window
// still paints while it is open, and the first one is not painted again
// from inside its own painting.
HWND g_other = nullptr;
int g_nested = 0;
bool g_inPaint = false;
int g_otherPaints = 0;

LRESULT CALLBACK otherProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        ++g_otherPaints;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK boxInPaintProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        if (g_inPaint) {
            ++g_nested;
        }
        g_inPaint = true;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        InvalidateRect(hwnd, nullptr, TRUE);  // asks for itself again, while painting
        InvalidateRect(g_other, nullptr, TRUE);
        static bool shown = false;  // once: the test answers one box
        if (!shown) {
            shown = true;
            MessageBoxA(hwnd, "Le lacet contient aucun carré", "Attention", MB_OK | MB_ICONWARNING);
        }
        EndPaint(hwnd, &ps);
        g_inPaint = false;
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST_F(QtPaintingTest, BoxOpenedInsidePaintingDoesNotNestItAndOthersKeepPainting)
{
    g_other = makeTopLevel(otherProc, 100, 80, "QtTestOther");
    ASSERT_NE(g_other, nullptr);
    const int otherBefore = g_otherPaints;
    BoxAnswerer answerer("OK");
    HWND hwnd = makeTopLevel(boxInPaintProc, 200, 120, "QtTestBoxInPaint");
    ASSERT_NE(hwnd, nullptr);
    pump();
    ASSERT_FALSE(answerer.texts().empty());
    EXPECT_EQ(answerer.texts().front(), QStringLiteral("Le lacet contient aucun carré"));
    EXPECT_EQ(g_nested, 0);
    EXPECT_GT(g_otherPaints, otherBefore);
}

// A child that fits its size to its text while it paints, as the segment
// windows do: the drawing after the resize lands in the new size.
LRESULT CALLBACK resizingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r{};
        GetWindowRect(hwnd, &r);
        POINT origin{r.left, r.top};
        ScreenToClient(GetParent(hwnd), &origin);
        MoveWindow(hwnd, origin.x, origin.y, 90, 40, TRUE);
        RECT text{0, 0, 90, 40};
        DrawTextA(dc, "12", -1, &text, DT_CENTER);
        drawLine(dc, PS_SOLID, kBlack, 0, 35, 90, 35);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST_F(QtPaintingTest, WindowResizingItselfWhilePaintingKeepsDrawing)
{
    HWND top = makeTopLevel(DefWindowProcA, 200, 120);
    HWND child = makeChild(top, resizingProc, RECT{10, 10, 20, 20}, "QtTestResizing");
    ASSERT_NE(child, nullptr);
    pump();
    const QImage image = host().grabClient(child);
    ASSERT_EQ(image.size(), QSize(90, 40));
    for (int x = 0; x < 89; ++x) {
        EXPECT_TRUE(is(image, x, 35, kBlack)) << "x=" << x;
    }
}

// The rasteriser on its own: lengths, directions and the end pixel.
struct LineCase {
    int x0, y0, x1, y1;
    std::size_t count;
    QPoint first;
    QPoint last;
};
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << "(" << c.x0 << "," << c.y0 << ")->(" << c.x1 << "," << c.y1 << ")";
}

class LinePixelsTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LinePixelsTest, StopsOneShortOfTheEnd)
{
    const LineCase& c = GetParam();
    const std::vector<QPoint> pixels = linePixels(c.x0, c.y0, c.x1, c.y1);
    ASSERT_EQ(pixels.size(), c.count);
    if (c.count > 0) {
        EXPECT_EQ(pixels.front(), c.first);
        EXPECT_EQ(pixels.back(), c.last);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LinePixelsTest,
    ::testing::Values(LineCase{0, 0, 5, 0, 5, {0, 0}, {4, 0}},    // right
                      LineCase{5, 0, 0, 0, 5, {5, 0}, {1, 0}},    // left
                      LineCase{2, 9, 2, 3, 6, {2, 9}, {2, 4}},    // up
                      LineCase{0, 0, 4, 4, 4, {0, 0}, {3, 3}},    // diagonal
                      LineCase{0, 0, 6, -2, 6, {0, 0}, {5, -2}},  // shallow slope
                      LineCase{3, 3, 3, 3, 0, {0, 0}, {0, 0}}));  // a point: nothing

struct PatternCase {
    int style;
    std::size_t index;
    bool set;
};
void PrintTo(const PatternCase& c, std::ostream* os)
{
    *os << "style " << c.style << " pixel " << c.index;
}

class PenPatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PenPatternTest, FollowsTheCosmeticPattern)
{
    const PatternCase& c = GetParam();
    EXPECT_EQ(penSetsPixel(c.style, c.index), c.set);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, PenPatternTest,
    ::testing::Values(PatternCase{PS_SOLID, 0, true}, PatternCase{PS_SOLID, 23, true},
                      PatternCase{PS_DASH, 17, true}, PatternCase{PS_DASH, 18, false},
                      PatternCase{PS_DASH, 23, false}, PatternCase{PS_DASH, 24, true},
                      PatternCase{PS_DOT, 2, true}, PatternCase{PS_DOT, 3, false},
                      PatternCase{PS_DOT, 6, true}, PatternCase{PS_NULL, 0, false}));

}  // namespace
}  // namespace vorn::platform::qt::testing
