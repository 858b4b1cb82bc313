// Plain child windows have no widget: where each stands in the client widget
// that holds it (clipped to its parents), the native controls placed below
// them, and their recorded drawings composed into the holder's picture in the
// layer's z-order.
#include "platform/core/basics.h"
#include "platform/core/core.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/QtWidgets.h"

#include <QPainter>
#include <QTimer>
#include <cstdint>
#include <vector>

namespace vorn::platform::qt {

QWidget* QtHost::containerFor(HWND parent, QPoint* offset, bool* shown) const
{
    QPoint at(0, 0);
    bool visible = true;
    const Mirror* p = mirror(parent);
    while (isPlain(p)) {
        at += QPoint(p->rect.left, p->rect.top);
        visible = visible && p->visible;
        p = mirror(p->parent);
    }
    if (offset != nullptr) {
        *offset = at;
    }
    if (shown != nullptr) {
        *shown = visible;
    }
    if (p == nullptr) {
        return nullptr;
    }
    // A child of a control goes inside the control's widget, never a window
    // of its own.
    return p->childContainer != nullptr ? p->childContainer.data() : p->outer.data();
}

QRect QtHost::shownRectOf(const Mirror* m) const
{
    if (!isPlain(m) || m->holder == nullptr || !m->visible) {
        return {};
    }
    QRect r = toQRect(m->rect);
    for (const Mirror* p = mirror(m->parent); isPlain(p); p = mirror(p->parent)) {
        if (!p->visible) {
            return {};
        }
        r &= QRect(0, 0, p->rect.right - p->rect.left, p->rect.bottom - p->rect.top);
        r.translate(p->rect.left, p->rect.top);
    }
    const Mirror* h = mirror(m->holder);
    if (h == nullptr || h->client == nullptr) {
        return {};
    }
    return r & QRect(QPoint(0, 0), h->client->size());
}

void QtHost::applyPlain(const WindowState& state, bool zOrderChanged)
{
    Mirror* m = mirror(state.hwnd);
    const bool moved = !sameRect(m->rect, state.rect) || m->visible != state.visible;
    if (!moved && !zOrderChanged) {
        return;
    }
    const QRect before = shownRectOf(m);
    m->rect = state.rect;
    m->visible = state.visible;
    if (m->holder != nullptr) {
        // What it covered shows what is below it now, and where it stands
        // now shows it, in its new place in the z-order.
        markDirty(m->holder, before);
        markDirty(m->holder, shownRectOf(m));
    }
    if (moved && m->children > 0) {
        placeNativeDescendants(state.hwnd);
    }
}

void QtHost::placeNativeDescendants(HWND hwnd)
{
    std::vector<HWND> kids;
    forEachChildBottomUp(hwnd, [&kids](const ChildView& v) { kids.push_back(v.hwnd); });
    for (HWND kid : kids) {
        const Mirror* k = mirror(kid);
        if (k == nullptr) {
            continue;
        }
        if (isPlain(k)) {
            if (k->children > 0) {
                placeNativeDescendants(kid);
            }
        } else {
            const WindowState now = queryWindowState(kid);
            if (now.hwnd != nullptr) {
                apply(now, false);
            }
        }
    }
}

// ---------------------------------------------------------------- composition

void QtHost::markDirty(HWND holder, const QRect& rect)
{
    if (rect.isEmpty()) {
        return;
    }
    Mirror* h = mirror(holder);
    if (h == nullptr || h->client == nullptr) {
        return;
    }
    h->client->markDirty(rect);
    if (h->client->dirty()) {
        dirtyHolders_.insert(holder);
        scheduleCompose();
    }
}

void QtHost::scheduleCompose()
{
    if (!composeScheduled_) {
        composeScheduled_ = true;
        QTimer::singleShot(0, this, [this] { composeAll(); });
    }
}

void QtHost::composeAll()
{
    composeScheduled_ = false;
    std::vector<HWND> holders(dirtyHolders_.begin(), dirtyHolders_.end());
    for (HWND holder : holders) {
        compose(holder);
    }
}

void QtHost::composeNow(HWND hwnd)
{
    if (dirtyHolders_.count(hwnd) != 0) {
        compose(hwnd);
    }
}

void QtHost::compose(HWND holder)
{
    Mirror* m = mirror(holder);
    if (m == nullptr || m->client == nullptr) {
        dirtyHolders_.erase(holder);
        return;
    }
    ClientWidget* client = m->client;
    if (!client->isVisible()) {
        return;  // composed when it shows (its paint event asks)
    }
    dirtyHolders_.erase(holder);
    QRegion region = client->takeDirty();
    if (region.isEmpty()) {
        return;
    }
    // Every part costs a walk over the children: a few parts far apart are
    // worth it, many small ones are cheaper as one.
    if (region.rectCount() > 4) {
        region = QRegion(region.boundingRect());
    }
    QImage& shown = client->shown();
    const QImage& own = client->backing();
    QPainter painter(&shown);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font_);
    for (const QRect& part : region) {
        painter.setClipRect(part);
        painter.drawImage(part.topLeft(), own, part);
        composeChildren(painter, holder, QPoint(0, 0), part);
    }
    painter.end();
    client->update(region);
}

namespace {

// Which pixels of a rectangle are covered, one bit each: the children of a
// compact loop drawn small overlap by the thousands, and a window wholly
// covered by the ones above it need not be drawn at all.
class Coverage {
public:
    explicit Coverage(const QRect& area)
        : area_(area),
          words_((area.width() + 63) / 64),
          bits_(static_cast<std::size_t>(words_) * static_cast<std::size_t>(area.height()), 0)
    {
    }
    // Whether every pixel of `r` (inside the area) is covered.
    bool covers(const QRect& r) const
    {
        bool all = true;
        visit(r, [&all](std::uint64_t word, std::uint64_t mask) {
            all = all && (word & mask) == mask;
        });
        return all;
    }
    void mark(const QRect& r)
    {
        visitMutable(r, [](std::uint64_t& word, std::uint64_t mask) { word |= mask; });
    }

private:
    template <class F>
    void visit(const QRect& r, F&& f) const
    {
        const_cast<Coverage*>(this)->visitMutable(
            r, [&f](std::uint64_t& word, std::uint64_t mask) { f(word, mask); });
    }
    template <class F>
    void visitMutable(const QRect& r, F&& f)
    {
        const QRect in = r & area_;
        if (in.isEmpty()) {
            return;
        }
        const int x0 = in.left() - area_.left();
        const int x1 = in.right() - area_.left() + 1;  // one past
        for (int y = in.top() - area_.top(); y <= in.bottom() - area_.top(); ++y) {
            std::uint64_t* row =
                &bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(words_)];
            for (int w = x0 / 64; w <= (x1 - 1) / 64; ++w) {
                const int from = std::max(x0, w * 64) - w * 64;
                const int to = std::min(x1, w * 64 + 64) - w * 64;
                const std::uint64_t mask =
                    (to - from == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (to - from)) - 1))
                    << from;
                f(row[w], mask);
            }
        }
    }
    QRect area_;
    int words_;
    std::vector<std::uint64_t> bits_;
};

}  // namespace

void QtHost::composeChildren(QPainter& painter, HWND parent, QPoint origin, const QRect& clip)
{
    struct Item {
        const Mirror* mirror;
        HWND hwnd;
        QRect at;
        QPoint inner;
        bool hasChildren;
        bool hidden;
    };
    std::vector<Item> items;
    forEachChildBottomUp(parent, [&](const ChildView& v) {
        const auto* child = static_cast<const Mirror*>(v.hostData);
        if (!v.visible || !isPlain(child)) {
            return;
        }
        const QRect at(origin.x() + v.rect.left, origin.y() + v.rect.top,
                       v.rect.right - v.rect.left, v.rect.bottom - v.rect.top);
        if (!at.intersects(clip)) {
            return;
        }
        items.push_back(Item{child, v.hwnd, at, at.topLeft() + QPoint(v.insets.left, v.insets.top),
                             v.hasChildren, false});
    });
    // From the top down, the windows wholly under opaque ones above them are
    // left out (each window's painting starts by filling all of it).
    constexpr std::size_t kWorthCulling = 64;
    if (items.size() >= kWorthCulling) {
        Coverage covered(clip);
        for (std::size_t i = items.size(); i-- > 0;) {
            Item& item = items[i];
            const QRect part = item.at & clip;
            if (covered.covers(part)) {
                item.hidden = true;
            } else if (item.mirror->drawing.opaqueOver(item.at.width(), item.at.height())) {
                covered.mark(part);
            }
        }
    }
    // Bottom to top, each over the ones below it, each inside its parent.
    for (const Item& item : items) {
        if (item.hidden) {
            continue;
        }
        const QRect part = item.at & clip;
        if (!item.mirror->drawing.empty()) {
            painter.save();
            painter.translate(item.at.topLeft());
            item.mirror->drawing.replay(painter, texts_, part.translated(-item.at.topLeft()));
            painter.restore();
        }
        if (item.hasChildren) {
            composeChildren(painter, item.hwnd, item.inner, part);
        }
    }
}

}  // namespace vorn::platform::qt
