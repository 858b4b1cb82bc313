/*
 * Turns a loop into dots and lines in pixel coordinates, and such a picture into SVG text. LayOut
 * measures the box in lattice units, refuses what is too large, fixes one mapping from lattice to
 * pixels, and then adds dots, chain, corner crosses and squares. Lines are kept in the order they
 * are added, so in the SVG later ones lie over earlier ones. ScreenRequest derives the request
 * from the display state held in the loop. Bad requests and failed writes come out as RenderError.
 */
#include "render/Picture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_set>
#include <utility>

#include "files/ReplaceFile.h"
#include "loop/Chain.h"
#include "loop/Lacet.h"
#include "platform/linesteps.h"
#include "squares/MissingCorners.h"

namespace vorn::render {
namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xff0000;
constexpr std::uint32_t kBlue = 0x0000ff;
// The kept square's two colours, as the document window draws it.
constexpr std::uint32_t kKeptShown = 0x009696;
constexpr std::uint32_t kKeptOther = 0x00ff00;

// A walk of many long segments times a large unit leaves 64 bits; the
// layout works exactly and refuses what would not fit a picture.
using Wide = __int128;

// The standard library has no to_string for 128-bit integers, so the value is held within 2^62
// either way and then narrowed. Anything larger prints as 4611686018427387904.
std::string Number(Wide value)
{
    return std::to_string(
        static_cast<long long>(std::clamp<Wide>(value, -(Wide{1} << 62), Wide{1} << 62)));
}

}  // namespace

// `points` serves only for the dots. The chain is walked from `lacet`, whose segments turn between
// horizontal and vertical, beginning horizontally at the origin, with the sign of a length giving
// its direction.
Picture LayOut(const Lacet& lacet, const std::vector<CP>& points, const PictureRequest& request)
{
    if (request.unit < 1) {
        throw RenderError(RenderError::Kind::BadUnit,
                          "the unit is " + std::to_string(request.unit) + ", below 1");
    }
    // The box of the chain's corners holds every lattice point of the loop,
    // the origin (where the walk starts) included.
    Wide minX = 0, maxX = 0, minY = 0, maxY = 0;
    {
        Wide x = 0;
        Wide y = 0;
        bool horizontal = true;
        // Lengths 3, 2, -3, -2 pass through (3, 0), (3, 2), (0, 2) and (0, 0), which gives a box
        // of 0 to 3 by 0 to 2.
        for (const Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext) {
            (horizontal ? x : y) += l->Length;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            horizontal = !horizontal;
        }
    }
    const Wide unit = request.unit;
    // One lattice unit, but at least 10 pixels. With unit 20 and a box 3 wide, the picture is 20 *
    // 3 + 2 * 20 + 1 = 101 pixels wide; the 1 counts the pixel at the far end.
    const Wide margin = std::max<Wide>(unit, 10);
    // Sees the box by reference, so the same check serves for the loop alone and again after marks
    // and the kept square have widened it. It has to pass before width and height are narrowed to
    // int.
    const auto checkSize = [&] {
        const Wide width = unit * (maxX - minX) + 2 * margin + 1;
        const Wide height = unit * (maxY - minY) + 2 * margin + 1;
        if (width > kMaxPictureSide || height > kMaxPictureSide) {
            RenderError error(RenderError::Kind::TooBig,
                              "the picture would be " + Number(width) + " x " + Number(height) +
                                  " pixels, more than " + std::to_string(kMaxPictureSide) +
                                  " on a side");
            error.width = static_cast<long long>(std::min<Wide>(width, Wide{1} << 62));
            error.height = static_cast<long long>(std::min<Wide>(height, Wide{1} << 62));
            throw error;
        }
    };
    // Missing corners lie off the loop, up to half its box beyond it: the
    // picture takes them in (once it is known that the loop alone fits).
    std::vector<CornerMark> marks;
    if (request.corners) {
        checkSize();
        if (!lacet.Valide) {
            throw RenderError(RenderError::Kind::NotValid,
                              "the loop is not valid, so its missing corners are neither inside "
                              "nor outside it, and they are drawn only for a valid loop");
        }
        marks = CornerMarks(lacet);
        for (const CornerMark& m : marks) {
            minX = std::min<Wide>(minX, m.x);
            maxX = std::max<Wide>(maxX, m.x);
            minY = std::min<Wide>(minY, m.y);
            maxY = std::max<Wide>(maxY, m.y);
        }
    }
    // A kept square stays on screen while the loop is edited, and may then
    // lie outside the loop: the picture takes it in.
    if (request.kept) {
        const CSQ& s = *request.kept;
        for (const CP& c : {s.A, s.B, s.C, s.D}) {
            minX = std::min<Wide>(minX, c.x);
            maxX = std::max<Wide>(maxX, c.x);
            minY = std::min<Wide>(minY, c.y);
            maxY = std::max<Wide>(maxY, c.y);
        }
    }
    checkSize();
    const Wide width = unit * (maxX - minX) + 2 * margin + 1;
    const Wide height = unit * (maxY - minY) + 2 * margin + 1;
    Picture picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    // The document window's mapping, pixel = Unit * lattice + Start, with
    // UnitY = -UnitX; the start is chosen to put the top left corner of the
    // loop's box at the margin. Every pixel of the chain is then inside.
    const Wide startX = margin - unit * minX;
    const Wide startY = margin + unit * maxY;
    const auto px = [&](Wide x) { return static_cast<int>(unit * x + startX); };
    const auto py = [&](Wide y) { return static_cast<int>(-unit * y + startY); };

    if (request.points) {
        // Units below 32 give radius 1, 32 to 47 give 2, and 48 or more give 3.
        const int radius = std::clamp(request.unit / 16, 1, 3);
        // A point listed more than once gets a single dot, at its first place in the list.
        std::set<std::pair<int, int>> seen;
        for (const CP& p : points) {
            if (seen.insert({p.x, p.y}).second) {
                picture.dots.push_back(PictureDot{px(p.x), py(p.y), radius});
            }
        }
    }

    // Segments are matched by address, so two of equal length are still told apart.
    const std::unordered_set<const Ligne*> hits(lacet.ListLigne.begin(), lacet.ListLigne.end());
    Wide x = 0;
    Wide y = 0;
    bool horizontal = true;
    // Repeats the measuring walk above. The two must turn in the same way, or lines would fall
    // outside the box that was checked.
    for (const Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext) {
        const Wide nx = horizontal ? x + l->Length : x;
        const Wide ny = horizontal ? y : y + l->Length;
        const bool hit = hits.count(l) != 0;
        picture.lines.push_back(PictureLine{px(x), py(y), px(nx), py(ny), hit ? kRed : kBlack,
                                            hit ? Pen::Dash : Pen::Solid});
        x = nx;
        y = ny;
        horizontal = !horizontal;
    }

    for (const CornerMark& m : marks) {
        for (const PictureLine& l : CornerCross(px(m.x), py(m.y), request.unit, m.inside)) {
            picture.lines.push_back(l);
        }
    }

    // A loop that is not valid can still be drawn as a bare chain; validity is asked for only past
    // this point, where squares are wanted.
    if (request.squares == PictureRequest::Squares::None && !request.kept) {
        return picture;
    }
    const SquareList& squares = lacet.ListCarre;
    if (!lacet.Valide) {
        throw RenderError(RenderError::Kind::NotValid,
                          "the loop is not valid, and the squares of a loop that is not valid "
                          "are not drawn");
    }
    // The range is half open and stays empty when only a kept square was requested.
    std::size_t from = 0;
    std::size_t to = 0;
    if (request.squares == PictureRequest::Squares::All) {
        to = squares.size();
    } else if (request.squares == PictureRequest::Squares::One) {
        // Squares count from 0: of 12, the last that can be asked for is 11, and an empty list
        // refuses every index.
        if (request.square >= squares.size()) {
            RenderError error(RenderError::Kind::NoSuchSquare,
                              "there is no square " + std::to_string(request.square));
            error.index = request.square;
            error.count = squares.size();
            throw error;
        }
        from = request.square;
        to = from + 1;
    }
    const auto drawSquare = [&](const CSQ& s, std::uint32_t rgb, Pen pen) {
        const CP corners[4] = {s.A, s.B, s.C, s.D};
        for (int c = 0; c < 4; ++c) {
            const CP& a = corners[c];
            // The remainder closes the outline: for c = 3 the side runs from D back to A.
            const CP& b = corners[(c + 1) % 4];
            picture.lines.push_back(PictureLine{px(a.x), py(a.y), px(b.x), py(b.y), rgb, pen});
        }
    };
    bool keptDrawn = false;
    for (std::size_t k = from; k < to; ++k) {
        drawSquare(squares[k], kBlue, Pen::Dash);
        keptDrawn = keptDrawn || (request.kept && *request.kept == squares[k]);
    }
    // Drawn last, so that it lies over the same square in blue. The colour tells whether the range
    // just drawn contained it: with only square 2 shown and a different one kept, it is
    // kKeptOther.
    if (request.kept) {
        const CSQ& s = *request.kept;
        drawSquare(s, keptDrawn ? kKeptShown : kKeptOther, Pen::Dot);
    }
    return picture;
}

// For a loop that is not valid, no corners, square or kept square are set here, as LayOut would
// refuse them.
PictureRequest ScreenRequest(const Lacet& lacet)
{
    PictureRequest request;
    request.unit = lacet.UnitX;
    // Shown, as the squares, only for a valid loop; whether the squares are.
    request.corners = lacet.ShowCoins && lacet.Valide;
    if (lacet.HideCarre || !lacet.Valide) {
        return request;
    }
    const SquareList& squares = lacet.ListCarre;
    if (!squares.empty()) {
        // As the display wraps an index past the end back to the first square.
        const auto current = static_cast<unsigned>(lacet.CurrentCarre);
        request.squares = PictureRequest::Squares::One;
        // The cast to unsigned turns a negative index into a huge one, so it falls back to 0 as
        // well.
        request.square = current < squares.size() ? current : 0;
    }
    // Also reached with an empty list, so a kept square is requested even when the loop now has no
    // squares.
    if (lacet.LockCarre) {
        request.kept = lacet.KeptCarre;
    }
    return request;
}

// The corners and their inside flags are parallel lists, joined here by index.
std::vector<CornerMark> CornerMarks(const std::vector<CP>& points, unsigned threads)
{
    const std::vector<MissingCorner> corners = FindMissingCorners(points, threads);
    const std::vector<bool> inside = InsideLoop(points, corners);
    std::vector<CornerMark> marks(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // Corners lie within the loop's box grown by half its sides, so
        // within the 32-bit range of the points.
        marks[i].x = static_cast<int>(corners[i].x);
        marks[i].y = static_cast<int>(corners[i].y);
        marks[i].inside = inside[i];
    }
    return marks;
}

// Lists the lattice points afresh from the chain's lengths. A chain that cannot be listed or is
// not valid gives no marks and no error.
std::vector<CornerMark> CornerMarks(const Lacet& lacet, unsigned threads)
{
    const std::vector<int> lengths = ChainLengths(lacet);
    std::vector<CP> points;
    std::vector<std::size_t> hits;
    bool valid = false;
    if (ListLatticePoints(lengths, points, hits, valid) != WalkStatus::Ok || !valid) {
        return {};
    }
    return CornerMarks(points, threads);
}

// Units below 18 give 2, unit 20 gives 3, and 30 or more give 5. LayOut's margin of at least 10
// pixels therefore has room for a cross on the edge of the box.
int CrossRadius(int unit)
{
    return std::clamp(unit / 6, 2, 5);
}

// At (100, 100) with r = 3 the strokes run from (97, 97) to (104, 104) and from (97, 103) to (104,
// 96). Both pass through the centre, and each ends one step further out than it starts.
std::vector<PictureLine> CornerCross(int x, int y, int unit, bool inside)
{
    const int r = CrossRadius(unit);
    const std::uint32_t rgb = inside ? kCornerInside : kCornerOutside;
    return {PictureLine{x - r, y - r, x + r + 1, y + r + 1, rgb, Pen::Solid},
            PictureLine{x - r, y + r, x + r + 1, y - r - 1, rgb, Pen::Solid}};
}

std::vector<std::pair<int, int>> LinePixels(int x0, int y0, int x1, int y1)
{
    return platform::lineSteps<std::pair<int, int>>(x0, y0, x1, y1);
}

bool PenSets(Pen pen, std::size_t index)
{
    switch (pen) {
        case Pen::Dash:
            return platform::penSetsPixel(PS_DASH, index);
        case Pen::Dot:
            return platform::penSetsPixel(PS_DOT, index);
        case Pen::Solid:
            break;
    }
    return true;
}

bool EndsWithNoCase(const std::string& text, const std::string& end)
{
    // Must come first: with a longer `end`, the iterator below would lie before the start of the
    // text. An empty `end` matches any text.
    if (text.size() < end.size()) {
        return false;
    }
    return std::equal(end.begin(), end.end(), text.end() - static_cast<long>(end.size()),
                      [](char a, char b) {
                          // tolower takes only unsigned char values or EOF, and a plain char above
                          // 127 may be negative.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

namespace {

std::string Colour(std::uint32_t rgb)
{
    // Room for exactly '#', six digits and the closing zero. The mask keeps the number to six
    // digits, so 0x009696 becomes #009696.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xffffff));
    return text;
}

// The pen's pattern as SVG draws it along the line.
std::string DashArray(Pen pen)
{
    switch (pen) {
        case Pen::Dash:
            return " stroke-dasharray=\"18 6\"";
        case Pen::Dot:
            return " stroke-dasharray=\"3 3\"";
        case Pen::Solid:
            break;
    }
    return "";
}

}  // namespace

// The text is joined without escaping, as only numbers and fixed words go into it. SVG paints in
// document order: white ground, then dots, then lines.
std::string SvgText(const Picture& picture)
{
    const std::string w = std::to_string(picture.width);
    const std::string h = std::to_string(picture.height);
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // A viewBox equal to the size makes one SVG unit one pixel, and crispEdges asks for edges
    // without smoothing.
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\" shape-rendering=\"crispEdges\">\n";
    out += "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";
    if (!picture.dots.empty()) {
        out += "<g fill=\"#606060\">\n";
        for (const PictureDot& d : picture.dots) {
            // Radius 1 at (20, 20) covers pixels 19 to 21 each way. The dots stay outside the
            // shifted group below, since a filled rectangle's edges already lie on pixel borders.
            const std::string side = std::to_string(2 * d.radius + 1);
            out += "<rect x=\"" + std::to_string(d.x - d.radius) + "\" y=\"" +
                   std::to_string(d.y - d.radius) + "\" width=\"" + side + "\" height=\"" + side +
                   "\"/>\n";
        }
        out += "</g>\n";
    }
    // Whole coordinates name pixels; the half-pixel shift puts a line of
    // width 1 on the pixels' centres, as the PNG sets them.
    out += "<g fill=\"none\" stroke-width=\"1\" transform=\"translate(0.5 0.5)\">\n";
    for (const PictureLine& l : picture.lines) {
        out += "<line x1=\"" + std::to_string(l.x0) + "\" y1=\"" + std::to_string(l.y0) +
               "\" x2=\"" + std::to_string(l.x1) + "\" y2=\"" + std::to_string(l.y1) +
               "\" stroke=\"" + Colour(l.rgb) + "\"" + DashArray(l.pen) + "/>\n";
    }
    out += "</g>\n</svg>\n";
    return out;
}

void WritePictureFile(const std::string& path, const std::string& bytes)
{
    // Throws on every call, which the checks below rely on: path.back() is reached only when the
    // path is not empty.
    const auto fail = [&path](const std::string& reason) {
        RenderError error(RenderError::Kind::Write, "cannot write " + path + ": " + reason);
        error.path = path;
        error.reason = reason;
        throw error;
    };
    if (path.empty()) {
        fail("the name is empty");
    }
    if (path.back() == '/') {
        fail("it names a folder");
    }
    if (!vorn::ReplaceFileContents(path, bytes.data(), bytes.size())) {
        // The error code is read straight after the failed call, before another call can replace
        // it.
        fail(vorn::FileErrorText(GetLastError()));
    }
}

}  // namespace vorn::render
