// The one picture of a loop, for the editor's "Exporter l'image…" and for
// `vorn-cli render`: the loop as the document window draws it, laid out once
// and then written as SVG (our own text) or PNG (through Qt's image
// classes). Both writers set the same pixels: lines run from pixel to pixel
// without their end pixel, with the window's pens (dashes 18 pixels on and
// 6 off, dots 3 on and 3 off), so the editor's picture and vorn-cli's are
// the same bytes for the same loop, unit and squares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "squares/CarreFunctions.h"

class Lacet;

namespace vorn::render {

enum class Pen { Solid, Dash, Dot };

struct PictureLine {
    int x0, y0, x1, y1;
    std::uint32_t rgb;  // 0xRRGGBB
    Pen pen;
};

// A filled square of 2 * radius + 1 pixels centred on (x, y).
struct PictureDot {
    int x, y;
    int radius;
};

struct Picture {
    int width = 0;
    int height = 0;
    // Drawn in this order: dots under the loop, then the loop, the missing
    // corners' crosses and the squares over it.
    std::vector<PictureDot> dots;
    std::vector<PictureLine> lines;
};

// The missing corners of a valid loop's half-squares, as the picture and
// the document window mark them: a small x on the lattice point, solid, in
// one colour inside the loop and another outside.
inline constexpr std::uint32_t kCornerInside = 0xc000c0;   // RGB(192, 0, 192)
inline constexpr std::uint32_t kCornerOutside = 0xff8c00;  // RGB(255, 140, 0)

struct CornerMark {
    int x = 0, y = 0;  // the lattice point
    bool inside = false;
};

// The marks of the loop whose point list (after its update) is `points`: a
// loop that is closed and never touches itself. Threads as the search's.
std::vector<CornerMark> CornerMarks(const std::vector<CP>& points, unsigned threads = 0);
// The same from the loop's chain as it is now (its own points, whatever
// loop the last update listed); none when the chain is not a valid loop.
std::vector<CornerMark> CornerMarks(const Lacet& lacet, unsigned threads = 0);

// The two lines of the x on the pixel (x, y) at `unit` pixels a lattice
// unit (each line without its end pixel, as every line is drawn): corner to
// corner of a square of 2 * CrossRadius(unit) + 1 pixels.
int CrossRadius(int unit);
std::vector<PictureLine> CornerCross(int x, int y, int unit, bool inside);

struct PictureRequest {
    int unit = 50;  // pixels per lattice unit, as the editor starts with
    enum class Squares { None, One, All } squares = Squares::None;
    std::size_t square = 0;  // with Squares::One: the index in ListCarre
    bool points = false;
    // The kept square, drawn dotted over the others: RGB(0, 150, 150) when
    // it is one of the squares drawn, green otherwise (it may be a square
    // that the loop no longer has).
    std::optional<CSQ> kept;
    // The missing corners of the half-squares (CornerMarks of the loop's
    // chain), over the loop and under the squares; a valid loop only.
    bool corners = false;
};

// The most pixels a picture may have on a side.
inline constexpr int kMaxPictureSide = 8192;

// Why a picture was not made or not written.
class RenderError : public std::runtime_error {
public:
    enum class Kind {
        BadUnit,       // a unit below 1
        TooBig,        // past kMaxPictureSide: width and height say how big
        NotValid,      // squares or corners asked for on a loop that is not valid
        NoSuchSquare,  // square (or the kept square's index) past the list
        NoMemory,      // no image of that size could be made
        Encoding,      // the PNG writer failed
        Write,         // the file could not be written: path and reason
    };
    RenderError(Kind why, const std::string& what) : std::runtime_error(what), kind(why) {}

    Kind kind;
    long long width = 0;
    long long height = 0;
    std::size_t index = 0;  // NoSuchSquare: the index asked for
    std::size_t count = 0;  // NoSuchSquare: the number of squares
    std::string path;       // Write
    std::string reason;     // Write: FileErrorText's text, or what was wrong
};

// Lays out the loop after its update; `points` is the point list of that
// update, used only to mark the points (request.points); the missing corners
// come from the loop's own chain. The lattice is
// mapped as in the document window (y up), with the origin placed so that
// every point of the chain is inside, a margin all round. Throws RenderError
// when the unit is below 1, the picture would be too big, or the squares
// asked for are not there.
Picture LayOut(const Lacet& lacet, const std::vector<CP>& points, const PictureRequest& request);

// What the document window shows of the loop: its unit, the square on
// display, the kept square and the missing corners, each only when the
// window draws it.
PictureRequest ScreenRequest(const Lacet& lacet);

// The pixels of a line from (x0, y0) towards (x1, y1), the end excluded.
std::vector<std::pair<int, int>> LinePixels(int x0, int y0, int x1, int y1);
// Whether `pen` sets the index-th pixel of its line.
bool PenSets(Pen pen, std::size_t index);

std::string SvgText(const Picture& picture);
// Throws RenderError (NoMemory, Encoding).
std::string PngBytes(const Picture& picture);
// The PNG of an image given as rows of RGB bytes, top row first (for plots
// drawn elsewhere). Throws RenderError (NoMemory, Encoding).
std::string PngFromRgb(int width, int height, const std::vector<unsigned char>& rgb);

// Whether `text` ends with `end`, ASCII letters compared without case (the
// kind of a picture is named by its ending: ".svg", ".png").
bool EndsWithNoCase(const std::string& text, const std::string& end);

// Writes `bytes` as the whole of `path`, the way every file of the program is
// replaced (files/ReplaceFile.h): through a link its final target, the old
// file's mode kept, and a failed write leaves the old file as it was. Throws
// RenderError (Write) with the reason.
void WritePictureFile(const std::string& path, const std::string& bytes);

}  // namespace vorn::render
