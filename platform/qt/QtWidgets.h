// The widgets that mirror the layer's windows. Each one knows the handle it
// shows and hands what the user does to the host, which turns it into the
// layer's messages; none of them decides anything by itself.
#pragma once

#include "platform/win32.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRegion>
#include <QToolButton>
#include <QWidget>
#include <vector>

namespace vorn::platform::qt {

class QtHost;

// The property every mirror widget carries: the handle it shows, as an
// integer. The client widget of a frame carries the frame's handle too.
inline constexpr const char* kHwndProperty = "vornHwnd";
void tagWidget(QWidget* widget, HWND hwnd);
HWND hwndOf(const QObject* object);

// The client area of a layer window: the layer's WM_PAINT of the window
// draws into a backing image; the picture shown is that image with the
// window's plain children (which have no widget) drawn over it by the host.
// It is the source of the mouse input of the window and of those children.
class ClientWidget : public QWidget {
    Q_OBJECT
public:
    ClientWidget(QtHost& host, HWND hwnd, QWidget* parent);

    HWND hwnd() const { return hwnd_; }
    // The image the layer draws into, kept at the widget's size.
    QImage& backing();
    // The picture shown: the backing image with the children over it.
    QImage& shown();
    // Parts of the picture to compose again (client coordinates).
    void markDirty(const QRect& rect);
    bool dirty() const { return !dirtyBounds_.isEmpty(); }
    QRegion takeDirty();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QtHost& host_;
    HWND hwnd_;
    QImage backing_;
    QImage shown_;
    // The parts to compose again: a few apart, or once there are more (the
    // thousands of windows of a big loop moving at once) their bounds.
    static constexpr std::size_t kDirtyParts = 4;
    std::vector<QRect> dirtyParts_;
    QRect dirtyBounds_;
};

// A top-level window of the layer: an optional menu bar above the client
// area, laid out by hand so that the non-client margins are exact.
class FrameWindow : public QWidget {
    Q_OBJECT
public:
    FrameWindow(QtHost& host, HWND hwnd);

    ClientWidget* client() const { return client_; }
    QMenuBar* menuBar() const { return menuBar_; }
    void setMenuShown(bool shown);
    // Height of the menu bar at the current width (0 when there is none).
    int menuHeight() const;
    void layoutChildren();
    // While a document is maximised its system menu sits at the left end of
    // the bar and its minimise, restore and close buttons at the right end;
    // they are the host's, not items of the layer's menu. Null: none.
    void showDocumentControls(HWND document, const QIcon& icon);
    HWND documentWithControls() const { return document_; }
    QToolButton* systemMenuButton() const { return systemButton_; }
    QWidget* documentButtons() const { return documentButtons_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QtHost& host_;
    HWND hwnd_;
    QMenuBar* menuBar_;
    ClientWidget* client_;
    bool menuShown_ = false;
    HWND document_ = nullptr;
    QToolButton* systemButton_ = nullptr;
    QWidget* documentButtons_ = nullptr;
};

// A dialog of the layer (DialogBoxParamA). Its modal loop is the layer's;
// Qt only keeps other windows from taking input while it is shown.
class DialogWindow : public QDialog {
    Q_OBJECT
public:
    DialogWindow(QtHost& host, HWND hwnd, QWidget* owner);

    ClientWidget* client() const { return client_; }

public slots:
    // Enter and Escape are the layer's keys; Qt must not end the dialog.
    void accept() override {}
    void reject() override {}
    void done(int) override {}

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QtHost& host_;
    HWND hwnd_;
    ClientWidget* client_;
};

// The MDI client. The layer places and activates the documents; the area
// only shows them and reports the user's moves.
class MdiArea : public QMdiArea {
    Q_OBJECT
public:
    MdiArea(QtHost& host, HWND hwnd, QWidget* parent);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The scroll bars move the documents through the layer, which places
    // them (and may say that the bars are no longer needed).
    void scrollContentsBy(int dx, int dy) override;

private:
    QtHost& host_;
    HWND hwnd_;
};

// A document window inside the MDI client.
class MdiChild : public QMdiSubWindow {
    Q_OBJECT
public:
    MdiChild(QtHost& host, HWND hwnd);

    ClientWidget* client() const { return client_; }
    RECT insets() const;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QtHost& host_;
    HWND hwnd_;
    ClientWidget* client_;
};

// The built-in controls shown as Qt's own widgets.
class EditControl : public QLineEdit {
    Q_OBJECT
public:
    EditControl(QtHost& host, HWND hwnd, QWidget* parent);
    HWND hwnd() const { return hwnd_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QtHost& host_;
    HWND hwnd_;
};

class ButtonControl : public QPushButton {
    Q_OBJECT
public:
    ButtonControl(QtHost& host, HWND hwnd, QWidget* parent);

private:
    QtHost& host_;
    HWND hwnd_;
};

class StaticControl : public QLabel {
    Q_OBJECT
public:
    StaticControl(HWND hwnd, QWidget* parent);
};

}  // namespace vorn::platform::qt
