// The square display over the loop, the kept square, the "no square" request
// and the loop's status in the status bar, with the recording canvas.
#include "ChainHelpers.h"
#include "loop/LacetCarre.h"
#include "platform/headless/HeadlessHost.h"

#include <gtest/gtest.h>

#include <array>

#include <string>
#include <utility>
#include <vector>

namespace {

using vorn::platform::Pen;
using vorn::platform::headless::RecordedLine;
using vorn::platform::headless::ScopedHeadlessHost;

// Checks how a loop's squares are painted, kept, counted in a status bar and ranked in a corner.
// The painting tests go through WM_PAINT: Paint() hands the fixture's loop to a static window
// procedure, invalidates the window, pumps the headless host and returns the lines it recorded. A
// painting may also leave a "no square" request for its loop, which a test reads by taking it, so
// the painting has to come first. The status tests catch SB_SETTEXT in a recording window, then
// repeat the check on a real status bar control.
CSQ Square(CP a, CP b, CP c, CP d)
{
    CSQ s;
    s.Set(a, b, c, d);
    return s;
}

const CSQ kSquare = Square({0, 0}, {2, 0}, {2, 2}, {0, 2});
const CSQ kOther = Square({1, 0}, {2, 1}, {1, 2}, {0, 1});

class SquareDisplay : public ::testing::Test {
protected:
    // Static because a window procedure has no fixture to work from. While it is null, as during
    // window creation, WM_PAINT goes to DefWindowProcA.
    static inline Lacet* painted = nullptr;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_PAINT && painted != nullptr) {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            painted->DrawCarre(hdc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }

    void SetUp() override
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "Square Test";
        ASSERT_NE(RegisterClassA(&wc), 0);
        window = CreateWindowExA(0, "Square Test", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // A lattice point maps to the pixel (50 * x + 200, -50 * y + 150). The negative unit turns
        // y upwards, so (2, 2) lands on (300, 50).
        loop.UnitX = 50;
        loop.UnitY = -50;
        loop.StartX = 200;
        loop.StartY = 150;
        loop.HideCarre = false;
        loop.Valide = true;
    }
    // The loop is a member and dies with the fixture, so the window procedure must lose its
    // pointer first.
    void TearDown() override { painted = nullptr; }

    std::vector<RecordedLine> Paint()
    {
        painted = &loop;
        // Without an invalid area the pump would have no WM_PAINT to deliver, and the lines
        // returned would be those of an earlier painting.
        InvalidateRect(window, nullptr, TRUE);
        host->pump();
        return host->lastPainting(window).lines;
    }

    // Declared before the loop and the window handle, so the host exists before SetUp creates a
    // window and is destroyed after the loop.
    ScopedHeadlessHost host;
    HWND window = nullptr;
    Lacet loop;
};

using Segment = std::array<int, 4>;  // x0, y0, x1, y1

std::vector<Segment> Segments(const std::vector<RecordedLine>& lines, std::size_t from,
                              std::size_t count)
{
    std::vector<Segment> out;
    // The second bound keeps a short recording from being read past its end; the result is then
    // shorter and the comparison fails.
    for (std::size_t i = from; i < from + count && i < lines.size(); ++i) {
        out.push_back({lines[i].x0, lines[i].y0, lines[i].x1, lines[i].y1});
    }
    return out;
}

// GDI draws dashed and dotted pens only at width 1, so the width matters as much as the style.
void ExpectPen(const RecordedLine& line, int style, COLORREF colour)
{
    EXPECT_EQ(line.pen.style, style);
    EXPECT_EQ(line.pen.width, 1);
    EXPECT_EQ(line.pen.color, colour);
}

// Corners A to D of kSquare become (200, 150), (300, 150), (300, 50) and (200, 50). The fourth
// line has to lead back to A to close the outline.
TEST_F(SquareDisplay, TheSquareOnDisplayRunsThroughItsCornerPixelsDashedBlue)
{
    loop.ListCarre = {kSquare};
    const auto lines = Paint();
    ASSERT_EQ(lines.size(), 4u);
    const std::vector<Segment> expected = {
        {200, 150, 300, 150}, {300, 150, 300, 50}, {300, 50, 200, 50}, {200, 50, 200, 150}};
    EXPECT_EQ(Segments(lines, 0, 4), expected);
    for (const auto& l : lines) {
        ExpectPen(l, PS_DASH, RGB(0, 0, 255));
    }
    EXPECT_FALSE(vorn::TakeNoSquareWarning(&loop));
}

TEST_F(SquareDisplay, AnIndexPastTheEndShowsTheFirstSquare)
{
    // With two squares, 2 is the first index past the end, 7 lies well beyond it and -1 lies
    // before the start. The painting also writes the 0 back into CurrentCarre.
    for (int index : {2, 7, -1}) {
        loop.ListCarre = {kSquare, kOther};
        loop.CurrentCarre = index;
        const auto lines = Paint();
        ASSERT_EQ(lines.size(), 4u) << index;
        EXPECT_EQ(lines[0].x0, 200) << index;  // corner A of square 0
        EXPECT_EQ(lines[0].y0, 150) << index;
        EXPECT_EQ(loop.CurrentCarre, 0) << index;
    }
    // The last valid index must survive, or a painting that reset every index to 0 would pass the
    // cases above.
    loop.CurrentCarre = 1;
    const auto lines = Paint();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].x0, 250);  // corner A of square 1, (1, 0)
    EXPECT_EQ(loop.CurrentCarre, 1);
}

TEST_F(SquareDisplay, NothingIsDrawnWhenHiddenOrInvalid)
{
    // The request depends on a valid loop, an empty list and a search that ran to its end. Hiding
    // the squares stops the drawing but not the request.
    struct Case {
        const char* what;
        bool hide;
        bool valid;
        bool lock;
        std::vector<CSQ> squares;
        bool warning;
        bool stopped = false;  // the search was cancelled before its end
    };
    const Case cases[] = {
        {"hidden, squares", true, true, true, {kSquare}, false},
        {"hidden, valid without squares: still warned", true, true, false, {}, true},
        {"invalid with squares and a kept one", false, false, true, {kSquare}, false},
        {"invalid without squares: no warning", false, false, false, {}, false},
        {"valid, a cancelled search found none: no warning", false, true, false, {}, false, true},
        {"hidden, a cancelled search found none: no warning", true, true, false, {}, false, true},
    };
    for (const auto& c : cases) {
        loop.SearchStopped = c.stopped;
        loop.HideCarre = c.hide;
        loop.Valide = c.valid;
        loop.LockCarre = c.lock;
        // Set in every case, so only the hide, valid and lock flags can keep the kept square off
        // the canvas.
        loop.KeptCarre = kSquare;
        loop.ListCarre = c.squares;
        EXPECT_TRUE(Paint().empty()) << c.what;
        // Taking the request also clears it, so one case cannot pass its warning on to the next.
        EXPECT_EQ(vorn::TakeNoSquareWarning(&loop), c.warning) << c.what;
    }
}

TEST_F(SquareDisplay, TheKeptSquareIsDottedOverTheSquareOnDisplay)
{
    struct Case {
        const char* what;
        std::vector<CSQ> squares;
        int current;
        CSQ kept;
        // The number of blue lines expected before the four dotted ones: 4 with a square on
        // display, 0 without.
        std::size_t dashed;
        COLORREF dotted;
    };
    // The dotted colour is (0, 150, 150) when the kept square has the same corners as the one on
    // display, in whatever order they are listed, and plain green otherwise. With an empty list
    // the kept square is still drawn, alone.
    const Case cases[] = {
        {"equal", {kSquare, kOther}, 0, kSquare, 4, RGB(0, 150, 150)},
        {"equal in another corner order",
         {kSquare},
         0,
         Square({2, 2}, {0, 2}, {0, 0}, {2, 0}),
         4,
         RGB(0, 150, 150)},
        {"another square on display", {kSquare, kOther}, 1, kSquare, 4, RGB(0, 255, 0)},
        {"no square left after an edit", {}, 0, kSquare, 0, RGB(0, 255, 0)},
    };
    for (const auto& c : cases) {
        loop.ListCarre = c.squares;
        loop.CurrentCarre = c.current;
        loop.LockCarre = true;
        loop.KeptCarre = c.kept;
        const auto lines = Paint();
        ASSERT_EQ(lines.size(), c.dashed + 4) << c.what;
        for (std::size_t i = 0; i < c.dashed; ++i) {
            ExpectPen(lines[i], PS_DASH, RGB(0, 0, 255));
        }
        for (std::size_t i = c.dashed; i < lines.size(); ++i) {
            ExpectPen(lines[i], PS_DOT, c.dotted);
            // Each dotted line must be recorded after the last dashed one. Without dashed lines
            // the bound is -1, which an order of 0 already passes.
            EXPECT_GT(lines[i].order, c.dashed ? lines[c.dashed - 1].order : -1) << "drawn over";
        }
        // The kept square is drawn from its own corners, in its own order.
        EXPECT_EQ(lines[c.dashed].x0, 50 * c.kept.A.x + 200) << c.what;
        // In the reordered case A is (2, 2), so the dotted outline starts at (300, 50) although
        // the equal square on display starts at (200, 150).
        EXPECT_EQ(lines[c.dashed].y0, -50 * c.kept.A.y + 150) << c.what;
        (void)vorn::TakeNoSquareWarning(&loop);
    }
}

TEST_F(SquareDisplay, TheWarningIsAskedForOnceAndOnlyForItsLoop)
{
    loop.ListCarre.clear();
    Paint();
    Lacet other;
    // Asking for another loop must answer false and also leave the pending request alone, since
    // the next line still expects it.
    EXPECT_FALSE(vorn::TakeNoSquareWarning(&other));
    EXPECT_TRUE(vorn::TakeNoSquareWarning(&loop));
    EXPECT_FALSE(vorn::TakeNoSquareWarning(&loop));
    // A painting that finds squares withdraws an earlier request.
    Paint();
    loop.ListCarre = {kSquare};
    Paint();
    EXPECT_FALSE(vorn::TakeNoSquareWarning(&loop));
    // No box is ever opened from inside the painting.
    EXPECT_TRUE(host->boxes().empty());
}

TEST_F(SquareDisplay, HugeUnitsDoNotWrapPixelsRound)
{
    // 2 * 2000000000 + 200 is 4000000200, which would wrap to -294967096 in 32 bits and throw the
    // line to the opposite side. The pixel has to stop at the limit instead.
    loop.UnitX = 2000000000;
    loop.UnitY = -2000000000;
    loop.ListCarre = {kSquare};
    const auto lines = Paint();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].x1, 2147483647);  // 2 * 2e9 + 200, held at the int limit
    // The second line ends at corner C, whose y of 2 gives -3999999850, below the smallest int.
    EXPECT_EQ(lines[1].y1, -2147483647 - 1);
}

TEST(KeepCarre, CopiesTheSquareOnDisplayWithItsCornerOrder)
{
    Lacet loop;
    loop.KeptCarre = kOther;
    loop.KeepCarre();  // nothing to keep
    EXPECT_EQ(loop.KeptCarre.A.x, kOther.A.x);
    EXPECT_EQ(loop.KeptCarre.B.y, kOther.B.y);

    // The same corners as kSquare but starting at (2, 2), so a copy that put the corners into a
    // standard order would show.
    const CSQ rotated = Square({2, 2}, {0, 2}, {0, 0}, {2, 0});
    loop.ListCarre = {kOther, rotated};
    // Past the end of two squares: KeepCarre falls back to index 0 and stores it, just as the
    // painting does.
    loop.CurrentCarre = 5;
    loop.KeepCarre();
    EXPECT_EQ(loop.CurrentCarre, 0);
    loop.CurrentCarre = 1;
    loop.KeepCarre();
    EXPECT_EQ(loop.KeptCarre.A.x, 2);
    EXPECT_EQ(loop.KeptCarre.A.y, 2);
    EXPECT_EQ(loop.KeptCarre.C.x, 0);
    EXPECT_EQ(loop.KeptCarre.D.y, 0);
}

// ---------------------------------------------------------------- status bar

struct SetText {
    // The whole wParam, which carries the drawing style above the part number. Comparing it with a
    // bare part number thus also expects the default style.
    WPARAM part;
    std::string text;
};
std::vector<SetText>* g_texts = nullptr;

LRESULT CALLBACK RecordingStatus(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == SB_SETTEXT && g_texts != nullptr) {
        // The text is copied into a std::string at once, because the sender's buffer need only
        // last for the duration of the message.
        g_texts->push_back({wParam, reinterpret_cast<const char*>(lParam)});
        return TRUE;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class StatusTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the window exists and cleared in TearDown, while the vector it points to is
        // still alive.
        g_texts = &texts;
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordingStatus;
        wc.lpszClassName = "Recording Status";
        ASSERT_NE(RegisterClassA(&wc), 0);
        status = CreateWindowExA(0, "Recording Status", "", WS_POPUP, 0, 0, 300, 20, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(status, nullptr);
    }
    void TearDown() override { g_texts = nullptr; }

    ScopedHeadlessHost host;
    vorn::test::QuietTrace quiet;
    std::vector<SetText> texts;
    HWND status = nullptr;
};

// The order of the messages is checked too: the validity in part 2 is sent before the line count
// in part 1.
TEST_F(StatusTexts, PartsZeroTwoOneForTheTwoByTwoLoop)
{
    Lacet loop;
    // The outline has eight lattice points, and they form two squares: the four corners and the
    // four side midpoints.
    looptest::Build(loop, {2, 2, -2, -2});
    GenererListPoints(&loop);
    loop.UpDateStatusBar(status);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].part, 0u);
    EXPECT_EQ(texts[0].text, "Nombre de Carré : 2");
    EXPECT_EQ(texts[1].part, 2u);
    EXPECT_EQ(texts[1].text, "Lacet Valide");
    EXPECT_EQ(texts[2].part, 1u);
    EXPECT_EQ(texts[2].text, "Nombre de Ligne : 4");
}

TEST_F(StatusTexts, AnInvalidLoopStillShowsItsCounts)
{
    Lacet loop;
    looptest::Build(loop, {2, 2, -2});
    // kSquare appears twice and still counts twice, so the status bar gives the length of the
    // list, not the number of different squares.
    loop.ListCarre = {kSquare, kOther, kSquare};
    loop.Valide = false;
    loop.UpDateStatusBar(status);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "Nombre de Carré : 3");
    EXPECT_EQ(texts[1].text, "Lacet Non Valide");
    EXPECT_EQ(texts[2].text, "Nombre de Ligne : 3");
}

TEST_F(StatusTexts, TheRealStatusBarHoldsTheTexts)
{
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    // Registers the common control classes, which must happen before a "msctls_statusbar32" window
    // can be created.
    InitCommonControls();
    HWND bar = CreateWindowExA(0, "msctls_statusbar32", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                               parent, nullptr, nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    // Right edges of the three parts. The bar needs all three before the update, which writes to
    // parts 0, 1 and 2.
    int edges[3] = {100, 200, 300};
    SendMessageA(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
    Lacet loop;
    loop.UpDateStatusBar(bar);
    // SB_GETTEXTA is given no buffer size, so the buffer must be large enough for the longest text
    // in advance.
    char text[64] = {};
    SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Nombre de Carré : 0");
    SendMessageA(bar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Nombre de Ligne : 0");
    SendMessageA(bar, SB_GETTEXTA, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Lacet Non Valide");
}

}  // namespace

namespace {

struct RankCase {
    const char* name;
    bool hide;
    bool valid;
    int squares;
    int current;
    const char* text;
};

TEST(SquareRank, ShownOnlyWhileTheSquaresAre)
{
    // The rank shown is the index plus one: index 2 of 78 reads "3 / 78". Index 5 of 5 is already
    // one past the end and reads "1 / 5". An empty text means that there is nothing to show.
    const RankCase cases[] = {
        {"the third of 78", false, true, 78, 2, "Carré 3 / 78"},
        {"the first", false, true, 2, 0, "Carré 1 / 2"},
        {"past the end shows the first", false, true, 5, 5, "Carré 1 / 5"},
        {"squares hidden", true, true, 5, 1, ""},
        {"invalid loop", false, false, 5, 1, ""},
        {"no square", false, true, 0, 0, ""},
    };
    for (const RankCase& c : cases) {
        SCOPED_TRACE(c.name);
        Lacet loop;
        loop.HideCarre = c.hide;
        loop.Valide = c.valid;
        // Only the length of the list matters to the rank, so copies of one square will do.
        loop.ListCarre = SquareList(std::vector<CSQ>(static_cast<std::size_t>(c.squares), kSquare));
        loop.CurrentCarre = c.current;
        EXPECT_EQ(vorn::CarreRankText(loop), c.text);
    }
}

TEST(SquareRank, DrawnInTheBottomRightCorner)
{
    // Whatever the host reports through this callback fails the test.
    ScopedHeadlessHost host([](const std::string& what) { ADD_FAILURE() << what; });
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Rank Test";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND window = CreateWindowExA(0, "Rank Test", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                  nullptr, nullptr, nullptr, nullptr);
    Lacet loop;
    loop.HideCarre = false;
    loop.Valide = true;
    loop.ListCarre = SquareList(std::vector<CSQ>(78, kSquare));
    loop.CurrentCarre = 2;
    HDC hdc = GetDC(window);
    // The rectangle ends at 280 in a window 300 high, so text placed by the window's own height
    // would break the bottom check.
    vorn::DrawCarreRank(hdc, loop, RECT{0, 0, 400, 280});
    ReleaseDC(window, hdc);
    const auto& painting = host->lastPainting(window);
    ASSERT_EQ(painting.texts.size(), 1u);
    const auto& t = painting.texts[0];
    EXPECT_EQ(t.text, "Carré 3 / 78");
    EXPECT_EQ(t.color, RGB(0, 0, 255));
    EXPECT_LE(t.rect.right, 400);
    EXPECT_LE(t.rect.bottom, 280);
    EXPECT_GT(t.rect.left, 200) << "in the right half";
    EXPECT_GT(t.rect.top, 240) << "at the bottom";
    // Exactly one white fill goes with the text, so the rank does not depend on what was drawn
    // beneath it.
    ASSERT_EQ(painting.fills.size(), 1u);
    EXPECT_EQ(painting.fills[0].color, RGB(255, 255, 255));

    // With the squares hidden a new drawing must record nothing at all, neither the text nor its
    // white fill.
    loop.HideCarre = true;
    hdc = GetDC(window);
    vorn::DrawCarreRank(hdc, loop, RECT{0, 0, 400, 280});
    ReleaseDC(window, hdc);
    EXPECT_TRUE(host->lastPainting(window).empty());
}

}  // namespace
