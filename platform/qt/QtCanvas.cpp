#include "platform/qt/QtCanvas.h"

#include "platform/core/linesteps.h"

#include <QFontMetrics>
#include <QPolygon>
#include <QString>
#include <cstdlib>

namespace vorn::platform::qt {

std::vector<QPoint> linePixels(int x0, int y0, int x1, int y1)
{
    return lineSteps<QPoint>(x0, y0, x1, y1);
}

bool penSetsPixel(int style, std::size_t index)
{
    return platform::penSetsPixel(style, index);
}

QColor toQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

SIZE measureWith(const QFont& font, std::string_view text)
{
    const QFontMetrics metrics(font);
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return SIZE{metrics.horizontalAdvance(s), metrics.height()};
}

namespace {

// A painter on the current target with antialiasing off, or none.
class Painter {
public:
    Painter(const QtCanvas::Target& target, const QFont& font)
    {
        QImage* image = target ? target() : nullptr;
        if (image != nullptr && !image->isNull() && painter_.begin(image)) {
            painter_.setRenderHint(QPainter::Antialiasing, false);
            painter_.setRenderHint(QPainter::TextAntialiasing, false);
            painter_.setFont(font);
            ok_ = true;
        }
    }
    explicit operator bool() const { return ok_; }
    QPainter* operator->() { return &painter_; }

private:
    QPainter painter_;
    bool ok_ = false;
};

}  // namespace

QtCanvas::QtCanvas(Target target, const QFont& font) : target_(std::move(target)), font_(font) {}

QtCanvas::~QtCanvas() = default;

void QtCanvas::line(int x0, int y0, int x1, int y1, const Pen& pen)
{
    if (pen.style == PS_NULL) {
        return;
    }
    Painter painter(target_, font_);
    if (!painter) {
        return;
    }
    if (pen.width > 1) {
        // Wide pens are drawn solid with round ends, as the platform does for
        // pens made by CreatePen wider than one pixel.
        QPen wide(toQColor(pen.color));
        wide.setWidth(pen.width);
        wide.setCapStyle(Qt::RoundCap);
        painter->setPen(wide);
        painter->drawLine(x0, y0, x1, y1);
        return;
    }
    const std::vector<QPoint> pixels = linePixels(x0, y0, x1, y1);
    QPolygon set;
    set.reserve(static_cast<qsizetype>(pixels.size()));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (penSetsPixel(pen.style, i)) {
            set.append(pixels[i]);
        }
    }
    QPen thin(toQColor(pen.color));
    thin.setWidth(0);  // cosmetic: one pixel per point whatever the transform
    painter->setPen(thin);
    painter->drawPoints(set);
}

void QtCanvas::fillRect(const RECT& rect, COLORREF color)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        return;
    }
    Painter painter(target_, font_);
    if (!painter) {
        return;
    }
    painter->fillRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                      toQColor(color));
}

void QtCanvas::text(const RECT& rect, std::string_view text, COLORREF color, COLORREF background,
                    bool opaque, bool centred)
{
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics metrics(font_);
    const int width = metrics.horizontalAdvance(s);
    const int height = metrics.height();
    int x = rect.left;
    if (centred) {
        x = rect.left + ((rect.right - rect.left) - width) / 2;
    }
    const int y = rect.top;
    Painter painter(target_, font_);
    if (!painter) {
        return;
    }
    if (rect.right > rect.left && rect.bottom > rect.top) {
        painter->setClipRect(
            QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
    }
    if (opaque) {
        painter->fillRect(QRect(x, y, width, height), toQColor(background));
    }
    painter->setPen(toQColor(color));
    painter->drawText(QPoint(x, y + metrics.ascent()), s);
}

SIZE QtCanvas::measureText(std::string_view text)
{
    return measureWith(font_, text);
}

}  // namespace vorn::platform::qt
