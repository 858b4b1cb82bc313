#include "platform/qt/QtHost.h"

#include "platform/core/controls.h"
#include "platform/core/core.h"
#include "platform/core/dialog.h"
#include "platform/core/mdi.h"
#include "platform/core/menu.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtWidgets.h"
#include "platform/resources.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <unordered_set>

namespace vorn::platform::qt {

namespace {

bool iequals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

QString fromUtf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QRect toQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

RECT toRect(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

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

WPARAM mouseKeysOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    WPARAM mk = 0;
    if (buttons & Qt::LeftButton) {
        mk |= MK_LBUTTON;
    }
    if (buttons & Qt::RightButton) {
        mk |= MK_RBUTTON;
    }
    if (buttons & Qt::MiddleButton) {
        mk |= MK_MBUTTON;
    }
    if (mods & Qt::ShiftModifier) {
        mk |= MK_SHIFT;
    }
    if (mods & Qt::ControlModifier) {
        mk |= MK_CONTROL;
    }
    return mk;
}

LPARAM pointParam(int x, int y)
{
    return MAKELPARAM(static_cast<unsigned>(static_cast<WORD>(static_cast<SHORT>(x))),
                      static_cast<unsigned>(static_cast<WORD>(static_cast<SHORT>(y))));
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
    if (iequals(state.className, "MDICLIENT")) {
        return Kind::MdiClient;
    }
    if (iequals(state.className, "EDIT")) {
        return Kind::Edit;
    }
    if (iequals(state.className, "BUTTON")) {
        return Kind::Button;
    }
    if (iequals(state.className, "STATIC")) {
        return Kind::Static;
    }
    const Mirror* parent = mirror(state.parent);
    if (parent != nullptr && parent->kind == Kind::MdiClient) {
        return Kind::MdiChild;
    }
    if (parent == nullptr || (state.style & WS_CHILD) == 0) {
        if (iequals(state.className, "#32770") || isDialogWindow(state.hwnd)) {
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

// ---------------------------------------------------------------- painting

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
    if (part.right <= part.left || part.bottom <= part.top) {
        return;
    }
    const bool whole = part.left <= client.left && part.top <= client.top &&
                       part.right >= client.right && part.bottom >= client.bottom;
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
            std::uint64_t* row = &bits_[static_cast<std::size_t>(y) * words_];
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

// ---------------------------------------------------------------- input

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
    hostMouseInput(hwnd, message, mouseKeysOf(event->modifiers(), event->buttons()),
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
    const WPARAM wp =
        MAKEWPARAM(static_cast<unsigned>(mouseKeysOf(event->modifiers(), event->buttons())),
                   static_cast<unsigned>(static_cast<WORD>(static_cast<SHORT>(delta))));
    HandlerScope scope(*this);
    postInput(target, WM_MOUSEWHEEL, wp, pointParam(global.x(), global.y()),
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

// ---------------------------------------------------------------- edit and button controls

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

// ---------------------------------------------------------------- menus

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

// ---------------------------------------------------------------- modal services

int QtHost::messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    QWidget* parent = nullptr;
    if (const Mirror* m = mirror(owner); m && m->outer) {
        parent = m->outer->window();
    }
    QMessageBox box(parent);
    box.setWindowTitle(fromUtf8(caption));
    box.setText(fromUtf8(text));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    switch (type & 0xF0) {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    struct Choice {
        QAbstractButton* button;
        int result;
    };
    std::vector<Choice> choices;
    auto add = [&](const char* label, QMessageBox::ButtonRole role, int result) {
        QPushButton* b = box.addButton(QString::fromUtf8(label), role);
        choices.push_back({b, result});
        return b;
    };
    QAbstractButton* escape = nullptr;
    switch (type & 0x0F) {
        case MB_OKCANCEL:
            box.setDefaultButton(
                static_cast<QPushButton*>(add("OK", QMessageBox::AcceptRole, IDOK)));
            escape = add("Annuler", QMessageBox::RejectRole, IDCANCEL);
            break;
        case 2:  // abort, retry, ignore
            box.setDefaultButton(
                static_cast<QPushButton*>(add("Abandonner", QMessageBox::RejectRole, IDABORT)));
            add("Réessayer", QMessageBox::AcceptRole, IDRETRY);
            add("Ignorer", QMessageBox::AcceptRole, IDIGNORE);
            break;
        case MB_YESNOCANCEL:
            box.setDefaultButton(
                static_cast<QPushButton*>(add("Oui", QMessageBox::YesRole, IDYES)));
            add("Non", QMessageBox::NoRole, IDNO);
            escape = add("Annuler", QMessageBox::RejectRole, IDCANCEL);
            break;
        case MB_YESNO:
            box.setDefaultButton(
                static_cast<QPushButton*>(add("Oui", QMessageBox::YesRole, IDYES)));
            escape = add("Non", QMessageBox::NoRole, IDNO);
            break;
        case 5:  // retry, cancel
            box.setDefaultButton(
                static_cast<QPushButton*>(add("Réessayer", QMessageBox::AcceptRole, IDRETRY)));
            escape = add("Annuler", QMessageBox::RejectRole, IDCANCEL);
            break;
        default:
            escape = add("OK", QMessageBox::AcceptRole, IDOK);
            box.setDefaultButton(static_cast<QPushButton*>(escape));
            break;
    }
    if (escape != nullptr) {
        box.setEscapeButton(escape);
    }
    // MB_DEFBUTTON2 and 3 move the default to the second or third button.
    const std::size_t defaultIndex = (type >> 8) & 0x0F;
    if (defaultIndex > 0 && defaultIndex < choices.size()) {
        box.setDefaultButton(static_cast<QPushButton*>(choices[defaultIndex].button));
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const Choice& c : choices) {
        if (c.button == clicked) {
            return c.result;
        }
    }
    // Closed without a button (the window manager): the escape answer.
    for (const Choice& c : choices) {
        if (c.button == escape) {
            return c.result;
        }
    }
    return choices.empty() ? IDOK : choices.front().result;
}

FileDialogAnswer QtHost::fileDialog(const FileDialogRequest& request)
{
    QWidget* parent = nullptr;
    if (const Mirror* m = mirror(request.owner); m && m->outer) {
        parent = m->outer->window();
    }
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!request.title.empty()) {
        dialog.setWindowTitle(fromUtf8(request.title));
    } else {
        dialog.setWindowTitle(request.save ? QStringLiteral("Enregistrer sous")
                                           : QStringLiteral("Ouvrir"));
    }
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile
                                                 : QFileDialog::AnyFile);
    }
    QStringList filters;
    for (const auto& [description, pattern] : request.filters) {
        filters << fromUtf8(description) + QStringLiteral(" (") + fromUtf8(pattern) +
                       QStringLiteral(")");
    }
    if (filters.isEmpty() && !request.filterPattern.empty()) {
        filters << fromUtf8(request.filterDescription) + QStringLiteral(" (") +
                       fromUtf8(request.filterPattern) + QStringLiteral(")");
    }
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    if (!request.defaultExtension.empty()) {
        std::string ext = request.defaultExtension;
        if (ext.front() == '.') {
            ext.erase(0, 1);
        }
        dialog.setDefaultSuffix(fromUtf8(ext));
    }
    if (filters.size() > 1) {
        // With a choice of kinds ("*.png", "*.svg"), a name typed without
        // its ending takes the one of the kind chosen.
        const auto suffixOf = [&request](int index) {
            const std::string& pattern = request.filters[static_cast<std::size_t>(index)].second;
            return pattern.rfind("*.", 0) == 0 && pattern.find(';') == std::string::npos
                       ? fromUtf8(pattern.substr(2))
                       : QString();
        };
        const int start = std::clamp(request.filterIndex, 1, int(filters.size())) - 1;
        dialog.selectNameFilter(filters[start]);
        if (const QString suffix = suffixOf(start); !suffix.isEmpty()) {
            dialog.setDefaultSuffix(suffix);
        }
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &filters, suffixOf](const QString& chosen) {
                             const int index = int(filters.indexOf(chosen));
                             if (index >= 0) {
                                 if (const QString s = suffixOf(index); !s.isEmpty()) {
                                     dialog.setDefaultSuffix(s);
                                 }
                             }
                         });
    }
    FileDialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted) {
        return answer;
    }
    if (const int chosen = int(filters.indexOf(dialog.selectedNameFilter())); chosen >= 0) {
        answer.filterIndex = chosen + 1;
    }
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) {
        return answer;
    }
    // The file system's own bytes, so that any name it accepts opens again.
    const QByteArray encoded = QFile::encodeName(files.front());
    answer.chosen = true;
    answer.path.assign(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return answer;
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
