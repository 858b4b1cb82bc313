/*
 * Draws lines, fills and single-line texts with QPainter, either at once on an image or later from
 * a recorded list. QtCanvas opens a short-lived painter for each drawing command and hands it to
 * paintLine, paintFill or paintText. RecordingCanvas stores the same commands in a DisplayList,
 * which it gives away when it is destroyed; replay later runs them through the same three
 * functions, so both routes follow the same drawing rules. Sizes and laid-out texts come from a
 * TextCache that the canvases hold by reference, so it must outlive them.
 */
#include "platform/qt/QtCanvas.h"

#include "platform/core/basics.h"
#include "platform/linesteps.h"
#include "platform/qt/QtConvert.h"

#include <QPolygon>
#include <QString>
#include <algorithm>
#include <climits>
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

SIZE measureWith(const QFontMetrics& metrics, std::string_view text)
{
    const QString s = fromUtf8(text);
    return SIZE{metrics.horizontalAdvance(s), metrics.height()};
}

SIZE measureWith(const QFont& font, std::string_view text)
{
    return measureWith(QFontMetrics(font), text);
}

TextCache::TextCache(const QFont& font) : font_(font), metrics_(font) {}

// Finds the record of a text, or measures the text and adds one. The returned reference survives
// later insertions, as an unordered_map does not move its elements, but not the clear below, so
// callers use it before asking for another text.
TextCache::Entry& TextCache::entry(std::string_view text)
{
    auto it = entries_.find(std::string(text));
    if (it != entries_.end()) {
        return it->second;
    }
    // Checked only when the text is new, before it goes in, so the map holds at most 4096 texts:
    // the 4097th different one empties it and is then stored alone.
    if (entries_.size() >= kMost) {
        entries_.clear();
    }
    Entry e;
    e.size = measureWith(metrics_, text);
    return entries_.emplace(std::string(text), std::move(e)).first->second;
}

SIZE TextCache::size(std::string_view text)
{
    return entry(text).size;
}

// The layout waits until a text is first drawn, so texts that are only measured never pay for it.
// The reference lasts no longer than the one from entry.
const QStaticText& TextCache::laidOut(std::string_view text)
{
    Entry& e = entry(text);
    if (!e.laid) {
        e.text.setText(fromUtf8(text));
        // Plain text keeps characters such as < and & as they are, where Qt could otherwise take
        // the text for markup.
        e.text.setTextFormat(Qt::PlainText);
        e.text.setPerformanceHint(QStaticText::AggressiveCaching);
        e.text.prepare(QTransform(), font_);
        e.laid = true;
    }
    return e.text;
}

namespace {

// Axis-aligned bounds of a line and its pen, far-away ends included.
bool lineMisses(const QRect& clip, int x0, int y0, int x1, int y1, int width)
{
    // The sums are made in long long because an end near the int limits would overflow: 2147483647
    // plus a reach of 1 no longer fits an int. Only bounding boxes are compared, so a diagonal
    // that passes by a corner of the clip may still be let through.
    const long long reach = std::max(width, 1);
    const long long left = std::min<long long>(x0, x1) - reach;
    const long long right = std::max<long long>(x0, x1) + reach;
    const long long top = std::min<long long>(y0, y1) - reach;
    const long long bottom = std::max<long long>(y0, y1) + reach;
    return right < clip.left() || left > clip.right() || bottom < clip.top() || top > clip.bottom();
}

}  // namespace

void paintLine(QPainter& painter, const QRect& clip, int x0, int y0, int x1, int y1, const Pen& pen)
{
    if (pen.style == PS_NULL || clip.isEmpty() || lineMisses(clip, x0, y0, x1, y1, pen.width)) {
        return;
    }
    if (pen.width > 1) {
        // Wide pens are drawn solid with round ends, as the platform does for
        // pens made by CreatePen wider than one pixel. Ends far off are
        // brought in along the line first, so that the painter never sees
        // coordinates beyond what it can hold.
        QLineF l(x0, y0, x1, y1);
        const QRectF box = QRectF(clip).adjusted(-pen.width, -pen.width, pen.width, pen.width);
        QPen wide(toQColor(pen.color));
        wide.setWidth(pen.width);
        wide.setCapStyle(Qt::RoundCap);
        painter.setPen(wide);
        if (box.contains(l.p1()) && box.contains(l.p2())) {
            painter.drawLine(QLine(x0, y0, x1, y1));
        } else {
            painter.save();
            painter.setClipRect(clip, Qt::IntersectClip);
            painter.drawLine(l);
            painter.restore();
        }
        return;
    }
    QPolygon set;
    // One is added because QRect's right and bottom are the last column and row inside it: a clip
    // of 100 by 50 at the origin has right 99 and bottom 49, and passes 100 and 50. Widening
    // before the addition avoids overflow at the int limit.
    lineStepsIn(x0, y0, x1, y1, clip.left(), clip.top(), static_cast<long long>(clip.right()) + 1,
                static_cast<long long>(clip.bottom()) + 1, [&](long long index, int x, int y) {
                    if (penSetsPixel(pen.style, static_cast<std::size_t>(index))) {
                        set.append(QPoint(x, y));
                    }
                });
    if (set.isEmpty()) {
        return;
    }
    QPen thin(toQColor(pen.color));
    thin.setWidth(0);  // cosmetic: one pixel per point whatever the transform
    painter.setPen(thin);
    painter.drawPoints(set);
}

void paintFill(QPainter& painter, const RECT& rect, COLORREF color)
{
    if (emptyRect(rect)) {
        return;
    }
    painter.fillRect(toQRect(rect), toQColor(color));
}

// The text starts at the top of the rectangle, and the opaque background covers the measured text
// only, not the whole rectangle. The closing restore undoes the changes of clip, pen and font.
void paintText(QPainter& painter, TextCache& texts, const RECT& rect, std::string_view text,
               COLORREF color, COLORREF background, bool opaque, bool centred)
{
    // The size is copied. laidOut below asks for the same text, which is in the cache by then, so
    // the cache cannot start again between the two.
    const SIZE size = texts.size(text);
    const int width = size.cx;
    const int height = size.cy;
    int x = rect.left;
    if (centred) {
        // A text wider than the rectangle gets a negative shift and is cut on both sides: between
        // 10 and 50 with a width of 60, x is 10 + (40 - 60) / 2 = 0.
        x = rect.left + ((rect.right - rect.left) - width) / 2;
    }
    const int y = rect.top;
    painter.save();
    // An empty rectangle adds no clip; it then gives a position only, and the text is not cut to
    // it.
    if (!emptyRect(rect)) {
        painter.setClipRect(toQRect(rect), Qt::IntersectClip);
    }
    if (opaque) {
        painter.fillRect(QRect(x, y, width, height), toQColor(background));
    }
    painter.setPen(toQColor(color));
    painter.setFont(texts.font());
    painter.drawStaticText(QPoint(x, y), texts.laidOut(text));
    painter.restore();
}

// ---------------------------------------------------------------- DisplayList

void DisplayList::clipTo(const RECT& rect)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Clip;
    op.a = rect.left;
    op.b = rect.top;
    op.c = rect.right;
    op.d = rect.bottom;
    ops.push_back(op);
}

void DisplayList::line(int x0, int y0, int x1, int y1, const Pen& pen)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Line;
    op.penStyle = static_cast<std::uint8_t>(pen.style);
    op.penWidth = pen.width;
    op.a = x0;
    op.b = y0;
    op.c = x1;
    op.d = y1;
    op.color = pen.color;
    ops.push_back(op);
}

void DisplayList::fill(const RECT& rect, COLORREF color)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.a = rect.left;
    op.b = rect.top;
    op.c = rect.right;
    op.d = rect.bottom;
    op.color = color;
    ops.push_back(op);
}

void DisplayList::text(const RECT& rect, std::string_view s, COLORREF color, COLORREF background,
                       bool opaque, bool centred)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.a = rect.left;
    op.b = rect.top;
    op.c = rect.right;
    op.d = rect.bottom;
    op.color = color;
    op.background = background;
    op.opaque = opaque;
    op.centred = centred;
    // The offset is read before the text is appended. Offsets stay good when the string
    // reallocates, which views into it would not. With "12" already stored, adding "345" gives
    // offset 2 and length 3.
    op.text = static_cast<std::uint32_t>(texts.size());
    op.length = static_cast<std::uint32_t>(s.size());
    texts.append(s);
    ops.push_back(op);
}

bool DisplayList::opaqueOver(int width, int height) const
{
    // A painting of all of it (its clip) whose first command fills all of it.
    if (ops.size() < 2 || ops[0].kind != DrawOp::Kind::Clip || ops[1].kind != DrawOp::Kind::Fill) {
        return false;
    }
    // The edges c and d lie just outside the rectangle, so for a window of 100 by 50 they must be
    // at least 100 and 50.
    auto coversAll = [width, height](const DrawOp& op) {
        return op.a <= 0 && op.b <= 0 && op.c >= width && op.d >= height;
    };
    return coversAll(ops[0]) && coversAll(ops[1]);
}

// `more` must be another list, since its commands are walked while this one grows. The last Clip
// recorded here stays in force for the appended commands until they bring one of their own.
void DisplayList::append(const DisplayList& more)
{
    const auto base = static_cast<std::uint32_t>(texts.size());
    texts += more.texts;
    for (DrawOp op : more.ops) {
        if (op.kind == DrawOp::Kind::Text) {
            // Offsets count from the start of their own list's string, so they move by what was
            // stored here before: offset 4 after 10 bytes becomes 14.
            op.text += base;
        }
        ops.push_back(op);
    }
}

void DisplayList::replay(QPainter& painter, TextCache& cache, const QRect& clip) const
{
    QRect current = clip;
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    for (const DrawOp& op : ops) {
        switch (op.kind) {
            case DrawOp::Kind::Clip:
                current = clip.intersected(QRect(op.a, op.b, op.c - op.a, op.d - op.b));
                // Intersecting can only shrink a clip, so the painter first goes back to the
                // caller's state, which is saved again. Each Clip command thus replaces the one
                // before it, and one save stays open for the final restore.
                painter.restore();
                painter.save();
                painter.setClipRect(current, Qt::IntersectClip);
                break;
            case DrawOp::Kind::Line:
                paintLine(painter, current, op.a, op.b, op.c, op.d,
                          Pen{op.penStyle, op.penWidth, op.color});
                break;
            case DrawOp::Kind::Fill:
                if (current.intersects(QRect(op.a, op.b, op.c - op.a, op.d - op.b))) {
                    paintFill(painter, RECT{op.a, op.b, op.c, op.d}, op.color);
                }
                break;
            case DrawOp::Kind::Text:
                paintText(painter, cache, RECT{op.a, op.b, op.c, op.d},
                          std::string_view(texts).substr(op.text, op.length), op.color,
                          op.background, op.opaque, op.centred);
                break;
        }
    }
    painter.restore();
}

// ---------------------------------------------------------------- QtCanvas

namespace {

// A painter on the current target with antialiasing off, clipped to the
// part being painted, or none.
class Painter {
public:
    // Asks the target for its image once. With no image, a null image or a failed begin, ok_ stays
    // false and the callers return without drawing. bounds_ is the image cut to the clip, which
    // paintLine uses to leave out what cannot show.
    Painter(const QtCanvas::Target& target, const QFont& font, const QRect* clip)
    {
        QImage* image = target ? target() : nullptr;
        if (image != nullptr && !image->isNull() && painter_.begin(image)) {
            painter_.setRenderHint(QPainter::Antialiasing, false);
            painter_.setRenderHint(QPainter::TextAntialiasing, false);
            painter_.setFont(font);
            if (clip != nullptr) {
                painter_.setClipRect(*clip);
            }
            bounds_ = image->rect();
            if (clip != nullptr) {
                bounds_ &= *clip;
            }
            ok_ = true;
        }
    }
    explicit operator bool() const { return ok_; }
    QPainter& operator*() { return painter_; }
    QPainter* operator->() { return &painter_; }
    const QRect& bounds() const { return bounds_; }

private:
    QPainter painter_;
    QRect bounds_;
    bool ok_ = false;
};

}  // namespace

QtCanvas::QtCanvas(Target target, TextCache& texts, Done done)
    : target_(std::move(target)), texts_(texts), done_(std::move(done))
{
}

// Asks the target again, because the image may have changed size since the last command, and cuts
// the part to it: a clip of 50 by 50 at (50, 50) on an image of 80 by 60 reports 30 by 10. The
// report comes even if nothing was drawn, but not once the image is gone.
QtCanvas::~QtCanvas()
{
    if (done_) {
        QImage* image = target_ ? target_() : nullptr;
        if (image != nullptr) {
            done_(clipped_ ? (clip_ & image->rect()) : image->rect());
        }
    }
}

// Takes effect when the next command opens its painter. A second call replaces the first
// rectangle.
void QtCanvas::clipTo(const RECT& rect)
{
    clip_ = toQRect(rect);
    clipped_ = true;
}

void QtCanvas::line(int x0, int y0, int x1, int y1, const Pen& pen)
{
    if (pen.style == PS_NULL) {
        return;
    }
    Painter painter(target_, texts_.font(), clipped_ ? &clip_ : nullptr);
    if (!painter) {
        return;
    }
    paintLine(*painter, painter.bounds(), x0, y0, x1, y1, pen);
}

void QtCanvas::fillRect(const RECT& rect, COLORREF color)
{
    if (emptyRect(rect)) {
        return;
    }
    Painter painter(target_, texts_.font(), clipped_ ? &clip_ : nullptr);
    if (!painter) {
        return;
    }
    paintFill(*painter, rect, color);
}

void QtCanvas::text(const RECT& rect, std::string_view text, COLORREF color, COLORREF background,
                    bool opaque, bool centred)
{
    // An empty rectangle is not turned away here as in fillRect, because paintText still draws a
    // text for it.
    Painter painter(target_, texts_.font(), clipped_ ? &clip_ : nullptr);
    if (!painter) {
        return;
    }
    paintText(*painter, texts_, rect, text, color, background, opaque, centred);
}

SIZE QtCanvas::measureText(std::string_view text)
{
    return texts_.size(text);
}

// ---------------------------------------------------------------- RecordingCanvas

RecordingCanvas::RecordingCanvas(Commit commit, TextCache& texts)
    : commit_(std::move(commit)), texts_(texts)
{
}

// Hands over the drawing even when it is empty. The rectangle goes as a pointer to a member, so
// the receiver must copy it to keep it after the call.
RecordingCanvas::~RecordingCanvas()
{
    if (commit_) {
        commit_(std::move(drawing_), clipped_ ? &painted_ : nullptr);
    }
}

// The rectangle is not recorded as a Clip command; it reaches the receiver only as the second
// argument of commit.
void RecordingCanvas::clipTo(const RECT& rect)
{
    painted_ = rect;
    clipped_ = true;
}

void RecordingCanvas::line(int x0, int y0, int x1, int y1, const Pen& pen)
{
    if (pen.style != PS_NULL) {
        drawing_.line(x0, y0, x1, y1, pen);
    }
}

void RecordingCanvas::fillRect(const RECT& rect, COLORREF color)
{
    if (!emptyRect(rect)) {
        drawing_.fill(rect, color);
    }
}

void RecordingCanvas::text(const RECT& rect, std::string_view text, COLORREF color,
                           COLORREF background, bool opaque, bool centred)
{
    drawing_.text(rect, text, color, background, opaque, centred);
}

// Answers at once although the drawing happens later, so replay needs a cache of the same font for
// the sizes to agree.
SIZE RecordingCanvas::measureText(std::string_view text)
{
    return texts_.size(text);
}

}  // namespace vorn::platform::qt
