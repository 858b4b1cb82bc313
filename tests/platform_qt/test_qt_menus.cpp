// The menu bar on the Qt host: built from a registered template with its
// texts, key column, checks and greys; kept in step with the layer's menu;
// a press on the bar and a chosen item reach the frame as messages.
#include "platform/resources.h"
#include "tests/platform_qt/QtTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

namespace vorn::platform::qt::testing {
namespace {

std::vector<std::pair<UINT, WPARAM>> g_frameMessages;
HMENU g_menuToRewrite = nullptr;

LRESULT CALLBACK frameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COMMAND || msg == WM_SYSCOMMAND) {
        g_frameMessages.emplace_back(msg, wp);
        if (msg == WM_SYSCOMMAND && wp == 61589 && g_menuToRewrite != nullptr) {
            // As the program does before the menu opens: rewrite an item.
            ModifyMenuA(g_menuToRewrite, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 101,
                        "&Nouveau lacet\tCtrl+N");
        }
        if (msg == WM_SYSCOMMAND) {
            return 0;
        }
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

void registerTestMenu()
{
    using M = MenuItemTemplate;
    MenuTemplate t;
    t.items.push_back(M::popup("&Fichier", {M::item(101, "&Nouveau\tCtrl+N"), M::separator(),
                                            M::item(102, "&Quitter", MF_GRAYED)}));
    t.items.push_back(M::popup("&Options", {M::item(141, "Unitées", MF_CHECKED)}));
    registerMenu(ResourceName("TESTMENU"), t);
}

QAction* findAction(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text) {
            return a;
        }
    }
    return nullptr;
}

class QtMenuTest : public QtHostTest {
protected:
    void SetUp() override
    {
        QtHostTest::SetUp();
        g_frameMessages.clear();
        g_menuToRewrite = nullptr;
        registerTestMenu();
        menu_ = LoadMenuA(nullptr, "TESTMENU");
        ASSERT_NE(menu_, nullptr);
        frame_ = makeTopLevel(frameProc, 400, 300, "QtTestMenuFrame");
        ASSERT_TRUE(SetMenu(frame_, menu_));
        pump();
        bar_ = host().menuBarFor(frame_);
        ASSERT_NE(bar_, nullptr);
    }
    QMenu* popup(int index) { return bar_->actions().at(index)->menu(); }

    HMENU menu_ = nullptr;
    HWND frame_ = nullptr;
    QMenuBar* bar_ = nullptr;
};

TEST_F(QtMenuTest, BarMirrorsTheTemplate)
{
    ASSERT_EQ(bar_->actions().size(), 2);
    EXPECT_EQ(bar_->actions()[0]->text(), QStringLiteral("&Fichier"));
    EXPECT_EQ(bar_->actions()[1]->text(), QStringLiteral("&Options"));
    EXPECT_TRUE(bar_->isVisible());

    QMenu* file = popup(0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->actions().size(), 3);
    QAction* fresh = file->actions()[0];
    // The key column is only shown: no shortcut of Qt's is bound to it.
    EXPECT_EQ(fresh->text(), QStringLiteral("&Nouveau\tCtrl+N"));
    EXPECT_TRUE(fresh->shortcut().isEmpty());
    EXPECT_TRUE(fresh->isEnabled());
    EXPECT_TRUE(file->actions()[1]->isSeparator());
    EXPECT_FALSE(file->actions()[2]->isEnabled());

    QAction* units = findAction(popup(1), QStringLiteral("Unitées"));
    ASSERT_NE(units, nullptr);
    EXPECT_TRUE(units->isChecked());

    // The client area starts below the bar.
    RECT window;
    RECT client;
    GetWindowRect(frame_, &window);
    GetClientRect(frame_, &client);
    EXPECT_EQ((window.bottom - window.top) - client.bottom, bar_->height());
}

TEST_F(QtMenuTest, ChosenItemSendsItsCommand)
{
    QAction* fresh = popup(0)->actions()[0];
    fresh->trigger();
    pump();
    ASSERT_FALSE(g_frameMessages.empty());
    EXPECT_EQ(g_frameMessages.back().first, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(LOWORD(g_frameMessages.back().second), 101);
}

TEST_F(QtMenuTest, LayerChangesShowInTheBar)
{
    CheckMenuItem(menu_, 141, MF_BYCOMMAND | MF_UNCHECKED);
    pump();
    bar_ = host().menuBarFor(frame_);
    QAction* units = findAction(popup(1), QStringLiteral("Unitées"));
    ASSERT_NE(units, nullptr);
    EXPECT_FALSE(units->isChecked());
}

TEST_F(QtMenuTest, PressOnTheBarReachesTheFrameBeforeTheMenuOpens)
{
    g_menuToRewrite = GetSubMenu(menu_, 0);
    const QRect title = bar_->actionGeometry(bar_->actions()[0]);
    const QPointF at = title.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar_->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar_, &press);
    // The frame heard of it at once, and the menu it opens is the rewritten one.
    ASSERT_FALSE(g_frameMessages.empty());
    EXPECT_EQ(g_frameMessages.front().first, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(g_frameMessages.front().second, static_cast<WPARAM>(61589));
    QMenu* file = host().menuBarFor(frame_)->actions().at(0)->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->actions()[0]->text(), QStringLiteral("&Nouveau lacet\tCtrl+N"));
    EXPECT_FALSE(file->actions()[0]->isEnabled());
    file->hide();
    pump();
}

}  // namespace
}  // namespace vorn::platform::qt::testing
