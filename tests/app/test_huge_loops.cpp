// Huge loops in the editor. A big file opens under the progress window when
// it takes long, and its Cancel leaves no document. Its square search goes on
// in the background: the editor takes input meanwhile, the status bar says
// the search is running, and the square commands, which need the list, wait
// for it under the progress window, whose Cancel keeps the squares found so
// far (the status bar says the search was cut short). A random loop of
// 10,000 segments gets its long generation cancelled. Meanwhile the other
// windows go on painting without taking input, the editor takes input again
// afterwards, and a later search that runs to its end clears the mark.
// (Files of a few thousand segments keep the test quick under the
// sanitizers; the 64 KiB files behave the same, only slower.)
#include "EditorFixture.h"

#include "app/Fonctions.h"
#include "app/Progression.h"
#include "loop/BackgroundSearch.h"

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
        // A clock that passes the delay within a few looks: every long work
        // of more than a few steps gets its window.
        vorn::SetProgressClock([this] { return Tick(); });
        // Every search not ended within a millisecond goes to the
        // background: a search of thousands of points always does.
        vorn::SetBackgroundSearch(1);
    }
    void TearDown() override
    {
        vorn::HoldSearches(false);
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
        host.script([count] { SetDlgItemTextA(OptHwnd, vorn::IDC_NUMBER, count); });
        host.script([this] { host.click(GetDlgItem(OptHwnd, vorn::IDC_OKBUTTON), 2, 2); });
        EXPECT_EQ(SendMessageA(doc, WM_COMMAND, vorn::IDM_RANDOM, 0), 1);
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

// A staircase of `steps` unit steps each way; the update closes it with two
// long sides: 4 * steps + 1 points, a valid loop with many squares.
std::vector<unsigned char> StaircaseFile(int steps)
{
    return std::vector<unsigned char>(static_cast<std::size_t>(2 * steps), 0x01);
}

TEST_F(HugeLoop, ABigFileSearchesInTheBackgroundAndItsSquaresWaitUnderTheProgressWindow)
{
    HWND small = OpenSquareLoop();
    ASSERT_NE(small, nullptr);
    const std::vector<int> smallLengths = Lengths(small);
    cancelText.clear();  // the opening is not cancelled
    // The search waits before it begins: it is still running after the
    // opening, however fast the machine.
    vorn::HoldSearches(true);

    const auto file = WriteLoop("escalier.qv", StaircaseFile(2000));
    std::string line = "\"" + file.string() + "\"";
    vorn::OpenCommandLine(line.data());
    Pump();
    HWND doc = Active();
    ASSERT_NE(doc, small);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Title(doc), "escalier.qv") << "loaded, not modified";
    EXPECT_FALSE(BoxShown("LoadLacet Failed"));
    Lacet& loop = LoopOf(doc);
    ASSERT_TRUE(loop.Valide);

    // The search goes on; the editor does not wait for it.
    ASSERT_TRUE(vorn::SearchRunning(&loop));
    EXPECT_EQ(vorn::ProgressWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(hdFrame));
    EXPECT_EQ(StatusPart(doc, 0).rfind("Recherche des carrés : ", 0), 0u) << StatusPart(doc, 0);
    EXPECT_EQ(StatusPart(doc, 1), "Nombre de Ligne : " + std::to_string(GetLacetSize(&loop)));
    EXPECT_EQ(StatusPart(doc, 2), "Lacet Valide");
    EXPECT_FALSE(BoxShown("Le lacet contient aucun carré"));
    // A key changes the loop at once and starts the next search.
    ASSERT_EQ(GetFocus(), loop.pActive->hWnd);
    const int first = loop.pFirst->Length;
    Key(VK_RIGHT);
    EXPECT_EQ(loop.pFirst->Length, first + 1);
    EXPECT_EQ(Title(doc), "escalier.qv*");
    EXPECT_TRUE(vorn::SearchRunning(&loop));

    // The next square needs the list: the command waits under the progress
    // window, where the user presses Cancel; the other document paints
    // meanwhile and takes no input.
    watched = small;
    cancelText = "Recherche des carrés en cours...";
    EXPECT_EQ(Command(vorn::IDM_NEXTCARRE), 1);
    Pump();
    EXPECT_EQ(windowsSeen, 1);
    EXPECT_EQ(vorn::ProgressWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(hdFrame));
    EXPECT_EQ(Lengths(small), smallLengths) << "the key sent meanwhile went nowhere";
    EXPECT_FALSE(vorn::SearchRunning(&loop));
    EXPECT_TRUE(loop.SearchStopped);
    EXPECT_EQ(StatusPart(doc, 0), CountText(doc) + " (recherche interrompue)");

    // The next change searches again; shown, the square waits for that
    // search to its end, and the mark goes.
    watched = nullptr;
    cancelText.clear();
    Key(VK_LEFT);
    EXPECT_EQ(loop.pFirst->Length, first);
    EXPECT_TRUE(vorn::SearchRunning(&loop));
    vorn::HoldSearches(false);
    EXPECT_EQ(Command(vorn::IDM_SHOWCARRE), 1);
    Pump();
    EXPECT_FALSE(vorn::SearchRunning(&loop));
    EXPECT_FALSE(loop.SearchStopped);
    EXPECT_FALSE(loop.HideCarre);
    EXPECT_FALSE(loop.ListCarre.empty());
    EXPECT_EQ(StatusPart(doc, 0), CountText(doc));
    EXPECT_EQ(vorn::ProgressWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(hdFrame));
}

TEST_F(HugeLoop, OpeningABigFileShowsTheProgressWindowAndItsCancelLeavesNoDocument)
{
    HWND small = OpenSquareLoop();
    ASSERT_NE(small, nullptr);
    const std::vector<int> smallLengths = Lengths(small);
    const int documents = DocumentCount();
    watched = small;
    cancelText = "Ouverture du fichier en cours...";

    const auto file = WriteLoop("grand.qv", StaircaseFile(2000));
    std::string line = "\"" + file.string() + "\"";
    vorn::OpenCommandLine(line.data());
    Pump();
    EXPECT_EQ(windowsSeen, 1);
    EXPECT_EQ(DocumentCount(), documents) << "no document left behind";
    EXPECT_EQ(Active(), small);
    EXPECT_FALSE(BoxShown("CreateMDIChild Faild"));
    EXPECT_FALSE(BoxShown("LoadLacet Failed"));
    EXPECT_EQ(vorn::ProgressWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(hdFrame));
    EXPECT_EQ(Lengths(small), smallLengths) << "the key sent meanwhile went nowhere";

    // Opened again without a Cancel, the file comes whole.
    cancelText.clear();
    watched = nullptr;
    vorn::OpenCommandLine(line.data());
    Pump();
    HWND doc = Active();
    ASSERT_NE(doc, small);
    EXPECT_EQ(DocumentCount(), documents + 1);
    EXPECT_EQ(Title(doc), "grand.qv");
    for (const Ligne* l = LoopOf(doc).pFirst; l != nullptr; l = l->pNext) {
        ASSERT_NE(l->hWnd, nullptr) << "every segment has its window";
    }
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
