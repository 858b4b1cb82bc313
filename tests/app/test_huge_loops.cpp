// Huge loops in the editor: a loop file of random bytes gets its square search
// under the progress window, and a random loop of 10,000 segments its long
// generation. The scripted user presses Cancel: the file's loop stays loaded
// with the squares found so far, the status bar says the search was cut
// short, the other windows have gone on painting without taking input, the
// editor takes input again, and a later search that runs to its end clears
// the mark. (4 KiB of bytes keep the test quick under the sanitizers; the
// 64 KiB file behaves the same, only slower.)
#include "EditorFixture.h"

#include "app/Fonctions.h"
#include "app/Progression.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using apptest::Editor;

class HugeLoop : public Editor {
protected:
    void SetUp() override
    {
        Editor::SetUp();
        vorn::RandomLoopOptions() = {};
        // A clock that passes the delay within a few looks: every search of
        // more than a few steps gets its window.
        vorn::SetProgressClock([this] { return Tick(); });
    }
    void TearDown() override
    {
        vorn::SetProgressClock({});
        vorn::RandomLoopOptions() = {};
        Editor::TearDown();
    }

    // Read at every look of the progress code, so it is also where the
    // scripted user looks at the progress window and acts on it.
    DWORD Tick()
    {
        now_ += 400;
        HWND progress = vorn::ProgressWindow();
        if (progress == nullptr || progress == handled_) {
            return now_;
        }
        if (cancelText.empty() || !Says(progress, cancelText)) {
            return now_;
        }
        if (seenAt_ != progress) {
            // First look: the window is up, the editor takes no other input;
            // a document is made to need painting, and a key is sent to it.
            seenAt_ = progress;
            ++windowsSeen;
            EXPECT_TRUE(IsWindowVisible(progress));
            EXPECT_FALSE(IsWindowEnabled(hdFrame)) << "the other windows take no input meanwhile";
            if (watched != nullptr) {
                paintsBefore = host.paintCount(watched);
                InvalidateRect(watched, nullptr, TRUE);
                host.key(VK_RIGHT, 0, LoopOf(watched).pFirst->hWnd);
            }
            return now_;
        }
        // Second look: the other document has been painted meanwhile; the
        // user presses Cancel.
        if (watched != nullptr) {
            EXPECT_GT(host.paintCount(watched), paintsBefore) << "the windows keep painting";
        }
        handled_ = progress;
        EXPECT_TRUE(host.click(GetDlgItem(progress, IDCANCEL), 3, 3));
        return now_;
    }

    // Whether one of the progress window's children shows `text`.
    static bool Says(HWND progress, const std::string& text)
    {
        for (HWND c = GetWindow(progress, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
            char shown[100] = {};
            GetWindowTextA(c, shown, sizeof shown);
            if (text == shown) {
                return true;
            }
        }
        return false;
    }
    static std::string StatusPart(HWND doc, int part)
    {
        char text[128] = {};
        SendMessageA(vorn::RecordOf(doc)->hdStatus, SB_GETTEXTA, static_cast<WPARAM>(part),
                     reinterpret_cast<LPARAM>(text));
        return text;
    }
    static std::string CountText(HWND doc)
    {
        return "Nombre de Carré : " + std::to_string(LoopOf(doc).ListCarre.size());
    }
    // The random-loop command with the answers its question and dialog need.
    void RandomLoopCommand(HWND doc, const char* count)
    {
        if (vorn::RecordOf(doc)->DocModified) {
            answers.push_back(IDNO);
        }
        host.script([count] { SetDlgItemTextA(OptHwnd, 1, count); });
        host.script([this] { host.click(GetDlgItem(OptHwnd, 4), 2, 2); });
        EXPECT_EQ(SendMessageA(doc, WM_COMMAND, 142, 0), 1);
        Pump();
    }

    // The progress window whose Cancel the user presses (empty: none).
    std::string cancelText = "Recherche des carrés en cours...";
    HWND watched = nullptr;  // a document that must keep painting
    int windowsSeen = 0;     // progress windows whose Cancel was pressed
    int paintsBefore = 0;

private:
    DWORD now_ = 0;
    HWND seenAt_ = nullptr;
    HWND handled_ = nullptr;
};

TEST_F(HugeLoop, AHugeFileCancelledStaysLoadedMarkedAndEditable)
{
    HWND small = OpenSquareLoop();
    ASSERT_NE(small, nullptr);
    const std::vector<int> smallLengths = Lengths(small);
    watched = small;

    std::vector<unsigned char> bytes(4 * 1024);
    std::mt19937 random(20240611u);
    for (unsigned char& b : bytes) {
        b = static_cast<unsigned char>(random());
    }
    const auto file = WriteLoop("hasard.qv", bytes);
    std::string line = "\"" + file.string() + "\"";
    vorn::OpenCommandLine(line.data());
    Pump();

    EXPECT_EQ(windowsSeen, 1);
    EXPECT_EQ(vorn::ProgressWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(hdFrame));
    HWND doc = Active();
    ASSERT_NE(doc, small);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Title(doc), "hasard.qv") << "loaded, not modified";
    EXPECT_FALSE(BoxShown("LoadLacet Failed"));
    Lacet& loop = LoopOf(doc);
    EXPECT_GE(GetLacetSize(&loop), 4 * 1024);
    EXPECT_TRUE(loop.SearchStopped);
    EXPECT_EQ(StatusPart(doc, 0), CountText(doc) + " (recherche interrompue)");
    EXPECT_EQ(StatusPart(doc, 1), "Nombre de Ligne : " + std::to_string(GetLacetSize(&loop)));
    EXPECT_EQ(StatusPart(doc, 2), loop.Valide ? "Lacet Valide" : "Lacet Non Valide");

    // The key sent to the other document meanwhile went nowhere, and that
    // document's own complete search left it unmarked.
    EXPECT_EQ(Lengths(small), smallLengths);
    EXPECT_FALSE(LoopOf(small).SearchStopped);
    EXPECT_EQ(StatusPart(small, 0), "Nombre de Carré : 2");

    // Still editable: the arrow key reaches the active segment, the update
    // searches again, and that search is cancelled too.
    watched = nullptr;
    ASSERT_EQ(GetFocus(), loop.pActive->hWnd);
    const int first = loop.pActive->Length;
    Key(VK_RIGHT);
    EXPECT_EQ(loop.pFirst->Length, first == 0 ? 1 : first + 1);
    EXPECT_EQ(Title(doc), "hasard.qv*");
    EXPECT_EQ(windowsSeen, 2);
    EXPECT_TRUE(loop.SearchStopped);
    EXPECT_EQ(StatusPart(doc, 0), CountText(doc) + " (recherche interrompue)");

    // A new loop in the same document is searched to its end: the mark goes.
    RandomLoopCommand(doc, "6");
    EXPECT_FALSE(BoxShown("LacetAleatoire Failed"));
    EXPECT_LT(GetLacetSize(&loop), 20);
    EXPECT_FALSE(loop.SearchStopped);
    EXPECT_EQ(StatusPart(doc, 0), CountText(doc));
}

TEST_F(HugeLoop, ARandomLoopOfTenThousandSegmentsIsCancelledWhileTheOthersPaint)
{
    HWND small = OpenSquareLoop();
    ASSERT_NE(small, nullptr);
    const std::vector<int> smallLengths = Lengths(small);
    watched = small;
    HWND doc = New();
    ASSERT_NE(doc, small);
    std::int64_t seed = 0;
    vorn::RandomLoopOptions().clock = [&seed] { return ++seed; };
    cancelText = "Génération du lacet en cours...";
    RandomLoopCommand(doc, "10000");

    EXPECT_EQ(windowsSeen, 1);
    EXPECT_FALSE(BoxShown("LacetAleatoire Failed")) << "no box for a cancel";
    EXPECT_EQ(vorn::ProgressWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(hdFrame));
    // The cancel leaves the loop that was there: the new document's default
    // loop, unmarked.
    EXPECT_EQ(Lengths(doc), (std::vector<int>{1, 1}));
    EXPECT_NE(Title(doc).back(), '*');
    EXPECT_FALSE(vorn::RecordOf(doc)->DocModified);
    // The key sent meanwhile to the other document went nowhere.
    EXPECT_EQ(Lengths(small), smallLengths);

    // The editor takes input again.
    Key(VK_RIGHT);
    EXPECT_EQ(Lengths(doc).front(), 2);
}

}  // namespace
