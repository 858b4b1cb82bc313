// Dialogs and controls on the Qt host: a dialog made from a registered
// template shows Qt's own line edit and button, what the user types there
// reaches the layer's EDIT control, and the status bar shows its parts.
#include "platform/qt/QtWidgets.h"
#include "platform/resources.h"
#include "tests/platform_qt/QtTestSupport.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace vorn::platform::qt::testing {
namespace {

// Plays a user's part in modal dialogs and reads back what a status bar draws, to check that Qt
// widgets and layer controls stay in step. Each dialog test registers template 700, then builds a
// UserScript, then calls DialogBoxParamA; the script has to exist first because that call returns
// only once unitsProc has ended the dialog. What happened comes back through the dialog's result,
// through locals the steps capture by reference, and through globals the window procedures write.
// The status bar test needs no script: it sends messages, pumps, and examines the grabbed pixels.
constexpr int kEditId = 1;
constexpr int kOkId = 4;
// Counts WM_COMMAND from any source, not just button clicks. It outlives a test, so a test that
// checks it must reset it first.
int g_commandsSeen = 0;
// The field's procedure from before the subclassing. Each new dialog overwrites it, which works
// because the tests open one dialog at a time.
WNDPROC g_editProc = nullptr;
int g_wheelDelta = 0;

// The dialogs subclass their edit field to step the number with the wheel.
LRESULT CALLBACK wheelEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // The wheel stops here: the field's former procedure does not see it. All other messages must
    // be passed on, or the field loses its own handling of keys and text.
    if (msg == WM_MOUSEWHEEL) {
        g_wheelDelta = GET_WHEEL_DELTA_WPARAM(wp);
        return 1;
    }
    return CallWindowProcA(g_editProc, hwnd, msg, wp, lp);
}

// The result tells how the dialog ended: the field's number after the OK button, -2 after the
// close box. TRUE means the message was handled, FALSE leaves it to the default dialog handling.
INT_PTR CALLBACK unitsProc(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    switch (msg) {
        case WM_INITDIALOG:
            SetDlgItemInt(dlg, kEditId, 50, FALSE);
            g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
                GetDlgItem(dlg, kEditId), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wheelEditProc)));
            // TRUE asks for the default focus, the first control with WS_TABSTOP. That is the edit
            // field, and the user scripts wait for it to have the focus.
            return TRUE;
        case WM_COMMAND:
            ++g_commandsSeen;
            // Enter sends IDOK, which is 1 and so equals kEditId, not kOkId. It is counted above
            // but leaves the dialog open; only id 4 ends it.
            if (LOWORD(wp) == kOkId) {
                EndDialog(dlg, static_cast<INT_PTR>(GetDlgItemInt(dlg, kEditId, nullptr, FALSE)));
            }
            return TRUE;
        case WM_CLOSE:
            // Differs from the numbers the tests expect from the field and from the -1 that
            // DialogBoxParamA returns on failure.
            EndDialog(dlg, -2);
            return TRUE;
        default:
            return FALSE;
    }
}

// The id 700 must match the MAKEINTRESOURCEA(700) in the tests. The order of the controls matters
// too: it sets the first focus and where Tab goes next.
void registerUnitsDialog()
{
    DialogTemplate t;
    t.caption = "Units";
    t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
    t.exStyle = WS_EX_TOOLWINDOW;
    t.cx = 75;
    t.cy = 45;
    t.controls.push_back({"STATIC", "Units", 0, 5, 5, 20, 10, WS_GROUP, 0});
    // ES_NUMBER is what makes the field refuse the x typed in the first test.
    t.controls.push_back({"EDIT", "", kEditId, 25, 4, 20, 12,
                          WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, 0});
    // A plain push button, not a default one, so Enter gives IDOK instead of this button's id.
    t.controls.push_back({"BUTTON", "OK", kOkId, 25, 25, 25, 15, WS_TABSTOP | BS_PUSHBUTTON, 0});
    registerDialog(700, t);
}

// sendEvent delivers before it returns, so the events can live on the stack. The text carries the
// typed character; keys that type nothing leave it empty.
void sendKey(QWidget* to, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

class QtControlsTest : public QtHostTest {};

TEST_F(QtControlsTest, DialogFromTemplateReturnsTheTypedNumber)
{
    registerUnitsDialog();
    HWND owner = makeTopLevel(DefWindowProcA, 300, 200);
    ASSERT_NE(owner, nullptr);
    g_commandsSeen = 0;

    // The steps capture these locals by reference, so they are declared before the script and
    // outlive it. The first step sets the pointer that the second one uses.
    QLineEdit* edit = nullptr;
    QString shownAtStart;
    QString caption;
    bool stillOpenAfterEnter = false;
    UserScript user(
        {
            [&] {
                // Answering false means "try again", so this step also waits for the dialog to
                // appear.
                auto* dlg = visibleTopLevel<DialogWindow>();
                if (dlg == nullptr) {
                    return false;
                }
                caption = dlg->windowTitle();
                edit = dlg->findChild<EditControl*>();
                return edit != nullptr && edit->hasFocus();
            },
            [&] {
                shownAtStart = edit->text();
                // Two backspaces empty the field whether the caret stands behind "50" or the whole
                // text is selected.
                sendKey(edit, Qt::Key_Backspace);
                sendKey(edit, Qt::Key_Backspace);
                for (QChar c : QStringLiteral("1x23")) {  // the x is refused: digits only
                    // The key code follows the digit: for '2' it is Key_0 + 2, which is Key_2.
                    // With the x refused, "1x23" leaves 123.
                    sendKey(edit, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_X, c);
                }
                sendKey(edit, Qt::Key_Return);  // the layer's key: it does not end the dialog
                return true;
            },
            [&] {
                stillOpenAfterEnter = visibleTopLevel<DialogWindow>() != nullptr;
                auto* ok = visibleTopLevel<DialogWindow>()->findChild<ButtonControl*>();
                if (ok == nullptr) {
                    return false;
                }
                ok->click();
                return true;
            },
        },
        [] {
            // Closing leads to WM_CLOSE and a result of -2, so a stuck script ends the modal loop
            // and fails the checks below.
            if (auto* dlg = visibleTopLevel<DialogWindow>()) {
                dlg->close();
            }
        });
    const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(700), owner, unitsProc, 0);
    EXPECT_FALSE(user.gaveUp());
    EXPECT_EQ(caption, QStringLiteral("Units"));
    EXPECT_EQ(shownAtStart, QStringLiteral("50"));
    EXPECT_TRUE(stillOpenAfterEnter);
    EXPECT_EQ(result, 123);
    EXPECT_GE(g_commandsSeen, 2);  // IDOK from Enter, then the button
}

TEST_F(QtControlsTest, TabMovesTheLayerFocusAndQtFocusFollows)
{
    registerUnitsDialog();
    HWND owner = makeTopLevel(DefWindowProcA, 300, 200);
    EditControl* edit = nullptr;
    HWND focusAfterTab = nullptr;
    HWND okButton = nullptr;
    // Starts true, so the check after the dialog fails if the second step never gets far enough to
    // clear it.
    bool editKeptQtFocus = true;
    UserScript user({
                        [&] {
                            auto* dlg = visibleTopLevel<DialogWindow>();
                            edit = dlg != nullptr ? dlg->findChild<EditControl*>() : nullptr;
                            if (edit == nullptr || !edit->hasFocus()) {
                                return false;
                            }
                            okButton = GetDlgItem(hwndOf(dlg), kOkId);
                            sendKey(edit, Qt::Key_Tab);  // Qt's focus chain must not take it
                            return true;
                        },
                        [&] {
                            // Asks the layer for its focus, not Qt. The step repeats until the Tab
                            // has taken effect, and only then is Qt's focus worth reading.
                            focusAfterTab = GetFocus();
                            if (focusAfterTab != okButton) {
                                return false;
                            }
                            editKeptQtFocus = edit->hasFocus();
                            // Typed now, a digit does not land in the field.
                            sendKey(
                                QApplication::focusWidget() ? QApplication::focusWidget() : edit,
                                Qt::Key_9, QStringLiteral("9"));
                            return true;
                        },
                        [&] {
                            visibleTopLevel<DialogWindow>()->findChild<ButtonControl*>()->click();
                            return true;
                        },
                    },
                    [] {
                        if (auto* dlg = visibleTopLevel<DialogWindow>()) {
                            dlg->close();
                        }
                    });
    const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(700), owner, unitsProc, 0);
    EXPECT_FALSE(user.gaveUp());
    EXPECT_EQ(focusAfterTab, okButton);
    EXPECT_FALSE(editKeptQtFocus);
    // Still the starting number: had the 9 reached the field, the result would be another one,
    // such as 509.
    EXPECT_EQ(result, 50);
}

TEST_F(QtControlsTest, WheelOverTheFieldReachesItsSubclassedProcedure)
{
    registerUnitsDialog();
    HWND owner = makeTopLevel(DefWindowProcA, 300, 200);
    // Zero also means "no wheel seen yet" to the second step, so a value left by an earlier run
    // would let it pass too soon.
    g_wheelDelta = 0;
    UserScript user({
                        [&] {
                            auto* dlg = visibleTopLevel<DialogWindow>();
                            auto* edit = dlg != nullptr ? dlg->findChild<EditControl*>() : nullptr;
                            if (edit == nullptr || !edit->hasFocus()) {
                                return false;
                            }
                            const QPointF at(3, 3);
                            // An angle delta of 120 is one notch, 15 degrees in eighths of a
                            // degree, and equals WHEEL_DELTA. The pixel delta stays empty.
                            QWheelEvent wheel(at, edit->mapToGlobal(at), QPoint(), QPoint(0, 120),
                                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                              false);
                            QApplication::sendEvent(edit, &wheel);
                            return true;
                        },
                        [&] {
                            // OK is pressed only after the wheel has arrived, since the dialog's
                            // end would take the field with it.
                            if (g_wheelDelta == 0) {
                                return false;
                            }
                            visibleTopLevel<DialogWindow>()->findChild<ButtonControl*>()->click();
                            return true;
                        },
                    },
                    [] {
                        if (auto* dlg = visibleTopLevel<DialogWindow>()) {
                            dlg->close();
                        }
                    });
    DialogBoxParamA(nullptr, MAKEINTRESOURCEA(700), owner, unitsProc, 0);
    EXPECT_FALSE(user.gaveUp());
    EXPECT_EQ(g_wheelDelta, 120);
}

TEST_F(QtControlsTest, DialogCloseBoxReachesTheDialogProcedure)
{
    registerUnitsDialog();
    HWND owner = makeTopLevel(DefWindowProcA, 300, 200);
    UserScript user({[&] {
                        auto* dlg = visibleTopLevel<DialogWindow>();
                        if (dlg == nullptr) {
                            return false;
                        }
                        dlg->close();  // the close box
                        return true;
                    }},
                    [] {});
    const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(700), owner, unitsProc, 0);
    EXPECT_EQ(result, -2);
    EXPECT_EQ(visibleTopLevel<DialogWindow>(), nullptr);
}

TEST_F(QtControlsTest, StatusBarShowsItsThreePartsWithTheirTexts)
{
    HWND parent = makeTopLevel(DefWindowProcA, 301, 200);
    ASSERT_NE(parent, nullptr);
    // Registers the status bar's window class, which the creation below needs.
    InitCommonControls();
    HWND bar = CreateWindowExA(0, "msctls_statusbar32", "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP,
                               0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    SendMessageA(parent, WM_SIZE, 0, MAKELPARAM(301, 200));
    // A status bar ignores the size in this message and docks itself by its parent's client area,
    // hence the zeros here and at creation.
    SendMessageA(bar, WM_SIZE, 0, 0);
    // Right edges measured from the bar's left: the parts cover 0 to 100, 100 to 200 and 200 to
    // 300.
    int edges[3] = {100, 200, 300};
    ASSERT_TRUE(SendMessageA(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
    const char* texts[3] = {"Valide", "Points 4", "Carrés 1"};
    // A bare part index leaves the drawing-style bits at zero, which means the sunken border
    // checked below.
    for (WPARAM i = 0; i < 3; ++i) {
        SendMessageA(bar, SB_SETTEXT, i, reinterpret_cast<LPARAM>(texts[i]));
    }
    pump();

    // A plain child: no widget of its own, drawn in its parent's picture,
    // docked along its bottom across its whole width.
    EXPECT_EQ(host().widgetFor(bar), nullptr);
    EXPECT_EQ(host().holderOf(bar), parent);
    const QRect shown = host().shownRect(bar);
    RECT client;
    GetClientRect(parent, &client);
    EXPECT_EQ(shown.width(), client.right);
    EXPECT_EQ(shown.y() + shown.height(), client.bottom);

    const QImage image = host().grabClient(bar);
    ASSERT_FALSE(image.isNull());
    // The background, sampled in the middle part near the top, above the rows searched for text.
    const QColor face = image.pixelColor(image.width() / 2, 1);
    const int mid = image.height() / 2;
    // Each part has its sunken left edge, and its text inside it.
    const int lefts[3] = {0, 100, 200};
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(image.pixelColor(lefts[p], mid), QColor(128, 128, 128)) << "edge of part " << p;
        int ink = 0;
        // Keeps clear of the borders on both sides: for the middle part, x runs from 104 to 197.
        for (int x = lefts[p] + 4; x < lefts[p] + 98; ++x) {
            for (int y = 3; y < image.height() - 1; ++y) {
                const QColor c = image.pixelColor(x, y);
                // Ink is darker than both the background and the border, whose grey of 128 fails
                // the limit of 100.
                if (c != face && c.lightness() < 100) {
                    ++ink;
                }
            }
        }
        EXPECT_GT(ink, 10) << "no text in part " << p;
    }
}

}  // namespace
}  // namespace vorn::platform::qt::testing
