// The editor's "Coins manquants" item: its place in the "Carré" popup, its
// check mark set per document, and the crosses it draws (with the picture
// renderer's colours), worked out only while it is on.
#include "EditorFixture.h"

#include "app/Export.h"
#include "render/Picture.h"
#include "resources/Resources.h"

#include <string>
#include <vector>

namespace {

using apptest::Editor;

constexpr COLORREF kInside = RGB(192, 0, 192);
constexpr COLORREF kOutside = RGB(255, 140, 0);

void OpenTheMenuBar()
{
    SendMessageA(hdFrame, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, 0);
}

std::string ItemText(int position)
{
    char text[64] = {};
    GetMenuStringA(hMenuCarre, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

bool Checked(int position)
{
    return (GetMenuState(hMenuCarre, static_cast<UINT>(position), MF_BYPOSITION) & MF_CHECKED) != 0;
}

// The lines in one colour of a painting of the whole document window (a
// painting of part of it, after a segment window moved away, draws only
// what crosses that part).
std::vector<vorn::platform::headless::RecordedLine> LinesIn(
    const vorn::platform::headless::HeadlessHost& host, HWND doc, COLORREF colour)
{
    InvalidateRect(doc, nullptr, TRUE);
    UpdateWindow(doc);
    std::vector<vorn::platform::headless::RecordedLine> out;
    for (const auto& l : host.lastPainting(doc).lines) {
        if (l.pen.color == colour) {
            out.push_back(l);
        }
    }
    return out;
}

TEST_F(Editor, TheCornersItemComesAfterBloquerAndMovesNothing)
{
    New();
    for (int round = 0; round < 2; ++round) {  // as loaded, and after a refresh
        SCOPED_TRACE(round);
        ASSERT_EQ(GetMenuItemCount(hMenuCarre), 5);
        EXPECT_EQ(GetMenuItemID(hMenuCarre, 0), vorn::IDM_SHOWCARRE);
        EXPECT_TRUE(GetMenuState(hMenuCarre, 1, MF_BYPOSITION) & MF_SEPARATOR);
        EXPECT_EQ(GetMenuItemID(hMenuCarre, 2), vorn::IDM_NEXTCARRE);
        EXPECT_EQ(GetMenuItemID(hMenuCarre, 3), vorn::IDM_LOCKCARRE);
        EXPECT_EQ(GetMenuItemID(hMenuCarre, 4), vorn::IDM_CORNERS);
        EXPECT_EQ(ItemText(4), "Coins manquants");
        EXPECT_FALSE(Checked(4)) << "off in a new document";
        OpenTheMenuBar();
    }
    EXPECT_TRUE(GetMenuState(hMenuCarre, 4, MF_BYPOSITION) & MF_GRAYED) << "invalid loop";
    EXPECT_EQ(ItemText(3), "Bloquer\t(F6/B)");
}

TEST_F(Editor, TheCheckMarkFollowsTheActiveDocument)
{
    HWND a = OpenSquareLoop();
    HWND b = OpenSquareLoop();
    ASSERT_NE(a, b);
    ASSERT_EQ(Active(), b);
    OpenTheMenuBar();
    EXPECT_FALSE(GetMenuState(hMenuCarre, 4, MF_BYPOSITION) & MF_GRAYED) << "valid loop";
    EXPECT_EQ(Command(vorn::IDM_CORNERS), 1);
    EXPECT_TRUE(LoopOf(b).ShowCoins);
    EXPECT_FALSE(LoopOf(a).ShowCoins);
    EXPECT_TRUE(Checked(4)) << "set at once";
    EXPECT_EQ(ItemText(4), "Coins manquants");

    SendMessageA(hdMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    Pump();
    ASSERT_EQ(Active(), a);
    OpenTheMenuBar();
    EXPECT_FALSE(Checked(4)) << "the first document's own setting";
    SendMessageA(hdMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(b), 0);
    Pump();
    OpenTheMenuBar();
    EXPECT_TRUE(Checked(4));
    Command(vorn::IDM_CORNERS);
    EXPECT_FALSE(LoopOf(b).ShowCoins);
    EXPECT_FALSE(Checked(4));
}

// The 2 x 2 square misses (1, 1), inside it: an x of purple lines centred
// on its pixel, over the loop, before the squares; nothing when off.
TEST_F(Editor, TheCrossesAreDrawnWhileTheItemIsOn)
{
    HWND doc = OpenSquareLoop();
    Lacet& loop = LoopOf(doc);
    ASSERT_TRUE(loop.Valide);
    Pump();
    EXPECT_TRUE(LinesIn(host, doc, kInside).empty());
    EXPECT_EQ(vorn::RecordOf(doc)->Corners.Computations(), 0u) << "nothing worked out while off";

    Command(vorn::IDM_CORNERS);
    Pump();
    const auto crosses = LinesIn(host, doc, kInside);
    ASSERT_EQ(crosses.size(), 2u);
    const int x = loop.UnitX * 1 + loop.StartX;
    const int y = loop.UnitY * 1 + loop.StartY;
    const int r = vorn::render::CrossRadius(loop.UnitX);
    const auto strokes = vorn::render::CornerCross(x, y, loop.UnitX, true);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(crosses[i].x0, strokes[i].x0);
        EXPECT_EQ(crosses[i].y0, strokes[i].y0);
        EXPECT_EQ(crosses[i].x1, strokes[i].x1);
        EXPECT_EQ(crosses[i].y1, strokes[i].y1);
        EXPECT_EQ(crosses[i].pen.style, PS_SOLID);
    }
    EXPECT_EQ(crosses[0].x0, x - r);
    EXPECT_EQ(crosses[0].y0, y - r);
    EXPECT_TRUE(LinesIn(host, doc, kOutside).empty()) << "the square has no corner outside";
    EXPECT_EQ(vorn::RecordOf(doc)->Corners.Computations(), 1u);

    // A repaint of the same loop works nothing out again; an edit does.
    InvalidateRect(doc, nullptr, TRUE);
    Pump();
    EXPECT_EQ(LinesIn(host, doc, kInside).size(), 2u);
    EXPECT_EQ(vorn::RecordOf(doc)->Corners.Computations(), 1u);

    Command(vorn::IDM_CORNERS);
    Pump();
    EXPECT_TRUE(LinesIn(host, doc, kInside).empty());
    EXPECT_TRUE(LinesIn(host, doc, kOutside).empty());
}

// An L of lengths 3, 1, -1, 1, -2, -2: one corner inside, four outside,
// drawn in the two colours; once the loop runs into itself, none.
TEST_F(Editor, InsideAndOutsideInTheRenderersColoursAndNoneOnAnInvalidLoop)
{
    const auto file = WriteLoop("l.qv", {0x03, 0x01, 0x81, 0x01, 0x82, 0x82});
    std::string line = "\"" + file.string() + "\"";
    vorn::OpenCommandLine(line.data());
    Pump();
    HWND doc = Active();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(Lengths(doc), (std::vector<int>{3, 1, -1, 1, -2, -2}));
    ASSERT_TRUE(LoopOf(doc).Valide);
    // Small enough that every corner is in the window (those outside the
    // part being painted are not drawn).
    LoopOf(doc).UnitX = 10;
    LoopOf(doc).UnitY = -10;
    LoopOf(doc).SetStart(100, 100);
    Command(vorn::IDM_CORNERS);
    Pump();
    EXPECT_EQ(LinesIn(host, doc, kInside).size(), 2u);
    EXPECT_EQ(LinesIn(host, doc, kOutside).size(), 8u);
    const unsigned before = vorn::RecordOf(doc)->Corners.Computations();

    // Longer by one: the loop now runs into itself.
    SetFocus(LoopOf(doc).pFirst->pNext->pNext->hWnd);
    Key(VK_LEFT);
    ASSERT_FALSE(LoopOf(doc).Valide);
    EXPECT_TRUE(LinesIn(host, doc, kInside).empty());
    EXPECT_TRUE(LinesIn(host, doc, kOutside).empty());
    EXPECT_EQ(vorn::RecordOf(doc)->Corners.Computations(), before) << "not worked out";
    EXPECT_TRUE(LoopOf(doc).ShowCoins) << "the setting stays with the document";
}

// The exported picture has the crosses while they are marked, the same
// bytes as the renderer's with --corners; without them, none.
TEST_F(Editor, TheExportedPictureHasTheCrossesWhileTheyAreMarked)
{
    HWND doc = OpenSquareLoop();
    Lacet& loop = LoopOf(doc);
    vorn::render::PictureRequest request;
    request.unit = loop.UnitX;
    EXPECT_EQ(vorn::PictureBytes(loop, true),
              vorn::render::SvgText(vorn::render::LayOut(loop, {}, request)));
    Command(vorn::IDM_CORNERS);
    request.corners = true;
    const std::string svg = vorn::PictureBytes(loop, true);
    EXPECT_EQ(svg, vorn::render::SvgText(vorn::render::LayOut(loop, {}, request)));
    EXPECT_NE(svg.find("#c000c0"), std::string::npos);
    EXPECT_EQ(vorn::PictureBytes(loop, false),
              vorn::render::PngBytes(vorn::render::LayOut(loop, {}, request)));
}

}  // namespace
