#include "hunt/HuntPlot.h"

#include <fcntl.h>
#include <plplot.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>

namespace vorn::hunt {
namespace {

// The colours of map 0: the background, then the ink of each part.
enum Colour : PLINT { kWhite = 0, kBlack = 1, kBlue = 2, kGreen = 3, kRed = 4, kGrey = 5 };

void SetColours()
{
    plscol0(kWhite, 255, 255, 255);
    plscol0(kBlack, 0, 0, 0);
    plscol0(kBlue, 40, 90, 170);
    plscol0(kGreen, 30, 140, 60);
    plscol0(kRed, 190, 40, 40);
    plscol0(kGrey, 200, 200, 200);
    plscolbg(255, 255, 255);
}

std::string About(const HuntReport& r)
{
    return std::string(MethodName(r.plan.method)) + ", " + std::to_string(r.plan.loops) + " loops" +
           (r.plan.segments.size() > 1 ? " each" : "") + ", seed " + std::to_string(r.plan.seed) +
           (r.complete ? "" : ", incomplete");
}

// An axis range with a little room above the data.
PLFLT Top(double value)
{
    return value <= 0 ? 1.0 : value * 1.08;
}

void Histogram(const HuntReport& r, bool pixelFill)
{
    const SegmentsReport& s = r.bySegments.front();
    const std::string title =
        "Squares of the valid loops, N = " + std::to_string(s.segments) + " (" + About(r) + ")";
    if (s.histogram.empty()) {
        plcol0(kBlack);
        plenv(0, 1, 0, 1, 0, 0);
        pllab("squares", "valid loops", (title + ": no valid loop").c_str());
        return;
    }
    // Bins of one square each, or wider ones when the counts spread over
    // more than a hundred values, so that every bar stays visible.
    const std::uint64_t low = s.histogram.begin()->first;
    const std::uint64_t high = s.histogram.rbegin()->first;
    const std::uint64_t width = std::max<std::uint64_t>(1, (high - low) / 100 + 1);
    std::map<std::uint64_t, std::uint64_t> bins;
    std::uint64_t tallest = 0;
    for (const auto& [squares, count] : s.histogram) {
        const std::uint64_t bin = low + (squares - low) / width * width;
        tallest = std::max(tallest, bins[bin] += count);
    }
    const PLFLT x0 = static_cast<PLFLT>(low) - 0.5 * static_cast<PLFLT>(width);
    const PLFLT x1 =
        static_cast<PLFLT>(high - (high - low) % width + width) - 0.5 * static_cast<PLFLT>(width);
    plcol0(kBlack);
    plenv(x0, std::max(x1, x0 + 1), 0, Top(static_cast<double>(tallest)), 0, 0);
    pllab(width == 1 ? "squares" : ("squares (bins of " + std::to_string(width) + ")").c_str(),
          "valid loops", title.c_str());
    for (const auto& [bin, count] : bins) {
        const PLFLT left = static_cast<PLFLT>(bin) - 0.5 * static_cast<PLFLT>(width);
        const PLFLT right = left + static_cast<PLFLT>(width);
        PLFLT xs[4] = {left, right, right, left};
        PLFLT ys[4] = {0, 0, static_cast<PLFLT>(count), static_cast<PLFLT>(count)};
        plcol0(kBlue);
        if (pixelFill) {
            // One stroke for each column of pixels: the memory driver's own
            // fill is a cross-hatch.
            PLFLT wx0 = 0, wx1 = 0, wy0 = 0, wy1 = 0, dx0 = 0, dx1 = 0, dy0 = 0, dy1 = 0;
            plgvpw(&wx0, &wx1, &wy0, &wy1);
            plgvpd(&dx0, &dx1, &dy0, &dy1);
            const PLFLT step = (wx1 - wx0) / ((dx1 - dx0) * kPlotWidth);
            for (PLFLT x = left; x <= right; x += step) {
                pljoin(x, 0, x, static_cast<PLFLT>(count));
            }
        } else {
            plfill(4, xs, ys);
        }
        plcol0(kBlack);
        plline(4, xs, ys);
    }
}

void AgainstSegments(const HuntReport& r)
{
    std::vector<PLFLT> n, lo, mid, hi;
    for (const SegmentsReport& s : r.bySegments) {
        if (s.histogram.empty()) {
            continue;
        }
        n.push_back(s.segments);
        lo.push_back(static_cast<PLFLT>(*s.Min()));
        mid.push_back(static_cast<PLFLT>(*s.Median()));
        hi.push_back(static_cast<PLFLT>(*s.Max()));
    }
    const std::string title = "Squares of the valid loops against N (" + About(r) + ")";
    const PLFLT first = r.bySegments.front().segments;
    const PLFLT last = r.bySegments.back().segments;
    const PLFLT margin = std::max<PLFLT>(1, (last - first) * 0.03);
    plcol0(kBlack);
    const double top = hi.empty() ? 0.0 : *std::max_element(hi.begin(), hi.end());
    plenv(first - margin, last + margin, 0, Top(top), 0, 0);
    pllab("segments N", "squares", (hi.empty() ? title + ": no valid loop" : title).c_str());
    if (hi.empty()) {
        return;
    }
    const auto line = [&n](std::vector<PLFLT>& values, PLINT colour, PLINT symbol) {
        plcol0(colour);
        plline(static_cast<PLINT>(n.size()), n.data(), values.data());
        plpoin(static_cast<PLINT>(n.size()), n.data(), values.data(), symbol);
    };
    line(hi, kRed, 4);
    line(mid, kBlue, 2);
    line(lo, kGreen, 5);
    // The legend, as text beside short strokes in the top left corner.
    const char* names[3] = {"most", "median", "fewest"};
    const PLINT colours[3] = {kRed, kBlue, kGreen};
    for (int k = 0; k < 3; ++k) {
        plcol0(colours[k]);
        plmtex("t", -1.5 - 1.5 * k, 0.04, 0.0, names[k]);
    }
}

void Draw(const HuntReport& r, bool pixelFill)
{
    if (r.bySegments.size() == 1) {
        Histogram(r, pixelFill);
    } else {
        AgainstSegments(r);
    }
}

// PLplot keeps one drawing at a time in global state: every plot begins and
// ends here.
template <class Setup>
void Plot(const HuntReport& r, bool pixelFill, Setup setup)
{
    if (r.bySegments.empty()) {
        throw std::invalid_argument("a report without any number of segments");
    }
    setup();
    SetColours();
    plinit();
    plschr(0, 0.85);
    Draw(r, pixelFill);
    plend();
}

}  // namespace

std::string PlotSvg(const HuntReport& report)
{
    char* data = nullptr;
    std::size_t size = 0;
    FILE* out = ::open_memstream(&data, &size);
    if (out == nullptr) {
        throw std::bad_alloc();
    }
    // plend closes the stream it was given, and with it fills data.
    Plot(report, false, [out] {
        plsdev("svg");
        plsfile(out);
        plspage(0, 0, kPlotWidth, kPlotHeight, 0, 0);
    });
    const std::unique_ptr<char, decltype(&std::free)> owned(data, &std::free);
    return std::string(data, size);
}

std::vector<unsigned char> PlotRgb(const HuntReport& report)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(kPlotWidth) * kPlotHeight * 3, 255);
    // PLplot says on standard error that the memory driver fills in
    // software (even of the frame it never fills); that is no news to us,
    // and it would be the only line of a plot that went well.
    const int savedErr = ::dup(STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (savedErr >= 0 && devNull >= 0) {
        std::fflush(stderr);
        ::dup2(devNull, STDERR_FILENO);
    }
    struct Restore {
        int saved, null;
        ~Restore()
        {
            if (saved >= 0 && null >= 0) {
                std::fflush(stderr);
                ::dup2(saved, STDERR_FILENO);
            }
            if (saved >= 0) {
                ::close(saved);
            }
            if (null >= 0) {
                ::close(null);
            }
        }
    } restore{savedErr, devNull};
    Plot(report, true, [&rgb] {
        plsdev("mem");
        plsmem(kPlotWidth, kPlotHeight, rgb.data());
    });
    return rgb;
}

}  // namespace vorn::hunt
