/*
 * Shows the layer's windows as Qt widgets and passes user input, moves, resizes and close requests
 * to QtHost, tagged with the window's handle. Painting runs the other way: the host marks parts of
 * a ClientWidget dirty, composes them into its shown image, and paintEvent copies that image to
 * the screen. Frames, dialogs and documents each own a ClientWidget carrying the same handle as
 * themselves, so hwndOf gives one answer for both. Close events are ignored and merely reported,
 * which leaves destruction to the layer.
 */
#include "platform/qt/QtWidgets.h"

#include "platform/qt/QtHost.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QVariant>

namespace vorn::platform::qt {

// Stores the handle as a plain 64-bit integer in a dynamic property, so that code holding just a
// QObject can get it back through hwndOf without knowing the widget's class.
void tagWidget(QWidget* widget, HWND hwnd)
{
    widget->setProperty(kHwndProperty,
                        QVariant::fromValue<qulonglong>(reinterpret_cast<std::uintptr_t>(hwnd)));
}

HWND hwndOf(const QObject* object)
{
    if (object == nullptr) {
        return nullptr;
    }
    // A property that was never set reads as an invalid QVariant, so an untagged object gives a
    // null handle, the same answer as a null object.
    const QVariant v = object->property(kHwndProperty);
    if (!v.isValid()) {
        return nullptr;
    }
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(v.toULongLong()));
}

// ---------------------------------------------------------------- ClientWidget

namespace {
// The left, right and middle buttons reach the layer as their own messages;
// any other is taken and dropped.
void buttonInput(QtHost& host, HWND hwnd, QMouseEvent* event, UINT onLeft, UINT onRight,
                 UINT onMiddle)
{
    if (event->button() == Qt::LeftButton) {
        host.mouseInput(hwnd, event, onLeft);
    } else if (event->button() == Qt::RightButton) {
        host.mouseInput(hwnd, event, onRight);
    } else if (event->button() == Qt::MiddleButton) {
        host.mouseInput(hwnd, event, onMiddle);
    }
    // Accepting stops Qt from offering the event to the parent widget as well, even for a button
    // that was not forwarded.
    event->accept();
}
}  // namespace

ClientWidget::ClientWidget(QtHost& host, HWND hwnd, QWidget* parent)
    : QWidget(parent), host_(host), hwnd_(hwnd)
{
    tagWidget(this, hwnd);
    // paintEvent covers the whole exposed rectangle from the image, so Qt need not erase the
    // background first, which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

namespace {
// The image at `size`, what was drawn kept; the uncovered part stays white
// until the layer paints it. True when it changed size.
bool fitImage(QImage& image, const QSize& size)
{
    // An unchanged size returns early and keeps the pixels. Otherwise the old picture is copied at
    // the top left: going from 100x50 to 120x40 keeps 100x40 of it and leaves a white strip 20
    // wide on the right.
    if (image.size() == size) {
        return false;
    }
    QImage grown(size, QImage::Format_RGB32);
    grown.fill(Qt::white);
    if (!image.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, image);
    }
    image = std::move(grown);
    return true;
}
}  // namespace

// Brings both images to the widget's size on demand, so callers need not wait for a resize event.
// A reference obtained before a resize still names the same member, but its pixels and size may
// have been replaced.
QImage& ClientWidget::backing()
{
    // A QImage with a zero side is null and cannot be painted on. A client squeezed to 300x0
    // therefore gets an image of 300x1.
    const QSize want = size().expandedTo(QSize(1, 1));
    if (fitImage(backing_, want)) {
        fitImage(shown_, want);
        // No parts with non-empty bounds means that the bounds themselves are dirty, here the
        // whole picture. markDirty and takeDirty both rely on this convention.
        dirtyParts_.clear();
        dirtyBounds_ = QRect(QPoint(0, 0), want);
    }
    return backing_;
}

QImage& ClientWidget::shown()
{
    // Called for its side effect: it resizes shown_ together with backing_, so the two always
    // match here.
    backing();
    return shown_;
}

// Clips the rectangle to the picture and adds it to the pending parts. Keeping parts separate
// saves work: two 10x10 marks in opposite corners of a 100x100 client cost 200 pixels, their
// bounds 10000. A fifth part exceeds kDirtyParts (4), so the list is emptied and the bounds alone
// stand for everything until takeDirty.
void ClientWidget::markDirty(const QRect& rect)
{
    const QRect inside = rect & QRect(QPoint(0, 0), backing().size());
    if (inside.isEmpty()) {
        return;
    }
    if (dirtyBounds_.isEmpty()) {
        dirtyBounds_ = inside;
        dirtyParts_.assign(1, inside);
        return;
    }
    dirtyBounds_ |= inside;
    if (dirtyParts_.empty()) {
        return;  // folded into the bounds already
    }
    dirtyParts_.push_back(inside);
    if (dirtyParts_.size() > kDirtyParts) {
        dirtyParts_.clear();
    }
}

// Hands over the pending region and resets the record. With nothing pending the result is an empty
// region.
QRegion ClientWidget::takeDirty()
{
    // Done first, because a size change not yet noticed marks the whole picture dirty, and that
    // must be part of what is taken.
    backing();
    QRegion taken;
    if (dirtyParts_.empty()) {
        taken = QRegion(dirtyBounds_);
    } else {
        for (const QRect& part : dirtyParts_) {
            taken += part;
        }
    }
    dirtyParts_.clear();
    dirtyBounds_ = QRect();
    return taken;
}

void ClientWidget::paintEvent(QPaintEvent* event)
{
    // Only shows what the layer painted: the layer's painting never runs
    // inside Qt's, so a box opened from a WM_PAINT cannot nest paint events.
    host_.composeNow(hwnd_);
    // Opened after composeNow, so shown_ is up to date when it is copied. Using the same rectangle
    // as source and target keeps widget and image coordinates equal.
    QPainter p(this);
    const QRect r = event->rect();
    p.drawImage(r, shown(), r);
}

void ClientWidget::resizeEvent(QResizeEvent*)
{
    // Read before backing() replaces the image, since the old size is what tells growth from
    // shrinking.
    const QSize before = backing_.size();
    backing();
    // Growth in either direction uncovers white pixels the layer has yet to paint: 200x100 to
    // 150x120 counts because of the height. Shrinking alone merely crops, and an image that had no
    // size before is not reported as exposed.
    if (!backing_.isNull() && !before.isEmpty() &&
        (width() > before.width() || height() > before.height())) {
        host_.clientExposed(hwnd_);
    }
    host_.clientGeometryChanged(hwnd_);
}

void ClientWidget::moveEvent(QMoveEvent*)
{
    host_.clientGeometryChanged(hwnd_);
}

void ClientWidget::mousePressEvent(QMouseEvent* event)
{
    buttonInput(host_, hwnd_, event, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
}

void ClientWidget::mouseReleaseEvent(QMouseEvent* event)
{
    buttonInput(host_, hwnd_, event, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
}

// A right double-click is passed on as a plain second WM_RBUTTONDOWN, while left and middle send
// their own double-click messages.
void ClientWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The layer turns this into a second button-down for classes that do
    // not ask for double-clicks.
    buttonInput(host_, hwnd_, event, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_MBUTTONDBLCLK);
}

void ClientWidget::mouseMoveEvent(QMouseEvent* event)
{
    host_.mouseInput(hwnd_, event, WM_MOUSEMOVE);
    event->accept();
}

void ClientWidget::closeEvent(QCloseEvent* event)
{
    // A child never closes by itself; only the layer destroys windows.
    event->ignore();
}

// ---------------------------------------------------------------- FrameWindow

FrameWindow::FrameWindow(QtHost& host, HWND hwnd)
    : QWidget(nullptr),
      host_(host),
      hwnd_(hwnd),
      menuBar_(new QMenuBar(this)),
      client_(new ClientWidget(host, hwnd, this))
{
    tagWidget(this, hwnd);
    // The menu bar carries the frame's handle too, so hwndOf on either gives the same window.
    tagWidget(menuBar_, hwnd);
    // A native menu bar could be moved out of the window by the desktop, and layoutChildren would
    // then reserve room for nothing.
    menuBar_->setNativeMenuBar(false);
    menuBar_->hide();
    setFocusPolicy(Qt::StrongFocus);
    // A maximised document shows no title bar of its own: its buttons are
    // put on the menu bar (showDocumentControls).
    setAttribute(Qt::WA_CanHostQMdiSubWindowTitleBar);

    systemButton_ = new QToolButton(menuBar_);
    systemButton_->setAutoRaise(true);
    systemButton_->setFocusPolicy(Qt::NoFocus);
    systemButton_->setPopupMode(QToolButton::InstantPopup);
    systemButton_->setToolTip(QStringLiteral("Menu système"));
    auto* systemMenu = new QMenu(systemButton_);
    // Builds the slot for one system command. The slot reads document_ when it runs, not when it
    // is connected, so the connections made once here serve whichever document is maximised at
    // that moment.
    const auto command = [this](WPARAM sc) {
        return [this, sc] { host_.documentCommand(document_, sc); };
    };
    connect(systemMenu->addAction(QStringLiteral("&Restaurer")), &QAction::triggered, this,
            command(SC_RESTORE));
    connect(systemMenu->addAction(QStringLiteral("Réd&uire")), &QAction::triggered, this,
            command(SC_MINIMIZE));
    systemMenu->addSeparator();
    // The text after the tab is only displayed in the key column. No shortcut is set on the
    // action, so the key itself is not taken by Qt.
    connect(systemMenu->addAction(QStringLiteral("&Fermer\tCtrl+F4")), &QAction::triggered, this,
            command(SC_CLOSE));
    systemMenu->addSeparator();
    connect(systemMenu->addAction(QStringLiteral("Sui&vant\tCtrl+F6")), &QAction::triggered, this,
            command(SC_NEXTWINDOW));
    systemButton_->setMenu(systemMenu);
    systemButton_->hide();

    documentButtons_ = new QWidget(menuBar_);
    auto* row = new QHBoxLayout(documentButtons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    struct Button {
        QStyle::StandardPixmap icon;
        const char* tip;
        WPARAM command;
    };
    for (const Button& b : {Button{QStyle::SP_TitleBarMinButton, "Réduire", SC_MINIMIZE},
                            Button{QStyle::SP_TitleBarNormalButton, "Restaurer", SC_RESTORE},
                            Button{QStyle::SP_TitleBarCloseButton, "Fermer", SC_CLOSE}}) {
        auto* button = new QToolButton(documentButtons_);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(style()->standardIcon(b.icon, nullptr, button));
        button->setToolTip(QString::fromUtf8(b.tip));
        button->setObjectName(QString::fromUtf8(b.tip));
        connect(button, &QToolButton::clicked, this, command(b.command));
        row->addWidget(button);
    }
    documentButtons_->hide();
    layoutChildren();
}

void FrameWindow::showDocumentControls(HWND document, const QIcon& icon)
{
    const bool shown = document != nullptr;
    // Nothing to do when the same document already has its controls on view. isVisible is also
    // false while the menu bar is hidden, so a repeated call then goes through the steps again.
    if (document == document_ && systemButton_->isVisible() == shown) {
        return;
    }
    document_ = document;
    if (shown) {
        systemButton_->setIcon(icon);
        menuBar_->setCornerWidget(systemButton_, Qt::TopLeftCorner);
        menuBar_->setCornerWidget(documentButtons_, Qt::TopRightCorner);
        // Both widgets were hidden explicitly, and such widgets stay hidden until shown
        // explicitly, even when their parent appears.
        systemButton_->show();
        documentButtons_->show();
    } else {
        systemButton_->hide();
        documentButtons_->hide();
        // Clearing a corner does not delete its widget; both remain children of the menu bar,
        // ready for the next document.
        menuBar_->setCornerWidget(nullptr, Qt::TopLeftCorner);
        menuBar_->setCornerWidget(nullptr, Qt::TopRightCorner);
    }
    layoutChildren();
}

void FrameWindow::setMenuShown(bool shown)
{
    // Set before the layout, because menuHeight decides by this flag rather than by the bar's
    // visibility, which is false until the frame itself is shown.
    menuShown_ = shown;
    menuBar_->setVisible(shown);
    layoutChildren();
}

int FrameWindow::menuHeight() const
{
    if (!menuShown_) {
        return 0;
    }
    // A narrow frame can wrap the menu onto several rows, so the height depends on the width. The
    // size hint serves when Qt gives no positive height.
    const int h = menuBar_->heightForWidth(width());
    return h > 0 ? h : menuBar_->sizeHint().height();
}

void FrameWindow::layoutChildren()
{
    const int mh = menuHeight();
    if (menuShown_) {
        menuBar_->setGeometry(0, 0, width(), mh);
    }
    // With a 22-pixel bar, a 640x480 frame gives the client 640x458 at y = 22. A frame only 10
    // high would give -12, which is held at 0.
    client_->setGeometry(0, mh, width(), std::max(0, height() - mh));
}

void FrameWindow::resizeEvent(QResizeEvent*)
{
    // The children are placed first, so the host finds the client at its new size when it handles
    // the report.
    layoutChildren();
    host_.userMovedWindow(hwnd_, geometry());
}

void FrameWindow::moveEvent(QMoveEvent*)
{
    host_.userMovedWindow(hwnd_, geometry());
}

void FrameWindow::closeEvent(QCloseEvent* event)
{
    // The close box asks the layer; the window goes only when the layer
    // destroys it.
    event->ignore();
    host_.userClosed(hwnd_);
}

void FrameWindow::changeEvent(QEvent* event)
{
    // This event arrives on losing activation as well; only the gain is reported.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        host_.userActivated(hwnd_);
    }
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------- DialogWindow

DialogWindow::DialogWindow(QtHost& host, HWND hwnd, QWidget* owner)
    : QDialog(owner), host_(host), hwnd_(hwnd), client_(new ClientWidget(host, hwnd, this))
{
    tagWidget(this, hwnd);
    setModal(false);  // the layer's modal loop and Qt's blocking are set by the host
    setSizeGripEnabled(false);
    client_->setGeometry(rect());
}

void DialogWindow::resizeEvent(QResizeEvent*)
{
    // rect() starts at 0,0 and fills the dialog, whereas geometry() below gives its position on
    // the screen, without the window frame.
    client_->setGeometry(rect());
    host_.userMovedWindow(hwnd_, geometry());
}

void DialogWindow::moveEvent(QMoveEvent*)
{
    host_.userMovedWindow(hwnd_, geometry());
}

void DialogWindow::closeEvent(QCloseEvent* event)
{
    // The base handler is not called, so Qt neither hides nor rejects the dialog.
    event->ignore();
    host_.userClosed(hwnd_);
}

// ---------------------------------------------------------------- MDI

MdiArea::MdiArea(QtHost& host, HWND hwnd, QWidget* parent)
    : QMdiArea(parent), host_(host), hwnd_(hwnd)
{
    tagWidget(this, hwnd);
    // Documents are children of the viewport, not of the area itself, so it needs the handle too
    // for lookups that climb from there.
    tagWidget(viewport(), hwnd);
    setActivationOrder(QMdiArea::StackingOrder);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackground(QColor(128, 128, 128));
    // Activation is the layer's: a click on a document reports it (see the
    // host), and the area only shows the document the layer made active.
}

void MdiArea::moveEvent(QMoveEvent* event)
{
    QMdiArea::moveEvent(event);
    host_.userMovedWindow(hwnd_, geometry());
}

void MdiArea::resizeEvent(QResizeEvent* event)
{
    QMdiArea::resizeEvent(event);
    host_.userMovedWindow(hwnd_, geometry());
    host_.clientGeometryChanged(hwnd_);
}

void MdiArea::scrollContentsBy(int dx, int dy)
{
    // The base class is deliberately not called: it would shift the documents itself, on top of
    // the layer's own placing.
    host_.mdiScrolled(hwnd_, dx, dy);
}

MdiChild::MdiChild(QtHost& host, HWND hwnd)
    : QMdiSubWindow(nullptr),
      host_(host),
      hwnd_(hwnd),
      client_(new ClientWidget(host, hwnd, nullptr))
{
    tagWidget(this, hwnd);
    // The client was created without a parent; setWidget makes this window its owner.
    setWidget(client_);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The system menu's entries carry Qt shortcuts (Ctrl+F4...); those keys
    // belong to the layer's accelerators.
    setSystemMenu(nullptr);
}

RECT MdiChild::insets() const
{
    // The frame and title bar Qt keeps around the document; known from the
    // start, before any layout has placed the client widget.
    const QMargins m = contentsMargins();
    // The RECT holds four border widths, not two corners: margins of 4, 24, 4 and 4 come back as
    // left 4, top 24, right 4, bottom 4.
    return RECT{m.left(), m.top(), m.right(), m.bottom()};
}

void MdiChild::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    host_.userMovedWindow(hwnd_, geometry());
}

void MdiChild::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    host_.userMovedWindow(hwnd_, geometry());
}

void MdiChild::changeEvent(QEvent* event)
{
    // The minimise, maximise and restore buttons ask the layer, which places
    // the document itself; what Qt does meanwhile is not reported back.
    if (event->type() == QEvent::WindowStateChange && !host_.applyingLayerState()) {
        // The quiet section covers only Qt's own handling. The user's request is reported after it
        // ends, with the state Qt has just set, so that the layer's answer is not silenced too.
        host_.beginQuietChange();
        QMdiSubWindow::changeEvent(event);
        host_.endQuietChange();
        host_.userChangedDocumentState(hwnd_, windowState());
        return;
    }
    QMdiSubWindow::changeEvent(event);
}

void MdiChild::closeEvent(QCloseEvent* event)
{
    event->ignore();
    host_.userClosed(hwnd_);
}

// ---------------------------------------------------------------- controls

EditControl::EditControl(QtHost& host, HWND hwnd, QWidget* parent)
    : QLineEdit(parent), host_(host), hwnd_(hwnd)
{
    tagWidget(this, hwnd);
    setFocusPolicy(Qt::ClickFocus);
    // textEdited fires for the user's typing but not for setText, so text set by the program does
    // not come back as an edit.
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& text) { host_.editTextEdited(hwnd_, text); });
}

void EditControl::mousePressEvent(QMouseEvent* event)
{
    // The host hears of the click before QLineEdit moves the caret or starts a selection.
    host_.editClicked(hwnd_);
    QLineEdit::mousePressEvent(event);
}

ButtonControl::ButtonControl(QtHost& host, HWND hwnd, QWidget* parent)
    : QPushButton(parent), host_(host), hwnd_(hwnd)
{
    tagWidget(this, hwnd);
    setFocusPolicy(Qt::NoFocus);
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter would click
    // one; that key belongs to the layer.
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { host_.buttonClicked(hwnd_); });
}

StaticControl::StaticControl(HWND hwnd, QWidget* parent) : QLabel(parent)
{
    tagWidget(this, hwnd);
    // Without this, QLabel guesses the format, and a text such as "<b>x</b>" would lose its tags
    // and appear in bold.
    setTextFormat(Qt::PlainText);
}

}  // namespace vorn::platform::qt
