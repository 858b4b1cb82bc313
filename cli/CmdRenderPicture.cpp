/*
 * Places a loop on a pixel grid, writes the result as SVG and puts finished bytes into a file. The
 * layout turns lattice points, segments and chosen squares into dots and coloured lines in whole
 * pixels, and the SVG writer only copies these out, in the order in which they were added. A
 * separate function lists the pixels of one line. The file writer knows nothing of pictures: it
 * fills a temporary file and renames it over the target, so a failure before the rename leaves an
 * older picture as it was.
 */
#include "cli/CmdRenderPicture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_set>
#include <utility>

#include "cli/CliError.h"
#include "loop/Lacet.h"
#include "platform/core/linesteps.h"

namespace vorn::cli {
namespace {

// Colours are 0xRRGGBB, the order in which Colour prints them.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xff0000;
constexpr std::uint32_t kBlue = 0x0000ff;

}  // namespace

Picture LayOut(const Lacet& lacet, const std::vector<CP>& points, const PictureRequest& request)
{
    // The box starts as the origin alone and only grows, so it holds (0, 0), where the chain below
    // begins, even if `points` is empty.
    long long minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const CP& p : points) {
        minX = std::min<long long>(minX, p.x);
        maxX = std::max<long long>(maxX, p.x);
        minY = std::min<long long>(minY, p.y);
        maxY = std::max<long long>(maxY, p.y);
    }
    const long long unit = request.unit;
    // At least 10 pixels, so that a small unit still leaves a visible border.
    const long long margin = std::max<long long>(unit, 10);
    // Spans of up to 2^32 units times a unit of at most a few thousand:
    // well inside 64 bits.
    const long long width = unit * (maxX - minX) + 2 * margin + 1;
    // The extra pixel is there because both ends of a span are drawn: 3 units at 50 pixels with
    // two margins of 50 make 150 + 100 + 1 = 251.
    const long long height = unit * (maxY - minY) + 2 * margin + 1;
    // Must come before the casts to int below and in px and py, which rely on a picture of bounded
    // size.
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        throw BadInput("the picture would be " + std::to_string(width) + " x " +
                       std::to_string(height) + " pixels, more than " +
                       std::to_string(kMaxPictureSide) + " on a side: choose a smaller --unit");
    }
    Picture picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    // The document window's mapping, pixel = Unit * lattice + Start, with
    // UnitY = -UnitX; the start is chosen to put the top left corner of the
    // loop's box at the margin.
    const long long startX = margin - unit * minX;
    // Lattice y grows upwards and pixel y downwards. With unit 50 and y from -1 to 2, startY is 50
    // + 100 = 150, so y = 2 lands on pixel 50 and y = -1 on pixel 200.
    const long long startY = margin + unit * maxY;
    const auto px = [&](long long x) { return static_cast<int>(unit * x + startX); };
    const auto py = [&](long long y) { return static_cast<int>(-unit * y + startY); };

    if (request.points) {
        // Integer division, then held to 1 to 3: a unit of 20 gives 1, 40 gives 2, and 50 or more
        // gives 3.
        const int radius = std::clamp(request.unit / 16, 1, 3);
        std::set<std::pair<int, int>> seen;
        for (const CP& p : points) {
            // A point that the list holds more than once gets a single dot.
            if (seen.insert({p.x, p.y}).second) {
                picture.dots.push_back(PictureDot{px(p.x), py(p.y), radius});
            }
        }
    }

    // Segments are matched by address, so ListLigne has to point into this same chain. The set
    // saves a search of the list for each segment.
    const std::unordered_set<const Ligne*> hits(lacet.ListLigne.begin(), lacet.ListLigne.end());
    long long x = 0;
    long long y = 0;
    // Segments alternate between the axes, the first one horizontal, and the sign of a length
    // gives its direction: 2, 1, -2 runs (0, 0), (2, 0), (2, 1), (0, 1).
    bool horizontal = true;
    for (const Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext) {
        const long long nx = horizontal ? x + l->Length : x;
        const long long ny = horizontal ? y : y + l->Length;
        const bool hit = hits.count(l) != 0;
        picture.lines.push_back(
            PictureLine{px(x), py(y), px(nx), py(ny), hit ? kRed : kBlack, hit});
        x = nx;
        y = ny;
        horizontal = !horizontal;
    }

    // Returns before the validity test, so a loop that is not valid can still be drawn without
    // squares.
    if (request.squares == PictureRequest::Squares::None) {
        return picture;
    }
    const std::vector<CSQ>& squares = lacet.ListCarre;
    if (!lacet.Valide) {
        throw BadInput(
            "the loop is not valid, and the squares of a loop that is not valid are "
            "not drawn");
    }
    // The half-open range [from, to) covers the whole list, or one index once that is known to
    // exist.
    std::size_t from = 0;
    std::size_t to = squares.size();
    if (request.squares == PictureRequest::Squares::One) {
        if (request.square >= squares.size()) {
            throw BadInput(
                "--square " + std::to_string(request.square) + ": the loop has " +
                std::to_string(squares.size()) + " square" + (squares.size() == 1 ? "" : "s") +
                (squares.empty() ? std::string()
                                 : ", numbered from 0 to " + std::to_string(squares.size() - 1)));
        }
        from = request.square;
        to = from + 1;
    }
    for (std::size_t k = from; k < to; ++k) {
        const CSQ& s = squares[k];
        const CP corners[4] = {s.A, s.B, s.C, s.D};
        for (int c = 0; c < 4; ++c) {
            const CP& a = corners[c];
            // The remainder joins D back to A and closes the square.
            const CP& b = corners[(c + 1) % 4];
            picture.lines.push_back(PictureLine{px(a.x), py(a.y), px(b.x), py(b.y), kBlue, true});
        }
    }
    return picture;
}

std::vector<std::pair<int, int>> LinePixels(int x0, int y0, int x1, int y1)
{
    return platform::lineSteps<std::pair<int, int>>(x0, y0, x1, y1);
}

namespace {

std::string Colour(std::uint32_t rgb)
{
    // Room for '#', six digits and the final zero; the mask below keeps the number to six digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xffffff));
    return text;
}

}  // namespace

std::string SvgText(const Picture& picture)
{
    const std::string w = std::to_string(picture.width);
    const std::string h = std::to_string(picture.height);
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\" shape-rendering=\"crispEdges\">\n";
    out += "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";
    if (!picture.dots.empty()) {
        out += "<g fill=\"#606060\">\n";
        for (const PictureDot& d : picture.dots) {
            // A dot is a square centred on its pixel: radius 3 at x = 50 starts at 47 and is 7
            // wide. It covers whole pixels, so it stays outside the half-pixel shift that the
            // lines get.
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
    // SVG paints in document order, so the squares, added after the segments, lie over them.
    for (const PictureLine& l : picture.lines) {
        out += "<line x1=\"" + std::to_string(l.x0) + "\" y1=\"" + std::to_string(l.y0) +
               "\" x2=\"" + std::to_string(l.x1) + "\" y2=\"" + std::to_string(l.y1) +
               "\" stroke=\"" + Colour(l.rgb) + "\"" +
               (l.dashed ? " stroke-dasharray=\"18 6\"" : "") + "/>\n";
    }
    out += "</g>\n</svg>\n";
    return out;
}

void WriteFileReplacing(const std::string& path, const std::string& bytes)
{
    if (path.empty()) {
        throw BadInput("-o: the name of the picture is empty");
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        throw BadInput("cannot write " + path + ": it names a folder");
    }
    // The temporary file sits in the target's own folder because rename cannot cross file systems.
    // The name is cut to 64 bytes so that the added prefix and suffix do not make it too long.
    std::string temp = folder + "/.~" + name.substr(0, 64) + ".XXXXXX";
    const auto fail = [&path](int code) {
        throw BadInput("cannot write " + path + ": " + std::strerror(code));
    };
    // mkstemp makes a new file that nobody else can have opened or linked.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        fail(errno);
    }
    std::size_t sent = 0;
    // Holds the first error. Later steps are skipped once it is set, except closing and the
    // clean-up at the end.
    int code = 0;
    // write may take fewer bytes than it is given, so the loop goes on from `sent`. An interrupted
    // call is repeated, and a result of 0 becomes EIO so that the loop cannot spin for ever.
    while (sent < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            code = n < 0 ? errno : EIO;
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    // An ordinary file's rights: what the umask leaves of rw-rw-rw-.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // mkstemp creates the file for its owner alone, so the rights have to be widened: a umask of
    // 022 gives 0644.
    if (code == 0 && ::fchmod(fd, 0666 & ~mask) != 0) {
        code = errno;
    }
    // The data goes to disk before the rename, so that a crash does not leave the final name on a
    // file whose contents were never stored.
    if (code == 0 && ::fsync(fd) != 0) {
        code = errno;
    }
    // Closed whatever happened before, but its error counts only if there was none earlier.
    if (::close(fd) != 0 && code == 0) {
        code = errno;
    }
    if (code == 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
        code = errno;
    }
    if (code != 0) {
        ::unlink(temp.c_str());
        fail(code);
    }
}

}  // namespace vorn::cli
