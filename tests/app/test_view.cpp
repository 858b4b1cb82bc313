// The document window's view of its loop on the headless host: F7 fits the
// loop to the window, a fitted view fits again after a resize, a loop opened
// or made at random that would not show whole is fitted, the middle button
// pans, and below 20 pixels Ctrl + wheel zooms by one.
#include "EditorFixture.h"

#include "app/DocumentView.h"
#include "app/Fonctions.h"
#include "app/Progression.h"
#include "loop/View.h"
#include "platform/core/menu.h"

namespace {

using apptest::Editor;
namespace fs = std::filesystem;
using vorn::platform::KEY_CONTROL;

class View : public Editor {
protected:
    void TearDown() override
    {
        vorn::RandomLoopOptions() = {};
        Editor::TearDown();
    }
    static SIZE Area(HWND doc) { return vorn::DrawingArea(doc, vorn::RecordOf(doc)); }

    // Every segment window whole inside the drawing area of the document.
    static ::testing::AssertionResult WindowsInside(HWND doc)
    {
        const SIZE area = Area(doc);
        int n = 0;
        for (Ligne* l = LoopOf(doc).pFirst; l != nullptr; l = l->pNext, ++n) {
            if (l->hWnd == nullptr) {
                return ::testing::AssertionFailure() << "segment " << n << " has no window";
            }
            RECT r{};
            GetWindowRect(l->hWnd, &r);
            POINT tl{r.left, r.top};
            POINT br{r.right, r.bottom};
            ScreenToClient(doc, &tl);
            ScreenToClient(doc, &br);
            if (tl.x < 0 || tl.y < 0 || br.x > area.cx || br.y > area.cy) {
                return ::testing::AssertionFailure()
                       << "segment " << n << " at (" << tl.x << ", " << tl.y << ") to (" << br.x
                       << ", " << br.y << ") in " << area.cx << " x " << area.cy;
            }
        }
        return ::testing::AssertionSuccess() << n << " windows";
    }
    static bool Whole(HWND doc)
    {
        const SIZE area = Area(doc);
        return vorn::ViewShowsLoop(LoopOf(doc), area.cx, area.cy);
    }
    // A loop file of these lengths (within a byte each), opened.
    HWND Open(const std::string& name, const std::vector<int>& lengths)
    {
        std::vector<unsigned char> bytes;
        for (int l : lengths) {
            bytes.push_back(static_cast<unsigned char>(l < 0 ? 0x80 | -l : l));
        }
        const fs::path file = WriteLoop(name, bytes);
        std::string line = "\"" + file.string() + "\"";
        vorn::OpenCommandLine(line.data());
        Pump();
        return Active();
    }
    void Resize(HWND doc, int width, int height)
    {
        MoveWindow(doc, 0, 0, width, height, TRUE);
        Pump();
    }
};

TEST_F(View, F7FitsTheLoopAndMarksNothing)
{
    HWND doc = OpenSquareLoop();
    ASSERT_EQ(LoopOf(doc).UnitX, 50) << "a loop that shows whole opens as it always did";
    Key(VK_F7);
    const SIZE area = Area(doc);
    const vorn::LoopView fit = vorn::FitView(LoopOf(doc), area.cx, area.cy);
    EXPECT_EQ(LoopOf(doc).UnitX, fit.unit);
    EXPECT_EQ(LoopOf(doc).UnitY, -fit.unit);
    EXPECT_EQ(LoopOf(doc).StartX, fit.startX);
    EXPECT_EQ(LoopOf(doc).StartY, fit.startY);
    EXPECT_GT(fit.unit, 50) << "the small loop fills the window";
    EXPECT_TRUE(WindowsInside(doc));
    EXPECT_EQ(Title(doc), "carre.qv") << "the view is not the document";
    EXPECT_FALSE(vorn::RecordOf(doc)->DocModified);
    // The menu item does what the key does.
    host.rightClick(doc, 10, 10);
    Pump();
    ASSERT_TRUE(vorn::platform::hostMenuItemChosen(hdFrame, vorn::IDM_FIT));
    Pump();
    EXPECT_EQ(LoopOf(doc).StartX, fit.startX);
}

TEST_F(View, ALoopThatWouldNotShowWholeOpensFitted)
{
    HWND doc = Open("grand.qv", {120, 70, -120, -70});
    ASSERT_NE(doc, nullptr);
    EXPECT_LT(LoopOf(doc).UnitX, 50);
    EXPECT_TRUE(Whole(doc));
    EXPECT_TRUE(WindowsInside(doc));
    EXPECT_EQ(Title(doc), "grand.qv");
}

TEST_F(View, AFittedViewFitsAgainAfterAResizeUntilItIsPannedOrZoomed)
{
    HWND doc = Open("grand.qv", {120, 70, -120, -70});
    Resize(doc, 500, 400);
    const int small = LoopOf(doc).UnitX;
    EXPECT_TRUE(Whole(doc));
    Resize(doc, 900, 700);
    EXPECT_GT(LoopOf(doc).UnitX, small);
    EXPECT_TRUE(Whole(doc));
    EXPECT_TRUE(WindowsInside(doc));

    // Panned: a resize only centres the start, as it always did.
    host.middleDrag(doc, 100, 100, 90, 90);
    Pump();
    const int unit = LoopOf(doc).UnitX;
    Resize(doc, 600, 450);
    RECT client{};
    GetClientRect(doc, &client);
    EXPECT_EQ(LoopOf(doc).UnitX, unit);
    EXPECT_EQ(LoopOf(doc).StartX, client.right / 2);
    EXPECT_EQ(LoopOf(doc).StartY, client.bottom / 2);

    // Fitted again, then zoomed: the same.
    Key(VK_F7);
    const int fitted = LoopOf(doc).UnitX;
    ASSERT_LT(fitted, 19);
    host.wheel(LoopOf(doc).pFirst->hWnd, 120, KEY_CONTROL);
    Pump();
    EXPECT_EQ(LoopOf(doc).UnitX, fitted + 1) << "below 20 the wheel zooms by one";
    Resize(doc, 800, 600);
    EXPECT_EQ(LoopOf(doc).UnitX, fitted + 1);
}

TEST_F(View, ARightClickEndsTheFit)
{
    HWND doc = OpenSquareLoop();
    Key(VK_F7);
    const int unit = LoopOf(doc).UnitX;
    host.rightClick(doc, 40, 50);
    Pump();
    Resize(doc, 400, 300);
    EXPECT_EQ(LoopOf(doc).UnitX, unit);
    RECT client{};
    GetClientRect(doc, &client);
    EXPECT_EQ(LoopOf(doc).StartX, client.right / 2);
}

TEST_F(View, TheMiddleButtonPansFromTheDocumentOrASegmentWindow)
{
    HWND doc = OpenSquareLoop();
    Lacet& loop = LoopOf(doc);
    const POINT start{loop.StartX, loop.StartY};
    Ligne* first = loop.pFirst;
    // Placed again once the windows have their sizes.
    InvalidateRect(doc, nullptr, TRUE);
    Pump();
    RECT before{};
    GetWindowRect(first->hWnd, &before);
    host.middleDrag(doc, 100, 100, 130, 90);
    Pump();
    EXPECT_EQ(loop.StartX, start.x + 30);
    EXPECT_EQ(loop.StartY, start.y - 10);
    RECT after{};
    GetWindowRect(first->hWnd, &after);
    EXPECT_EQ(after.left - before.left, 30) << "the segment windows follow";
    EXPECT_EQ(after.top - before.top, -10);

    // Started on a segment window, in its own coordinates.
    host.middleDrag(first->hWnd, 2, 2, 22, 7);
    Pump();
    EXPECT_EQ(loop.StartX, start.x + 50);
    EXPECT_EQ(loop.StartY, start.y - 5);
    EXPECT_EQ(Title(doc), "carre.qv");
    EXPECT_EQ(loop.pFirst->Length, 2) << "the wheel and the keys are left alone";

    // A move without the button ends a drag whose button-up was lost.
    vorn::platform::postInput(doc, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(10, 10),
                              vorn::platform::KEY_MBUTTON);
    host.mouseMove(doc, 20, 20, 0);
    host.mouseMove(doc, 60, 60, vorn::platform::KEY_MBUTTON);
    Pump();
    EXPECT_EQ(loop.StartX, start.x + 50);
}

TEST_F(View, ARandomLoopThatRunsOffTheWindowIsFitted)
{
    HWND doc = New();
    Resize(doc, 400, 300);
    host.script([] { SetDlgItemTextA(OptHwnd, vorn::IDC_NUMBER, "200"); });
    host.script([this] { host.click(GetDlgItem(OptHwnd, vorn::IDC_OKBUTTON), 2, 2); });
    Command(vorn::IDM_RANDOM);
    Pump();
    ASSERT_GE(GetLacetSize(&LoopOf(doc)), 200);
    EXPECT_TRUE(Whole(doc));
    EXPECT_LT(LoopOf(doc).UnitX, 50);
}

}  // namespace

namespace {

class SquareRank : public apptest::Editor {
protected:
    // The rank texts that the document's last painting wrote.
    std::vector<std::string> RankTexts(HWND doc)
    {
        InvalidateRect(doc, nullptr, TRUE);
        Pump();
        std::vector<std::string> out;
        for (const auto& t : host.lastPainting(doc).texts) {
            if (t.text.rfind("Carré ", 0) == 0) {
                out.push_back(t.text);
            }
        }
        return out;
    }
};

TEST_F(SquareRank, TheShownSquaresRankInTheCornerNotInTheStatusBar)
{
    HWND doc = OpenSquareLoop();
    EXPECT_TRUE(RankTexts(doc).empty()) << "squares not shown";
    Key(VK_F5);
    EXPECT_EQ(RankTexts(doc), (std::vector<std::string>{"Carré 1 / 2"}));
    Key(VK_F3);
    EXPECT_EQ(RankTexts(doc), (std::vector<std::string>{"Carré 2 / 2"}));
    Key('S');
    EXPECT_EQ(RankTexts(doc), (std::vector<std::string>{"Carré 1 / 2"}));
    // In the drawing area's bottom right corner, above the status bar.
    const SIZE area = vorn::DrawingArea(doc, vorn::RecordOf(doc));
    for (const auto& t : host.lastPainting(doc).texts) {
        if (t.text == "Carré 1 / 2") {
            EXPECT_LE(t.rect.right, area.cx);
            EXPECT_LE(t.rect.bottom, area.cy);
            EXPECT_GT(t.rect.left, area.cx / 2);
            EXPECT_GT(t.rect.top, area.cy / 2);
        }
    }
    // The status bar keeps its three parts and texts.
    char part[64] = {};
    SendMessageA(vorn::RecordOf(doc)->hdStatus, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(part));
    EXPECT_STREQ(part, "Nombre de Carré : 2");
    EXPECT_EQ(SendMessageA(vorn::RecordOf(doc)->hdStatus, SB_GETPARTS, 0, 0), 3);
    Key(VK_F5);
    EXPECT_TRUE(RankTexts(doc).empty()) << "squares hidden again";
}

}  // namespace
