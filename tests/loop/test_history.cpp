// The undo history of a loop: sequences of edits through the segment windows
// and the editing operations, undone and redone, with the chain, the
// selected segment and the saved mark after each; the merging of repeated
// keys, the bounds, and the memory of a step.
#include "WindowFixture.h"

#include "loop/History.h"

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using looptest::At;
using looptest::Build;
using looptest::LoopWindows;
using vorn::platform::KEY_CONTROL;
using vorn::platform::KEY_SHIFT;
using vorn::test::QuietTrace;

// "4 2 -2 -2a": the lengths, closing segments marked with an a.
std::string ChainText(const Lacet& lacet)
{
    std::ostringstream out;
    for (const Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext) {
        out << (l == lacet.pFirst ? "" : " ") << l->Length << (l->AutoAdded ? "a" : "");
    }
    return out.str();
}

// Everything the update makes of the chain: what must come back exactly.
std::string LoopState(const Lacet& lacet)
{
    std::ostringstream out;
    out << ChainText(lacet) << " | valid " << lacet.Valide << " | squares";
    for (const CSQ& s : lacet.ListCarre) {
        out << " " << s.A.x << "," << s.A.y << ";" << s.B.x << "," << s.B.y << ";" << s.C.x << ","
            << s.C.y << ";" << s.D.x << "," << s.D.y;
    }
    out << " | hits";
    for (const Ligne* hit : lacet.ListLigne) {
        out << " " << vorn::IndexOf(lacet, hit);
    }
    return out.str();
}

class History : public LoopWindows {
protected:
    // The loop as a file would leave it: built, updated, nothing to undo.
    void Start(const std::vector<int>& lengths, int focus)
    {
        Show(lengths, -1, focus);
        lacet.UpDateLacet();
        Repaint();
        Repaint();
        lacet.Historique.Clear();
        docMessages.clear();
    }

    // One action of a script:
    //   R L  the Right / Left key on the focused segment
    //   W    the wheel forward on the focused segment
    //   U    Ctrl + wheel (the unit: not a step)
    //   T    Tab to the next segment
    //   A D  insert at / remove the selected segment, as commands 111 and 112
    //   Z Y  undo, redo
    //   S    the loop is saved
    void Act(char action)
    {
        HWND focus = GetFocus();
        switch (action) {
            case 'R':
                host->key(VK_RIGHT, 0, focus);
                break;
            case 'L':
                host->key(VK_LEFT, 0, focus);
                break;
            case 'W':
                host->wheel(focus, 120, 0);
                break;
            case 'U':
                host->wheel(focus, 120, KEY_CONTROL);
                break;
            case 'T':
                host->key(VK_TAB, 0, focus);
                break;
            case 'A':
                ASSERT_NE(lacet.GetActive(), nullptr);
                lacet.GetActive()->Ajouter();
                break;
            case 'D':
                ASSERT_NE(lacet.GetActive(), nullptr);
                lacet.GetActive()->Supprimer();
                break;
            case 'Z':
                vorn::UndoEdit(lacet);
                break;
            case 'Y':
                vorn::RedoEdit(lacet);
                break;
            case 'S':
                lacet.Historique.MarkSaved();
                break;
            default:
                FAIL() << "unknown action " << action;
        }
        host->pump();
    }

    int ActiveIndex() const { return vorn::IndexOf(lacet, lacet.pActive); }

    // The document's modified mark as the last WM_DOCMODIFIED set it.
    int LastMark() const { return docMessages.empty() ? -1 : int(docMessages.back().lParam); }
};

struct Expect {
    const char* actions;
    const char* chain;
    int active;
    bool saved;
};

struct Script {
    const char* name;
    std::vector<int> start;
    int focus;
    std::vector<Expect> steps;
};

TEST_F(History, ScriptsOfEditsUndoneAndRedone)
{
    const Script scripts[] = {
        {"keys on one segment merge; another segment is another step",
         {2, 2, -2},
         0,
         {{"RR", "4 2 -2", 0, false},
          {"Z", "2 2 -2 -2a", 0, true},
          {"Y", "4 2 -2", 0, false},
          {"TR", "4 3 -2", 1, false},
          {"Z", "4 2 -2", 1, false},
          {"Z", "2 2 -2 -2a", 0, true},
          {"Z", "2 2 -2 -2a", 0, true},
          {"YY", "4 3 -2", 1, false}}},
        {"a key and its opposite leave no step",
         {2, 2, -2},
         1,
         {{"L", "2 1 -2 -1a", 1, false},
          {"R", "2 2 -2 -2a", 1, true},
          {"Z", "2 2 -2 -2a", 1, true}}},
        {"the wheel and the keys are the same length change; the unit is no step",
         {2, 2, -2},
         0,
         {{"RWU", "4 2 -2", 0, false}, {"Z", "2 2 -2 -2a", 0, true}}},
        {"a save ends the merging; undo comes back to it",
         {2, 2, -2},
         0,
         {{"RS", "3 2 -2", 0, true},
          {"R", "4 2 -2", 0, false},
          {"Z", "3 2 -2", 0, true},
          {"Z", "2 2 -2 -2a", 0, false},
          {"YY", "4 2 -2", 0, false},
          {"Z", "3 2 -2", 0, true},
          {"W", "4 2 -2", 0, false},
          {"Z", "3 2 -2", 0, true},
          // An edit from before the save drops the way back to it.
          {"ZR", "3 2 -2", 0, false},
          {"Y", "3 2 -2", 0, false}}},
        {"insert at and remove the first segment",
         {2, 2, -2},
         0,
         {{"A", "1 1 1 1 -2 -2a", 0, false},
          {"D", "1 1 1 -2 -2a 1a", 0, false},
          {"Z", "1 1 1 1 -2 -2a", 0, false},
          {"Z", "2 2 -2 -2a", 0, true},
          {"YY", "1 1 1 -2 -2a 1a", 0, false}}},
        {"removing inside the chain merges its neighbours",
         {2, 2, -2},
         1,
         {{"D", "0 -2a", 0, false}, {"Z", "2 2 -2 -2a", 1, true}, {"Y", "0 -2a", 0, false}}},
        {"inserting after the last segment",
         {3, 2},
         1,
         {{"A", "3 2 1 1 -4a -3a", 1, false}, {"Z", "3 2", 1, true}}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        Start(script.start, script.focus);
        for (const Expect& e : script.steps) {
            SCOPED_TRACE(e.actions);
            for (const char* a = e.actions; *a != '\0'; ++a) {
                Act(*a);
            }
            EXPECT_EQ(ChainText(lacet), e.chain);
            EXPECT_EQ(ActiveIndex(), e.active);
            EXPECT_EQ(lacet.Historique.AtSaved(), e.saved);
            EXPECT_EQ(looptest::LinkProblems(lacet), "");
            const char last = e.actions[std::strlen(e.actions) - 1];
            if ((last == 'Z' || last == 'Y') && !docMessages.empty()) {
                // The document's mark follows the saved state.
                EXPECT_EQ(LastMark(), e.saved ? 0 : 1);
            }
            if (lacet.pActive != nullptr) {
                EXPECT_EQ(GetFocus(), lacet.pActive->hWnd) << "the selected segment has the focus";
            }
        }
        DestroyLacet(&lacet);
    }
}

TEST_F(History, UndoRunsTheUpdateAndRepaints)
{
    Start({2, 2, -2}, 0);
    Act('R');
    const int invalidations = host->invalidations(doc);
    docMessages.clear();
    ASSERT_TRUE(vorn::UndoEdit(lacet));
    // Marked modified by the update, then not: back at the loaded loop.
    ASSERT_EQ(Updates(), 2);
    EXPECT_EQ(docMessages[0].lParam, 1);
    EXPECT_EQ(docMessages[1].lParam, 0);
    EXPECT_GT(host->invalidations(doc), invalidations);
    EXPECT_TRUE(lacet.Valide);
    EXPECT_EQ(lacet.ListCarre.size(), 2u);
    EXPECT_FALSE(vorn::UndoEdit(lacet)) << "nothing more to undo";
    EXPECT_EQ(Updates(), 2);
}

// Whatever the edits, a position of the history always stands for the same
// loop: undo and redo come back to exactly what the edits had made there.
TEST_F(History, EveryPositionComesBackExactly)
{
    std::mt19937 random(20240601u);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        Start({3, 2, -1, 2, -2}, 0);
        std::map<std::size_t, std::string> atPosition{{0, LoopState(lacet)}};
        const std::string actions = "RRLLWTTAAZZZYYDZU";
        for (int i = 0; i < 120; ++i) {
            char a = actions[random() % actions.size()];
            if ((a == 'D' && GetLacetSize(&lacet) < 6) || (a == 'A' && GetLacetSize(&lacet) > 14)) {
                a = 'Z';
            }
            if ((a == 'A' || a == 'D') &&
                (lacet.GetActive() == nullptr || lacet.GetActive()->AutoAdded)) {
                a = 'T';
            }
            const std::size_t before = lacet.Historique.Position();
            Act(a);
            const std::size_t p = lacet.Historique.Position();
            const std::string state = LoopState(lacet);
            const bool edit = a != 'Z' && a != 'Y' && a != 'T' && a != 'U';
            if (edit && p >= before) {
                // A new step, or a change merged into the top one.
                atPosition.erase(atPosition.upper_bound(p - (p > before ? 1 : 0)),
                                 atPosition.end());
                atPosition[p] = state;
            } else {
                ASSERT_TRUE(atPosition.count(p)) << a << " at " << p;
                EXPECT_EQ(state, atPosition[p]) << "after " << a << " at position " << p;
            }
            ASSERT_EQ(looptest::LinkProblems(lacet), "");
        }
        while (vorn::UndoEdit(lacet)) {
            host->pump();
        }
        EXPECT_EQ(LoopState(lacet), atPosition[0]);
        EXPECT_TRUE(lacet.Historique.AtSaved());
        DestroyLacet(&lacet);
    }
}

TEST_F(History, AChainChangedWithoutAStepEmptiesTheHistory)
{
    Start({2, 2, -2}, 0);
    Act('R');
    lacet.pFirst->Length = 7;  // not through an edit
    EXPECT_FALSE(vorn::UndoEdit(lacet));
    EXPECT_EQ(lacet.pFirst->Length, 7);
    EXPECT_FALSE(lacet.Historique.CanUndo());
    EXPECT_FALSE(lacet.Historique.AtSaved()) << "the saved loop cannot be reached any more";
}

// ---------------------------------------------------------------- without windows

// A loop of many segments without windows, edited as the keys edit it.
class Chain : public ::testing::Test {
protected:
    // Segment i is 1 + i % 3 long when i % 4 < 2, else -(1 + i % 5). A
    // loop as the editor holds it has been updated; a huge one is left as
    // built, since its update would search it for squares.
    void Make(int segments, bool update = true)
    {
        std::vector<int> lengths(static_cast<std::size_t>(segments));
        for (int i = 0; i < segments; ++i) {
            lengths[static_cast<std::size_t>(i)] = Initial(i);
        }
        Build(lacet, lengths);
        if (update) {
            lacet.UpDateLacet();
        }
    }
    static int Initial(int i) { return (i % 4 < 2) ? 1 + i % 3 : -(1 + i % 5); }
    // A length change of segment `index`, recorded as the keys do it.
    void Key(int index, bool update = true)
    {
        vorn::EditRecord record(lacet, vorn::EditKind::Length, At(lacet, index));
        At(lacet, index)->Length += 1;
        if (update) {
            lacet.UpDateLacet();
        }
    }
    QuietTrace quiet;
    Lacet lacet;
};

TEST_F(Chain, AKeyOnAHugeLoopStoresAFewNumbers)
{
    Make(10, false);
    Key(5, false);
    const std::size_t small = lacet.Historique.Bytes();
    DestroyLacet(&lacet);
    lacet.Historique.Clear();
    Make(65000, false);
    Key(32000, false);
    ASSERT_EQ(lacet.Historique.Steps(), 1u);
    EXPECT_EQ(lacet.Historique.Bytes(), small) << "a step costs what changed, not the loop";
    EXPECT_LT(lacet.Historique.Bytes(), 256u);
    // An insertion changes two segments into four: a few bytes more.
    {
        vorn::EditRecord record(lacet, vorn::EditKind::Insert);
        Ligne* s = At(lacet, 100);
        new Ligne(&lacet, s, s->pNext, 1);
        new Ligne(&lacet, s, s->pNext, -1);
    }
    ASSERT_EQ(lacet.Historique.Steps(), 2u);
    EXPECT_LT(lacet.Historique.Bytes() - small, 256u);
}

TEST_F(Chain, TheOldestStepsGoPastTheBounds)
{
    Make(12);
    // 1,001 steps, no two on the same segment in a row: the first goes.
    for (int i = 0; i < 1001; ++i) {
        Key(i % 2 == 0 ? 3 : 7);
    }
    EXPECT_EQ(lacet.Historique.Steps(), vorn::History::kMaxSteps);
    EXPECT_FALSE(lacet.Historique.AtSaved()) << "the step back to the saved loop is gone";
    int undone = 0;
    while (vorn::UndoEdit(lacet)) {
        ++undone;
    }
    EXPECT_EQ(undone, 1000);
    // The first change (on segment 3) is still made: only its step went.
    EXPECT_EQ(At(lacet, 3)->Length, Initial(3) + 1);
    EXPECT_EQ(At(lacet, 7)->Length, Initial(7));
}

TEST_F(Chain, TheOldestStepsGoPastTheMemoryBound)
{
    Make(65000, false);
    // Each step turns every length round: twice 65,000 segments, about 1 MB.
    const auto flipAll = [this] {
        vorn::EditRecord record(lacet, vorn::EditKind::Random);
        for (Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext) {
            l->Length = -l->Length;
        }
    };
    flipAll();
    const std::size_t one = lacet.Historique.Bytes();
    ASSERT_GT(one, 65000u * 2 * sizeof(vorn::SegmentState));
    const std::size_t fit = vorn::History::kMaxBytes / one;
    for (std::size_t i = 1; i < fit + 5; ++i) {
        flipAll();
    }
    EXPECT_LE(lacet.Historique.Bytes(), vorn::History::kMaxBytes);
    EXPECT_EQ(lacet.Historique.Steps(), fit);
    EXPECT_EQ(lacet.Historique.Position(), fit);
}

TEST_F(Chain, SmallerBoundsDropAtOnce)
{
    Make(12);
    for (int i = 0; i < 8; ++i) {
        Key(i % 2 == 0 ? 3 : 7);
    }
    lacet.Historique.SetLimits(5, vorn::History::kMaxBytes);
    EXPECT_EQ(lacet.Historique.Steps(), 5u);
    const std::size_t each = lacet.Historique.Bytes() / 5;
    lacet.Historique.SetLimits(1000, 2 * each);
    EXPECT_EQ(lacet.Historique.Steps(), 2u);
    // The newest step stays even when alone it passes the bound.
    lacet.Historique.SetLimits(1000, 1);
    EXPECT_EQ(lacet.Historique.Steps(), 1u);
    EXPECT_TRUE(vorn::UndoEdit(lacet));
    EXPECT_FALSE(vorn::UndoEdit(lacet));
}

TEST_F(Chain, ANestedRecordIsPartOfTheOuterOne)
{
    Make(8);
    {
        vorn::EditRecord outer(lacet, vorn::EditKind::Random);
        Key(2);
        Key(5);
    }
    EXPECT_EQ(lacet.Historique.Steps(), 1u);
    const std::vector<int> after = vorn::ChainLengths(lacet);
    ASSERT_TRUE(vorn::UndoEdit(lacet));
    EXPECT_EQ(At(lacet, 2)->Length, Initial(2));
    EXPECT_EQ(At(lacet, 5)->Length, Initial(5));
    ASSERT_TRUE(vorn::RedoEdit(lacet));
    EXPECT_EQ(vorn::ChainLengths(lacet), after);
}

TEST_F(Chain, TheLoopMayDieUnderAnOpenRecord)
{
    auto doomed = std::make_unique<Lacet>();
    Build(*doomed, {2, 2, -2});
    {
        vorn::EditRecord record(*doomed, vorn::EditKind::Length, 0);
        doomed->pFirst->Length = 3;
        doomed.reset();  // its document closed while the change was updated
    }
    SUCCEED() << "the record stored nothing and touched nothing";
}

}  // namespace
