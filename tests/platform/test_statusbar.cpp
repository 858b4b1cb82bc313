// The status bar control: docking along the bottom of its parent, parts with
// right edges, texts by part and their painting.
#include "platform/core/statusbar.h"
#include "test_dialog_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace vorn::platform;
using namespace vorn::test;

namespace {

// Drives a status bar through window messages and checks its place, its parts and what it paints.
// The fixture makes a fresh parent and a bar of zero size, which docks itself. A test that resizes
// moves the parent and then sends WM_SIZE to the bar; results are read from the window's
// rectangle, from statusBarParts or from the host's last painting. Edges are set before texts,
// because a text for a part that does not exist is refused.
class StatusBar : public ::testing::Test, public ScriptedTest {
protected:
    void SetUp() override
    {
        // The width of 301 lets a part that reaches the right edge be told from one that ends at
        // 300.
        parent = CreateWindowExA(0, "STATIC", "doc", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 301,
                                 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        // This registers the status bar class, so it has to run before the bar is created.
        InitCommonControls();
        bar = CreateWindowExA(0, "msctls_statusbar32", nullptr,
                              WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, parent, nullptr,
                              nullptr, nullptr);
        ASSERT_NE(bar, nullptr);
    }
    RECT rect()
    {
        // A missing window gives an all-zero rectangle, so a test fails on its comparison instead
        // of reading through null.
        Window* w = findWindow(bar);
        return w != nullptr ? w->rect : RECT{};
    }
    HWND parent = nullptr;
    HWND bar = nullptr;
};

TEST_F(StatusBar, DocksAlongTheBottomAndAgainOnSize)
{
    // Text height 16 + 6.
    RECT r = rect();
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{0, 200 - 22, 301, 200}));
    MoveWindow(parent, 0, 0, 400, 300, FALSE);
    // The message carries no size, so the bar has to take 400 by 300 from its parent; its top
    // becomes 300 - 22 = 278.
    SendMessageA(bar, WM_SIZE, 0, 0);
    r = rect();
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{0, 300 - 22, 400, 300}));
}

TEST_F(StatusBar, PartsAndTexts)
{
    const int edges[] = {100, 200, 300};
    EXPECT_TRUE(SendMessageA(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
    int back[4] = {0, 0, 0, 0};
    EXPECT_EQ(SendMessageA(bar, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(back)), 3);
    EXPECT_EQ((std::vector<int>(back, back + 3)), (std::vector<int>{100, 200, 300}));

    EXPECT_TRUE(SendMessageA(bar, SB_SETTEXT, 1, reinterpret_cast<LPARAM>("Valide")));
    // The low byte of wParam is the part and the bits above it are the drawing type. Index 3 on
    // the next line is one past the last part and is refused.
    EXPECT_TRUE(SendMessageA(bar, SB_SETTEXT, 2 | SBT_NOBORDERS, reinterpret_cast<LPARAM>("3")));
    EXPECT_FALSE(SendMessageA(bar, SB_SETTEXT, 3, reinterpret_cast<LPARAM>("none")));
    EXPECT_EQ(SendMessageA(bar, SB_GETTEXTLENGTHA, 1, 0), MAKELPARAM(6, 0));
    EXPECT_EQ(SendMessageA(bar, SB_GETTEXTLENGTHA, 2, 0), MAKELPARAM(1, SBT_NOBORDERS));
    char buf[16];
    SendMessageA(bar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "Valide");

    std::vector<StatusPart> parts = statusBarParts(bar);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1].left, 100);
    EXPECT_EQ(parts[1].right, 200);
    EXPECT_EQ(parts[1].text, "Valide");
    EXPECT_EQ(parts[2].type, SBT_NOBORDERS);

    // Fewer parts keep the texts of the ones that stay; -1 reaches the right edge.
    const int two[] = {150, -1};
    EXPECT_TRUE(SendMessageA(bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(two)));
    parts = statusBarParts(bar);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].right, 301);
    EXPECT_EQ(parts[1].rightEdge, -1);
    EXPECT_EQ(parts[1].text, "Valide");

    EXPECT_FALSE(SendMessageA(bar, SB_SETPARTS, 0, reinterpret_cast<LPARAM>(two)));
    EXPECT_FALSE(SendMessageA(bar, SB_SETPARTS, 2, 0));
    // The array holds two values, so the count has to be refused before the edges are read.
    EXPECT_FALSE(SendMessageA(bar, SB_SETPARTS, 1000, reinterpret_cast<LPARAM>(two)));
    EXPECT_TRUE(statusBarParts(parent).empty());
}

TEST_F(StatusBar, PaintsEveryPartText)
{
    const int edges[] = {100, 200, -1};
    SendMessageA(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
    SendMessageA(bar, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("Carrés : 2"));
    SendMessageA(bar, SB_SETTEXT, 2, reinterpret_cast<LPARAM>("Valide"));
    ASSERT_TRUE(paintWindow(bar));
    const headless::Painting& p = host.lastPainting(bar);
    std::vector<std::string> texts;
    for (const auto& t : p.texts) {
        if (!t.text.empty()) {
            texts.push_back(t.text);
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Carrés : 2", "Valide"}));
    // Sunken borders and the size grip are drawn as lines.
    EXPECT_GE(p.lines.size(), 3u * 4u + 3u);
}

TEST_F(StatusBar, EachPartWritesInsideItselfAndCutsWithAnEllipsis)
{
    const std::string longText = "Nombre de Carré : 1400230 (recherche interrompue)";
    struct Case {
        const char* name;
        int width;                          // the parent's client width: three equal parts
        std::vector<std::string> expected;  // what each part shows (8 pixels a character)
    };
    // At 8 pixels a character, the 36 characters shown with the ellipsis take 288 of the first
    // 300-pixel part; one more would need 296, too much inside the borders. At width 240 a part
    // has 80 pixels and shows 9 characters, 72 pixels, while the last one loses more to the grip.
    // At width 30 a part has 10 pixels, and its borders leave less than one character.
    const std::vector<Case> cases = {
        {"wide: only the long text is cut",
         900,
         {"Nombre de Carré : 1400230 (recherch…", "Nombre de Ligne : 4", "Lacet Valide"}},
        {"four documents side by side", 240, {"Nombre d…", "Nombre d…", "Lacet …"}},
        {"too narrow for a letter", 30, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveWindow(parent, 0, 0, c.width, 200, FALSE);
        SendMessageA(bar, WM_SIZE, 0, 0);
        const int w = c.width / 3;
        const int edges[] = {w, 2 * w, 3 * w};
        SendMessageA(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
        SendMessageA(bar, SB_SETTEXT, 0, reinterpret_cast<LPARAM>(longText.c_str()));
        SendMessageA(bar, SB_SETTEXT, 2, reinterpret_cast<LPARAM>("Lacet Valide"));
        SendMessageA(bar, SB_SETTEXT, 1, reinterpret_cast<LPARAM>("Nombre de Ligne : 4"));
        const std::vector<StatusPart> parts = statusBarParts(bar);
        ASSERT_EQ(parts.size(), 3u);
        ASSERT_TRUE(paintWindow(bar));
        const headless::Painting& p = host.lastPainting(bar);
        std::vector<std::string> shown(3);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const RECT clip = parts[i].textRect;
            // The clip lies inside the part's borders; the last one leaves
            // the size grip free.
            EXPECT_GE(clip.left, parts[i].left);
            EXPECT_LE(clip.right, parts[i].right);
            EXPECT_LE(clip.left, clip.right);
            if (i + 1 == parts.size()) {
                // When the grip needs more than the part has, the clip may shrink to nothing. At
                // width 30 the limit is max(clip.left, 16), though the last part itself starts at
                // 20.
                EXPECT_LE(clip.right, std::max<LONG>(clip.left, c.width - 14));
            }
            for (const auto& t : p.texts) {
                // A text belongs to the part whose clip holds its left edge. An empty clip matches
                // none, which leaves shown[i] empty.
                if (t.rect.left >= clip.left && t.rect.left < clip.right) {
                    shown[i] = t.text;
                    EXPECT_LE(t.rect.right, clip.right) << t.text;
                    EXPECT_LE(t.rect.right - t.rect.left, vorn::platform::fixedMetrics(t.text).cx);
                }
            }
        }
        EXPECT_EQ(shown, c.expected);
        // Nothing is written outside the three clips.
        for (const auto& t : p.texts) {
            // This second pass catches a text whose left edge lies in no clip, which the loop
            // above passes over.
            bool inside = false;
            for (const StatusPart& part : parts) {
                inside = inside ||
                         (t.rect.left >= part.textRect.left && t.rect.right <= part.textRect.right);
            }
            EXPECT_TRUE(inside) << t.text;
        }
    }
}

}  // namespace
