// The option dialogs driven by a scripted user, the status bar's parts and
// the file dialogs' boxes when nothing is chosen.
#include "AppFixture.h"
#include "app/Fonctions.h"

#include <functional>
#include <vector>

namespace {

using apptest::HeadlessApp;

// Checks the two number dialogs, the division of the status bar and the results of the open and
// save dialogs, all on the scripted host. For the number dialogs, Run queues the user's steps
// first and then opens a modal dialog, whose own message loop carries them out. The helpers
// therefore return closures instead of acting at once, and the last step has to close the dialog
// or Run would not return. The value goes in through the global OptionUnit and comes back as the
// dialog's result, while OptHwnd names the open dialog for the steps.
class OptionDialogs : public HeadlessApp {
protected:
    void SetUp() override
    {
        owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
    }

    INT_PTR Run(unsigned dialog, int handed, const std::vector<std::function<void()>>& steps)
    {
        // Must be set before the dialog opens, since this global is how the starting number
        // reaches it.
        OptionUnit = handed;
        for (const auto& step : steps) {
            host.script(step);
        }
        // Blocks until a step closes the dialog. Only the unit dialog uses MainProc; the other one
        // takes ProcRand.
        return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(dialog), owner,
                               dialog == vorn::IDD_UNITS ? MainProc : ProcRand, 0);
    }

    // Looked up afresh at each call, because the field exists only while a dialog is open. Call it
    // from inside a step, not while building the list of steps.
    static HWND Edit() { return GetDlgItem(OptHwnd, vorn::IDC_NUMBER); }
    static std::string Shown()
    {
        char text[32] = {};
        GetDlgItemTextA(OptHwnd, vorn::IDC_NUMBER, text, sizeof text);
        return text;
    }

    std::function<void()> Ok()
    {
        return [this] { host.click(GetDlgItem(OptHwnd, vorn::IDC_OKBUTTON), 2, 2); };
    }
    static std::function<void()> CloseBox()
    {
        return [] { vorn::platform::hostCloseRequest(OptHwnd); };
    }
    // The delta is the raw wheel amount, 120 for one notch. When expectedBefore is given, it is
    // compared in the same step, just before the wheel turns.
    std::function<void()> Wheel(int delta, const char* expectedBefore = nullptr)
    {
        return [this, delta, expectedBefore] {
            if (expectedBefore != nullptr) {
                EXPECT_EQ(Shown(), expectedBefore);
            }
            host.wheel(Edit(), delta);
        };
    }
    // The closure keeps the pointer and not a copy, so the text must outlive the run; string
    // literals do.
    std::function<void()> Type(const char* text)
    {
        return [this, text] { host.typeText(text, Edit()); };
    }
    static std::function<void()> Expect(const char* shown)
    {
        return [shown] { EXPECT_EQ(Shown(), shown); };
    }

    HWND owner = nullptr;
};

TEST_F(OptionDialogs, ShowTheHandedValueAndGiveBackTheTypedOne)
{
    // Typed digits replace the number shown (the edit field is selected).
    struct TypedCase {
        const char* what;
        unsigned dialog;
        int handed;
        const char* shown;
        const char* typed;
        int expected;
    };
    // The starting number is kept unless negative, when the unit dialog shows 20 and the segment
    // dialog 4. A typed 5 is accepted for the unit although the wheel would not write it. In "1a2"
    // the letter is dropped, which leaves 12. The last result is written as a subtraction because
    // 2147483648 does not fit an int, so its negation would not be an int constant.
    const TypedCase cases[] = {
        {"unit as handed", vorn::IDD_UNITS, 50, "50", "", 50},
        {"unit below the wheel floor", vorn::IDD_UNITS, 50, "50", "5", 5},
        {"negative unit shows the default", vorn::IDD_UNITS, -3, "20", "", 20},
        {"segments as handed", vorn::IDD_RANDOM, 4, "4", "", 4},
        {"negative count shows the default", vorn::IDD_RANDOM, -1, "4", "", 4},
        {"segments typed", vorn::IDD_RANDOM, 4, "4", "12", 12},
        {"letters refused", vorn::IDD_RANDOM, 4, "4", "1a2", 12},
        {"above the int range", vorn::IDD_RANDOM, 4, "4", "2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        const INT_PTR result = Run(c.dialog, c.handed, {Expect(c.shown), Type(c.typed), Ok()});
        EXPECT_EQ(static_cast<int>(result), c.expected) << c.what;
        // Steps still queued would mean that the dialog closed too early, and they would spill
        // into the next case.
        EXPECT_EQ(host.pendingSteps(), 0u) << c.what;
    }
}

TEST_F(OptionDialogs, AnEmptiedFieldGivesZero)
{
    for (unsigned dialog : {vorn::IDD_UNITS, vorn::IDD_RANDOM}) {
        // Starts from 30, so a zero cannot be mistaken for the number handed in or for a default.
        const INT_PTR result =
            Run(dialog, 30, {[] { SetDlgItemTextA(OptHwnd, vorn::IDC_NUMBER, ""); }, Ok()});
        EXPECT_EQ(result, 0) << dialog;
    }
}

TEST_F(OptionDialogs, TheWheelStepsByOneButNeverWritesBelowTheFloor)
{
    struct WheelCase {
        const char* what;
        unsigned dialog;
        int handed;
        int delta;
        const char* after;
    };
    // Deltas of 120 and 239 step up; -120, 60 and 240 step down. The new number is written only if
    // it reaches the floor, 20 for units and 4 for segments: 10 + 1 = 11 is dropped and the field
    // stays at 10, while 19 + 1 = 20 is written.
    const WheelCase cases[] = {
        {"unit at the floor, backward", vorn::IDD_UNITS, 20, -120, "20"},
        {"unit above the floor, backward", vorn::IDD_UNITS, 21, -120, "20"},
        {"unit forward", vorn::IDD_UNITS, 50, 120, "51"},
        {"unit 10 forward stays below the floor", vorn::IDD_UNITS, 10, 120, "10"},
        {"unit 19 forward reaches the floor", vorn::IDD_UNITS, 19, 120, "20"},
        {"a fast turn of 240 counts as backward", vorn::IDD_UNITS, 30, 240, "29"},
        {"a delta under one notch counts as backward", vorn::IDD_UNITS, 30, 60, "29"},
        {"239 is still one notch forward", vorn::IDD_UNITS, 30, 239, "31"},
        {"segments at the floor, backward", vorn::IDD_RANDOM, 4, -120, "4"},
        {"segments forward", vorn::IDD_RANDOM, 4, 120, "5"},
        {"segments 3 forward reaches the floor", vorn::IDD_RANDOM, 3, 120, "4"},
    };
    for (const auto& c : cases) {
        const INT_PTR result = Run(c.dialog, c.handed, {Wheel(c.delta), Expect(c.after), Ok()});
        // Comparing as text lets one expected string check both the field and the value the dialog
        // returns.
        EXPECT_EQ(std::to_string(result), c.after) << c.what;
    }
}

TEST_F(OptionDialogs, TheWheelLeavesTheHighestNumberAlone)
{
    const INT_PTR result = Run(vorn::IDD_UNITS, 4,
                               {[] { SetDlgItemTextA(OptHwnd, vorn::IDC_NUMBER, "2147483647"); },
                                Wheel(120), Expect("2147483647"), Ok()});
    EXPECT_EQ(result, 2147483647);
}

TEST_F(OptionDialogs, EnterAndEscapeDoNotClose)
{
    for (unsigned dialog : {vorn::IDD_UNITS, vorn::IDD_RANDOM}) {
        const INT_PTR result =
            Run(dialog, 33,
                {[this] {
                     // Neither key may end the dialog. The 8 typed afterwards must come back in
                     // place of 33, which shows that it still takes input.
                     host.key(VK_RETURN, 0, Edit());
                     host.key(VK_ESCAPE, 0, Edit());
                 },
                 [] { EXPECT_TRUE(IsWindowVisible(OptHwnd)); }, Type("8"), Ok()});
        EXPECT_EQ(result, 8) << dialog;
    }
}

TEST_F(OptionDialogs, TheCloseBoxKeepsTheUnitAndMakesNoRandomLoop)
{
    // The typed 99 is discarded in both dialogs: the unit falls back to the 45 handed in, while
    // the segment count becomes 0 and not the 4 handed in.
    EXPECT_EQ(Run(vorn::IDD_UNITS, 45, {Type("99"), CloseBox()}), 45);
    EXPECT_EQ(Run(vorn::IDD_RANDOM, 4, {Type("99"), CloseBox()}), 0);
}

TEST_F(OptionDialogs, OpenAtTheMouseCursorWithTheirOwnSizes)
{
    // Set before either dialog opens, since the opening position is taken from the cursor.
    host.setCursorPos({321, 123});
    struct Size {
        unsigned dialog;
        int width;
        int height;
    };
    for (const Size s : {Size{vorn::IDD_UNITS, 155, 110}, Size{vorn::IDD_RANDOM, 170, 70}}) {
        // The checks run as a step because the window is gone once Run returns. The result itself
        // does not matter here.
        Run(s.dialog, 20,
            {[&] {
                 RECT r{};
                 GetWindowRect(OptHwnd, &r);
                 EXPECT_EQ(r.left, 321);
                 EXPECT_EQ(r.top, 123);
                 EXPECT_EQ(r.right - r.left, s.width);
                 EXPECT_EQ(r.bottom - r.top, s.height);
                 EXPECT_EQ(GetFocus(), Edit());
             },
             Ok()});
    }
}

// ---------------------------------------------------------------- status bar

class StatusBar : public HeadlessApp {};

TEST_F(StatusBar, PartsAreEqualAcrossTheClientWidth)
{
    struct PartCase {
        int width;
        int parts;
        std::vector<int> edges;
    };
    // The width is divided first, rounding down, and each edge is a multiple of that part width.
    // For 10 pixels in 4 parts, 10 / 4 = 2 gives edges 2, 4, 6 and 8, and the last 2 pixels belong
    // to no part. A width of 301 likewise leaves one pixel over.
    const PartCase cases[] = {
        {301, 3, {100, 200, 300}},
        {300, 3, {100, 200, 300}},
        {10, 4, {2, 4, 6, 8}},
        {0, 3, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        HWND parent = CreateWindowExA(0, "STATIC", "doc", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                      nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        HWND status = CreateStatusBar(parent, 0, nullptr);
        ASSERT_NE(status, nullptr);
        // The client area alone is what counts, whatever frame the parent has.
        RECT client{};
        GetClientRect(parent, &client);
        RECT outer{};
        GetWindowRect(parent, &outer);
        // MoveWindow takes the outer size, so the frame's thickness, outer minus client, is added
        // to get a client area exactly as wide as the case asks. This must precede StatusPart,
        // which divides the width it finds when called.
        MoveWindow(parent, 0, 0, c.width + (outer.right - outer.left) - client.right,
                   40 + (outer.bottom - outer.top) - client.bottom, FALSE);
        StatusPart(parent, status, c.parts);
        // One slot more than needed, filled with -1. The message returns the number of parts, so
        // that count is checked first and the spare slot is cut off before the edges are compared.
        std::vector<int> edges(static_cast<std::size_t>(c.parts) + 1, -1);
        const LRESULT count =
            SendMessageA(status, SB_GETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
        EXPECT_EQ(count, c.parts) << c.width;
        edges.resize(static_cast<std::size_t>(c.parts));
        EXPECT_EQ(edges, c.edges) << c.width;
        // Takes the status bar with it, as a child window is destroyed along with its parent.
        DestroyWindow(parent);
    }
}

TEST_F(StatusBar, IsAVisibleChildStatusBarWithItsId)
{
    HWND parent = CreateWindowExA(0, "STATIC", "doc", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    HWND status = CreateStatusBar(parent, 7, nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(GetParent(status), parent);
    EXPECT_TRUE(IsWindowVisible(status));
    EXPECT_EQ(GetDlgCtrlID(status), 7);
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLongA(status, GWL_STYLE)) & SBARS_SIZEGRIP);
    StatusPart(parent, status, 0);  // nothing to divide: no effect, no crash
}

// ---------------------------------------------------------------- file dialogs

class FileDialogs : public HeadlessApp {};

TEST_F(FileDialogs, CancelledDialogsShowTheirBoxAndGiveNothing)
{
    AnswerBoxes();
    host.setFileDialogResponder([](const vorn::platform::FileDialogRequest&) {
        return vorn::platform::FileDialogAnswer{};  // cancelled
    });
    // Both start as null so that the checks below can tell that a cancelled dialog left them
    // untouched.
    char* path = nullptr;
    char* title = nullptr;
    // Clears any code left by earlier calls, because the boxes print the last error.
    SetLastError(0);
    EXPECT_FALSE(GetOpenPath(nullptr, path, title));
    EXPECT_FALSE(GetSavePath(nullptr, path, title));
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(title, nullptr);
    ASSERT_EQ(host.boxes().size(), 2u);
    EXPECT_EQ(host.boxes()[0].text.rfind("GetOpenFileName Faild ", 0), 0u);
    EXPECT_EQ(host.boxes()[1].text.rfind("GetSaveFileName Faild ", 0), 0u);
    for (const auto& box : host.boxes()) {
        EXPECT_EQ(box.caption, "Erreur");
        EXPECT_EQ(box.type, MB_OK);
        // The last-error code follows the text's trailing blank.
        const std::string code = box.text.substr(std::string("GetOpenFileName Faild ").size());
        // The open and save texts have the same length before the code, so one prefix length cuts
        // both. The emptiness check is needed because the digit search below also succeeds on an
        // empty string.
        ASSERT_FALSE(code.empty());
        EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << box.text;
    }
}

TEST_F(FileDialogs, FilterFlagsAndTheChosenPath)
{
    // One responder serves both dialogs and tells them apart by the save flag. The paths hold
    // blanks and accented letters, which must come through unchanged.
    host.setFileDialogResponder([](const vorn::platform::FileDialogRequest& r) {
        vorn::platform::FileDialogAnswer a;
        a.chosen = true;
        a.path = r.save ? "/tmp/dossier avec espaces/abc.qv" : "/tmp/x/été.qv";
        return a;
    });
    char* path = nullptr;
    char* title = nullptr;
    ASSERT_TRUE(GetOpenPath(nullptr, path, title));
    EXPECT_STREQ(path, "/tmp/x/été.qv");
    // The title is the last component of the path, with its ending kept.
    EXPECT_STREQ(title, "été.qv");
    ASSERT_TRUE(GetSavePath(nullptr, path, title));
    EXPECT_STREQ(path, "/tmp/dossier avec espaces/abc.qv");
    EXPECT_STREQ(title, "abc.qv");
    // Stops here if a request is absent, since the two references below index the list in calling
    // order, open first.
    ASSERT_EQ(host.fileDialogs().size(), 2u);
    const auto& open = host.fileDialogs()[0];
    const auto& save = host.fileDialogs()[1];
    EXPECT_FALSE(open.save);
    EXPECT_TRUE(save.save);
    for (const auto* r : {&open, &save}) {
        EXPECT_EQ(r->filterDescription, "Fichier QVorn");
        EXPECT_EQ(r->filterPattern, "*.qv");
    }
    // Opening demands an existing file, while saving asks before it replaces one and supplies the
    // ending for a name typed without it.
    EXPECT_TRUE(open.fileMustExist);
    EXPECT_FALSE(open.overwritePrompt);
    EXPECT_TRUE(save.overwritePrompt);
    EXPECT_EQ(save.defaultExtension, "qv");
    EXPECT_TRUE(host.boxes().empty());
}

}  // namespace
