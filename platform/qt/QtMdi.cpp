// The MDI documents in Qt: the client's scroll bars and the maximised
// document's buttons on the frame's bar follow the layer; the user's
// activations, scrolls and minimise, maximise and restore go to the layer.
#include "platform/core/core.h"
#include "platform/core/mdi.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/QtWidgets.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimer>

namespace vorn::platform::qt {

void QtHost::updateScrollBars(HWND mdiClient, DWORD style)
{
    Mirror* m = mirror(mdiClient);
    if (m == nullptr || m->outer == nullptr) {
        return;
    }
    // The layer says which bars its documents need; Qt sizes them from the
    // same places.
    auto* area = static_cast<QMdiArea*>(m->outer.data());
    ++applying_;
    const auto mirrorBar = [area](QScrollBar* bar, bool shown, Qt::ScrollBarPolicy current,
                                  void (QAbstractScrollArea::*setPolicy)(Qt::ScrollBarPolicy)) {
        const Qt::ScrollBarPolicy want = shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        if (current == want) {
            return;
        }
        if (!shown) {
            // Once everything fits the view starts from here again; the
            // documents stay where they are.
            const bool blocked = bar->blockSignals(true);
            bar->setValue(0);
            bar->blockSignals(blocked);
        }
        (area->*setPolicy)(want);
    };
    mirrorBar(area->horizontalScrollBar(), (style & WS_HSCROLL) != 0,
              area->horizontalScrollBarPolicy(),
              &QAbstractScrollArea::setHorizontalScrollBarPolicy);
    mirrorBar(area->verticalScrollBar(), (style & WS_VSCROLL) != 0, area->verticalScrollBarPolicy(),
              &QAbstractScrollArea::setVerticalScrollBarPolicy);
    --applying_;
}

void QtHost::updateDocumentControls(HWND frame)
{
    Mirror* m = mirror(frame);
    if (m == nullptr || m->kind != Kind::Frame || m->outer == nullptr) {
        return;
    }
    auto* window = static_cast<FrameWindow*>(m->outer.data());
    const HWND document = mdiMaximizedDocumentOf(frame);
    QIcon icon;
    if (document != nullptr) {
        icon = iconFor(queryWindowState(document).icon);
        if (icon.isNull()) {
            icon = QApplication::windowIcon();
        }
    }
    ++applying_;
    window->showDocumentControls(document, icon);
    --applying_;
    updateInsets(frame);
}

void QtHost::documentCommand(HWND document, WPARAM command)
{
    if (document == nullptr || queryWindowState(document).hwnd == nullptr ||
        inputBlocked(document)) {
        return;
    }
    HandlerScope scope(*this);
    PostMessageA(document, WM_SYSCOMMAND, command, 0);
    wake();
}

void QtHost::mdiScrolled(HWND mdiClient, int dx, int dy)
{
    if (applying_ != 0 || mirror(mdiClient) == nullptr) {
        return;
    }
    HandlerScope scope(*this);
    hostMdiScrolled(mdiClient, dx, dy);
    wake();
}

void QtHost::mdiSubWindowActivated(HWND mdiClient, HWND child)
{
    if (applying_ != 0 || child == nullptr || mirror(mdiClient) == nullptr) {
        return;
    }
    if (mdiActiveChild(mdiClient) != child) {
        HandlerScope scope(*this);
        hostMdiChildActivated(child);
        wake();
    }
}

void QtHost::userChangedDocumentState(HWND hwnd, Qt::WindowStates state)
{
    if (mirror(hwnd) == nullptr) {
        return;
    }
    WPARAM command = SC_RESTORE;
    if (state & Qt::WindowMinimized) {
        command = SC_MINIMIZE;
    } else if (state & Qt::WindowMaximized) {
        command = SC_MAXIMIZE;
    }
    {
        HandlerScope scope(*this);
        PostMessageA(hwnd, WM_SYSCOMMAND, command, 0);
        wake();
    }
    // Back to the layer's geometry once Qt has finished its own change; the
    // layer's answer to the command moves the document after that.
    QTimer::singleShot(0, this, [this, hwnd] {
        const WindowState now = queryWindowState(hwnd);
        if (now.hwnd != nullptr) {
            apply(now, false);
        }
    });
}

}  // namespace vorn::platform::qt
