// The PNG of a picture, through Qt's image classes: QtGui only, no display
// and no application object needed for an image in memory.
#include <algorithm>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include "render/Picture.h"

namespace vorn::render {

// Paints the dots first, then overwrites single pixels for the lines. The lines go through
// LinePixels and PenSets instead of a QPainter pen, which keeps them on exactly the pixels that
// those two functions define.
std::string PngBytes(const Picture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    // QImage is null when its memory cannot be had, and also when a side is 0, so a default
    // Picture ends here too.
    if (image.isNull()) {
        RenderError error(RenderError::Kind::NoMemory,
                          "not enough memory for a picture of " + std::to_string(picture.width) +
                              " x " + std::to_string(picture.height) + " pixels");
        error.width = picture.width;
        error.height = picture.height;
        throw error;
    }
    image.fill(QColor(255, 255, 255));
    {
        // The inner block ends the painter before setPixel works on the image directly. A dot of
        // radius 2 at x = 10 has a side of 5 and fills pixels 8 to 12.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const PictureDot& d : picture.dots) {
            const int side = 2 * d.radius + 1;
            painter.fillRect(d.x - d.radius, d.y - d.radius, side, side, QColor(0x60, 0x60, 0x60));
        }
    }
    // Lines pixel by pixel, as the editor's pens set them.
    const QRect bounds = image.rect();
    for (const PictureLine& l : picture.lines) {
        const QRgb colour =
            qRgb(static_cast<int>((l.rgb >> 16) & 0xff), static_cast<int>((l.rgb >> 8) & 0xff),
                 static_cast<int>(l.rgb & 0xff));
        const auto pixels = LinePixels(l.x0, l.y0, l.x1, l.y1);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // The index counts from the start of the line, so pixels cut off by the border still
            // use up their part of the dash pattern. setPixel warns about a position outside the
            // image, hence the bounds test.
            if (PenSets(l.pen, i) && bounds.contains(pixels[i].first, pixels[i].second)) {
                image.setPixel(pixels[i].first, pixels[i].second, colour);
            }
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        throw RenderError(RenderError::Kind::Encoding,
                          "cannot make the PNG: " + writer.errorString().toStdString());
    }
    // The size is passed because PNG data contains zero bytes, at which a plain C string would
    // end.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string PngFromRgb(int width, int height, const std::vector<unsigned char>& rgb)
{
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull() ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        RenderError error(RenderError::Kind::NoMemory, "not enough memory for a picture of " +
                                                           std::to_string(width) + " x " +
                                                           std::to_string(height) + " pixels");
        error.width = width;
        error.height = height;
        throw error;
    }
    // Row by row, because QImage pads each scan line to a multiple of 4 bytes while rgb is packed:
    // at width 5 a row takes 15 bytes in rgb and 16 in the image.
    for (int y = 0; y < height; ++y) {
        std::copy_n(rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3,
                    static_cast<std::size_t>(width) * 3, image.scanLine(y));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        throw RenderError(RenderError::Kind::Encoding,
                          "cannot make the PNG: " + writer.errorString().toStdString());
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace vorn::render
