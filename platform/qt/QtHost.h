// The Qt host of the window manager: a widget for each window the desktop
// sees (frames, MDI documents, dialogs and their native controls), painting
// through backing images, Qt input turned into the layer's posted messages,
// and the modal services (message boxes, file dialogs) as Qt dialogs.
//
// Plain child windows (every segment window, a status bar) have no widget:
// what they draw is recorded, and drawn again over the image of the window
// that holds them, in the layer's z-order and clipped to their parents, as a
// window system does for cheap child windows. The mouse reaches them through
// the layer's own hit test. So a loop of 65,536 segments costs records, not
// widgets.
//
// The layer is the authority: geometry, visibility, z-order, titles, focus
// and menus come from it; what the user does in Qt is reported to it and
// only shows on screen once the layer has answered.
#pragma once

#include "platform/core/host.h"
#include "platform/qt/QtCanvas.h"
#include "platform/win32.h"

#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QKeyEvent;
class QWheelEvent;

namespace vorn::platform::qt {

class ClientWidget;
class FrameWindow;

class QtHost final : public QObject, public Host {
    Q_OBJECT
public:
    // A QApplication must exist; the host does not install itself.
    QtHost();
    ~QtHost() override;

    // ---- Host
    void windowCreated(const WindowState& state) override;
    void windowChanged(const WindowState& state, bool zOrderChanged) override;
    void windowDestroyed(HWND hwnd) override;
    void invalidate(HWND hwnd) override;
    std::unique_ptr<Canvas> canvasFor(HWND hwnd) override;
    void present(HWND hwnd) override;
    SIZE measureText(std::string_view text) override;
    bool waitForInput(bool block) override;
    int messageBox(HWND owner, const std::string& text, const std::string& caption,
                   UINT type) override;
    FileDialogAnswer fileDialog(const FileDialogRequest& request) override;
    void menuBarChanged(HWND hwnd) override;
    POINT cursorPos() override;
    void wakeFromAnyThread() override;
    RECT workArea() override;
    void menuTrackingChanged(HWND hwnd) override;
    void beep() override;

    // ---- for main and the tests
    // The widget that stands for the window (the top-level window, the MDI
    // subwindow, the control), or null (a plain child has none).
    QWidget* widgetFor(HWND hwnd) const;
    // The widget that shows the client area of the window, or null. A plain
    // child is shown in its holder's (see holderOf).
    ClientWidget* clientFor(HWND hwnd) const;
    // The window whose client widget shows a plain child (itself for a
    // window with a client widget), or null.
    HWND holderOf(HWND hwnd) const;
    // Where a window is shown in its holder's client area, clipped to its
    // parents (empty when nothing of it is shown).
    QRect shownRect(HWND hwnd) const;
    // The menu bar of a top-level window, or null.
    QMenuBar* menuBarFor(HWND hwnd) const;
    // The window's client area as it is shown now (for a plain child, the
    // part of its holder's picture where it is shown).
    QImage grabClient(HWND hwnd);
    // Runs the layer's pending painting and Qt's pending events once.
    void processPending();
    const QFont& font() const { return font_; }

    // ---- for the widgets
    bool applyingLayerState() const { return applying_ != 0; }
    // While Qt carries out a change of its own that the layer will redo
    // (a subwindow's maximise), its moves are not reported.
    void beginQuietChange() { ++applying_; }
    void endQuietChange() { --applying_; }
    void userMovedWindow(HWND hwnd, const QRect& rect);
    void clientGeometryChanged(HWND hwnd);
    // A client widget grew past the image it had been painted into.
    void clientExposed(HWND hwnd);
    void userClosed(HWND hwnd);
    void userActivated(HWND hwnd);
    void mouseInput(HWND hwnd, QMouseEvent* event, UINT message);
    // The client widget of `hwnd` shows its picture: what changed since it
    // was last composed is composed first.
    void composeNow(HWND hwnd);
    void editClicked(HWND hwnd);
    void editTextEdited(HWND hwnd, const QString& text);
    void buttonClicked(HWND hwnd);
    void mdiSubWindowActivated(HWND mdiClient, HWND child);
    void userChangedDocumentState(HWND hwnd, Qt::WindowStates state);
    // A button or system-menu entry of a maximised document on the frame's bar.
    void documentCommand(HWND document, WPARAM command);
    // The MDI client's scroll bars moved its view by (dx, dy).
    void mdiScrolled(HWND mdiClient, int dx, int dy);
    // The images of a class icon as a Qt icon (null when it has none).
    QIcon iconFor(HICON icon);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Kind { Frame, Dialog, Child, MdiClient, MdiChild, Edit, Button, Static };
    struct Mirror {
        Kind kind = Kind::Child;
        HWND parent = nullptr;
        // The window whose client widget shows this one: itself when it has
        // a client widget, the nearest such ancestor for a plain child.
        HWND holder = nullptr;
        QPointer<QWidget> outer;           // the positioned widget
        QPointer<ClientWidget> client;     // painting target, null for Qt's own controls
        QPointer<QWidget> childContainer;  // where children's widgets go
        RECT insets{};
        // A plain child: where it stands in its parent, whether it is shown,
        // and what it drew last.
        RECT rect{};
        bool visible = false;
        DisplayList drawing;
        int children = 0;  // mirrored children
        // A document is shown once its first painting has ended, never half
        // drawn (a big loop's first painting makes its many windows).
        bool presented = false;
    };
    // Commands a plain child keeps at most before it is painted anew whole.
    static constexpr std::size_t kMaxRecordedOps = 4096;

    Mirror* mirror(HWND hwnd);
    const Mirror* mirror(HWND hwnd) const;
    bool isPlain(const Mirror* m) const { return m != nullptr && m->kind == Kind::Child; }
    // Where a plain child is shown in its holder (clipped to its parents and
    // to the holder), from the geometry the host has mirrored.
    QRect shownRectOf(const Mirror* m) const;
    // The widget that a native control under `parent` goes into, and the
    // offset of `parent`'s client area in it (plain ancestors are drawn in
    // their holder); `shown` is false when a plain ancestor is hidden.
    QWidget* containerFor(HWND parent, QPoint* offset, bool* shown) const;
    void applyPlain(const WindowState& state, bool zOrderChanged);
    // A plain child moved or was shown or hidden: the native controls below
    // it follow.
    void placeNativeDescendants(HWND hwnd);
    // A plain child's painting ended: `painted` is the part it painted (null
    // for drawing outside a painting), `client` its client area then.
    void commitDrawing(HWND hwnd, DisplayList&& drawing, const RECT* painted, const RECT& client);
    // Marks part of a holder's picture (its client coordinates) to be
    // composed again, and asks for it soon.
    void markDirty(HWND holder, const QRect& rect);
    void scheduleCompose();
    void composeAll();
    void compose(HWND holder);
    void composeChildren(QPainter& painter, HWND parent, QPoint origin, const QRect& clip);
    Kind kindFor(const WindowState& state) const;
    void apply(const WindowState& state, bool zOrderChanged, bool withInsets = true);
    void updateInsets(HWND hwnd);
    void rebuildMenuBar(HWND hwnd);
    void fillMenu(QMenu* menu, HMENU source, HWND frame, int depth);
    // Shows the menu that the keyboard drives in the layer: the selected
    // title of the bar, the open drop-down and its highlighted item.
    void mirrorTracking(HWND frame);
    void highlightBarTitle(QMenuBar* bar, QAction* title);
    bool isTrackedMenuWidget(const QWidget* widget) const;
    void updateDocumentControls(HWND frame);
    void updateScrollBars(HWND mdiClient, DWORD style);
    void schedulePaint(HWND hwnd);
    void flushPaints();
    void paintTree(HWND hwnd);
    void syncFocus();
    void activateFocusWindowLater();
    bool handleKey(QWidget* widget, QKeyEvent* event);
    bool handleWheel(QWidget* widget, QWheelEvent* event);
    bool isOurWindowWidget(const QWidget* widget) const;
    // Something reached the layer: a waiting GetMessage looks at the queue
    // again.
    void wake() { woke_ = true; }

    std::unordered_map<HWND, Mirror> mirrors_;
    std::vector<HWND> mdiClients_;  // the mirrors of kind MdiClient
    std::vector<HWND> pendingPaint_;
    std::unordered_set<HWND> pendingSet_;  // the same windows, to find them at once
    // Holders with part of their picture to compose again.
    std::unordered_set<HWND> dirtyHolders_;
    bool composeScheduled_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The window the host is painting now: what it invalidates of itself
    // while it paints is left to the layer's loop, so that it cannot spin.
    HWND paintingNow_ = nullptr;
    // Paints refused because the window was painting itself already.
    std::unordered_set<HWND> refusedPaint_;
    bool paintScheduled_ = false;
    int applying_ = 0;
    bool woke_ = false;
    int handlerDepth_ = 0;
    QFont font_;
    std::unordered_map<HICON, QIcon> icons_;
    // The drop-down of the bar that the host opened for the keyboard.
    QPointer<QMenu> trackedMenu_;
    TextCache texts_;
    friend class HandlerScope;
};

// Counts the host's entries into the layer from a Qt event handler, so that
// deferred deletions never run under a handler of the widget they delete.
class HandlerScope {
public:
    explicit HandlerScope(QtHost& host) : host_(host) { ++host_.handlerDepth_; }
    ~HandlerScope() { --host_.handlerDepth_; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    QtHost& host_;
};

// Virtual key of a Qt key, 0 when the layer has none for it.
int virtualKeyFor(int qtKey);

}  // namespace vorn::platform::qt
