// The layer's menus in Qt: each frame's bar rebuilt from its menu, commands
// and the bar's presses reported to the layer, and the menu the keyboard
// drives in the layer shown open with its highlighted item.
#include "platform/core/core.h"
#include "platform/core/menu.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/QtWidgets.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

namespace vorn::platform::qt {

void QtHost::menuBarChanged(HWND hwnd)
{
    Mirror* m = mirror(hwnd);
    if (m == nullptr || m->kind != Kind::Frame) {
        return;
    }
    rebuildMenuBar(hwnd);
}

void QtHost::rebuildMenuBar(HWND hwnd)
{
    Mirror* m = mirror(hwnd);
    auto* frame = static_cast<FrameWindow*>(m->outer.data());
    if (frame == nullptr) {
        return;
    }
    QMenuBar* bar = frame->menuBar();
    ++applying_;
    for (QAction* action : bar->actions()) {
        if (QMenu* old = action->menu()) {
            old->hide();
            old->deleteLater();
        }
    }
    bar->clear();
    const HMENU source = menuBarOf(hwnd);
    if (source != nullptr) {
        for (const MenuItemView& item : menuItems(source)) {
            if (item.kind == MenuItemView::Kind::Separator) {
                bar->addSeparator();
            } else if (item.kind == MenuItemView::Kind::Popup) {
                auto* menu = new QMenu(fromUtf8(item.text), bar);
                const HMENU sub = item.submenu;
                const int index = static_cast<int>(bar->actions().size());
                fillMenu(menu, sub, hwnd, 1);
                // Filled again as it opens, so that it always shows the
                // layer's current items.
                connect(menu, &QMenu::aboutToShow, this, [this, menu, sub, hwnd, index] {
                    if (mirror(hwnd) == nullptr) {
                        return;
                    }
                    fillMenu(menu, sub, hwnd, 1);
                    // The pointer went over another title while the keyboard
                    // drove a menu: the layer follows.
                    if (applying_ == 0 && menuTracking().window == hwnd) {
                        trackedMenu_ = menu;
                        hostMenuPopupShown(hwnd, index);
                    }
                });
                connect(menu, &QMenu::aboutToHide, this, [this, menu, hwnd] {
                    // Closed by Qt itself (a click elsewhere) while the
                    // keyboard drove it: the layer's menu ends too.
                    if (applying_ == 0 && menu == trackedMenu_ && menuTracking().window == hwnd) {
                        trackedMenu_ = nullptr;
                        HandlerScope scope(*this);
                        hostMenuClosed(hwnd);
                        wake();
                    }
                });
                connect(menu, &QMenu::hovered, this, [this, menu, hwnd](QAction* action) {
                    if (applying_ == 0 && menu == trackedMenu_) {
                        hostMenuItemHighlighted(hwnd,
                                                static_cast<int>(menu->actions().indexOf(action)));
                    }
                });
                bar->addMenu(menu)->setEnabled(!item.grayed);
            } else {
                QAction* action = bar->addAction(fromUtf8(item.text));
                action->setEnabled(!item.grayed);
                const UINT id = item.id;
                connect(action, &QAction::triggered, this, [this, hwnd, id] {
                    HandlerScope scope(*this);
                    hostMenuItemChosen(hwnd, id);
                    wake();
                });
            }
        }
    }
    frame->setMenuShown(source != nullptr);
    --applying_;
    updateInsets(hwnd);
    // A menu the keyboard drives shows again over the new bar.
    trackedMenu_ = nullptr;
    if (menuTracking().window == hwnd) {
        mirrorTracking(hwnd);
    }
}

void QtHost::menuTrackingChanged(HWND hwnd)
{
    Mirror* m = mirror(hwnd);
    if (m == nullptr || m->kind != Kind::Frame) {
        return;
    }
    mirrorTracking(hwnd);
}

void QtHost::highlightBarTitle(QMenuBar* bar, QAction* title)
{
    // The bar highlights the title under the pointer while no drop-down is
    // open: a move of the pointer over it (or off every title) is the one
    // way to select a title without opening it.
    const QRect at = title != nullptr ? bar->actionGeometry(title) : QRect();
    const QPointF point = title != nullptr ? QPointF(at.center()) : QPointF(-10, -10);
    QMouseEvent move(QEvent::MouseMove, point, bar->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
}

void QtHost::mirrorTracking(HWND frame)
{
    Mirror* m = mirror(frame);
    auto* window = m != nullptr ? static_cast<FrameWindow*>(m->outer.data()) : nullptr;
    if (window == nullptr) {
        return;
    }
    QMenuBar* bar = window->menuBar();
    const MenuTracking t = menuTracking();
    const QList<QAction*> titles = bar->actions();
    QAction* title = (t.window == frame && t.popup >= 0 && t.popup < titles.size())
                         ? titles.at(t.popup)
                         : nullptr;
    QMenu* wanted = (title != nullptr && t.open) ? title->menu() : nullptr;
    ++applying_;
    if (trackedMenu_ != nullptr && trackedMenu_ != wanted) {
        trackedMenu_->hide();
        trackedMenu_ = nullptr;
    }
    if (wanted == nullptr) {
        highlightBarTitle(bar, title);
    } else {
        if (!wanted->isVisible()) {
            // The bar opens its own drop-down: placed under its title, and
            // the title shown pressed.
            bar->setActiveAction(title);
            if (!wanted->isVisible()) {
                wanted->popup(bar->mapToGlobal(bar->actionGeometry(title).bottomLeft()));
            }
        }
        trackedMenu_ = wanted;
        const QList<QAction*> items = wanted->actions();
        wanted->setActiveAction(t.item >= 0 && t.item < items.size() ? items.at(t.item) : nullptr);
    }
    --applying_;
}

bool QtHost::isTrackedMenuWidget(const QWidget* widget) const
{
    // While the keyboard drives a menu, its keys reach the layer even when
    // Qt gives them to the drop-down it shows.
    const HWND tracked = menuTracking().window;
    if (tracked == nullptr || widget == nullptr) {
        return false;
    }
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if ((qobject_cast<const QMenu*>(w) != nullptr || qobject_cast<const QMenuBar*>(w)) &&
            hwndOf(w) == tracked) {
            return true;
        }
        if (qobject_cast<const QMenuBar*>(w) != nullptr) {
            return hwndOf(w) == tracked;
        }
    }
    return false;
}

void QtHost::fillMenu(QMenu* menu, HMENU source, HWND frame, int depth)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* old = action->menu()) {
            old->deleteLater();
        }
    }
    menu->clear();
    if (depth > 16 || !isMenu(source)) {
        return;
    }
    for (const MenuItemView& item : menuItems(source)) {
        switch (item.kind) {
            case MenuItemView::Kind::Separator:
                menu->addSeparator();
                break;
            case MenuItemView::Kind::Popup: {
                QMenu* sub = menu->addMenu(fromUtf8(item.text));
                sub->setEnabled(!item.grayed);
                fillMenu(sub, item.submenu, frame, depth + 1);
                break;
            }
            case MenuItemView::Kind::Item: {
                // The text after "\t" shows in the key column; it is only a
                // label, the keys themselves are the layer's accelerators.
                QAction* action = menu->addAction(fromUtf8(item.text));
                action->setCheckable(item.checked);
                action->setChecked(item.checked);
                action->setEnabled(!item.grayed);
                const UINT id = item.id;
                connect(action, &QAction::triggered, this, [this, frame, id] {
                    HandlerScope scope(*this);
                    hostMenuItemChosen(frame, id);
                    wake();
                });
                break;
            }
        }
    }
}

QMenuBar* QtHost::menuBarFor(HWND hwnd) const
{
    const Mirror* m = mirror(hwnd);
    if (m == nullptr || m->kind != Kind::Frame || m->outer == nullptr) {
        return nullptr;
    }
    return static_cast<FrameWindow*>(m->outer.data())->menuBar();
}

}  // namespace vorn::platform::qt
