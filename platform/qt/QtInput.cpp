// Qt's input turned into the layer's: keys and characters, the mouse and
// the wheel as posted input messages, the layer's focus shown in Qt, the wait
// for input, and what the user does to a native edit or button.
#include "platform/core/basics.h"
#include "platform/core/controls.h"
#include "platform/core/core.h"
#include "platform/core/mdi.h"
#include "platform/core/menu.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/QtWidgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

namespace vorn::platform::qt {

namespace {

KeyState keyStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    KeyState k = 0;
    if (mods & Qt::ShiftModifier) {
        k |= KEY_SHIFT;
    }
    if (mods & Qt::ControlModifier) {
        k |= KEY_CONTROL;
    }
    if (mods & Qt::AltModifier) {
        k |= KEY_ALT;
    }
    if (buttons & Qt::LeftButton) {
        k |= KEY_LBUTTON;
    }
    if (buttons & Qt::RightButton) {
        k |= KEY_RBUTTON;
    }
    if (buttons & Qt::MiddleButton) {
        k |= KEY_MBUTTON;
    }
    return k;
}

}  // namespace

int virtualKeyFor(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return 'A' + (key - Qt::Key_A);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return '0' + (key - Qt::Key_0);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        return VK_F1 + (key - Qt::Key_F1);
    }
    switch (key) {
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        default:
            return 0;
    }
}

bool QtHost::isOurWindowWidget(const QWidget* widget) const
{
    if (widget == nullptr) {
        return false;
    }
    const HWND top = hwndOf(widget->window());
    return top != nullptr && mirror(top) != nullptr;
}

void QtHost::mouseInput(HWND hwnd, QMouseEvent* event, UINT message)
{
    if (mirror(hwnd) == nullptr) {
        return;
    }
    if (message == WM_MOUSEMOVE && event->buttons() == Qt::NoButton) {
        return;
    }
    const QPoint p = event->position().toPoint();
    HandlerScope scope(*this);
    // The layer names the window under the mouse (a plain child drawn in
    // this widget, or the window itself) and keeps the press's window until
    // the buttons come up.
    hostMouseInput(hwnd, message, mouseKeysOf(keyStateOf(event->modifiers(), event->buttons())),
                   POINT{p.x(), p.y()}, keyStateOf(event->modifiers(), event->buttons()));
    wake();
}

bool QtHost::handleKey(QWidget* widget, QKeyEvent* event)
{
    const HWND target = keyboardTarget();
    if (target == nullptr) {
        return true;
    }
    const bool press = event->type() == QEvent::KeyPress;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int key = event->key();
    // Inside a dialog's line edit the text is edited by Qt and handed to the
    // layer's EDIT control as it changes; the keys that end or move out of
    // the field (Enter, Escape, Tab) still go to the layer like any key.
    if (auto* edit = qobject_cast<EditControl*>(widget); edit && edit->hwnd() == target) {
        const bool editing = key == Qt::Key_Backspace || key == Qt::Key_Delete ||
                             key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home ||
                             key == Qt::Key_End;
        const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                            !(mods & (Qt::ControlModifier | Qt::AltModifier));
        if (editing || typing) {
            return false;
        }
    }
    const int vk = virtualKeyFor(key);
    const KeyState keys = keyStateOf(mods, QGuiApplication::mouseButtons());
    const bool alt = (mods & Qt::AltModifier) != 0;
    HandlerScope scope(*this);
    if (press) {
        LPARAM lp = 1;
        if (event->isAutoRepeat()) {
            lp |= LPARAM(1) << 30;
        }
        // Alt combinations and F10 are system keys, as on the platform.
        const bool system = alt || vk == VK_F10;
        if (vk != 0) {
            postInput(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk), lp,
                      keys);
        }
        // The layer's TranslateMessage makes the characters of the keys it
        // knows; a character without a virtual key (a letter with an accent)
        // is handed over as it is, one WM_CHAR per byte of UTF-8.
        const QString text = event->text();
        if (vk == 0 && !text.isEmpty() && !(mods & Qt::ControlModifier) && !alt) {
            const QByteArray bytes = text.toUtf8();
            for (char c : bytes) {
                const auto byte = static_cast<unsigned char>(c);
                if (byte >= 0x20) {
                    postInput(target, WM_CHAR, byte, lp, keys);
                }
            }
        }
    } else if (vk != 0 && !event->isAutoRepeat()) {
        // A held key repeats its key-down only; it comes up once, at the end.
        const LPARAM lp = 1 | (LPARAM(1) << 30) | (LPARAM(1) << 31);
        const bool system = alt || vk == VK_F10;
        postInput(target, system ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(vk), lp, keys);
    }
    wake();
    return true;
}

bool QtHost::handleWheel(QWidget* widget, QWheelEvent* event)
{
    // The wheel acts on the window with the keyboard focus, as the platform's
    // wheel messages do; without one, on the window under the cursor.
    HWND target = keyboardTarget();
    if (target == nullptr) {
        target = hwndOf(widget);
        if (auto* client = qobject_cast<ClientWidget*>(widget)) {
            const QPoint p = event->position().toPoint();
            target = windowAtPoint(client->hwnd(), POINT{p.x(), p.y()});
        }
    }
    if (target == nullptr) {
        return true;
    }
    int delta = event->angleDelta().y();
    if (delta == 0) {
        delta = event->angleDelta().x();
    }
    if (delta == 0) {
        return true;
    }
    const QPoint global = event->globalPosition().toPoint();
    const WPARAM wp = MAKEWPARAM(
        static_cast<unsigned>(mouseKeysOf(keyStateOf(event->modifiers(), event->buttons()))),
        static_cast<unsigned>(static_cast<WORD>(static_cast<SHORT>(delta))));
    HandlerScope scope(*this);
    postInput(target, WM_MOUSEWHEEL, wp, pointParam(POINT{global.x(), global.y()}),
              keyStateOf(event->modifiers(), event->buttons()));
    wake();
    return true;
}

bool QtHost::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress &&
        type != QEvent::KeyRelease && type != QEvent::Wheel && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonDblClick) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) {
        return false;
    }
    if (!isOurWindowWidget(widget)) {
        if (!isTrackedMenuWidget(widget)) {
            return false;
        }
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            return handleKey(widget, static_cast<QKeyEvent*>(event));
        }
        return false;
    }
    switch (type) {
        case QEvent::ShortcutOverride:
            // Claiming every key keeps Qt's shortcuts (menu mnemonics, subwindow
            // keys, focus chains) out: the layer's accelerators are the only ones.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return handleKey(widget, static_cast<QKeyEvent*>(event));
        case QEvent::Wheel:
            return handleWheel(widget, static_cast<QWheelEvent*>(event));
        default:
            break;
    }
    // A button pressed on a menu bar: the layer hears of it before the menu
    // opens, and may rewrite the menus first.
    if (auto* bar = qobject_cast<QMenuBar*>(widget); bar && type == QEvent::MouseButtonPress) {
        const HWND frame = hwndOf(bar);
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        HandlerScope scope(*this);
        hostMenuBarPressed(frame, POINT{global.x(), global.y()});
        wake();
        return false;
    }
    // A click anywhere in a document activates it, title bar included.
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<MdiChild*>(w)) {
            const Mirror* m = mirror(hwndOf(sub));
            if (m != nullptr) {
                mdiSubWindowActivated(m->parent, hwndOf(sub));
            }
            break;
        }
    }
    return false;
}

void QtHost::syncFocus()
{
    // Qt's focus follows the layer's, so that a line edit only takes typing
    // while its EDIT control holds the layer's focus.
    const HWND focus = GetFocus();
    const Mirror* m = mirror(focus);
    QWidget* qtFocus = QApplication::focusWidget();
    ++applying_;
    if (m != nullptr && m->kind == Kind::Edit && m->outer != nullptr) {
        if (qtFocus != m->outer) {
            m->outer->setFocus(Qt::OtherFocusReason);
        }
    } else if (auto* edit = qobject_cast<EditControl*>(qtFocus); edit && edit->hwnd() != focus) {
        QWidget* top = edit->window();
        top->setFocus(Qt::OtherFocusReason);
        if (QApplication::focusWidget() == edit) {
            edit->clearFocus();
        }
    }
    // The document Qt shows as active is the one the layer made active,
    // whatever Qt chose when another one went away.
    // (Only the MDI clients: a big loop has tens of thousands of mirrors.)
    for (HWND hwnd : mdiClients_) {
        const Mirror* client = mirror(hwnd);
        if (client == nullptr || client->outer == nullptr) {
            continue;
        }
        auto* area = static_cast<QMdiArea*>(client->outer.data());
        const Mirror* active = mirror(mdiActiveChild(hwnd));
        auto* sub =
            active != nullptr ? qobject_cast<QMdiSubWindow*>(active->outer.data()) : nullptr;
        if (sub != nullptr && area->activeSubWindow() != sub) {
            area->setActiveSubWindow(sub);
        }
    }
    --applying_;
}

void QtHost::activateFocusWindowLater()
{
    // When a dialog or box of ours goes, the window that holds the layer's
    // focus must take the keyboard again, or keys would reach no window.
    QTimer::singleShot(0, this, [this] {
        HWND h = keyboardTarget();
        const Mirror* m = mirror(h);
        while (m != nullptr && m->parent != nullptr && mirror(m->parent) != nullptr) {
            h = m->parent;
            m = mirror(h);
        }
        if (m == nullptr || m->outer == nullptr || !m->outer->isVisible()) {
            return;
        }
        QWidget* active = QApplication::activeWindow();
        if (active == nullptr || (active != m->outer && isOurWindowWidget(active))) {
            m->outer->activateWindow();
        }
    });
}

bool QtHost::waitForInput(bool block)
{
    if (handlerDepth_ == 0) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    syncFocus();
    woke_ = false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    while (block && !woke_) {
        if (QCoreApplication::closingDown()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    syncFocus();
    return true;
}

void QtHost::editClicked(HWND hwnd)
{
    if (mirror(hwnd) == nullptr || GetFocus() == hwnd) {
        return;
    }
    HandlerScope scope(*this);
    postInput(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0, KEY_LBUTTON);
    postInput(hwnd, WM_LBUTTONUP, 0, 0, 0);
    wake();
}

void QtHost::editTextEdited(HWND hwnd, const QString& text)
{
    if (applying_ != 0 || mirror(hwnd) == nullptr) {
        return;
    }
    HandlerScope scope(*this);
    const QByteArray bytes = text.toUtf8();
    if (!hostEditTextChanged(
            hwnd, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        // Refused: the field shows the control's text again.
        EditState st;
        if (editState(hwnd, st)) {
            ++applying_;
            static_cast<QLineEdit*>(mirror(hwnd)->outer.data())->setText(fromUtf8(st.text));
            --applying_;
        }
    }
    wake();
}

void QtHost::buttonClicked(HWND hwnd)
{
    if (mirror(hwnd) == nullptr) {
        return;
    }
    HandlerScope scope(*this);
    hostButtonClicked(hwnd);
    wake();
}

}  // namespace vorn::platform::qt
