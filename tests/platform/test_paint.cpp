// Painting: invalidation with erase, the class brush, the device context's
// defaults and objects, lines without their end pixel, text measured and
// centred, paints that never starve input, and refused re-entrant painting.
#include "platform/linesteps.h"
#include "tests/platform/headless_fixture.h"

#include <array>
#include <cstring>

namespace vorn::test {
namespace {

using vorn::platform::headless::Painting;

class Paint : public HeadlessTest {
protected:
    // A window whose painting runs `draw` between BeginPaint and EndPaint.
    HWND painted(std::function<void(HDC, const PAINTSTRUCT&)> draw, const char* cls = "Rec")
    {
        // The fixture holds one drawing function and one hook, so a second call replaces both, and
        // an earlier window no longer runs its own drawing.
        draw_ = std::move(draw);
        HWND w = top("painted", 0, 0, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE, cls);
        // Set after top() has returned, because the hook compares against the new window. That
        // comparison leaves the paints of other windows to their usual handling.
        hook() = [this, w](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (h == w && msg == WM_PAINT) {
                PAINTSTRUCT ps{};
                HDC dc = BeginPaint(h, &ps);
                // Copied because ps is gone once the hook returns, while the tests look at the
                // paint rectangle and the erase flag after pumping.
                lastPs_ = ps;
                // The drawing may be empty, as with painted(nullptr). BeginPaint and EndPaint
                // still run then, so the window becomes valid without anything being drawn.
                if (dc != nullptr && draw_) {
                    draw_(dc, ps);
                }
                EndPaint(h, &ps);
                return 0;
            }
            return std::nullopt;
        };
        return w;
    }
    std::function<void(HDC, const PAINTSTRUCT&)> draw_;
    // Overwritten by each painting, so it describes the latest one.
    PAINTSTRUCT lastPs_{};
};

TEST_F(Paint, EraseFillsWithTheClassBrushBeforeThePainting)
{
    struct Case {
        const char* name;
        HBRUSH brush;
        COLORREF expected;
    };
    // A class brush may be a system colour index plus one, cast to a handle. The one keeps index 0
    // apart from a null brush, and the fill must take it off again to find the colour.
    const Case cases[] = {
        {"system colour + 1", reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1),
         GetSysColor(COLOR_APPWORKSPACE)},
        {"menu colour + 1", reinterpret_cast<HBRUSH>(COLOR_MENU + 1), GetSysColor(COLOR_MENU)},
        {"solid brush", CreateSolidBrush(RGB(1, 2, 3)), RGB(1, 2, 3)},
        {"stock brush", static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), RGB(0, 0, 0)},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The brush belongs to the class, so each case registers a class of its own, Brush0 to
        // Brush3.
        const std::string cls = "Brush" + std::to_string(n++);
        ASSERT_NE(registerRecordingClass(cls.c_str(), 0, c.brush), 0);
        HWND w = painted(
            [](HDC dc, const PAINTSTRUCT&) {
                MoveToEx(dc, 0, 0, nullptr);
                LineTo(dc, 5, 0);
            },
            cls.c_str());
        host().pump();
        // The reference is taken after the pump, when the painting with its fill and its line has
        // been recorded.
        const Painting& p = host().lastPainting(w);
        ASSERT_EQ(p.fills.size(), 1u) << c.name;
        EXPECT_EQ(p.fills[0].color, c.expected) << c.name;
        EXPECT_EQ(p.fills[0].rect.right, 200) << c.name;
        ASSERT_EQ(p.lines.size(), 1u) << c.name;
        // Fills and lines are kept in separate lists, and order places them in one common
        // sequence. The fill must have the lower number, or it would cover the line.
        EXPECT_LT(p.fills[0].order, p.lines[0].order) << c.name;
        EXPECT_FALSE(lastPs_.fErase) << "the background was erased";
        DestroyWindow(w);
    }
}

TEST_F(Paint, WithoutEraseThereIsNoBackgroundMessage)
{
    ASSERT_NE(registerRecordingClass("White", 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)), 0);
    HWND w = painted(nullptr, "White");
    // The first painting covers the whole new window. It is worked off and its messages cleared,
    // so that the partial invalidations below are judged alone.
    host().pump();
    journal().clear();
    const RECT part{10, 10, 20, 30};
    // Both calls pass FALSE for the erase flag, so no WM_ERASEBKGND may appear. The two areas
    // become one paint rectangle: left 10 and bottom 30 come from the first, top 5 and right 60
    // from the second.
    InvalidateRect(w, &part, FALSE);
    const RECT other{50, 5, 60, 8};
    InvalidateRect(w, &other, FALSE);
    host().pump();
    EXPECT_EQ(messagesOf(w), std::vector<UINT>{WM_PAINT});
    EXPECT_TRUE(host().lastPainting(w).fills.empty());
    EXPECT_EQ(lastPs_.rcPaint.left, 10);
    EXPECT_EQ(lastPs_.rcPaint.top, 5);
    EXPECT_EQ(lastPs_.rcPaint.right, 60);
    EXPECT_EQ(lastPs_.rcPaint.bottom, 30);
    // The client area is 200 by 100, so nothing of this rectangle is left after clipping, and even
    // an erase request makes no paint due.
    const RECT outside{500, 500, 600, 600};
    InvalidateRect(w, &outside, TRUE);
    EXPECT_FALSE(needsPaint(w)) << "nothing of the client area to paint";
}

TEST_F(Paint, LinesCarryTheSelectedPenAndStopBeforeTheEndPixel)
{
    HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 255));
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    HGDIOBJ previousSeen = nullptr;
    // The drawing runs later, during the pump, and captures the test's locals by reference. The
    // pens therefore have to stay alive until the pump has returned.
    HWND w = painted([&](HDC dc, const PAINTSTRUCT&) {
        MoveToEx(dc, 10, 10, nullptr);
        LineTo(dc, 20, 10);  // default pen
        previousSeen = SelectObject(dc, dashed);
        // LineTo moves the current position to its end point, so this line starts at (20, 10),
        // where the previous one stopped.
        LineTo(dc, 20, 30);
        SelectObject(dc, wide);
        POINT was{};
        // Hands back the position before the move, which is the end of the last line, (20, 30).
        MoveToEx(dc, 0, 0, &was);
        EXPECT_EQ(was.x, 20);
        EXPECT_EQ(was.y, 30);
        LineTo(dc, 7, 7);
        SelectObject(dc, GetStockObject(NULL_PEN));
        LineTo(dc, 9, 9);  // draws nothing, moves on
        SelectObject(dc, dashed);
        LineTo(dc, 9, 0);
    });
    host().pump();
    const Painting& p = host().lastPainting(w);
    // Five LineTo calls, four lines: the one with the null pen is not recorded. It still moved the
    // position, which is why the last line starts at (9, 9).
    ASSERT_EQ(p.lines.size(), 4u);
    struct Expected {
        int x0, y0, x1, y1, style, width;
        COLORREF color;
    };
    const Expected expected[] = {{10, 10, 20, 10, PS_SOLID, 1, RGB(0, 0, 0)},
                                 {20, 10, 20, 30, PS_DASH, 1, RGB(0, 0, 255)},
                                 {0, 0, 7, 7, PS_SOLID, 3, RGB(255, 0, 0)},
                                 {9, 9, 9, 0, PS_DASH, 1, RGB(0, 0, 255)}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& l = p.lines[i];
        const Expected& e = expected[i];
        EXPECT_EQ(l.x0, e.x0) << i;
        EXPECT_EQ(l.y0, e.y0) << i;
        EXPECT_EQ(l.x1, e.x1) << i;
        EXPECT_EQ(l.y1, e.y1) << i;
        EXPECT_EQ(l.pen.style, e.style) << i;
        EXPECT_EQ(l.pen.width, e.width) << i;
        EXPECT_EQ(l.pen.color, e.color) << i;
    }
    EXPECT_EQ(previousSeen, GetStockObject(BLACK_PEN)) << "the default pen";
    // Both pens can be deleted now that the painting is over. A second delete of the same handle
    // has to fail, while deleting a stock object reports success and leaves it usable.
    EXPECT_TRUE(DeleteObject(dashed));
    EXPECT_TRUE(DeleteObject(wide));
    EXPECT_FALSE(DeleteObject(wide)) << "already deleted";
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects stay";
    // 42 is no pen style, so no pen is made.
    EXPECT_EQ(CreatePen(42, 1, 0), nullptr);
}

TEST(RecordedLines, PixelsRunFromTheStartAndLeaveOutTheEnd)
{
    using vorn::platform::headless::RecordedLine;
    struct Case {
        int x0, y0, x1, y1;
        std::vector<std::pair<int, int>> expected;
    };
    // A line has as many pixels as the longer of its two distances: 3 for (0,0) to (3,3), 10 for
    // (10,0) to (0,10), and none when start and end are the same.
    const Case cases[] = {
        {0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}}},
        {5, 5, 5, 2, {{5, 5}, {5, 4}, {5, 3}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {10,
         0,
         0,
         10,
         {{10, 0}, {9, 1}, {8, 2}, {7, 3}, {6, 4}, {5, 5}, {4, 6}, {3, 7}, {2, 8}, {1, 9}}},
        {4, 4, 4, 4, {}},
    };
    for (const Case& c : cases) {
        RecordedLine l;
        l.x0 = c.x0;
        l.y0 = c.y0;
        l.x1 = c.x1;
        l.y1 = c.y1;
        std::vector<std::pair<int, int>> got;
        for (const POINT& p : l.pixels()) {
            got.emplace_back(p.x, p.y);
        }
        EXPECT_EQ(got, c.expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
    RecordedLine none;
    none.x1 = 5;
    // A null pen sets no pixel, whatever the end points are.
    none.pen.style = PS_NULL;
    EXPECT_TRUE(none.pixels().empty());
}

TEST_F(Paint, TheFrameOfAWindowLeavesNoGapAndNoExtraPixel)
{
    // The closed frame through (0,0), (0,h-1), (w-1,h-1), (w-1,0) and back.
    HWND w = painted([](HDC dc, const PAINTSTRUCT&) {
        // Each line leaves out its end pixel, but the next one starts there and sets it. The last
        // line stops short of (0, 0), which the first line has already set, so the frame closes.
        MoveToEx(dc, 0, 0, nullptr);
        LineTo(dc, 0, 9);
        LineTo(dc, 19, 9);
        LineTo(dc, 19, 0);
        LineTo(dc, 0, 0);
    });
    host().pump();
    const Painting& p = host().lastPainting(w);
    for (int x = 0; x < 20; ++x) {
        EXPECT_TRUE(p.lineSets(x, 0)) << x;
        EXPECT_TRUE(p.lineSets(x, 9)) << x;
    }
    // One pixel past the right edge and one inside the frame: neither may be set.
    EXPECT_FALSE(p.lineSets(20, 0));
    EXPECT_FALSE(p.lineSets(5, 5));
}

TEST_F(Paint, ADeletedSelectedPenLeavesTheContextDrawing)
{
    HWND w = painted([](HDC dc, const PAINTSTRUCT&) {
        HPEN pen = CreatePen(PS_DOT, 2, RGB(0, 150, 150));
        SelectObject(dc, pen);
        // The pen is still selected when it is deleted. The line drawn afterwards must keep its
        // style, so drawing may not depend on the handle still being valid.
        DeleteObject(pen);
        MoveToEx(dc, 1, 1, nullptr);
        LineTo(dc, 4, 1);
    });
    host().pump();
    ASSERT_EQ(host().lastPainting(w).lines.size(), 1u);
    EXPECT_EQ(host().lastPainting(w).lines[0].pen.style, PS_DOT);
}

TEST_F(Paint, DrawTextMeasuresCentresAndFillsItsBoxWhenOpaque)
{
    RECT measured{2, 2, 2, 2};
    int measuredHeight = 0;
    // This and the mode below start with values that differ from the expected defaults, so the
    // checks cannot pass unless the setters returned something.
    COLORREF oldText = 1;
    int oldMode = 0;
    HWND w = painted([&](HDC dc, const PAINTSTRUCT&) {
        measured = RECT{2, 2, 2, 2};
        // Measuring keeps the left and top at 2 and moves the right and bottom edges: three
        // characters wide and one line high. A length of -1 means that the text runs to its
        // terminating zero.
        measuredHeight = DrawTextA(dc, "-12", -1, &measured, DT_CALCRECT);
        RECT box{0, 0, 100, 20};
        // Drawn before the colour and mode are changed, so it records the defaults. Four
        // characters of 8 pixels are 32 wide, which centred in 100 gives 34 to 66.
        DrawTextA(dc, "abcd", -1, &box, DT_CENTER);
        oldText = SetTextColor(dc, RGB(200, 200, 200));
        oldMode = SetBkMode(dc, TRANSPARENT);
        RECT left{5, 30, 100, 50};
        // The count is in bytes, and the accented letter takes two in UTF-8. Six bytes hold the
        // whole word; the five given in the next DrawTextA call end inside the letter, which is
        // then dropped.
        DrawTextA(dc, "Carré et suite", 6, &left, DT_LEFT);
        RECT partial{5, 40, 100, 60};
        DrawTextA(dc, "Carré", 5, &partial, DT_LEFT);
        TextOutA(dc, 1, 60, "xy", 2);
    });
    host().pump();
    EXPECT_EQ(measuredHeight, vorn::platform::kFixedLineHeight);
    EXPECT_EQ(measured.left, 2);
    EXPECT_EQ(measured.right, 2 + 3 * vorn::platform::kFixedCharWidth);
    EXPECT_EQ(measured.bottom, 2 + vorn::platform::kFixedLineHeight);
    EXPECT_EQ(oldText, RGB(0, 0, 0)) << "default text colour";
    EXPECT_EQ(oldMode, OPAQUE) << "default background mode";
    const Painting& p = host().lastPainting(w);
    ASSERT_EQ(p.texts.size(), 4u) << "DT_CALCRECT draws nothing";
    const auto& centred = p.texts[0];
    EXPECT_EQ(centred.text, "abcd");
    EXPECT_EQ(centred.rect.left, (100 - 32) / 2);
    EXPECT_EQ(centred.rect.right, (100 - 32) / 2 + 32);
    EXPECT_TRUE(centred.opaque);
    EXPECT_TRUE(centred.centred);
    EXPECT_EQ(centred.background, RGB(255, 255, 255)) << "default opaque white";
    const auto& cut = p.texts[1];
    EXPECT_EQ(cut.text, "Carré") << "a byte count of 6 covers the two-byte letter";
    EXPECT_EQ(cut.rect.left, 5);
    // The width goes by characters and not by bytes: five cells for six bytes.
    EXPECT_EQ(cut.rect.right, 5 + 5 * vorn::platform::kFixedCharWidth);
    EXPECT_EQ(cut.color, RGB(200, 200, 200));
    EXPECT_FALSE(cut.opaque);
    EXPECT_EQ(p.texts[2].text, "Carr") << "half a character is not drawn";
    EXPECT_EQ(p.texts[3].text, "xy");
    EXPECT_EQ(p.texts[3].rect.top, 60);
}

TEST_F(Paint, DrawTextKeepsToItsRectangleUnlessTold)
{
    // One DrawTextA call with the text expected to be recorded. Several lines are joined with "|"
    // in the order they were drawn.
    struct Case {
        const char* name;
        const char* text;
        RECT rect;
        UINT format;
        std::string shown;  // 8 pixels a character
        LONG left;          // where it starts
    };
    // At 8 pixels a character, a width of 35 holds four whole ones, and an ellipsis takes one of
    // these places, leaving "abc". Forty pixels hold five, twelve just the ellipsis, five nothing.
    // Centred text that is too wide starts at the left edge: 64 pixels centred in 10 to 50 would
    // otherwise begin at -2.
    const std::vector<Case> cases = {
        {"fits", "abcd", {0, 0, 32, 16}, DT_LEFT, "abcd", 0},
        {"cut to whole characters", "abcdef", {0, 0, 35, 16}, DT_LEFT, "abcd", 0},
        {"no clip draws past the edge", "abcdef", {0, 0, 35, 16}, DT_LEFT | DT_NOCLIP, "abcdef", 0},
        {"ellipsis", "abcdef", {0, 0, 35, 16}, DT_END_ELLIPSIS, "abc…", 0},
        {"ellipsis after an accented letter",
         "éééééé",
         {10, 0, 50, 16},
         DT_END_ELLIPSIS,
         "éééé…",
         10},
        {"room for the ellipsis only", "abcdef", {0, 0, 12, 16}, DT_END_ELLIPSIS, "…", 0},
        {"room for nothing", "abcdef", {0, 0, 5, 16}, DT_END_ELLIPSIS, "", 0},
        {"centred, cut, stays inside", "abcdefgh", {10, 0, 50, 16}, DT_CENTER, "abcde", 10},
        {"right, cut, stays inside", "abcdefgh", {10, 0, 50, 16}, DT_RIGHT, "abcde", 10},
        {"each line of several", "abcdef\nxy", {0, 0, 24, 40}, DT_LEFT, "abc|xy", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = painted([&](HDC dc, const PAINTSTRUCT&) {
            // A copy, because DrawTextA takes a rectangle it may write to, while the case is
            // constant and is needed again for the checks.
            RECT r = c.rect;
            DrawTextA(dc, c.text, -1, &r, c.format);
        });
        host().pump();
        const Painting& p = host().lastPainting(w);
        std::string shown;
        for (const auto& t : p.texts) {
            shown += (shown.empty() ? "" : "|") + t.text;
            // With DT_NOCLIP the text is meant to pass the edge: six characters are 48 pixels in a
            // width of 35.
            if ((c.format & DT_NOCLIP) == 0) {
                EXPECT_GE(t.rect.left, c.rect.left);
                EXPECT_LE(t.rect.right, c.rect.right);
            }
        }
        EXPECT_EQ(shown, c.shown);
        // When there is no room at all, there may be no recorded text whose start could be
        // checked.
        if (!p.texts.empty()) {
            EXPECT_EQ(p.texts[0].rect.left, c.left);
        }
        DestroyWindow(w);
    }
}

TEST_F(Paint, HiddenWindowsWaitAndUpdateWindowPaintsAtOnce)
{
    HWND w = painted(nullptr);
    host().pump();
    ShowWindow(w, SW_HIDE);
    InvalidateRect(w, nullptr, TRUE);
    // Read after hiding and invalidating, so that the later counts show exactly what the pump and
    // UpdateWindow add.
    const int before = host().paintCount(w);
    host().pump();
    EXPECT_EQ(host().paintCount(w), before) << "no paint while hidden";
    ShowWindow(w, SW_SHOWNA);
    // Paints directly, without a pump, and works off the invalidation made while the window was
    // hidden. The second call finds nothing invalid and still returns TRUE.
    EXPECT_TRUE(UpdateWindow(w));
    EXPECT_EQ(host().paintCount(w), before + 1);
    EXPECT_FALSE(needsPaint(w));
    EXPECT_TRUE(UpdateWindow(w));
    EXPECT_EQ(host().paintCount(w), before + 1) << "nothing to paint";
}

TEST_F(Paint, PaintingARepaintingWindowIsRefused)
{
    HWND w = top();
    int paints = 0;
    // Starts as true, so the false expected later shows that the nested call was made and refused.
    bool reentry = true;
    hook() = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == w && msg == WM_PAINT) {
            ++paints;
            PAINTSTRUCT ps{};
            BeginPaint(h, &ps);
            reentry = paintWindow(h);
            EndPaint(h, &ps);
            return 0;
        }
        return std::nullopt;
    };
    InvalidateRect(w, nullptr, TRUE);
    host().pump();
    EXPECT_FALSE(reentry);
    EXPECT_EQ(paints, 1);
    // This runs the hook again, and its nested paintWindow is refused once more. The count
    // therefore goes to 2 and no further.
    EXPECT_TRUE(paintWindow(w)) << "the host may paint it outside its own painting";
    EXPECT_EQ(paints, 2);
}

TEST_F(Paint, AWindowThatSettlesWhilePaintingIsPaintedAgainUntilItDoes)
{
    HWND w = top();
    HWND c = child(w, 1, 0, 0, 40, 40);
    host().pump();
    int paints = 0;
    hook() = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == w && msg == WM_PAINT) {
            ++paints;
            PAINTSTRUCT ps{};
            BeginPaint(h, &ps);
            // Changes something in the first painting only. The area uncovered after BeginPaint
            // stays invalid past EndPaint and brings a second painting, in which the child is
            // already hidden, so the window settles after two.
            ShowWindow(c, SW_HIDE);  // uncovers part of this window: paint again
            EndPaint(h, &ps);
            return 0;
        }
        return std::nullopt;
    };
    InvalidateRect(w, nullptr, TRUE);
    host().pump();
    EXPECT_EQ(paints, 2);
    EXPECT_FALSE(needsPaint(w));
}

TEST_F(Paint, AWindowThatAsksForPaintForEverCannotKeepTheHostFromRunning)
{
    HWND w = top();
    hook() = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == w && msg == WM_PAINT) {
            PAINTSTRUCT ps{};
            BeginPaint(h, &ps);
            // Made after BeginPaint has validated the window, so it is due again as soon as the
            // painting ends, each time.
            InvalidateRect(h, nullptr, FALSE);
            EndPaint(h, &ps);
            return 0;
        }
        return std::nullopt;
    };
    bool stepRan = false;
    host().script([&] { stepRan = true; });
    MSG m{};
    int messages = 0;
    // The script step has to get its turn although a paint is always due. The bound of 2000 ends
    // the test if it never does, and the check below asks for fewer than 1000. The comparison with
    // 0 also leaves the loop on a quit or a failure.
    while (!stepRan && messages < 2000 && GetMessageA(&m, nullptr, 0, 0) > 0) {
        DispatchMessageA(&m);
        ++messages;
    }
    EXPECT_TRUE(stepRan);
    EXPECT_LT(messages, 1000);
    std::vector<std::string> reported;
    host().setUnansweredHandler([&](const std::string& what) { reported.push_back(what); });
    // The endless painting uses up the whole limit, so pump returns 100 and reports once, as it
    // does for endless posting.
    EXPECT_EQ(host().pump(100), 100);
    EXPECT_EQ(reported.size(), 1u) << "pump reports the endless painting";
    // Ends the repeated invalidation, so that whatever runs after this test can settle.
    hook() = nullptr;
}

TEST_F(Paint, AProcedureThatNeverPaintsDoesNotSpinTheLoop)
{
    HWND w = top();
    int paints = 0;
    hook() = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == w && msg == WM_PAINT) {
            ++paints;
            return 0;  // forgets BeginPaint / EndPaint
        }
        return std::nullopt;
    };
    host().pump();
    EXPECT_EQ(paints, 1);
    EXPECT_TRUE(needsPaint(w)) << "still invalid; painted again after new input";
    // The window has stayed invalid since its first paint, but pump did not offer it again by
    // itself. A new message makes the paint due once more, and so the count reaches 2.
    PostMessageA(w, WM_USER, 0, 0);
    host().pump();
    EXPECT_EQ(paints, 2);
}

TEST_F(Paint, DefaultProcedureValidatesAndGetDcRecordsToo)
{
    HWND w = top();
    host().pump();
    EXPECT_FALSE(needsPaint(w)) << "DefWindowProc's WM_PAINT validated the window";
    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    RECT r{0, 0, 3, 3};
    // Drawn outside any WM_PAINT, yet it has to show up in the window's recorded painting like a
    // fill made between BeginPaint and EndPaint.
    EXPECT_EQ(FillRect(dc, &r, GetSysColorBrush(COLOR_MENU)), 1);
    EXPECT_EQ(ReleaseDC(w, dc), 1);
    // The context is already released, so the second release finds nothing to give back and
    // returns 0.
    EXPECT_EQ(ReleaseDC(w, dc), 0);
    ASSERT_EQ(host().lastPainting(w).fills.size(), 1u);
    EXPECT_EQ(host().lastPainting(w).fills[0].color, GetSysColor(COLOR_MENU));
    EXPECT_EQ(LineTo(dc, 1, 1), FALSE) << "a released context is dead";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    PAINTSTRUCT ps{};
    // The refused calls with a null structure must not leave the window in a half-begun painting,
    // because the proper pair below has to work.
    EXPECT_EQ(BeginPaint(w, nullptr), nullptr);
    EXPECT_FALSE(EndPaint(w, nullptr));
    // No WM_PAINT is being handled here, and BeginPaint still returns a context.
    EXPECT_NE(BeginPaint(w, &ps), nullptr);
    EXPECT_TRUE(EndPaint(w, &ps));
}

TEST_F(Paint, WindowsOutsideTheirParentsWaitForViewToPaint)
{
    // A child wholly outside its parent's client area (as a segment window
    // far off the visible part of a big loop) is invalid but costs no
    // painting; it paints once a move, or a bigger parent, brings it in.
    HWND p = top("p", 0, 0, 200, 100, WS_POPUP | WS_VISIBLE);
    HWND inside = child(p, 1, 10, 10, 20, 20);
    // Starts at x = 250, past the parent's width of 200. The next child starts at y = 150, below
    // its height of 100.
    HWND right = child(p, 2, 250, 10, 20, 20);
    HWND below = child(p, 3, 10, 150, 20, 20);
    // Lies inside its own parent, so it is out of view just because that parent is. The whole
    // chain of parents counts, not the nearest one alone.
    HWND grand = child(right, 4, 0, 0, 5, 5);
    host().pump();
    const int insidePaints = host().paintCount(inside);
    EXPECT_EQ(host().paintCount(right), 0);
    EXPECT_EQ(host().paintCount(grand), 0) << "its parent is out of view";
    EXPECT_EQ(host().paintCount(below), 0);
    EXPECT_FALSE(needsPaint(right)) << "not due while out of view";
    EXPECT_GT(insidePaints, 0);

    // Now covers x from 150 to 170, inside the parent, and takes its own child into view with it.
    MoveWindow(right, 150, 10, 20, 20, TRUE);
    host().pump();
    EXPECT_EQ(host().paintCount(right), 1);
    EXPECT_EQ(host().paintCount(grand), 1) << "its parent came into view";
    EXPECT_EQ(host().paintCount(below), 0);

    // The child at y = 150 does not move. The parent's new height of 200 is what brings it into
    // view.
    MoveWindow(p, 0, 0, 200, 200, TRUE);
    host().pump();
    EXPECT_EQ(host().paintCount(below), 1) << "the parent grew over it";

    // Invalidated while out of view, painted when it comes back.
    MoveWindow(below, 10, 500, 20, 20, FALSE);
    // The request is remembered while the window is out of view, and the pump that follows paints
    // nothing.
    InvalidateRect(below, nullptr, TRUE);
    host().pump();
    EXPECT_EQ(host().paintCount(below), 1);
    // Moved without asking for a repaint, so the painting that follows comes from the remembered
    // request.
    MoveWindow(below, 10, 150, 20, 20, FALSE);
    host().pump();
    EXPECT_EQ(host().paintCount(below), 2);
    // UpdateWindow asks for it at once, in view or not.
    MoveWindow(below, 10, 500, 20, 20, TRUE);
    EXPECT_TRUE(UpdateWindow(below));
    EXPECT_EQ(host().paintCount(below), 3);
}

TEST_F(Paint, APaintingIsClippedToTheInvalidPart)
{
    RECT box{};
    // -1 is not a result the checks accept, so it shows when the drawing never ran.
    int result = -1;
    HWND w = painted([&](HDC dc, const PAINTSTRUCT&) { result = GetClipBox(dc, &box); });
    host().pump();
    RECT client{};
    GetClientRect(w, &client);
    EXPECT_EQ(result, SIMPLEREGION);
    EXPECT_EQ(box.right, client.right) << "the first painting is of all of it";
    EXPECT_EQ(box.bottom, client.bottom);

    const RECT part{10, 20, 30, 40};
    InvalidateRect(w, &part, FALSE);
    RECT more{50, 5, 60, 15};
    // The clip box is one rectangle around both areas, 10, 5 to 60, 40. It also covers ground that
    // neither of them holds, such as (40, 30), so drawing there is not clipped away.
    InvalidateRect(w, &more, FALSE);
    host().pump();
    EXPECT_EQ(box.left, 10) << "the union of what was invalidated";
    EXPECT_EQ(box.top, 5);
    EXPECT_EQ(box.right, 60);
    EXPECT_EQ(box.bottom, 40);
    EXPECT_EQ(lastPs_.rcPaint.left, box.left);
    EXPECT_EQ(lastPs_.rcPaint.bottom, box.bottom);

    // Outside a painting the whole client area can be drawn on.
    HDC dc = GetDC(w);
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, client.right);
    EXPECT_EQ(box.bottom, client.bottom);
    // Without a rectangle to fill in, the call fails even though the context is still good.
    EXPECT_EQ(GetClipBox(dc, nullptr), ERROR);
    ReleaseDC(w, dc);
    EXPECT_EQ(GetClipBox(dc, &box), ERROR) << "a released context";
}

TEST(LineSteps, TheWalkInsideARectangleIsThePartOfTheWholeWalkThere)
{
    // Lines of every slope and direction, against rectangles that cut them
    // at every side, hold them whole, or miss them.
    std::vector<std::array<int, 4>> lines;
    for (int x1 = -7; x1 <= 7; ++x1) {
        for (int y1 = -7; y1 <= 7; ++y1) {
            // Fifteen values each way give 225 end points for each of the two starting points.
            // Zero in both gives lines without length, and the different factors give different
            // slopes.
            lines.push_back({0, 0, x1 * 3, y1 * 2});
            lines.push_back({5, -4, 5 + x1 * 5, -4 + y1});
        }
    }
    // Over two million steps the y coordinate changes just once, so the place of that change has
    // to be exact. The next line is the same case standing upright.
    lines.push_back({-1000000, 3, 1000000, 4});  // long and nearly flat
    lines.push_back({2, -700000, 3, 700000});
    // The right and bottom edges are outside. The rectangle at 100 is missed by every line, and
    // the last one has no height, so both must give nothing.
    const RECT rects[] = {{-3, -3, 4, 4}, {0, 0, 1, 1},         {-30, -30, 30, 30}, {5, -10, 12, 0},
                          {-8, 2, -1, 9}, {100, 100, 200, 200}, {-5, 0, 5, 0}};
    for (const auto& l : lines) {
        const std::vector<POINT> whole = lineSteps<POINT>(l[0], l[1], l[2], l[3]);
        for (const RECT& r : rects) {
            std::vector<std::pair<long long, POINT>> expected;
            // The reference is made the slow way: walk the whole line, keep the points inside, and
            // remember each one's step number.
            for (std::size_t i = 0; i < whole.size(); ++i) {
                const POINT p = whole[i];
                if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
                    expected.emplace_back(static_cast<long long>(i), p);
                }
            }
            std::vector<std::pair<long long, POINT>> got;
            // The step number counts from the start of the line, not from where it enters the
            // rectangle. On the long flat line, x = -8 is step 999992, although it is the first
            // point inside the rectangle that starts there.
            lineStepsIn(l[0], l[1], l[2], l[3], r.left, r.top, r.right, r.bottom,
                        [&](long long i, int x, int y) {
                            got.emplace_back(i, POINT{x, y});
                        });
            // Ends the test on the first mismatch, because the loop below uses the positions of
            // one list to index the other.
            ASSERT_EQ(got.size(), expected.size())
                << "(" << l[0] << "," << l[1] << ")->(" << l[2] << "," << l[3] << ") in [" << r.left
                << "," << r.top << "," << r.right << "," << r.bottom << ")";
            for (std::size_t k = 0; k < got.size(); ++k) {
                EXPECT_EQ(got[k].first, expected[k].first);
                EXPECT_EQ(got[k].second.x, expected[k].second.x);
                EXPECT_EQ(got[k].second.y, expected[k].second.y);
            }
        }
    }
}

TEST(SystemColours, FixedValuesAndBrushes)
{
    for (int i : {COLOR_SCROLLBAR, COLOR_MENU, COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_APPWORKSPACE,
                  COLOR_BTNFACE, COLOR_BTNTEXT}) {
        EXPECT_NE(GetSysColorBrush(i), nullptr) << i;
        EXPECT_EQ(GetSysColor(i), GetSysColor(i)) << i;
    }
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_NE(GetSysColor(COLOR_APPWORKSPACE), GetSysColor(COLOR_WINDOW));
    // An index outside the known range gives null and not some fallback brush; the same holds for
    // stock objects.
    EXPECT_EQ(GetSysColorBrush(-1), nullptr);
    EXPECT_EQ(GetStockObject(99), nullptr);
}

}  // namespace
}  // namespace vorn::test
