// The editor's window system on the Qt host, as a user meets it: the menus
// from the keyboard (Alt+N opens "Fenêtres", Enter on "Cascade" cascades),
// the icons of the frame and the documents, a maximised document's buttons on
// the frame's bar, the MDI client's scroll bars, the status bar parts, the
// frame's first size and a dialog placed at the mouse cursor.
#include "app/Child.h"
#include "app/Fonctions.h"
#include "app/Main.h"
#include "platform/core/mdi.h"
#include "platform/core/menu.h"
#include "platform/core/statusbar.h"
#include "platform/qt/QtWidgets.h"
#include "resources/Resources.h"
#include "tests/platform_qt/QtTestSupport.h"
#include "tests/support/QuietTrace.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <string>
#include <vector>

namespace vorn::platform::qt::testing {
namespace {

// Starts the whole editor on the Qt host for each test and drives it from two sides: Win32
// messages sent to hdFrame, hdMDIClient and the documents, and Qt events or calls on the widgets
// behind those same windows. Each test acts on one side and mostly checks the other, so a mismatch
// between the layer's state and what Qt shows makes it fail. The helpers call pump() after sending
// input, and tests that act directly do the same before looking at the result. The global window
// handles are shared with the editor, so TearDown sets them back to null for the next test.
class QtWindowSystemTest : public QtHostTest {
protected:
    void SetUp() override
    {
        QtHostTest::SetUp();
        vorn::RegisterResources();
        ASSERT_TRUE(vorn::StartUp(nullptr, SW_SHOWNORMAL));
        pump();
        // The static_cast checks no type, so the assertion after it only proves that a widget
        // exists; the qobject_cast for the MDI area gives null for a wrong type as well.
        frame_ = static_cast<FrameWindow*>(host().widgetFor(hdFrame));
        ASSERT_NE(frame_, nullptr);
        area_ = qobject_cast<QMdiArea*>(host().widgetFor(hdMDIClient));
        ASSERT_NE(area_, nullptr);
    }
    void TearDown() override
    {
        // Google Test runs TearDown even after a failed assertion in SetUp, so the frame may not
        // exist here.
        if (IsWindow(hdFrame)) {
            for (HWND c = GetWindow(hdMDIClient, GW_CHILD); c != nullptr;
                 c = GetWindow(c, GW_HWNDNEXT)) {
                // Clears the modified mark of each document so that none has changes left to ask
                // about when the frame is destroyed. A child without a record is skipped.
                if (auto* record = vorn::RecordOf(c)) {
                    record->DocModified = false;
                }
            }
            DestroyWindow(hdFrame);
        }
        pump();
        vorn::ShutDown();
        hdFrame = nullptr;
        hdMDIClient = nullptr;
        QtHostTest::TearDown();
    }
    // Returns whichever document is active after the command, so it relies on the new document
    // becoming the active one. The result is null if no document is active.
    HWND New()
    {
        SendMessageA(hdFrame, WM_COMMAND, vorn::IDM_NEW, 0);
        pump();
        return reinterpret_cast<HWND>(SendMessageA(hdMDIClient, WM_MDIGETACTIVE, 0, 0));
    }
    // A key pressed and released where Qt delivers it: the open drop-down
    // while there is one, else the frame's window.
    void key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        // Looked up anew for each key, because the previous key may have opened, switched or
        // closed a drop-down. The release then goes to the same widget as the press, even if the
        // press closed it.
        QWidget* to = QApplication::activePopupWidget();
        if (to == nullptr) {
            to = frame_;
        }
        QKeyEvent down(QEvent::KeyPress, qtKey, mods, text);
        QApplication::sendEvent(to, &down);
        // Qt reports the modifiers as they stand after the event, so the release of Alt itself no
        // longer carries Alt.
        QKeyEvent up(QEvent::KeyRelease, qtKey, qtKey == Qt::Key_Alt ? Qt::NoModifier : mods, text);
        QApplication::sendEvent(to, &up);
        pump();
    }
    void altN()
    {
        // Alt is pressed but its release is never sent, so the menu has to open from N while Alt
        // is still down. The release of N goes to the drop-down if one has opened by then.
        QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(frame_, &alt);
        QKeyEvent n(QEvent::KeyPress, Qt::Key_N, Qt::AltModifier, QStringLiteral("n"));
        QApplication::sendEvent(frame_, &n);
        QKeyEvent nUp(QEvent::KeyRelease, Qt::Key_N, Qt::AltModifier, QStringLiteral("n"));
        QApplication::sendEvent(QApplication::activePopupWidget() != nullptr
                                    ? QApplication::activePopupWidget()
                                    : static_cast<QWidget*>(frame_),
                                &nUp);
        pump();
    }
    // Converts a window's screen rectangle to its parent's client coordinates, the ones MoveWindow
    // takes. With the client origin at (100, 80) on screen, a document at (130, 80) gives left 30
    // and top 0.
    static RECT rectIn(HWND hwnd)
    {
        RECT r{};
        GetWindowRect(hwnd, &r);
        POINT origin{0, 0};
        ClientToScreen(GetParent(hwnd), &origin);
        return RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    }

    FrameWindow* frame_ = nullptr;
    QMdiArea* area_ = nullptr;

private:
    // As a member it lives from before SetUp until after TearDown, so it covers start-up and
    // shutdown too.
    vorn::test::QuietTrace quiet_;
};

TEST_F(QtWindowSystemTest, AltNOpensTheWindowsMenuAndEnterOnCascadeCascades)
{
    // A braced list is evaluated from left to right, so docs[0] is the oldest document.
    std::vector<HWND> docs{New(), New(), New()};
    // Tiling first puts the documents at the same top; otherwise the later checks could pass on
    // positions that were already staggered.
    SendMessageA(hdFrame, WM_COMMAND, vorn::IDM_TILEVERT, 0);
    pump();
    ASSERT_EQ(rectIn(docs[0]).top, 0);
    ASSERT_EQ(rectIn(docs[1]).top, 0) << "side by side first";

    altN();
    const MenuTracking t = menuTracking();
    EXPECT_EQ(t.window, hdFrame);
    // Popups are counted from zero, and the same index finds the title among the menu bar's
    // actions.
    EXPECT_EQ(t.popup, 3);
    EXPECT_TRUE(t.open);
    QMenu* windows = frame_->menuBar()->actions().at(3)->menu();
    ASSERT_NE(windows, nullptr);
    EXPECT_TRUE(windows->isVisible()) << "the drop-down of \"Fenêtres\" is shown";
    ASSERT_NE(windows->activeAction(), nullptr);
    EXPECT_EQ(windows->activeAction()->text(), QStringLiteral("&Cascade"));

    // Down and Up move the highlight that Qt shows, as the layer moves it.
    key(Qt::Key_Down);
    ASSERT_NE(windows->activeAction(), nullptr);
    EXPECT_EQ(windows->activeAction()->text(), QStringLiteral("Mosaïque &horizontale"));
    // Undoes the Down, so that Return picks "Cascade" and not the tiling entry below it.
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    EXPECT_EQ(menuTracking().window, nullptr);
    EXPECT_FALSE(windows->isVisible());
    // Cascaded: each a step lower and further right, all of the same size.
    const RECT a = rectIn(docs[0]);
    const RECT b = rectIn(docs[1]);
    const RECT c = rectIn(docs[2]);
    EXPECT_GT(b.top, a.top);
    EXPECT_GT(b.left, a.left);
    EXPECT_EQ(c.top - b.top, b.top - a.top);
    EXPECT_EQ(a.right - a.left, c.right - c.left);
}

TEST_F(QtWindowSystemTest, LeftRightEscapeAndAClickElsewhereFollowTheLayer)
{
    New();
    altN();
    QMenu* windows = frame_->menuBar()->actions().at(3)->menu();
    QMenu* squares = frame_->menuBar()->actions().at(2)->menu();
    key(Qt::Key_Left);
    EXPECT_EQ(menuTracking().popup, 2);
    EXPECT_FALSE(windows->isVisible());
    EXPECT_TRUE(squares->isVisible()) << "\"Carré\" opens in its place";
    // Escape closes only the drop-down: the frame stays in menu mode with open false, and the next
    // Down opens the same popup again.
    key(Qt::Key_Escape);
    EXPECT_EQ(menuTracking().window, hdFrame);
    EXPECT_FALSE(menuTracking().open);
    EXPECT_FALSE(squares->isVisible());
    key(Qt::Key_Down);
    EXPECT_TRUE(squares->isVisible());
    // Qt closes it by itself (a click elsewhere): the layer's menu ends too.
    squares->hide();
    pump();
    EXPECT_EQ(menuTracking().window, nullptr);
}

TEST_F(QtWindowSystemTest, TheFrameAndTheDocumentsShowTheProgramsIcons)
{
    HWND doc = New();
    const QIcon frameIcon = frame_->windowIcon();
    ASSERT_FALSE(frameIcon.isNull());
    const QList<QSize> sizes = frameIcon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(128, 128)));
    auto* sub = qobject_cast<QMdiSubWindow*>(host().widgetFor(doc));
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->windowIcon().isNull());
    EXPECT_TRUE(sub->windowIcon().availableSizes().contains(QSize(256, 256)))
        << "the document's own group";
    // Boxes and dialogs take the program's icon too.
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST_F(QtWindowSystemTest, AMaximisedDocumentPutsItsButtonsOnTheFramesBar)
{
    HWND doc = New();
    QMenuBar* bar = frame_->menuBar();
    // Counted before maximising. The document's buttons must sit in the bar's corners and not
    // among its actions, or the popup indices used above would shift.
    const int titles = static_cast<int>(bar->actions().size());
    SendMessageA(doc, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    pump();
    char title[64] = {};
    GetWindowTextA(doc, title, sizeof title);
    EXPECT_EQ(frame_->windowTitle().toStdString(), std::string("Vorn - [") + title + "]");
    EXPECT_EQ(bar->cornerWidget(Qt::TopLeftCorner), frame_->systemMenuButton());
    EXPECT_TRUE(frame_->systemMenuButton()->isVisible());
    EXPECT_TRUE(frame_->documentButtons()->isVisible());
    EXPECT_EQ(bar->actions().size(), titles) << "the bar's popups keep their places";
    // No title bar of its own: its client area is the whole MDI client.
    RECT docClient{};
    RECT area{};
    GetClientRect(doc, &docClient);
    GetClientRect(hdMDIClient, &area);
    EXPECT_EQ(docClient.right, area.right);
    EXPECT_EQ(docClient.bottom, area.bottom);

    // findChild matches the object name, so "Restaurer" and "Fermer" must stay the object names of
    // these buttons whatever their visible text.
    auto* restore = frame_->documentButtons()->findChild<QToolButton*>(QStringLiteral("Restaurer"));
    ASSERT_NE(restore, nullptr);
    restore->click();
    pump();
    EXPECT_FALSE(mdiIsMaximized(doc));
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("Vorn"));
    EXPECT_FALSE(frame_->systemMenuButton()->isVisible());
    // The buttons are taken out of the corner, not merely hidden: cornerWidget would still return
    // a hidden widget.
    EXPECT_EQ(bar->cornerWidget(Qt::TopRightCorner), nullptr);

    // The close button closes it, through the document's own question.
    SendMessageA(doc, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    pump();
    auto* close = frame_->documentButtons()->findChild<QToolButton*>(QStringLiteral("Fermer"));
    ASSERT_NE(close, nullptr);
    close->click();
    pump();
    EXPECT_FALSE(IsWindow(doc));
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("Vorn"));
    EXPECT_FALSE(frame_->documentButtons()->isVisible());
}

TEST_F(QtWindowSystemTest, TheClientShowsScrollBarsForADocumentOutsideAndScrollsItBack)
{
    HWND doc = New();
    EXPECT_FALSE(area_->horizontalScrollBar()->isVisible());
    RECT before{};
    GetClientRect(hdMDIClient, &before);
    // At x = -150 with a width of 300, the document's left half lies outside the client and its
    // right edge is at 150, which calls for the horizontal bar.
    MoveWindow(doc, -150, 20, 300, 200, TRUE);
    pump();
    EXPECT_TRUE(area_->horizontalScrollBar()->isVisible());
    RECT with{};
    GetClientRect(hdMDIClient, &with);
    EXPECT_EQ(with.bottom, area_->viewport()->height()) << "the bar takes its room";
    EXPECT_LT(with.bottom, before.bottom);
    // The user drags the bar to its left end: the document comes back.
    QScrollBar* h = area_->horizontalScrollBar();
    // The minimum stands for the leftmost content, so the document moves from -150 to 0. Nothing
    // is then outside, the bar goes away and the client gets its height back.
    h->setValue(h->minimum());
    pump();
    EXPECT_EQ(rectIn(doc).left, 0);
    EXPECT_FALSE(area_->horizontalScrollBar()->isVisible());
    RECT after{};
    GetClientRect(hdMDIClient, &after);
    EXPECT_EQ(after.bottom, before.bottom);
}

TEST_F(QtWindowSystemTest, ALongStatusTextLeavesTheSecondPartIntact)
{
    HWND doc = New();
    HWND status = vorn::RecordOf(doc)->hdStatus;
    const std::vector<StatusPart> parts = statusBarParts(status);
    ASSERT_EQ(parts.size(), 3u);
    // The area of the second part over the full height of the bar, worked out once so that both
    // pictures are cut at the same place.
    const QRect second(parts[1].left, 0, parts[1].right - parts[1].left,
                       host().grabClient(status).height());
    SendMessageA(status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("Nombre de Carré : 2"));
    const QImage shortFirst = host().grabClient(status).copy(second);
    SendMessageA(status, SB_SETTEXTA, 0,
                 reinterpret_cast<LPARAM>("Nombre de Carré : 1400230 (recherche interrompue)"));
    const QImage longFirst = host().grabClient(status).copy(second);
    EXPECT_EQ(shortFirst, longFirst) << "the second part looks the same whatever the first says";
    // Two null images compare equal, so this makes sure that the comparison above was made on real
    // pixels.
    const QImage whole = host().grabClient(status);
    EXPECT_FALSE(whole.isNull());
}

TEST_F(QtWindowSystemTest, TheFramesFirstSizeIsThreeQuartersOfTheScreen)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    RECT r{};
    GetWindowRect(hdFrame, &r);
    // Multiplying before dividing keeps the precision: a width of 1366 gives 4098 / 4 = 1024 after
    // truncation.
    EXPECT_EQ(r.right - r.left, work.width() * 3 / 4);
    EXPECT_EQ(r.bottom - r.top, work.height() * 3 / 4);
    // QWidget::width leaves out any frame drawn by the window manager, so the layer's window
    // rectangle must match the widget's own size.
    EXPECT_EQ(frame_->width(), work.width() * 3 / 4);
}

TEST_F(QtWindowSystemTest, AnOptionDialogOpensAtTheMouseCursor)
{
    New();
    const QPoint cursor(123, 87);
    QCursor::setPos(cursor);
    QPoint shownAt;
    // The script must exist before the command is sent, because its steps have to run while
    // SendMessageA is still busy with the dialog. The first step returns false as long as no
    // dialog is visible; the last function closes one that is still open.
    UserScript user({
                        [&] {
                            auto* dlg = visibleTopLevel<DialogWindow>();
                            if (dlg == nullptr) {
                                return false;
                            }
                            // Recorded while the dialog is open, since the next step closes it.
                            shownAt = dlg->geometry().topLeft();
                            return true;
                        },
                        [&] {
                            visibleTopLevel<DialogWindow>()->close();
                            return true;
                        },
                    },
                    [] {
                        if (auto* dlg = visibleTopLevel<DialogWindow>()) {
                            dlg->close();
                        }
                    });
    SendMessageA(hdFrame, WM_COMMAND, vorn::IDM_UNITS, 0);
    EXPECT_FALSE(user.gaveUp());
    // Some platforms do not let a program move the cursor. The position is then not compared, and
    // the test only shows that the dialog opened and closed.
    if (QCursor::pos() == cursor) {
        EXPECT_EQ(shownAt, cursor) << "placed by its procedure, not by Qt";
    }
}

}  // namespace
}  // namespace vorn::platform::qt::testing
