// Drawing of the layer's device contexts on a QImage through QPainter, and
// the recorded drawings of the child windows that have no widget of their
// own.
//
// Lines one pixel wide are rasterised here rather than by QPainter, because
// the program relies on the platform's exact rules: the end pixel is never
// set, and the dash and dot patterns are the cosmetic ones (18 on 6 off,
// 3 on 3 off). Everything is drawn with antialiasing off, and only inside the
// part being painted: a line far outside it costs nothing.
#pragma once

#include "platform/core/host.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QStaticText>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorn::platform::qt {

// The pixels of a one-pixel line from (x0, y0) towards (x1, y1), the end pixel
// left out, in drawing order.
std::vector<QPoint> linePixels(int x0, int y0, int x1, int y1);
// Whether the pixel at `index` along a line is set by a pen of `style`.
bool penSetsPixel(int style, std::size_t index);

QColor toQColor(COLORREF color);
// Width and height of one line of `text` (UTF-8) in `font`.
SIZE measureWith(const QFont& font, std::string_view text);
SIZE measureWith(const QFontMetrics& metrics, std::string_view text);

// The texts of one font, measured and laid out once: the segment windows of
// a big loop show a few hundred different numbers, each drawn thousands of
// times, and laying a text out is most of the cost of drawing it.
class TextCache {
public:
    explicit TextCache(const QFont& font);
    const QFont& font() const { return font_; }
    const QFontMetrics& metrics() const { return metrics_; }
    // Width and height of one line of `text` (UTF-8).
    SIZE size(std::string_view text);
    // `text` laid out in the font, to be drawn at its top left.
    const QStaticText& laidOut(std::string_view text);

private:
    struct Entry {
        SIZE size{};
        QStaticText text;
        bool laid = false;
    };
    Entry& entry(std::string_view text);
    // More different texts than this and the cache starts again.
    static constexpr std::size_t kMost = 4096;
    QFont font_;
    QFontMetrics metrics_;
    std::unordered_map<std::string, Entry> entries_;
};

// The three primitives, on a painter whose origin is the window's client
// origin; `clip` (the window's client coordinates) bounds what is touched.
void paintLine(QPainter& painter, const QRect& clip, int x0, int y0, int x1, int y1,
               const Pen& pen);
void paintFill(QPainter& painter, const RECT& rect, COLORREF color);
void paintText(QPainter& painter, TextCache& texts, const RECT& rect, std::string_view text,
               COLORREF color, COLORREF background, bool opaque, bool centred);

// What a window without a widget drew, command by command, in its client
// coordinates: the host draws it again, in z-order with its siblings, into
// the picture of the window that holds them. A few tens of bytes a command.
struct DrawOp {
    enum class Kind : std::uint8_t { Line, Fill, Text, Clip };
    Kind kind = Kind::Line;
    bool opaque = false;
    bool centred = false;
    std::uint8_t penStyle = PS_SOLID;
    std::int32_t penWidth = 1;
    // Line: from (a, b) towards (c, d). Fill, Text, Clip: the rectangle.
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
    std::int32_t d = 0;
    COLORREF color = 0;
    COLORREF background = 0;
    std::uint32_t text = 0;  // offset and length in DisplayList::texts
    std::uint32_t length = 0;
};

struct DisplayList {
    std::vector<DrawOp> ops;
    std::string texts;

    void clear()
    {
        // Released, not only emptied: a window that once drew much keeps nothing.
        std::vector<DrawOp>().swap(ops);
        std::string().swap(texts);
    }
    bool empty() const { return ops.empty(); }
    // Whether the drawing starts by filling all of a window of that size (its
    // erased background), so that nothing below it shows through.
    bool opaqueOver(int width, int height) const;
    // Commands after this one are drawn inside `rect` only (a painting of
    // part of the window).
    void clipTo(const RECT& rect);
    void line(int x0, int y0, int x1, int y1, const Pen& pen);
    void fill(const RECT& rect, COLORREF color);
    void text(const RECT& rect, std::string_view text, COLORREF color, COLORREF background,
              bool opaque, bool centred);
    // Appends another painting after this one's commands.
    void append(const DisplayList& more);
    // Draws it on a painter whose origin is the window's client origin,
    // touching only `clip`.
    void replay(QPainter& painter, TextCache& cache, const QRect& clip) const;
};

// Paints on the image that `target` answers at each call (null: the window
// is gone, nothing is drawn). Asking every time, rather than holding one
// painter, lets a window resize itself, and so get a new image, in the
// middle of its own painting.
class QtCanvas final : public Canvas {
public:
    using Target = std::function<QImage*()>;
    // `done`, when given, hears the part drawn on when the canvas goes.
    using Done = std::function<void(const QRect& painted)>;
    QtCanvas(Target target, TextCache& texts, Done done = {});
    ~QtCanvas() override;

    void clipTo(const RECT& rect) override;
    void line(int x0, int y0, int x1, int y1, const Pen& pen) override;
    void fillRect(const RECT& rect, COLORREF color) override;
    void text(const RECT& rect, std::string_view text, COLORREF color, COLORREF background,
              bool opaque, bool centred) override;
    SIZE measureText(std::string_view text) override;

    // The part drawn on (the whole image until clipTo).
    QRect clip() const { return clip_; }

private:
    Target target_;
    TextCache& texts_;
    Done done_;
    QRect clip_;
    bool clipped_ = false;
};

// Records into a display list of its own; `commit` gets it when the device
// context is released, with the part that was painted (null: all of it could
// have been drawn on, a GetDC drawing).
class RecordingCanvas final : public Canvas {
public:
    using Commit = std::function<void(DisplayList&& drawing, const RECT* painted)>;
    RecordingCanvas(Commit commit, TextCache& texts);
    ~RecordingCanvas() override;

    void clipTo(const RECT& rect) override;
    void line(int x0, int y0, int x1, int y1, const Pen& pen) override;
    void fillRect(const RECT& rect, COLORREF color) override;
    void text(const RECT& rect, std::string_view text, COLORREF color, COLORREF background,
              bool opaque, bool centred) override;
    SIZE measureText(std::string_view text) override;

private:
    Commit commit_;
    TextCache& texts_;
    DisplayList drawing_;
    RECT painted_{};
    bool clipped_ = false;
};

}  // namespace vorn::platform::qt
