// Segment windows: creation, painting, keys, wheel and the focus walk.
#include "WindowFixture.h"
#include "tests/support/CaseName.h"

#include <climits>

namespace {

using looptest::At;
using looptest::LinkProblems;
using looptest::LoopWindows;
using vorn::ChainLengths;
using vorn::platform::KEY_CONTROL;
using vorn::platform::KEY_SHIFT;
using vorn::platform::KeyState;

using SegmentWindow = LoopWindows;

// CreateLigneWindow() stores the Ligne pointer in the window's user data. The message handling
// finds its segment there, so a test that clears this value cuts the window off from its segment.
TEST_F(SegmentWindow, NewWindowIsAVisibleTenByTenChildAtTheOrigin)
{
    looptest::Build(lacet, {3});
    Ligne* ligne = lacet.pFirst;
    ligne->CreateLigneWindow();
    ASSERT_NE(ligne->hWnd, nullptr);
    EXPECT_EQ(GetParent(ligne->hWnd), doc);
    EXPECT_TRUE(IsWindowVisible(ligne->hWnd));
    EXPECT_EQ(GetWindowLongPtrA(ligne->hWnd, GWL_USERDATA), reinterpret_cast<LONG_PTR>(ligne));
    EXPECT_EQ(GetWindowLongPtrA(ligne->hWnd, GWL_HINSTANCE), GetWindowLongPtrA(doc, GWL_HINSTANCE));
    // The mask keeps the two style bits under test and leaves the rest of the style open.
    EXPECT_EQ(
        static_cast<DWORD>(GetWindowLongPtrA(ligne->hWnd, GWL_STYLE)) & (WS_CHILD | WS_VISIBLE),
        WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(TopLeft(ligne).x, 0);
    EXPECT_EQ(TopLeft(ligne).y, 0);
    EXPECT_EQ(WindowSize(ligne).cx, 10);
    EXPECT_EQ(WindowSize(ligne).cy, 10);
    const auto* state = host->mirrored(ligne->hWnd);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->className, "Vorn Ligne");
    // Windows sends double-click messages only to windows whose class has CS_DBLCLKS. Without the
    // style, collapsing and expanding by mouse would not work.
    EXPECT_EQ(vorn::platform::classStyleOf(ligne->hWnd), CS_DBLCLKS);
}

TEST_F(SegmentWindow, FailedCreationIsReportedAndTriedAgainLater)
{
    looptest::Build(lacet, {3});
    // With the class gone, CreateWindowEx must fail. UnregisterClass itself fails while a window
    // of the class exists, so this has to come before the segment gets its window.
    ASSERT_TRUE(UnregisterClassA("Vorn Ligne", instance));
    lacet.pFirst->CreateLigneWindow();
    EXPECT_EQ(lacet.pFirst->hWnd, nullptr);
    ASSERT_EQ(boxTexts.size(), 1u);
    const std::string prefix = "CreateLigneWindow() Faild ";
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with the prefix. The spelling is part of the compared text.
    ASSERT_EQ(boxTexts[0].rfind(prefix, 0), 0u) << boxTexts[0];
    const std::string number = boxTexts[0].substr(prefix.size());
    EXPECT_FALSE(number.empty());
    // What follows the prefix has to be a plain decimal number, with no sign, blank or trailing
    // text. The value depends on the system, so it is merely required not to be zero.
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
    EXPECT_NE(number, "0");
    EXPECT_EQ(boxCaptions[0], "Erreur");

    EXPECT_EQ(boxOwners[0], doc);

    // The class must be registered again before the second attempt. The failed one left hWnd null,
    // and the same segment can then get its window by a second call.
    ASSERT_TRUE(RegisterLigneClass(instance));
    lacet.pFirst->CreateLigneWindow();
    EXPECT_NE(lacet.pFirst->hWnd, nullptr);
}

TEST_F(SegmentWindow, CreationWithoutASegmentFails)
{
    // The last argument is the creation parameter, which Windows hands to the window procedure in
    // CREATESTRUCT. It is null here, so there is no segment to attach and no window may result.
    HWND hwnd = CreateWindowExA(0, "Vorn Ligne", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, doc,
                                nullptr, instance, nullptr);
    EXPECT_EQ(hwnd, nullptr);
}

TEST_F(SegmentWindow, WindowWithoutSegmentShowsTheBox)
{
    Show({3, 2});
    HWND hwnd = lacet.pFirst->hWnd;
    // This cuts the window off from its segment while both still exist, so the next message finds
    // a null pointer.
    SetWindowLongPtrA(hwnd, GWL_USERDATA, 0);
    // The list is emptied so that the count below covers the one key message alone.
    boxTexts.clear();
    // SendMessage calls the window procedure directly and returns when it is done, so the box can
    // be checked without pumping.
    SendMessageA(hwnd, WM_KEYDOWN, VK_RIGHT, 0);
    ASSERT_EQ(boxTexts.size(), 1u);
    EXPECT_EQ(boxTexts[0], "LRESULT ProcLigne(HWND__*, UINT, WPARAM, LPARAM)LigneInfo==NULL ");
    EXPECT_EQ(boxCaptions[0], "Erreur");
    EXPECT_EQ(boxOwners[0], hwnd);
    // The right arrow would have made this 4 if the message had still reached the segment.
    EXPECT_EQ(lacet.pFirst->Length, 3);
    // The pointer goes back so that messages still to come, such as those of the window's
    // destruction, find their segment again instead of raising the box.
    SetWindowLongPtrA(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(lacet.pFirst));
}

// ---------------------------------------------------------------- painting

TEST_F(SegmentWindow, PaintingWritesTheLengthAndFitsTheWindow)
{
    // The second argument is the index of the closing segment, -1 for none, and the third the
    // index of the active one. Segment 1 takes the focus here so that segment 0 is painted without
    // a frame.
    Show({-12, 2}, -1, 1);
    Ligne* ligne = lacet.pFirst;
    const auto& painting = host->lastPainting(ligne->hWnd);
    ASSERT_EQ(painting.texts.size(), 1u);
    EXPECT_EQ(painting.texts[0].text, "-12");
    EXPECT_EQ(painting.texts[0].color, RGB(0, 0, 0));
    EXPECT_EQ(painting.texts[0].rect.left, 2);
    EXPECT_EQ(painting.texts[0].rect.top, 2);
    EXPECT_TRUE(painting.texts[0].centred);
    // On the device context's own opaque white background.
    EXPECT_TRUE(painting.texts[0].opaque);
    EXPECT_EQ(painting.texts[0].background, RGB(255, 255, 255));
    EXPECT_TRUE(painting.lines.empty());  // no focus, no frame
    // The window is fitted to its text with a margin of 2 on each side, hence the 4 added to both
    // extents and the text rectangle starting at (2, 2).
    const SIZE text = vorn::platform::fixedMetrics("-12");
    EXPECT_EQ(WindowSize(ligne).cx, text.cx + 4);
    EXPECT_EQ(WindowSize(ligne).cy, text.cy + 4);
    EXPECT_GE(host->raisedCount(ligne->hWnd), 1);
}

TEST_F(SegmentWindow, FocusedWindowHasAFrameAlongItsEdge)
{
    Show({5, 2}, -1, 0);
    Ligne* ligne = lacet.pFirst;
    const SIZE size = WindowSize(ligne);
    const auto& lines = host->lastPainting(ligne->hWnd).lines;
    ASSERT_EQ(lines.size(), 4u);
    const int w = size.cx;
    const int h = size.cy;
    // The frame is one closed path: down the left edge, along the bottom, up the right edge and
    // back along the top. Each line starts where the one before ended. The last column and row are
    // w - 1 and h - 1, so a window 10 wide has its right edge at x = 9.
    const int expected[4][4] = {
        {0, 0, 0, h - 1}, {0, h - 1, w - 1, h - 1}, {w - 1, h - 1, w - 1, 0}, {w - 1, 0, 0, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].x0, expected[i][0]) << i;
        EXPECT_EQ(lines[i].y0, expected[i][1]) << i;
        EXPECT_EQ(lines[i].x1, expected[i][2]) << i;
        EXPECT_EQ(lines[i].y1, expected[i][3]) << i;
        EXPECT_EQ(lines[i].pen.color, RGB(0, 0, 0));
        EXPECT_EQ(lines[i].pen.style, PS_SOLID);
    }
}

TEST_F(SegmentWindow, FrameGoesWithTheFocus)
{
    Show({5, 2}, -1, 0);
    ASSERT_EQ(host->lastPainting(lacet.pFirst->hWnd).lines.size(), 4u);
    // The click moves the focus, which changes the look of two windows. Both have to be repainted
    // in the pump that follows: the old one loses its four lines, the new one gains them.
    host->click(lacet.pLast->hWnd, 1, 1);
    host->pump();
    EXPECT_TRUE(host->lastPainting(lacet.pFirst->hWnd).lines.empty());
    EXPECT_EQ(host->lastPainting(lacet.pLast->hWnd).lines.size(), 4u);
}

TEST_F(SegmentWindow, ClosingSegmentIsGrey)
{
    // Segment 1 is both the closing segment and the active one, so its text and its frame can be
    // checked in one painting. The two use different greys, 200 for the text and 100 for the pen.
    Show({5, 2}, 1, 1);
    const auto& painting = host->lastPainting(lacet.pLast->hWnd);
    ASSERT_EQ(painting.texts.size(), 1u);
    EXPECT_EQ(painting.texts[0].color, RGB(200, 200, 200));
    // Without this check the loop below would pass on an empty list and prove nothing about the
    // pen.
    ASSERT_FALSE(painting.lines.empty());
    for (const auto& line : painting.lines) {
        EXPECT_EQ(line.pen.color, RGB(100, 100, 100));
        EXPECT_EQ(line.pen.style, PS_SOLID);
        EXPECT_EQ(line.pen.width, 1);
    }
}

TEST_F(SegmentWindow, DoubleClickCollapsesToACrossAndKeepsTheFocus)
{
    Show({5, 2}, -1, -1);
    Ligne* ligne = lacet.pFirst;
    host->doubleClick(ligne->hWnd, 1, 1);
    host->pump(200);
    EXPECT_TRUE(ligne->Collapsed);
    EXPECT_EQ(GetFocus(), ligne->hWnd);
    EXPECT_EQ(lacet.GetActive(), ligne);
    // A collapsed window goes back to the 10 by 10 of a new one, whatever the size of its text
    // was.
    EXPECT_EQ(WindowSize(ligne).cx, 10);
    EXPECT_EQ(WindowSize(ligne).cy, 10);

    const auto& painting = host->lastPainting(ligne->hWnd);
    EXPECT_TRUE(painting.texts.empty());
    ASSERT_EQ(painting.lines.size(), 6u);  // frame, then the cross
    EXPECT_EQ(painting.lines[4].x0, 10);
    EXPECT_EQ(painting.lines[4].y0, 0);
    EXPECT_EQ(painting.lines[4].x1, 0);
    EXPECT_EQ(painting.lines[4].y1, 10);
    EXPECT_EQ(painting.lines[5].x0, 0);
    EXPECT_EQ(painting.lines[5].y0, 0);
    EXPECT_EQ(painting.lines[5].x1, 10);
    EXPECT_EQ(painting.lines[5].y1, 10);
}

// ---------------------------------------------------------------- keys and wheel

enum class Kind { Normal, Collapsed, Closing };

struct EditInput {
    const char* name;
    int before;
    // Collapsed and Closing are the two states in which a segment refuses edits of its length.
    Kind kind;
    bool wheel;
    // A virtual key code when wheel is false, a wheel delta when it is true.
    int keyOrDelta;
    KeyState keys;
    int after;
    bool update;
};

class KeysAndWheel : public LoopWindows, public ::testing::WithParamInterface<EditInput> {};

TEST_P(KeysAndWheel, LengthAfterAndUpdate)
{
    const EditInput& c = GetParam();
    // Two segments: the closing leaves such a chain alone, so the length
    // after is the edit's own.
    Show({c.before, 3}, c.kind == Kind::Closing ? 0 : -1, 0);
    Ligne* ligne = lacet.pFirst;
    // The flag is set directly rather than by a double click, so no other effect of collapsing
    // comes into the case.
    ligne->Collapsed = c.kind == Kind::Collapsed;
    if (c.wheel) {
        host->wheel(ligne->hWnd, c.keyOrDelta, c.keys);
    } else {
        host->key(c.keyOrDelta, c.keys, ligne->hWnd);
    }
    host->pump();
    EXPECT_EQ(ligne->Length, c.after);
    EXPECT_EQ(Updates(), c.update ? 1 : 0);
    // The plain wheel and the wheel with Shift edit the length and must leave the unit alone.
    // Changing the unit takes Ctrl.
    EXPECT_EQ(lacet.UnitX, 50);
}

// A length never steps onto 0: from -1 the right arrow gives 1, and from 1 the left arrow gives
// -1. A 0 already there can still be left either way. The wheel counts as forward when delta / 120
// in whole numbers is exactly 1. So 120 and 239 lengthen 2 to 3, while 119 (quotient 0), 240
// (quotient 2) and -120 shorten it to 1.
INSTANTIATE_TEST_SUITE_P(
    Table, KeysAndWheel,
    ::testing::Values(
        EditInput{"RightLengthens", 2, Kind::Normal, false, VK_RIGHT, 0, 3, true},
        EditInput{"UpLengthens", 5, Kind::Normal, false, VK_UP, 0, 6, true},
        EditInput{"RightSkipsZero", -1, Kind::Normal, false, VK_RIGHT, 0, 1, true},
        EditInput{"LeftSkipsZero", 1, Kind::Normal, false, VK_LEFT, 0, -1, true},
        EditInput{"DownLengthensNegative", -3, Kind::Normal, false, VK_DOWN, 0, -4, true},
        EditInput{"LeftShortens", 2, Kind::Normal, false, VK_LEFT, 0, 1, true},
        EditInput{"RightSaturates", INT_MAX, Kind::Normal, false, VK_RIGHT, 0, INT_MAX, true},
        EditInput{"DownSaturates", INT_MIN, Kind::Normal, false, VK_DOWN, 0, INT_MIN, true},
        EditInput{"RightFromMergedZero", 0, Kind::Normal, false, VK_RIGHT, 0, 1, true},
        EditInput{"LeftFromMergedZero", 0, Kind::Normal, false, VK_LEFT, 0, -1, true},
        EditInput{"OtherKeyIgnored", 2, Kind::Normal, false, 'Q', 0, 2, false},
        EditInput{"CollapsedRefusesKeys", 2, Kind::Collapsed, false, VK_RIGHT, 0, 2, false},
        EditInput{"ClosingRefusesKeys", 2, Kind::Closing, false, VK_LEFT, 0, 2, false},
        EditInput{"WheelForward", 2, Kind::Normal, true, 120, 0, 3, true},
        EditInput{"WheelBackward", 2, Kind::Normal, true, -120, 0, 1, true},
        EditInput{"WheelForwardSkipsZero", -1, Kind::Normal, true, 120, 0, 1, true},
        EditInput{"WheelBackwardSkipsZero", 1, Kind::Normal, true, -120, 0, -1, true},
        EditInput{"WheelTwoNotchesIsBackward", 2, Kind::Normal, true, 240, 0, 1, true},
        EditInput{"Wheel239IsForward", 2, Kind::Normal, true, 239, 0, 3, true},
        EditInput{"Wheel119IsBackward", 2, Kind::Normal, true, 119, 0, 1, true},
        EditInput{"WheelSaturates", INT_MAX, Kind::Normal, true, 120, 0, INT_MAX, true},
        EditInput{"CollapsedRefusesWheel", 2, Kind::Collapsed, true, 120, 0, 2, false},
        EditInput{"ClosingRefusesWheel", 2, Kind::Closing, true, -120, 0, 2, false},
        EditInput{"ShiftWheelStillEdits", 2, Kind::Normal, true, 120, KEY_SHIFT, 3, true}),
    vorn::test::CaseName());

// A key or a wheel step never takes a length past what a loop file holds
// (-127 to 127): such a step only beeps, changes nothing and records no
// edit. Steps back towards 0 are always taken, even from further out.
TEST_F(SegmentWindow, NoStepPassesWhatAFileHolds)
{
    const struct {
        const char* name;
        int before;
        bool wheel;
        int keyOrDelta;
        int after;  // == before: refused with a beep
    } cases[] = {
        {"RightAt127", 127, false, VK_RIGHT, 127},
        {"UpAt127", 127, false, VK_UP, 127},
        {"WheelForwardAt127", 127, true, 120, 127},
        {"LeftAtMinus127", -127, false, VK_LEFT, -127},
        {"DownAtMinus127", -127, false, VK_DOWN, -127},
        {"WheelBackwardAtMinus127", -127, true, -120, -127},
        {"RightTo127", 126, false, VK_RIGHT, 127},
        {"LeftToMinus127", -126, false, VK_LEFT, -127},
        {"LeftFrom127", 127, false, VK_LEFT, 126},
        {"WheelBackFromMinus127", -127, true, 120, -126},
        {"BackFromFurtherOut", 200, false, VK_LEFT, 199},
        {"OnFromFurtherOut", 200, false, VK_RIGHT, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The chain of the previous row has to go first, so that each row starts from its own two
        // segments.
        DestroyLacet(&lacet);
        Show({c.before, 3}, -1, 0);
        Ligne* ligne = lacet.pFirst;
        // Beeps and history steps add up over the rows, so their values are taken after Show and
        // compared as differences. Updates() is compared directly, which relies on its count
        // starting afresh for each row.
        const int beeps = host->beeps();
        const std::size_t steps = lacet.Historique.Steps();
        if (c.wheel) {
            host->wheel(ligne->hWnd, c.keyOrDelta, 0);
        } else {
            host->key(c.keyOrDelta, 0, ligne->hWnd);
        }
        host->pump();
        EXPECT_EQ(ligne->Length, c.after);
        // A row with equal lengths expects a refusal. From 200 the left arrow gives 199 and is
        // recorded, while the right arrow leaves 200, beeps once and adds neither an update nor a
        // history step.
        const bool refused = c.after == c.before;
        EXPECT_EQ(host->beeps() - beeps, refused ? 1 : 0);
        EXPECT_EQ(Updates(), refused ? 0 : 1);
        EXPECT_EQ(lacet.Historique.Steps() - steps, refused ? 0u : 1u);
    }
}

// There is no update field because one update is expected for each row, even where the unit ends
// up unchanged.
struct UnitInput {
    const char* name;
    int before;
    Kind kind;
    int delta;
    int afterX;
    int afterY;
};

class CtrlWheel : public LoopWindows, public ::testing::WithParamInterface<UnitInput> {};

TEST_P(CtrlWheel, UnitAfterAndUpdate)
{
    const UnitInput& c = GetParam();
    Show({4, 3}, c.kind == Kind::Closing ? 0 : -1, 0);
    lacet.UnitX = c.before;
    // The two units have opposite signs and are expected to move in step, so 50 and -50 become 55
    // and -55.
    lacet.UnitY = -c.before;
    Ligne* ligne = lacet.pFirst;
    ligne->Collapsed = c.kind == Kind::Collapsed;
    // With Ctrl the wheel acts on the unit of the whole loop and not on the segment under it. That
    // is why collapsed and closing segments accept it and the length stays 4.
    host->wheel(ligne->hWnd, c.delta, KEY_CONTROL);
    host->pump();
    EXPECT_EQ(lacet.UnitX, c.afterX);
    EXPECT_EQ(lacet.UnitY, c.afterY);
    EXPECT_EQ(ligne->Length, 4);
    EXPECT_EQ(Updates(), 1);
}

// From 20 upwards a notch changes the unit by 5 with a floor of 20, so 22 goes back to 20 and not
// to 17. Below 20 it changes by 1 and stops at 1, and 0 jumps to 20. The two units saturate
// separately: INT_MAX - 2 plus 5 stops at INT_MAX, and its negative minus 5 stops at INT_MIN.
// Forward is again one whole notch, so 240 goes back.
INSTANTIATE_TEST_SUITE_P(
    Table, CtrlWheel,
    ::testing::Values(UnitInput{"Forward", 50, Kind::Normal, 120, 55, -55},
                      UnitInput{"Backward", 50, Kind::Normal, -120, 45, -45},
                      UnitInput{"FloorFrom20", 20, Kind::Normal, -120, 20, -20},
                      UnitInput{"FloorFrom22", 22, Kind::Normal, -120, 20, -20},
                      UnitInput{"TwoNotchesIsBackward", 50, Kind::Normal, 240, 45, -45},
                      UnitInput{"FromACollapsedSegment", 50, Kind::Collapsed, 120, 55, -55},
                      UnitInput{"FromAClosingSegment", 50, Kind::Closing, -120, 45, -45},
                      UnitInput{"SaturatesHigh", INT_MAX - 2, Kind::Normal, 120, INT_MAX, INT_MIN},
                      // Below the floor (a fitted view) the unit steps by one.
                      UnitInput{"BelowTheFloorForward", 7, Kind::Normal, 120, 8, -8},
                      UnitInput{"BelowTheFloorBackward", 7, Kind::Normal, -120, 6, -6},
                      UnitInput{"UpToTheFloor", 19, Kind::Normal, 120, 20, -20},
                      UnitInput{"NeverBelowOne", 1, Kind::Normal, -120, 1, -1},
                      UnitInput{"NoUnitGoesToTheFloor", 0, Kind::Normal, 120, 20, -20}),
    vorn::test::CaseName());

TEST_F(SegmentWindow, KeyUpdatesAndRepaintsTheDocument)
{
    // Segments 0 and 2 lie on one axis and segment 1 on the other. With 2 and -2 the first axis
    // cancels, and the right arrow breaks this by making the first length 3.
    Show({2, 1, -2}, -1, 0);
    host->key(VK_RIGHT, 0, lacet.pFirst->hWnd);
    host->pump();
    ASSERT_EQ(Updates(), 1);
    EXPECT_EQ(docMessages[0].lParam, 1);
    EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{3, 1, -2}));  // odd run with x left: open
    host->key(VK_LEFT, 0, lacet.pFirst->hWnd);
    // The two keys take the length from 3 through 2 to 1. At 2 the loop could close, so the three
    // lengths expected below also show that no closing segment is left behind once it is open
    // again.
    host->key(VK_LEFT, 0, lacet.pFirst->hWnd);
    host->pump();
    EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{1, 1, -2}));
    // The last key made the loop closable: a closing segment with a window.
    host->key(VK_RIGHT, 0, lacet.pFirst->hWnd);
    host->pump();
    // At 2 the first axis sums to 2 - 2 = 0 and the other to 1, so a closing segment of -1 brings
    // the end back to the start.
    EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{2, 1, -2, -1}));
    EXPECT_NE(lacet.pLast->hWnd, nullptr);
    EXPECT_TRUE(lacet.Valide);
}

// ---------------------------------------------------------------- focus

TEST_F(SegmentWindow, ClickMakesTheSegmentActive)
{
    Show({3, 2, -3, -2}, -1, 0);
    host->click(At(lacet, 2)->hWnd, 1, 1);
    host->pump();
    EXPECT_EQ(GetFocus(), At(lacet, 2)->hWnd);
    EXPECT_EQ(lacet.GetActive(), At(lacet, 2));
}

struct TabCase {
    const char* name;
    std::vector<bool> collapsed;
    int from;
    bool shift;
    // The focus and the active segment are checked separately because they can differ: the walk
    // may end on a collapsed window while the active segment stays where it was.
    int focusAfter;   // segment whose window has the focus
    int activeAfter;  // -1: unchanged from `from`
};

class Tab : public LoopWindows, public ::testing::WithParamInterface<TabCase> {};

TEST_P(Tab, FocusWalk)
{
    const TabCase& c = GetParam();
    // The parentheses matter: they build one length of 1 for each entry of the collapsed list. The
    // flags are set after Show, so the starting focus goes to segment c.from before any segment is
    // collapsed.
    Show(std::vector<int>(c.collapsed.size(), 1), -1, c.from);
    for (std::size_t i = 0; i < c.collapsed.size(); ++i) {
        At(lacet, static_cast<int>(i))->Collapsed = c.collapsed[i];
    }
    host->key(VK_TAB, c.shift ? KEY_SHIFT : 0, At(lacet, c.from)->hWnd);
    host->pump();
    EXPECT_EQ(GetFocus(), At(lacet, c.focusAfter)->hWnd);
    EXPECT_EQ(lacet.GetActive(), At(lacet, c.activeAfter < 0 ? c.from : c.activeAfter));
    // Moving the focus is no edit, so the document gets no update.
    EXPECT_EQ(Updates(), 0);
}

// A collapsed segment passes the focus on to the next one. From 0 with 1 and 2 collapsed the walk
// ends on 3. Shift+Tab from 2 onto a collapsed 1 is sent forward again and ends on 2. A collapsed
// run up to the end goes on to segment 0. If that is collapsed too, the focus stays on the last
// window, 3, and the active segment remains 1.
INSTANTIATE_TEST_SUITE_P(
    Table, Tab,
    ::testing::Values(
        TabCase{"Forward", {false, false, false, false}, 1, false, 2, 2},
        TabCase{"LastWrapsToFirst", {false, false, false, false}, 3, false, 0, 0},
        TabCase{"Backward", {false, false, false, false}, 2, true, 1, 1},
        TabCase{"FirstWrapsToLast", {false, false, false, false}, 0, true, 3, 3},
        TabCase{"SkipsACollapsedRun", {false, true, true, false}, 0, false, 3, 3},
        TabCase{"RunToTheEndGoesToFirst", {false, false, true, true}, 1, false, 0, 0},
        TabCase{"RunToTheEndStaysWhenFirstCollapsed", {true, false, true, true}, 1, false, 3, 1},
        TabCase{"BackwardOntoCollapsedComesBack", {false, true, false, false}, 2, true, 2, 2}),
    vorn::test::CaseName());

TEST_F(SegmentWindow, TabWorksOnAClosingSegment)
{
    // Segment 3 is the closing one and has the focus. It refuses the keys that edit, but Tab must
    // still leave it and wrap round to the first.
    Show({2, 1, -2, -1}, 3, 3);
    host->key(VK_TAB, 0, lacet.pLast->hWnd);
    host->pump();
    EXPECT_EQ(GetFocus(), lacet.pFirst->hWnd);
    EXPECT_EQ(lacet.GetActive(), lacet.pFirst);
}

TEST_F(SegmentWindow, ClickOnACollapsedSegmentFocusesTheNext)
{
    Show({3, 2, -3, -2}, -1, 0);
    At(lacet, 1)->Collapsed = true;
    // The window clicked cannot keep the focus because its segment is collapsed, so the next open
    // segment gets the focus and becomes active.
    host->click(At(lacet, 1)->hWnd, 1, 1);
    host->pump();
    EXPECT_EQ(GetFocus(), At(lacet, 2)->hWnd);
    EXPECT_EQ(lacet.GetActive(), At(lacet, 2));
}

TEST_F(SegmentWindow, DoubleClickExpandsAndMakesActive)
{
    Show({3, 2, -3, -2}, -1, 0);
    Ligne* collapsed = At(lacet, 1);
    collapsed->Collapsed = true;
    // Unlike a single click, a double click expands the segment, which then keeps the focus
    // instead of passing it on.
    host->doubleClick(collapsed->hWnd, 1, 1);
    host->pump();
    EXPECT_FALSE(collapsed->Collapsed);
    EXPECT_EQ(GetFocus(), collapsed->hWnd);
    EXPECT_EQ(lacet.GetActive(), collapsed);
    // It grows back to its text at its next painting.
    EXPECT_EQ(WindowSize(collapsed).cx, vorn::platform::fixedMetrics("2").cx + 4);
}

TEST_F(SegmentWindow, FocusOnAnEmptyLoopBuildsTheDefaultLoop)
{
    // The capture has to exist before the call that builds the segments, or their trace lines
    // would be missed.
    vorn::test::TraceCapture trace;
    SetLacetFocus(&lacet);
    EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{1, 1}));
    ASSERT_NE(lacet.pFirst->hWnd, nullptr);
    ASSERT_NE(lacet.pLast->hWnd, nullptr);
    EXPECT_EQ(GetFocus(), lacet.pFirst->hWnd);
    EXPECT_EQ(lacet.GetActive(), lacet.pFirst);
    EXPECT_EQ(LinkProblems(lacet), "");
    // Only the second segment comes from the tracing constructor; no update.
    EXPECT_EQ(trace.Lines().size(), 2u);
    EXPECT_EQ(Updates(), 0);
}

TEST_F(SegmentWindow, FocusMakesTheActiveSegmentsWindowFirst)
{
    // Build makes the chain without windows, so a window found later was created by SetLacetFocus.
    looptest::Build(lacet, {3, 2, -3});
    lacet.SetActive(At(lacet, 2));
    SetLacetFocus(&lacet);
    ASSERT_NE(At(lacet, 2)->hWnd, nullptr);
    EXPECT_EQ(GetFocus(), At(lacet, 2)->hWnd);
    // The focus call makes the window it needs for the active segment and does not create one for
    // the first segment on the way.
    EXPECT_EQ(lacet.pFirst->hWnd, nullptr);
}

TEST_F(SegmentWindow, FocusFallsBackOnTheFirstSegment)
{
    looptest::Build(lacet, {3, 2, -3});
    // No segment was made active before this call, so the first one gets the window and the focus
    // and becomes active.
    SetLacetFocus(&lacet);
    EXPECT_EQ(GetFocus(), lacet.pFirst->hWnd);
    EXPECT_EQ(lacet.GetActive(), lacet.pFirst);
}

TEST_F(SegmentWindow, DocumentFocusGivesANewDocumentTheDefaultLoop)
{
    Show({}, -1, -1);
    // SetFocus on a window that already has the focus sends no WM_SETFOCUS. Taking the focus away
    // first makes sure that the document receives the message.
    SetFocus(nullptr);
    SetFocus(doc);
    host->pump();
    EXPECT_EQ(ChainLengths(lacet), (std::vector<int>{1, 1}));
    EXPECT_EQ(GetFocus(), lacet.pFirst->hWnd);
}

}  // namespace
