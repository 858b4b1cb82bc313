// The editor itself on the Qt host: a document holding the 2 x 2 square loop,
// its first square shown with the "Afficher" command, grabbed as it is on the
// screen: the square in blue dashes over the loop, and the status bar with
// the loop's counts and validity.
#include "app/Child.h"
#include "app/Main.h"
#include "resources/Resources.h"
#include "tests/platform_qt/QtTestSupport.h"
#include "tests/support/QuietTrace.h"
#include "tests/support/TempFolder.h"

#include <QFontMetrics>
#include <filesystem>
#include <fstream>
#include <string>

namespace vorn::platform::qt::testing {
namespace {

namespace fs = std::filesystem;

constexpr QRgb kBlue = qRgb(0, 0, 255);

class QtEditorTest : public QtHostTest {
protected:
    void SetUp() override
    {
        QtHostTest::SetUp();
        vorn::RegisterResources();
        ASSERT_TRUE(vorn::StartUp(nullptr, SW_SHOWNORMAL));
        pump();
    }
    void TearDown() override
    {
        if (IsWindow(hdFrame)) {
            for (HWND c = GetWindow(hdMDIClient, GW_CHILD); c != nullptr;
                 c = GetWindow(c, GW_HWNDNEXT)) {
                if (auto* record = vorn::RecordOf(c)) {
                    record->DocModified = false;  // nothing may ask any more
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

    // The loop file of `bytes`, opened as the command line opens it.
    HWND Open(const std::string& name, const std::string& bytes)
    {
        const fs::path file = folder_.File(name);
        std::ofstream(file, std::ios::binary) << bytes;
        std::string line = "\"" + file.string() + "\"";
        vorn::OpenCommandLine(line.data());
        pump();
        return reinterpret_cast<HWND>(SendMessageA(hdMDIClient, WM_MDIGETACTIVE, 0, 0));
    }

    static std::string StatusPart(HWND doc, int part)
    {
        char text[128] = {};
        SendMessageA(vorn::RecordOf(doc)->hdStatus, SB_GETTEXTA, static_cast<WPARAM>(part),
                     reinterpret_cast<LPARAM>(text));
        return text;
    }

private:
    vorn::test::QuietTrace quiet_;
    vorn::test::TempFolder folder_{"vorn-qt-editor"};
};

TEST_F(QtEditorTest, TheFirstSquareOfTheTwoByTwoLoopIsShownInBlueDashes)
{
    // Lengths 2, 2, -2, -2: sign and magnitude, one byte each.
    HWND doc = Open("carre.qv", std::string("\x02\x02\x82\x82", 4));
    ASSERT_NE(doc, nullptr);
    Lacet& loop = (*vorn::RecordOf(doc))();
    ASSERT_TRUE(loop.Valide);
    ASSERT_EQ(loop.ListCarre.size(), 2u);
    ASSERT_TRUE(loop.HideCarre) << "no square is shown before the command";

    EXPECT_NE(SendMessageA(hdFrame, WM_COMMAND, vorn::IDM_SHOWCARRE, 0), 0);
    pump();
    ASSERT_FALSE(loop.HideCarre);

    const QImage image = host().grabClient(doc);
    ASSERT_FALSE(image.isNull());
    const CSQ& square = loop.ListCarre[static_cast<std::size_t>(loop.CurrentCarre)];
    const CP corners[5] = {square.A, square.B, square.C, square.D, square.A};
    auto pixel = [&](const CP& p) {
        return QPoint(loop.UnitX * p.x + loop.StartX, loop.UnitY * p.y + loop.StartY);
    };
    for (int i = 0; i < 4; ++i) {
        const QPoint from = pixel(corners[i]);
        const QPoint to = pixel(corners[i + 1]);
        ASSERT_TRUE(image.rect().contains(from)) << "corner " << i << " off the window";
        // Each side starts with a dash at its corner.
        EXPECT_EQ(image.pixel(from) & 0xFFFFFF, kBlue & 0xFFFFFF) << "corner " << i;
        // Along the first stretch of the side (short of the segment window
        // that sits in its middle): dashes, with gaps between them.
        const QPoint step((to.x() > from.x()) - (to.x() < from.x()),
                          (to.y() > from.y()) - (to.y() < from.y()));
        int blue = 0;
        int other = 0;
        for (int k = 0; k < 30; ++k) {
            const QPoint p = from + step * k;
            ((image.pixel(p) & 0xFFFFFF) == (kBlue & 0xFFFFFF) ? blue : other)++;
        }
        EXPECT_GE(blue, 10) << "side " << i;
        EXPECT_GE(other, 3) << "side " << i << " is not dashed";
    }
    // The second square (the tilted one) is not drawn: the middle of its
    // first side is not blue.
    const CSQ& second = loop.ListCarre[1 - static_cast<std::size_t>(loop.CurrentCarre)];
    const QPoint a = pixel(second.A);
    const QPoint b = pixel(second.B);
    EXPECT_NE(image.pixel((a + b) / 2) & 0xFFFFFF, kBlue & 0xFFFFFF);
}

TEST_F(QtEditorTest, TheStatusBarShowsTheCountsAndTheValidity)
{
    HWND doc = Open("carre.qv", std::string("\x02\x02\x82\x82", 4));
    ASSERT_NE(doc, nullptr);
    SendMessageA(hdFrame, WM_COMMAND, vorn::IDM_SHOWCARRE, 0);
    pump();

    const std::string texts[3] = {StatusPart(doc, 0), StatusPart(doc, 1), StatusPart(doc, 2)};
    EXPECT_EQ(texts[0], "Nombre de Carré : 2");
    EXPECT_EQ(texts[1], "Nombre de Ligne : 4");
    EXPECT_EQ(texts[2], "Lacet Valide");

    // On the screen: each part holds ink about as wide as its text.
    HWND bar = vorn::RecordOf(doc)->hdStatus;
    const QImage image = host().grabClient(bar);
    ASSERT_FALSE(image.isNull());
    int edges[3] = {};
    ASSERT_EQ(SendMessageA(bar, SB_GETPARTS, 3, reinterpret_cast<LPARAM>(edges)), 3);
    const QColor face = image.pixelColor(image.width() - 2, 1);
    const QFontMetrics metrics(host().font());
    for (int part = 0; part < 3; ++part) {
        const int left = part == 0 ? 0 : edges[part - 1];
        const int right = edges[part] < 0 ? image.width() : std::min(edges[part], image.width());
        int first = -1;
        int last = -1;
        for (int x = left + 3; x < right - 2; ++x) {
            for (int y = 3; y < image.height() - 2; ++y) {
                const QColor c = image.pixelColor(x, y);
                if (c != face && c.lightness() < 100) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            }
        }
        ASSERT_GE(first, 0) << "no text in part " << part;
        const int expected = metrics.horizontalAdvance(QString::fromStdString(texts[part]));
        EXPECT_NEAR(last - first + 1, expected, 8) << "part " << part << ": " << texts[part];
    }
}

}  // namespace
}  // namespace vorn::platform::qt::testing
