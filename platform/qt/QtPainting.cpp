// Painting through the host: the layer's invalidations become paints run
// soon, parents before children; a window draws into its backing image (or,
// for a plain child, into a recording), and what it drew is presented.
#include "platform/core/basics.h"
#include "platform/core/core.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/QtWidgets.h"

#include <QTimer>

namespace vorn::platform::qt {

void QtHost::invalidate(HWND hwnd)
{
    wake();  // the layer's loop paints it if the host does not
    if (hwnd != paintingNow_) {
        schedulePaint(hwnd);
    }
}

void QtHost::schedulePaint(HWND hwnd)
{
    if (pendingSet_.insert(hwnd).second) {
        pendingPaint_.push_back(hwnd);
    }
    if (!paintScheduled_) {
        paintScheduled_ = true;
        QTimer::singleShot(0, this, [this] { flushPaints(); });
    }
}

void QtHost::flushPaints()
{
    // Runs from Qt's event loop, never from inside a paint event, so a
    // WM_PAINT that opens a box does not nest Qt's painting; and it runs in
    // Qt's own modal loops too, so other windows keep painting under a box.
    paintScheduled_ = false;
    std::vector<HWND> todo;
    todo.swap(pendingPaint_);
    pendingSet_.clear();
    for (HWND hwnd : todo) {
        if (mirror(hwnd) == nullptr || !needsPaint(hwnd)) {
            continue;
        }
        HandlerScope scope(*this);
        const HWND outer = paintingNow_;
        paintingNow_ = hwnd;
        const bool painted = paintWindow(hwnd);
        paintingNow_ = outer;
        if (!painted) {
            refusedPaint_.insert(hwnd);  // it is painting already: after that
        }
        wake();
    }
}

void QtHost::paintTree(HWND root)
{
    // The windows with widgets are painted at once, so that a resized window
    // shows its new size painted; plain children come with the next paints.
    std::vector<HWND> due;
    for (const auto& [hwnd, m] : mirrors_) {
        if (isPlain(&m)) {
            continue;
        }
        HWND h = hwnd;
        const Mirror* up = &m;
        while (up != nullptr && h != root) {
            h = up->parent;
            up = mirror(h);
        }
        if (h == root) {
            due.push_back(hwnd);
        }
    }
    // Parents before their children, as the layer creates them.
    std::sort(due.begin(), due.end());
    for (HWND hwnd : due) {
        if (needsPaint(hwnd)) {
            HandlerScope scope(*this);
            paintWindow(hwnd);
        }
    }
}

std::unique_ptr<Canvas> QtHost::canvasFor(HWND hwnd)
{
    Mirror* m = mirror(hwnd);
    if (isPlain(m)) {
        // Recorded, and drawn in its holder's picture with its siblings.
        const RECT client{0, 0, m->rect.right - m->rect.left, m->rect.bottom - m->rect.top};
        return std::make_unique<RecordingCanvas>(
            [this, alive = alive_, hwnd, client](DisplayList&& drawing, const RECT* painted) {
                if (*alive) {
                    commitDrawing(hwnd, std::move(drawing), painted, client);
                }
            },
            texts_);
    }
    QPointer<ClientWidget> client = m != nullptr ? m->client : nullptr;
    // Without a client widget (Qt draws its own controls) the drawing goes
    // nowhere; so does the rest of a painting whose window went away.
    return std::make_unique<QtCanvas>(
        [client]() -> QImage* { return client ? &client->backing() : nullptr; }, texts_,
        [this, alive = alive_, hwnd](const QRect& painted) {
            if (*alive) {
                markDirty(hwnd, painted);
            }
        });
}

void QtHost::commitDrawing(HWND hwnd, DisplayList&& drawing, const RECT* painted,
                           const RECT& client)
{
    Mirror* m = mirror(hwnd);
    if (!isPlain(m)) {
        return;
    }
    const RECT part = painted != nullptr ? *painted : client;
    if (emptyRect(part)) {
        return;
    }
    const bool whole = rectContains(part, client);
    if (whole && painted != nullptr) {
        // A painting of all of it: what it drew before is gone.
        m->drawing.clear();
    }
    // Drawn over what was there, inside the part painted.
    m->drawing.clipTo(part);
    m->drawing.append(drawing);
    if (m->drawing.ops.size() > kMaxRecordedOps) {
        // Parts painted again and again without a painting of the whole:
        // the whole is painted anew instead of keeping every layer.
        m->drawing.clear();
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    if (m->holder != nullptr) {
        markDirty(m->holder, shownRectOf(m));
    }
}

void QtHost::present(HWND hwnd)
{
    if (Mirror* m = mirror(hwnd); m != nullptr && m->kind == Kind::MdiChild && !m->presented) {
        m->presented = true;
        const WindowState now = queryWindowState(hwnd);
        if (now.hwnd != nullptr) {
            apply(now, false);
        }
    }
    // A paint refused while the window was painting itself can run now.
    if (refusedPaint_.erase(hwnd) != 0 && needsPaint(hwnd)) {
        schedulePaint(hwnd);
    }
}

}  // namespace vorn::platform::qt
