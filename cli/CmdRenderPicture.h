// The picture of `vorn-cli render`: the loop as the document window draws
// it, laid out once and then written as SVG (our own text) or PNG (through
// Qt's image classes). Both writers set the same pixels: lines run from
// pixel to pixel without their end pixel, dashes are 18 pixels on and 6 off,
// as the editor's pens draw them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "squares/CarreFunctions.h"

class Lacet;

namespace vorn::cli {

struct PictureLine {
    int x0, y0, x1, y1;
    std::uint32_t rgb;  // 0xRRGGBB
    bool dashed;
};

// A filled square of 2 * radius + 1 pixels centred on (x, y).
struct PictureDot {
    int x, y;
    int radius;
};

struct Picture {
    int width = 0;
    int height = 0;
    // Drawn in this order: dots under the loop, squares over it.
    std::vector<PictureDot> dots;
    std::vector<PictureLine> lines;
};

struct PictureRequest {
    int unit = 50;  // pixels per lattice unit, as the editor starts with
    enum class Squares { None, One, All } squares = Squares::None;
    std::size_t square = 0;  // with Squares::One: the index in ListCarre
    bool points = false;
};

// The most pixels a picture may have on a side.
inline constexpr int kMaxPictureSide = 8192;

// Lays out the loop after its update; `points` is the point list of that
// update. The lattice is mapped as in the document window (y up), with the
// origin placed so that every point is inside, a margin all round. Throws
// BadInput when the picture would be too big or the square asked for is not
// there.
Picture LayOut(const Lacet& lacet, const std::vector<CP>& points, const PictureRequest& request);

// The pixels of a line from (x0, y0) towards (x1, y1), the end excluded.
std::vector<std::pair<int, int>> LinePixels(int x0, int y0, int x1, int y1);
// Whether the dashed pen sets the index-th pixel of its line.
inline bool DashSets(std::size_t index)
{
    return index % 24 < 18;
}

std::string SvgText(const Picture& picture);
std::string PngBytes(const Picture& picture);

// Writes `bytes` to `path` through a new file beside it that replaces it
// only once complete: a failed write leaves the old file as it was. Throws
// BadInput with the reason.
void WriteFileReplacing(const std::string& path, const std::string& bytes);

}  // namespace vorn::cli
