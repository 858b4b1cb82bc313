// The host itself: the mirror of each window the layer makes (what kind of
// widget stands for it, its title, place, visibility and margins), what the
// user does to a window's frame, and the small services of the desktop.
// Painting, the plain children's pictures, input, menus, the MDI documents
// and the modal dialogs each have a file of their own.
#include "platform/qt/QtHost.h"

#include "platform/core/basics.h"
#include "platform/core/controls.h"
#include "platform/core/core.h"
#include "platform/core/dialog.h"
#include "platform/core/mdi.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtWidgets.h"
#include "platform/resources.h"

#include <QApplication>
#include <QCursor>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <algorithm>

namespace vorn::platform::qt {

// ---------------------------------------------------------------- set-up

QtHost::QtHost() : font_(QApplication::font()), texts_(font_)
{
    qApp->installEventFilter(this);
}

QtHost::~QtHost()
{
    *alive_ = false;
    qApp->removeEventFilter(this);
    for (auto& [hwnd, m] : mirrors_) {
        if (m.outer != nullptr && m.outer->parentWidget() == nullptr) {
            delete m.outer.data();
        }
    }
    mirrors_.clear();
}

QtHost::Mirror* QtHost::mirror(HWND hwnd)
{
    // The layer keeps the mirror of a live window in its record: found at
    // once, with no lookup among tens of thousands of mirrors.
    if (auto* m = static_cast<Mirror*>(hostDataOf(hwnd))) {
        return m;
    }
    auto it = mirrors_.find(hwnd);
    return it == mirrors_.end() ? nullptr : &it->second;
}

const QtHost::Mirror* QtHost::mirror(HWND hwnd) const
{
    if (auto* m = static_cast<const Mirror*>(hostDataOf(hwnd))) {
        return m;
    }
    auto it = mirrors_.find(hwnd);
    return it == mirrors_.end() ? nullptr : &it->second;
}

QtHost::Kind QtHost::kindFor(const WindowState& state) const
{
    if (equalsIgnoringCase(state.className, "MDICLIENT")) {
        return Kind::MdiClient;
    }
    if (equalsIgnoringCase(state.className, "EDIT")) {
        return Kind::Edit;
    }
    if (equalsIgnoringCase(state.className, "BUTTON")) {
        return Kind::Button;
    }
    if (equalsIgnoringCase(state.className, "STATIC")) {
        return Kind::Static;
    }
    const Mirror* parent = mirror(state.parent);
    if (parent != nullptr && parent->kind == Kind::MdiClient) {
        return Kind::MdiChild;
    }
    if (parent == nullptr || (state.style & WS_CHILD) == 0) {
        if (equalsIgnoringCase(state.className, "#32770") || isDialogWindow(state.hwnd)) {
            return Kind::Dialog;
        }
        return Kind::Frame;
    }
    return Kind::Child;
}

// ---------------------------------------------------------------- window mirror

void QtHost::windowCreated(const WindowState& state)
{
    if (state.hwnd == nullptr || mirror(state.hwnd) != nullptr) {
        return;
    }
    Mirror m;
    m.kind = kindFor(state);
    m.parent = state.parent;
    const Mirror* parent = mirror(state.parent);
    QWidget* container = containerFor(state.parent, nullptr, nullptr);
    ++applying_;
    switch (m.kind) {
        case Kind::Frame: {
            auto* w = new FrameWindow(*this, state.hwnd);
            const QIcon icon = iconFor(state.icon);
            if (!icon.isNull()) {
                w->setWindowIcon(icon);
                // Boxes, dialogs and windows without an icon of their own show
                // the program's, never the toolkit's.
                if (QApplication::windowIcon().isNull()) {
                    QApplication::setWindowIcon(icon);
                }
            }
            m.outer = w;
            m.client = w->client();
            m.childContainer = w->client();
            break;
        }
        case Kind::Dialog: {
            QWidget* owner = QApplication::activeWindow();
            if (!isOurWindowWidget(owner)) {
                owner = nullptr;
            }
            auto* w = new DialogWindow(*this, state.hwnd, owner);
            // A caption with a close box and nothing else; a tool window when the
            // template asks for the small caption.
            Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            if (state.style & WS_SYSMENU) {
                flags |= Qt::WindowCloseButtonHint;
            }
            if (state.exStyle & WS_EX_TOOLWINDOW) {
                flags |= Qt::Tool;
            }
            w->setWindowFlags(flags);
            m.outer = w;
            m.client = w->client();
            m.childContainer = w->client();
            break;
        }
        case Kind::MdiClient: {
            auto* w = new MdiArea(*this, state.hwnd, container);
            m.outer = w;
            m.childContainer = w;
            mdiClients_.push_back(state.hwnd);
            break;
        }
        case Kind::MdiChild: {
            auto* w = new MdiChild(*this, state.hwnd);
            const QIcon icon = iconFor(state.icon);
            w->setWindowIcon(!icon.isNull() ? icon : QApplication::windowIcon());
            if (auto* area = qobject_cast<MdiArea*>(container)) {
                area->addSubWindow(w);
            }
            m.outer = w;
            m.client = w->client();
            m.childContainer = w->client();
            break;
        }
        case Kind::Edit: {
            auto* w = new EditControl(*this, state.hwnd, container);
            if (state.style & ES_NUMBER) {
                w->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]*")), w));
            }
            m.outer = w;
            break;
        }
        case Kind::Button:
            m.outer = new ButtonControl(*this, state.hwnd, container);
            break;
        case Kind::Static:
            m.outer = new StaticControl(state.hwnd, container);
            break;
        case Kind::Child:
            // No widget: drawn into its holder's picture.
            m.holder = parent != nullptr ? parent->holder : nullptr;
            m.rect = state.rect;
            break;
    }
    --applying_;
    if (m.client != nullptr) {
        m.holder = state.hwnd;
    }
    Mirror& stored = mirrors_[state.hwnd];
    stored = std::move(m);
    setHostData(state.hwnd, &stored);
    if (Mirror* p = mirror(state.parent)) {
        ++p->children;
    }
    // Margins wait for the first change: the window has not had WM_NCCREATE
    // yet, and must not hear of a new client size before it.
    apply(state, false, false);
}

void QtHost::windowChanged(const WindowState& state, bool zOrderChanged)
{
    Mirror* m = mirror(state.hwnd);
    if (m == nullptr) {
        windowCreated(state);
        return;
    }
    apply(state, zOrderChanged);
}

void QtHost::apply(const WindowState& state, bool zOrderChanged, bool withInsets)
{
    Mirror* m = mirror(state.hwnd);
    if (isPlain(m)) {
        applyPlain(state, zOrderChanged);
        return;
    }
    if (m == nullptr || m->outer == nullptr) {
        return;
    }
    QWidget* w = m->outer;
    ++applying_;
    const QString title = fromUtf8(state.title);
    switch (m->kind) {
        case Kind::Frame:
        case Kind::Dialog:
        case Kind::MdiChild:
            if (w->windowTitle() != title) {
                w->setWindowTitle(title);
            }
            break;
        case Kind::Edit: {
            auto* edit = static_cast<QLineEdit*>(w);
            EditState st;
            const QString text = editState(state.hwnd, st) ? fromUtf8(st.text) : title;
            if (edit->text() != text) {
                edit->setText(text);
            }
            break;
        }
        case Kind::Button:
            static_cast<QPushButton*>(w)->setText(title);
            break;
        case Kind::Static:
            static_cast<QLabel*>(w)->setText(title);
            break;
        default:
            break;
    }
    bool placeByRect = true;
    if (m->kind == Kind::MdiChild) {
        // Qt's state follows the layer's, so that the title bar offers the
        // right buttons; a maximised document fills the area in both.
        const Qt::WindowStates shape = Qt::WindowMinimized | Qt::WindowMaximized;
        Qt::WindowStates want = Qt::WindowNoState;
        if (mdiIsMaximized(state.hwnd)) {
            want = Qt::WindowMaximized;
            placeByRect = false;
        } else if (mdiIsMinimized(state.hwnd)) {
            want = Qt::WindowMinimized;
        }
        if ((w->windowState() & shape) != want) {
            w->setWindowState((w->windowState() & ~shape) | want);
        }
    }
    // Under a plain child a native control stands in the holder's widget,
    // where the plain ancestors are drawn.
    QPoint offset(0, 0);
    bool ancestorsShown = true;
    if (m->kind != Kind::Frame && m->kind != Kind::Dialog && m->kind != Kind::MdiChild) {
        containerFor(m->parent, &offset, &ancestorsShown);
    }
    const bool visible =
        state.visible && ancestorsShown && (m->kind != Kind::MdiChild || m->presented);
    const QRect want = toQRect(state.rect).translated(offset);
    if (placeByRect && w->geometry() != want) {
        w->setGeometry(want);
    }
    if (w->isEnabled() != state.enabled) {
        w->setEnabled(state.enabled);
    }
    if (m->kind == Kind::Dialog && visible && !w->isVisible()) {
        // The layer runs the dialog's loop; Qt only keeps the other windows
        // from taking input meanwhile.
        w->setWindowModality(Qt::ApplicationModal);
    }
    if (w->isVisibleTo(w->parentWidget() != nullptr ? w->parentWidget() : w) != visible ||
        (w->isWindow() && w->isVisible() != visible)) {
        w->setVisible(visible);
        if (!visible && w->isWindow()) {
            activateFocusWindowLater();
        }
    }
    if (zOrderChanged) {
        w->raise();
        if (m->kind == Kind::MdiChild) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->mdiArea()) {
                sub->mdiArea()->setActiveSubWindow(sub);
            }
        }
    }
    --applying_;
    if (m->kind == Kind::MdiClient) {
        updateScrollBars(state.hwnd, state.style);
    }
    if (withInsets) {
        updateInsets(state.hwnd);
    }
    // A document maximised or restored, or the frame's title merged with it.
    if (m->kind == Kind::Frame) {
        updateDocumentControls(state.hwnd);
    } else if (m->kind == Kind::MdiChild) {
        if (const Mirror* area = mirror(m->parent)) {
            updateDocumentControls(area->parent);
        }
    }
}

QIcon QtHost::iconFor(HICON handle)
{
    if (handle == nullptr) {
        return {};
    }
    auto it = icons_.find(handle);
    if (it != icons_.end()) {
        return it->second;
    }
    QIcon icon;
    if (const IconGroup* group = iconGroupOf(handle)) {
        for (const IconImage& image : group->images) {
            QPixmap pixmap;
            const bool loaded =
                !image.png.empty() ? pixmap.loadFromData(image.png.data(),
                                                         static_cast<uint>(image.png.size()), "PNG")
                                   : pixmap.load(QString::fromStdString(image.path));
            if (loaded) {
                icon.addPixmap(pixmap);
            }
        }
    }
    icons_[handle] = icon;
    return icon;
}

void QtHost::windowDestroyed(HWND hwnd)
{
    auto it = mirrors_.find(hwnd);
    if (it == mirrors_.end()) {
        return;
    }
    if (Mirror* parent = mirror(it->second.parent)) {
        --parent->children;
    }
    if (isPlain(&it->second)) {
        // What it covered shows what is below it again.
        if (it->second.holder != nullptr) {
            markDirty(it->second.holder, shownRectOf(&it->second));
        }
        mirrors_.erase(it);
        pendingSet_.erase(hwnd);
        refusedPaint_.erase(hwnd);
        return;
    }
    Mirror m = std::move(it->second);
    mirrors_.erase(it);
    mdiClients_.erase(std::remove(mdiClients_.begin(), mdiClients_.end(), hwnd), mdiClients_.end());
    // Its place in the list of pending paints is skipped when it comes.
    pendingSet_.erase(hwnd);
    refusedPaint_.erase(hwnd);
    dirtyHolders_.erase(hwnd);
    ++applying_;
    for (QWidget* w : {m.outer.data(), static_cast<QWidget*>(m.client.data())}) {
        if (w != nullptr) {
            w->setProperty(kHwndProperty, QVariant());
        }
    }
    if (m.outer != nullptr) {
        if (m.outer->isWindow() && m.outer->isVisible()) {
            activateFocusWindowLater();
        }
        // Deleted later: the destruction may run inside one of the widget's
        // own event handlers (its close box).
        m.outer->hide();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(m.outer.data()); sub && sub->mdiArea()) {
            sub->mdiArea()->removeSubWindow(sub);
        }
        m.outer->deleteLater();
    }
    --applying_;
}

void QtHost::updateInsets(HWND hwnd)
{
    Mirror* m = mirror(hwnd);
    if (m == nullptr || m->outer == nullptr) {
        return;
    }
    RECT insets{};
    if (m->kind == Kind::Frame) {
        insets.top = static_cast<FrameWindow*>(m->outer.data())->menuHeight();
    } else if (m->kind == Kind::MdiChild) {
        insets = static_cast<MdiChild*>(m->outer.data())->insets();
    } else if (m->kind == Kind::MdiClient) {
        // The documents live in the viewport: the scroll bars take their room.
        auto* area = static_cast<QMdiArea*>(m->outer.data());
        const QRect view = area->viewport()->geometry();
        insets = RECT{view.left(), view.top(), area->width() - view.right() - 1,
                      area->height() - view.bottom() - 1};
    } else {
        return;
    }
    if (sameRect(insets, m->insets)) {
        return;
    }
    m->insets = insets;
    // The layer tells the window (WM_SIZE) when its client area changed.
    HandlerScope scope(*this);
    hostSetClientInsets(hwnd, insets);
    wake();
}

void QtHost::userMovedWindow(HWND hwnd, const QRect& rect)
{
    if (applying_ != 0 || mirror(hwnd) == nullptr) {
        return;
    }
    const WindowState state = queryWindowState(hwnd);
    if (state.hwnd == nullptr || sameRect(state.rect, toRect(rect))) {
        return;
    }
    HandlerScope scope(*this);
    hostMovedWindow(hwnd, toRect(rect));
    wake();
    paintTree(hwnd);
}

void QtHost::clientGeometryChanged(HWND hwnd)
{
    Mirror* m = mirror(hwnd);
    if (m != nullptr &&
        (m->kind == Kind::Frame || m->kind == Kind::MdiChild || m->kind == Kind::MdiClient)) {
        updateInsets(hwnd);
    }
}

void QtHost::clientExposed(HWND hwnd)
{
    // The widget shows more than its image held (a document that Qt lays
    // out only when it first shows it, after its first painting): the
    // layer paints it again, all of it.
    if (mirror(hwnd) != nullptr) {
        InvalidateRect(hwnd, nullptr, TRUE);
        wake();
    }
}

void QtHost::userClosed(HWND hwnd)
{
    if (mirror(hwnd) == nullptr) {
        return;
    }
    HandlerScope scope(*this);
    hostCloseRequest(hwnd);
    wake();
}

void QtHost::userActivated(HWND hwnd)
{
    if (applying_ != 0 || mirror(hwnd) == nullptr) {
        return;
    }
    HandlerScope scope(*this);
    hostActivatedWindow(hwnd);
    wake();
}

SIZE QtHost::measureText(std::string_view text)
{
    return texts_.size(text);
}

QImage QtHost::grabClient(HWND hwnd)
{
    processPending();
    Mirror* m = mirror(hwnd);
    if (isPlain(m)) {
        const QRect r = shownRectOf(m);
        const Mirror* h = mirror(m->holder);
        if (r.isEmpty() || h == nullptr || h->client == nullptr) {
            return {};
        }
        return h->client->grab().toImage().copy(r);
    }
    if (m == nullptr || m->client == nullptr) {
        return {};
    }
    return m->client->grab().toImage();
}

HWND QtHost::holderOf(HWND hwnd) const
{
    const Mirror* m = mirror(hwnd);
    return m != nullptr ? m->holder : nullptr;
}

QRect QtHost::shownRect(HWND hwnd) const
{
    const Mirror* m = mirror(hwnd);
    if (isPlain(m)) {
        return shownRectOf(m);
    }
    if (m != nullptr && m->client != nullptr) {
        return m->client->rect();
    }
    return {};
}

void QtHost::processPending()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    flushPaints();
    QCoreApplication::processEvents();
    composeAll();
    QCoreApplication::processEvents();
}

QWidget* QtHost::widgetFor(HWND hwnd) const
{
    const Mirror* m = mirror(hwnd);
    return m != nullptr ? m->outer.data() : nullptr;
}

ClientWidget* QtHost::clientFor(HWND hwnd) const
{
    const Mirror* m = mirror(hwnd);
    return m != nullptr ? m->client.data() : nullptr;
}

void QtHost::wakeFromAnyThread()
{
    // Queued to the host's own thread, where the layer then takes what was
    // posted; Qt's posting is safe from any thread.
    QMetaObject::invokeMethod(
        this, [this] { wake(); }, Qt::QueuedConnection);
}

POINT QtHost::cursorPos()
{
    const QPoint p = QCursor::pos();
    return POINT{p.x(), p.y()};
}

RECT QtHost::workArea()
{
    // The screen without the desktop's panels, where new main windows go.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return Host::workArea();
    }
    return toRect(screen->availableGeometry());
}

void QtHost::beep()
{
    QApplication::beep();
}

}  // namespace vorn::platform::qt
