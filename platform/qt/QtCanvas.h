// Drawing of the layer's device contexts on a QImage through QPainter.
//
// Lines one pixel wide are rasterised here rather than by QPainter, because
// the program relies on the platform's exact rules: the end pixel is never
// set, and the dash and dot patterns are the cosmetic ones (18 on 6 off,
// 3 on 3 off). Everything is drawn with antialiasing off.
#pragma once

#include "platform/core/host.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <functional>
#include <vector>

namespace vorn::platform::qt {

// The pixels of a one-pixel line from (x0, y0) towards (x1, y1), the end pixel
// left out, in drawing order.
std::vector<QPoint> linePixels(int x0, int y0, int x1, int y1);
// Whether the pixel at `index` along a line is set by a pen of `style`.
bool penSetsPixel(int style, std::size_t index);

class QtCanvas final : public Canvas {
public:
    // Draws on the image that `target` answers at each call (null: the
    // window is gone, nothing is drawn). Asking every time, rather than
    // holding one painter, lets a window resize itself, and so get a new
    // backing image, in the middle of its own painting.
    using Target = std::function<QImage*()>;
    QtCanvas(Target target, const QFont& font);
    ~QtCanvas() override;

    void line(int x0, int y0, int x1, int y1, const Pen& pen) override;
    void fillRect(const RECT& rect, COLORREF color) override;
    void text(const RECT& rect, std::string_view text, COLORREF color, COLORREF background,
              bool opaque, bool centred) override;
    SIZE measureText(std::string_view text) override;

private:
    Target target_;
    QFont font_;
};

QColor toQColor(COLORREF color);
// Width and height of one line of `text` (UTF-8) in `font`.
SIZE measureWith(const QFont& font, std::string_view text);

}  // namespace vorn::platform::qt
