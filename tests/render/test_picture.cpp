// The picture renderer: what the document window shows becomes the request,
// the kept square's colours, the pens' patterns, and the refusals.
#include "render/Picture.h"

#include "loop/Chain.h"
#include "loop/Lacet.h"
#include "tests/support/QuietTrace.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

namespace {

using vorn::render::LayOut;
using vorn::render::Pen;
using vorn::render::Picture;
using vorn::render::PictureLine;
using vorn::render::PictureRequest;
using vorn::render::RenderError;
using vorn::render::ScreenRequest;

// A loop built from its lengths and updated, without any window.
class Loop {
public:
    // The update has to follow the replacement: the tests read ListCarre and Valide straight after
    // construction, and both must describe the new lengths.
    explicit Loop(const std::vector<int>& lengths)
    {
        vorn::ReplaceChain(lacet, lengths);
        lacet.UpDateLacet();
    }
    vorn::test::QuietTrace quiet;  // for as long as the loop lives
    // Declared after quiet, so it is built later and destroyed earlier; with the two members
    // swapped, its construction and destruction would fall outside quiet's lifetime.
    Lacet lacet;
};

CSQ Sq(CP a, CP b, CP c, CP d)
{
    return CSQ().Set(a, b, c, d);
}

// Picks lines by colour alone and keeps their drawing order, so a caller can index the result to
// tell strokes apart. The list is empty when no line has the colour.
std::vector<PictureLine> LinesOf(const Picture& picture, std::uint32_t rgb)
{
    std::vector<PictureLine> out;
    for (const PictureLine& l : picture.lines) {
        if (l.rgb == rgb) {
            out.push_back(l);
        }
    }
    return out;
}

// The loop has two squares: its four corners, and the tilted one on the middles of its sides, (1,
// 0), (2, 1), (1, 2) and (0, 1). Unit squares would need the centre (1, 1), which is not on the
// loop. Index 2 is therefore the first past the end and comes back as 0.
TEST(ScreenRequest, TakesWhatTheWindowDraws)
{
    struct Case {
        const char* name;
        bool hide, lock;
        int current;
        PictureRequest::Squares squares;
        std::size_t square;
        bool kept;
    };
    // Hiding wins over locking: the first case sets both and expects neither a shown nor a kept
    // square. An index of -1 gives square 0, not the last square.
    const Case cases[] = {
        {"squares hidden", true, true, 1, PictureRequest::Squares::None, 0, false},
        {"shown", false, false, 1, PictureRequest::Squares::One, 1, false},
        {"shown and kept", false, true, 0, PictureRequest::Squares::One, 0, true},
        {"index past the end wraps", false, false, 2, PictureRequest::Squares::One, 0, false},
        {"negative index wraps", false, false, -1, PictureRequest::Squares::One, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loop loop({2, 2, -2, -2});
        // Stops the test before ListCarre[1] is read below, which would be out of range with fewer
        // than two squares.
        ASSERT_EQ(loop.lacet.ListCarre.size(), 2u);
        // A fresh request holds 50, so 35 shows that the unit really comes from the loop.
        loop.lacet.UnitX = 35;
        loop.lacet.HideCarre = c.hide;
        loop.lacet.LockCarre = c.lock;
        loop.lacet.CurrentCarre = c.current;
        // Set in each case, so whether r.kept is filled depends on the flags and not on a missing
        // square.
        loop.lacet.KeptCarre = loop.lacet.ListCarre[1];
        const PictureRequest r = ScreenRequest(loop.lacet);
        EXPECT_EQ(r.unit, 35);
        EXPECT_EQ(r.squares, c.squares);
        EXPECT_EQ(r.square, c.square);
        EXPECT_EQ(r.kept.has_value(), c.kept);
        EXPECT_FALSE(r.points);
    }
}

TEST(ScreenRequest, AnInvalidLoopShowsNoSquare)
{
    // The corners are (0, 0), (2, 0), (2, 2), (1, 2) and (1, -1), so the last segment crosses the
    // first at (1, 0).
    Loop loop({2, 2, -1, -3});  // runs into itself
    ASSERT_FALSE(loop.lacet.Valide);
    // On a valid loop these two settings give both a shown and a kept square, so only Valide can
    // hold them back here.
    loop.lacet.HideCarre = false;
    loop.lacet.LockCarre = true;
    const PictureRequest r = ScreenRequest(loop.lacet);
    EXPECT_EQ(r.squares, PictureRequest::Squares::None);
    EXPECT_FALSE(r.kept);
    // LayOut answers a square asked of an invalid loop with NotValid, so a request that still
    // carried one would throw here.
    EXPECT_NO_THROW(LayOut(loop.lacet, {}, r));
}

TEST(LayOut, KeptSquareIsDottedTealOverTheSameSquareAndGreenOtherwise)
{
    Loop loop({2, 2, -2, -2});
    const SquareList& squares = loop.lacet.ListCarre;
    ASSERT_EQ(squares.size(), 2u);
    struct Case {
        std::size_t shown, kept;
        std::uint32_t rgb;
    };
    for (const Case& c : {Case{0, 0, 0x009696}, Case{1, 0, 0x00ff00}, Case{1, 1, 0x009696}}) {
        PictureRequest request;
        request.squares = PictureRequest::Squares::One;
        request.square = c.shown;
        // The same corners in another order are the same square.
        const CSQ& k = squares[c.kept];
        // Starting at C makes a corner-by-corner comparison fail, so teal is reached only when the
        // comparison ignores the starting corner.
        request.kept = Sq(k.C, k.D, k.A, k.B);
        const Picture picture = LayOut(loop.lacet, {}, request);
        const auto kept = LinesOf(picture, c.rgb);
        ASSERT_EQ(kept.size(), 4u) << c.shown << " " << c.kept;
        for (const PictureLine& l : kept) {
            EXPECT_EQ(l.pen, Pen::Dot);
        }
        // The shown square's four sides stay in the list even when the kept square covers them.
        EXPECT_EQ(LinesOf(picture, 0x0000ff).size(), 4u);
        // Drawn last, over the shown square.
        EXPECT_EQ(picture.lines.back().rgb, c.rgb);
    }
}

TEST(LayOut, AKeptSquareOutsideTheLoopWidensThePicture)
{
    Loop loop({1, 1, -1, -1});
    PictureRequest request;
    request.unit = 10;
    const Picture plain = LayOut(loop.lacet, {}, request);
    request.kept = Sq(CP(0, 0), CP(3, 0), CP(3, 3), CP(0, 3));
    const Picture wide = LayOut(loop.lacet, {}, request);
    // Width is the span in units times the unit, a margin on each side, and one pixel because both
    // ends count: 10 + 20 + 1 = 31, then 30 + 20 + 1 = 51 with the kept square.
    EXPECT_EQ(plain.width, 10 * 1 + 2 * 10 + 1);
    EXPECT_EQ(wide.width, 10 * 3 + 2 * 10 + 1);
    EXPECT_EQ(LinesOf(wide, 0x00ff00).size(), 4u);
    // In a picture still 31 pixels wide, the kept square's far side would lie at x = 10 + 30 = 40,
    // past the last column.
    for (const PictureLine& l : wide.lines) {
        for (int x : {l.x0, l.x1}) {
            EXPECT_GE(x, 0);
            EXPECT_LT(x, wide.width);
        }
        for (int y : {l.y0, l.y1}) {
            EXPECT_GE(y, 0);
            EXPECT_LT(y, wide.height);
        }
    }
}

TEST(LayOut, Refusals)
{
    Loop square({2, 2, -2, -2});
    Loop crossing({2, 2, -1, -3});
    Loop wide({1000, 1, -1000, -1});
    struct Case {
        const char* name;
        Lacet* lacet;
        int unit;
        PictureRequest::Squares squares;
        std::size_t square;
        bool kept;
        RenderError::Kind kind;
    };
    // 1000 times INT_MAX needs more than 32 bits; its low 32 bits alone read as -1000, which would
    // slip under an upper limit. Unlike ScreenRequest, LayOut does not wrap a square's index: with
    // two squares, index 2 is refused.
    const Case cases[] = {
        {"unit 0", &square.lacet, 0, PictureRequest::Squares::None, 0, false,
         RenderError::Kind::BadUnit},
        {"negative unit", &square.lacet, -50, PictureRequest::Squares::None, 0, false,
         RenderError::Kind::BadUnit},
        {"9 pixels too wide", &wide.lacet, 9, PictureRequest::Squares::None, 0, false,
         RenderError::Kind::TooBig},
        // The widest unit times the widest loop must not wrap round.
        {"largest unit", &wide.lacet, INT_MAX, PictureRequest::Squares::None, 0, false,
         RenderError::Kind::TooBig},
        {"no square 2", &square.lacet, 50, PictureRequest::Squares::One, 2, false,
         RenderError::Kind::NoSuchSquare},
        {"squares of an invalid loop", &crossing.lacet, 50, PictureRequest::Squares::All, 0, false,
         RenderError::Kind::NotValid},
        {"kept square of an invalid loop", &crossing.lacet, 50, PictureRequest::Squares::None, 0,
         true, RenderError::Kind::NotValid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureRequest request;
        request.unit = c.unit;
        request.squares = c.squares;
        request.square = c.square;
        if (c.kept) {
            request.kept = Sq(CP(0, 0), CP(1, 0), CP(1, 1), CP(0, 1));
        }
        // The exception is caught by hand because its kind must be read; checking the type alone
        // would accept a refusal for the wrong reason.
        try {
            LayOut(*c.lacet, {}, request);
            ADD_FAILURE() << "not refused";
        } catch (const RenderError& e) {
            EXPECT_EQ(e.kind, c.kind) << e.what();
        }
    }
    // 8192 pixels on a side are accepted, one more is not.
    Loop edge({8191 - 20, 1, -(8191 - 20), -1});
    PictureRequest request;
    request.unit = 1;
    // At unit 1 the margin is 10 pixels, wider than the unit itself: 8171 + 2 * 10 + 1 = 8192.
    EXPECT_EQ(LayOut(edge.lacet, {}, request).width, 8192);
    Loop past({8192 - 20, 1, -(8192 - 20), -1});
    try {
        LayOut(past.lacet, {}, request);
        ADD_FAILURE() << "8193 pixels wide accepted";
    } catch (const RenderError& e) {
        EXPECT_EQ(e.kind, RenderError::Kind::TooBig);
        // The exception carries the refused width: 8172 + 2 * 10 + 1.
        EXPECT_EQ(e.width, 8193);
    }
}

// The L of lengths 3, 1, -1, 1, -2, -2 has one missing corner inside, (1, 1),
// and four outside, two of them beyond the loop's box (y = -1 and y = 3).
TEST(LayOut, MissingCornersAreCrossesInsideAndOutsideInTwoColours)
{
    const std::vector<int> lengths = {3, 1, -1, 1, -2, -2};
    Loop loop(lengths);
    ASSERT_TRUE(loop.lacet.Valide);
    PictureRequest request;
    request.corners = true;
    const Picture picture = LayOut(loop.lacet, {}, request);
    // The box grows from y 0..2 to y -1..3: 4 units and two margins high.
    EXPECT_EQ(picture.width, 50 * 3 + 2 * 50 + 1);
    EXPECT_EQ(picture.height, 50 * 4 + 2 * 50 + 1);
    const auto inside = LinesOf(picture, vorn::render::kCornerInside);
    const auto outside = LinesOf(picture, vorn::render::kCornerOutside);
    ASSERT_EQ(inside.size(), 2u);   // one cross
    ASSERT_EQ(outside.size(), 8u);  // four
    // (1, 1) is the pixel (100, 150): the two strokes of an x of 11 pixels.
    const int r = vorn::render::CrossRadius(50);
    EXPECT_EQ(r, 5);
    // A stroke's end is one past its last pixel: 95 to 106 covers 95 to 105, five pixels on either
    // side of 100.
    EXPECT_EQ((std::vector<int>{inside[0].x0, inside[0].y0, inside[0].x1, inside[0].y1}),
              (std::vector<int>{95, 145, 106, 156}));
    EXPECT_EQ((std::vector<int>{inside[1].x0, inside[1].y0, inside[1].x1, inside[1].y1}),
              (std::vector<int>{95, 155, 106, 144}));
    for (const PictureLine& l : inside) {
        EXPECT_EQ(l.pen, Pen::Solid);
    }
    // (2, -1), below the loop, is the pixel (150, 250).
    bool below = false;
    // A cross's first stroke starts one radius left of and above its centre, here at (145, 245).
    // Searching for it leaves the order of the four crosses open.
    for (const PictureLine& l : outside) {
        below = below || (l.x0 == 145 && l.y0 == 245);
    }
    EXPECT_TRUE(below);
    // Over the loop: the loop's six segments come first.
    ASSERT_GE(picture.lines.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(picture.lines[i].rgb, 0x000000u);
    }
}

TEST(LayOut, MissingCornersGoUnderTheSquares)
{
    const std::vector<int> lengths = {2, 2, -2, -2};
    Loop loop(lengths);
    PictureRequest request;
    request.corners = true;
    request.squares = PictureRequest::Squares::All;
    const Picture picture = LayOut(loop.lacet, {}, request);
    // Four segments, one cross of two strokes at (1, 1) and four sides for each of two squares
    // make 14. The exact total also rules out crosses outside the loop.
    ASSERT_EQ(picture.lines.size(), 4u + 2u + 8u);
    EXPECT_EQ(picture.lines[4].rgb, vorn::render::kCornerInside);
    EXPECT_EQ(picture.lines[5].rgb, vorn::render::kCornerInside);
    EXPECT_EQ(picture.lines.back().rgb, 0x0000ffu);
}

// The same loop gives the same bytes, SVG and PNG, every time; the SVG
// names both colours of the crosses.
TEST(LayOut, APictureWithCornersIsTheSameBytesEveryTime)
{
    const std::vector<int> lengths = {3, 1, -1, 1, -2, -2};
    PictureRequest request;
    request.corners = true;
    request.unit = 20;
    std::string svg, png;
    for (int round = 0; round < 2; ++round) {
        // Built anew in each round, so the comparison covers the chain and its update as well as
        // the drawing.
        Loop loop(lengths);
        const Picture picture = LayOut(loop.lacet, {}, request);
        const std::string s = vorn::render::SvgText(picture);
        const std::string p = vorn::render::PngBytes(picture);
        if (round == 0) {
            svg = s;
            png = p;
        } else {
            EXPECT_EQ(s, svg);
            EXPECT_EQ(p, png);
        }
    }
    EXPECT_NE(svg.find("stroke=\"#c000c0\""), std::string::npos);
    EXPECT_NE(svg.find("stroke=\"#ff8c00\""), std::string::npos);
    // Without the corners neither colour appears.
    Loop loop(lengths);
    const std::string plain = vorn::render::SvgText(LayOut(loop.lacet, {}, {}));
    EXPECT_EQ(plain.find("#c000c0"), std::string::npos);
    EXPECT_EQ(plain.find("#ff8c00"), std::string::npos);
}

TEST(LayOut, MissingCornersOfALoopThatIsNotValidAreRefused)
{
    const std::vector<int> lengths = {2, 2, -1, -3};
    Loop loop(lengths);
    ASSERT_FALSE(loop.lacet.Valide);
    // Neither squares nor a kept square are set, so the corners are the one reason for the
    // refusal; the bare drawing of this same loop is accepted.
    PictureRequest request;
    request.corners = true;
    try {
        LayOut(loop.lacet, {}, request);
        ADD_FAILURE() << "not refused";
    } catch (const RenderError& e) {
        EXPECT_EQ(e.kind, RenderError::Kind::NotValid) << e.what();
    }
}

TEST(ScreenRequest, TheCornersFollowTheDocumentsSetting)
{
    Loop loop({2, 2, -2, -2});
    EXPECT_FALSE(ScreenRequest(loop.lacet).corners);  // off in a new document
    loop.lacet.ShowCoins = true;
    EXPECT_TRUE(ScreenRequest(loop.lacet).corners);
    // The window's picture has them, from the loop's own chain.
    EXPECT_EQ(
        LinesOf(LayOut(loop.lacet, {}, ScreenRequest(loop.lacet)), vorn::render::kCornerInside)
            .size(),
        2u);
    Loop crossing({2, 2, -1, -3});
    crossing.lacet.ShowCoins = true;
    // The setting stays on in the loop, but the request drops it; passing it on would make LayOut
    // throw NotValid.
    EXPECT_FALSE(ScreenRequest(crossing.lacet).corners);  // drawn for a valid loop only
}

TEST(PenSets, TheWindowsPatterns)
{
    // Dashes 18 on, 6 off; dots 3 on, 3 off; from the line's first pixel.
    for (std::size_t i = 0; i < 48; ++i) {
        EXPECT_TRUE(vorn::render::PenSets(Pen::Solid, i));
        // The 48 pixels hold two dash periods of 24 and eight dot periods of 6, so the repeat is
        // tested too: a dash sets 0 to 17, skips 18 to 23 and starts again at 24.
        EXPECT_EQ(vorn::render::PenSets(Pen::Dash, i), i % 24 < 18) << i;
        EXPECT_EQ(vorn::render::PenSets(Pen::Dot, i), i % 6 < 3) << i;
    }
}

}  // namespace
