// The MDI client on the Qt host: documents become subwindows of a QMdiArea,
// activation follows the layer, and the user's clicks, close boxes and
// maximise buttons go to the layer, which decides.
#include "platform/core/mdi.h"
#include "platform/qt/QtWidgets.h"
#include "tests/platform_qt/QtTestSupport.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

namespace vorn::platform::qt::testing {
namespace {

HWND g_client = nullptr;
std::vector<HWND> g_closed;
std::vector<UINT> g_docMessages;  // WM_NCCREATE and WM_SIZE, in order

LRESULT CALLBACK frameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_CREATE) {
        CLIENTCREATESTRUCT ccs{};
        ccs.idFirstChild = 200;
        g_client = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300,
                                   hwnd, nullptr, nullptr, &ccs);
        return 0;
    }
    return DefFrameProcA(hwnd, g_client, msg, wp, lp);
}

LRESULT CALLBACK docProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE || msg == WM_SIZE) {
        g_docMessages.push_back(msg);
    }
    if (msg == WM_CLOSE) {
        g_closed.push_back(hwnd);
        return 0;  // refused: the document stays
    }
    return DefMDIChildProcA(hwnd, msg, wp, lp);
}

class QtMdiTest : public QtHostTest {
protected:
    void SetUp() override
    {
        QtHostTest::SetUp();
        g_client = nullptr;
        g_closed.clear();
        g_docMessages.clear();
        frame_ = makeTopLevel(frameProc, 500, 400, "QtTestMdiFrame");
        ASSERT_NE(g_client, nullptr);
        WNDCLASSA wc{};
        wc.lpfnWndProc = docProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
        wc.lpszClassName = "QtTestDoc";
        RegisterClassA(&wc);
        first_ = create("Nouveau 1");
        second_ = create("Nouveau 2");
        ASSERT_NE(first_, nullptr);
        ASSERT_NE(second_, nullptr);
        pump();
        area_ = qobject_cast<QMdiArea*>(host().widgetFor(g_client));
        ASSERT_NE(area_, nullptr);
    }
    HWND create(const char* title, const char* className = "QtTestDoc", SIZE size = {0, 0})
    {
        MDICREATESTRUCTA mcs{};
        mcs.szClass = className;
        mcs.szTitle = title;
        mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
        if (size.cx > 0) {
            mcs.x = mcs.y = 0;
            mcs.cx = size.cx;
            mcs.cy = size.cy;
        }
        return reinterpret_cast<HWND>(
            SendMessageA(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    }
    QMdiSubWindow* sub(HWND doc) { return qobject_cast<QMdiSubWindow*>(host().widgetFor(doc)); }

    HWND frame_ = nullptr;
    HWND first_ = nullptr;
    HWND second_ = nullptr;
    QMdiArea* area_ = nullptr;
};

TEST_F(QtMdiTest, DocumentsAreSubwindowsAndActivationFollowsTheLayer)
{
    ASSERT_EQ(area_->subWindowList().size(), 2);
    EXPECT_EQ(sub(first_)->windowTitle(), QStringLiteral("Nouveau 1"));
    EXPECT_EQ(mdiActiveChild(g_client), second_);
    EXPECT_EQ(area_->activeSubWindow(), sub(second_));

    SendMessageA(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first_), 0);
    pump();
    EXPECT_EQ(area_->activeSubWindow(), sub(first_));
}

TEST_F(QtMdiTest, ClientAreaIsTheSubwindowsInsideAndKnownFromTheStart)
{
    // Qt's title bar and frame are the document's non-client area.
    for (HWND doc : {first_, second_}) {
        RECT client;
        ASSERT_TRUE(GetClientRect(doc, &client));
        EXPECT_EQ(QSize(client.right, client.bottom), host().clientFor(doc)->size());
        EXPECT_LT(client.bottom, sub(doc)->height());
    }
    // No size before the window exists for its procedure.
    ASSERT_FALSE(g_docMessages.empty());
    EXPECT_EQ(g_docMessages.front(), static_cast<UINT>(WM_NCCREATE));
}

TEST_F(QtMdiTest, ADocumentAppearsOnceItsFirstPaintingIsDoneAndWhole)
{
    // Grey, not the white that a widget's new room starts with.
    WNDCLASSA wc{};
    wc.lpfnWndProc = docProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_SCROLLBAR + 1));
    wc.lpszClassName = "QtTestGreyDoc";
    RegisterClassA(&wc);
    // Bigger than Qt lays out a subwindow that it has not shown yet.
    MoveWindow(frame_, 0, 0, 900, 700, TRUE);
    pump();
    HWND third = create("Nouveau 3", "QtTestGreyDoc", SIZE{800, 560});
    ASSERT_NE(third, nullptr);
    // Created, not yet painted: the layer has it shown, the screen not yet
    // (a big loop's first painting makes its many windows).
    EXPECT_TRUE(IsWindowVisible(third));
    EXPECT_FALSE(sub(third)->isVisible());
    pump();
    EXPECT_TRUE(sub(third)->isVisible());
    // Laid out by Qt only as it showed, the client is painted all over: no
    // part of it is left without the document's background.
    const QImage image = host().grabClient(third).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    RECT client;
    ASSERT_TRUE(GetClientRect(third, &client));
    EXPECT_EQ(image.size(), QSize(client.right, client.bottom));
    const QRgb background = image.pixel(0, 0);
    int other = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            other += image.pixel(x, y) != background;
        }
    }
    EXPECT_EQ(other, 0);
    EXPECT_EQ(QColor(background), QColor(200, 200, 200)) << "COLOR_SCROLLBAR";
}

TEST_F(QtMdiTest, ClickInADocumentActivatesItInTheLayer)
{
    QWidget* client = host().clientFor(first_);
    ASSERT_NE(client, nullptr);
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, client->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &press);
    pump();
    EXPECT_EQ(mdiActiveChild(g_client), first_);
    EXPECT_EQ(area_->activeSubWindow(), sub(first_));
}

TEST_F(QtMdiTest, CloseBoxAsksTheDocument)
{
    QCloseEvent close;
    QApplication::sendEvent(sub(first_), &close);
    pump();
    ASSERT_EQ(g_closed.size(), 1u);
    EXPECT_EQ(g_closed.front(), first_);
    EXPECT_TRUE(IsWindow(first_));
    EXPECT_EQ(area_->subWindowList().size(), 2);
}

TEST_F(QtMdiTest, MaximiseButtonIsTheLayersDecision)
{
    sub(second_)->showMaximized();  // what the title bar's button does
    pump();
    EXPECT_TRUE(mdiIsMaximized(second_));
    // The layer placed it over the whole client area; Qt shows that rectangle.
    RECT area;
    GetClientRect(g_client, &area);
    EXPECT_EQ(sub(second_)->geometry(), QRect(0, 0, area.right, area.bottom));
    EXPECT_TRUE(sub(second_)->isMaximized());

    sub(second_)->showNormal();  // the restore button
    pump();
    EXPECT_FALSE(mdiIsMaximized(second_));
    EXPECT_FALSE(sub(second_)->isMaximized());
}

}  // namespace
}  // namespace vorn::platform::qt::testing
