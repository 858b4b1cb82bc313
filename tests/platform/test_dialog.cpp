// Modal dialogs from registered templates, driven by a scripted user: typed
// digits (letters refused by ES_NUMBER), the wheel over a subclassed edit
// field, Enter and Escape arriving as IDOK / IDCANCEL without closing, Tab,
// the close box, the OK button, EndDialog's result; and the dialog-item
// helpers.
#include "platform/core/controls.h"
#include "platform/core/dialog.h"
#include "platform/resources.h"
#include "test_dialog_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorn::platform;
using namespace vorn::test;

namespace {

// Drives modal dialogs from inside their own message loop. A test queues its steps with
// host.script and then starts the dialog, which returns only once it has ended; one step sends
// input and a later one looks at the effect. unitsProc and wheelEdit are plain functions, so they
// share their records with the test through g_seen, which the fixture sets before the dialog
// starts. The second fixture needs no dialog: it tests the item helpers on an edit field whose
// parent is a plain STATIC window.
constexpr int kEdit = 1;
// Differs from IDOK, so the IDOK that Enter sends is recorded by unitsProc without ending the
// dialog. IDOK is 1, the same number as kEdit; only the notification code tells the two apart in
// the list.
constexpr int kOk = 4;
// Apart from the -1 of a failed DialogBoxParamA and from the numbers the tests leave in the field.
constexpr INT_PTR kClosedByBox = -7;

// Positions and sizes are in dialog units, not pixels. The controls are listed in tab order: the
// edit field is the first tab stop, the OK button the next.
DialogTemplate unitsTemplate()
{
    DialogTemplate t;
    t.caption = "Units";
    t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
    t.exStyle = WS_EX_TOOLWINDOW;
    t.cx = 75;
    t.cy = 45;
    t.controls = {
        {"STATIC", "Units", 0, 5, 5, 20, 10, SS_LEFT | WS_GROUP, 0},
        {"EDIT", "", kEdit, 25, 4, 20, 12, WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, 0},
        {"BUTTON", "OK", kOk, 25, 25, 25, 15, BS_PUSHBUTTON | WS_TABSTOP, 0},
    };
    return t;
}

// What the dialog procedure saw, and how it answers.
struct Seen {
    std::vector<std::pair<WORD, WORD>> commands;  // (id, notification)
    std::vector<int> wheel;
    HWND dialog = nullptr;
    UINT initial = 50;
};
Seen* g_seen = nullptr;
// The edit field's own procedure, stored when unitsProc puts wheelEdit in its place; wheelEdit
// passes on to it what it does not handle.
WNDPROC g_origEdit = nullptr;

LRESULT CALLBACK wheelEdit(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MOUSEWHEEL) {
        g_seen->wheel.push_back(GET_WHEEL_DELTA_WPARAM(wParam));
        // Each wheel message adds 1, whatever its delta or direction; the delta is only recorded.
        UINT v = GetDlgItemInt(GetParent(hwnd), kEdit, nullptr, FALSE);
        SetDlgItemInt(GetParent(hwnd), kEdit, v + 1, FALSE);
        return 1;
    }
    return CallWindowProcA(g_origEdit, hwnd, msg, wParam, lParam);
}

// Ends the dialog in two ways: the OK button returns the number in the field, WM_CLOSE returns
// kClosedByBox. Other commands, IDOK and IDCANCEL among them, are only recorded and reported as
// handled, so they leave the dialog open.
INT_PTR CALLBACK unitsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
        case WM_INITDIALOG:
            g_seen->dialog = dlg;
            SetDlgItemInt(dlg, kEdit, g_seen->initial, FALSE);
            g_origEdit = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
                GetDlgItem(dlg, kEdit), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(wheelEdit)));
            return TRUE;
        case WM_COMMAND:
            g_seen->commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
            if (LOWORD(wParam) == kOk) {
                EndDialog(dlg, static_cast<INT_PTR>(GetDlgItemInt(dlg, kEdit, nullptr, FALSE)));
            }
            return TRUE;
        case WM_CLOSE:
            EndDialog(dlg, kClosedByBox);
            return TRUE;
        default:
            return FALSE;
    }
}

class DialogTest : public ::testing::Test, public ScriptedTest {
protected:
    void SetUp() override
    {
        clearResources();
        registerDialog(700, unitsTemplate());
        g_seen = &seen;
        owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override
    {
        g_seen = nullptr;
        clearResources();
    }
    // Blocks until the dialog has ended, so the script steps must be queued before. Returns what
    // EndDialog was given, or -1 on failure.
    INT_PTR run() { return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(700), owner, unitsProc, 0); }
    HWND item(int id) { return GetDlgItem(seen.dialog, id); }
    std::string editText()
    {
        char buf[64] = {};
        GetDlgItemTextA(seen.dialog, kEdit, buf, sizeof buf);
        return buf;
    }
    bool sawCommand(WORD id, WORD code) const
    {
        for (const auto& c : seen.commands) {
            if (c.first == id && c.second == code) {
                return true;
            }
        }
        return false;
    }

    Seen seen;
    HWND owner = nullptr;
};

TEST_F(DialogTest, TypedDigitsReplaceTheShownNumberAndLettersAreRefused)
{
    host.script([&] {
        // TRUE from WM_INITDIALOG put the focus on the first tab stop.
        EXPECT_EQ(GetFocus(), item(kEdit));
        EXPECT_EQ(editText(), "50");
        // The shown 50 is selected: 5 replaces it, x is refused and 2 follows, which leaves 52.
        host.typeText("5x2");
    });
    // A step of its own: the loop has to deliver the typed keys before their effect on the text
    // can be checked.
    host.script([&] {
        EXPECT_EQ(editText(), "52");
        host.click(item(kOk), 2, 2);
    });
    EXPECT_EQ(run(), 52);
    EXPECT_TRUE(sawCommand(kEdit, EN_CHANGE));
    EXPECT_TRUE(sawCommand(kOk, BN_CLICKED));
    EXPECT_FALSE(IsWindow(seen.dialog));
}

TEST_F(DialogTest, EnterAndEscapeArriveAsCommandsWithoutClosing)
{
    host.script([&] {
        host.key(VK_RETURN, 0, item(kEdit));
        host.key(VK_ESCAPE, 0, item(kEdit));
    });
    host.script([&] {
        EXPECT_TRUE(IsWindowVisible(seen.dialog));
        EXPECT_TRUE(sawCommand(IDOK, 0));
        EXPECT_TRUE(sawCommand(IDCANCEL, 0));
        EXPECT_EQ(editText(), "50");    // neither key typed anything
        hostCloseRequest(seen.dialog);  // the close box
    });
    EXPECT_EQ(run(), kClosedByBox);
}

TEST_F(DialogTest, WheelReachesTheSubclassedEditAndSpaceOnTheFocusedButtonClicks)
{
    host.script([&] {
        host.wheel(item(kEdit), 120);
        host.wheel(item(kEdit), 120);
    });
    host.script([&] {
        EXPECT_EQ(editText(), "52");
        host.key(VK_TAB, 0, item(kEdit));  // to the OK button
    });
    host.script([&] {
        EXPECT_EQ(GetFocus(), item(kOk));
        // The dialog given the focus hands it back to the control that had it.
        SetFocus(seen.dialog);
        EXPECT_EQ(GetFocus(), item(kOk));
        host.key(VK_SPACE, 0, item(kOk));
    });
    EXPECT_EQ(run(), 52);
    EXPECT_EQ(seen.wheel, (std::vector<int>{120, 120}));
}

TEST_F(DialogTest, BackspaceAndAnEmptiedFieldGiveZero)
{
    host.script([&] {
        SendMessageA(item(kEdit), EM_SETSEL, static_cast<WPARAM>(-1), 0);  // keep the caret at 0
        // The 50 is selected when the dialog opens, and one Backspace would take it whole. With
        // the caret behind the second digit the keys erase one character at a time: 50, 5, empty.
        SendMessageA(item(kEdit), EM_SETSEL, 2, 2);
        host.key(VK_BACK, 0, item(kEdit));
        host.key(VK_BACK, 0, item(kEdit));
        host.key(VK_BACK, 0, item(kEdit));  // nothing left to erase
    });
    host.script([&] {
        EXPECT_EQ(editText(), "");
        // Starts as TRUE, so the FALSE must come from the call. It tells an empty field from a
        // typed 0.
        BOOL ok = TRUE;
        EXPECT_EQ(GetDlgItemInt(seen.dialog, kEdit, &ok, FALSE), 0u);
        EXPECT_FALSE(ok);
        host.click(item(kOk), 2, 2);
    });
    EXPECT_EQ(run(), 0);
}

TEST_F(DialogTest, TemplateUnitsBecomePixelsFromTheFontMetrics)
{
    // Fixed metrics of 8 x 16 pixels give base units of 8 and 16.
    host.script([&] {
        RECT r{};
        GetWindowRect(seen.dialog, &r);
        // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
        // height: 75 x 45 units become 150 x 90 pixels, and the field's 20 x 12 become 40 x 24.
        EXPECT_EQ(r.right - r.left, 75 * 8 / 4);
        EXPECT_EQ(r.bottom - r.top, 45 * 16 / 8);
        GetClientRect(item(kEdit), &r);
        EXPECT_EQ(r.right, 20 * 8 / 4);
        EXPECT_EQ(r.bottom, 12 * 16 / 8);
        Window* w = findWindow(seen.dialog);
        // A failed ASSERT leaves only this lambda. The click below is then skipped, and the loop
        // ends with -1 when the input runs out.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->exStyle & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
        EXPECT_EQ(w->title, "Units");
        EXPECT_EQ(dialogControls(seen.dialog),
                  (std::vector<HWND>{item(0), item(kEdit), item(kOk)}));
        host.click(item(kOk), 2, 2);
    });
    EXPECT_EQ(run(), 50);
}

TEST_F(DialogTest, InputToTheOwnerIsBlockedWhileTheDialogRuns)
{
    host.script([&] {
        EXPECT_FALSE(postInput(owner, WM_LBUTTONDOWN, 0, 0, 0));
        EXPECT_TRUE(postInput(item(kEdit), WM_CHAR, '7', 0, 0));
        host.click(item(kOk), 2, 2);
    });
    EXPECT_EQ(run(), 7);  // the shown 50 was selected: the 7 replaced it
    EXPECT_TRUE(postInput(owner, WM_LBUTTONDOWN, 0, 0, 0));
}

TEST_F(DialogTest, FailuresReturnMinusOneAndNeverHang)
{
    SetLastError(0);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), owner, unitsProc, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // A dead owner.
    HWND dead = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(dead);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(700), dead, unitsProc, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // A template naming a class that does not exist: nothing is left behind.
    DialogTemplate broken = unitsTemplate();
    // Last in the list, so the dialog and its other controls may exist by the time this one fails.
    // The window count taken below shows that none of them stays.
    broken.controls.push_back({"NoSuchClass", "", 9, 0, 0, 10, 10, 0, 0});
    broken.cx = 1 << 30;  // absurd sizes are clamped, not overflowed
    registerDialog("Broken", broken);
    const std::size_t before = windowList().size();
    EXPECT_EQ(DialogBoxParamA(nullptr, "broken", owner, unitsProc, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    EXPECT_EQ(windowList().size(), before);
    // Nobody answers: the loop ends when the host has no more input.
    EXPECT_EQ(run(), -1);
    EXPECT_FALSE(IsWindow(seen.dialog));
    EXPECT_FALSE(EndDialog(owner, 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(DialogTest, DefaultProcessingLeavesTheDialogOpen)
{
    // A procedure that handles nothing: the close box turns into IDCANCEL,
    // which closes nothing; the script then ends the dialog itself.
    registerDialog("Plain", unitsTemplate());
    host.script([&] {
        // This dialog's procedure stores no handle in seen, so the dialog is found as the parent
        // of the control that has the keyboard.
        HWND dlg = GetParent(keyboardTarget());
        ASSERT_TRUE(isDialogWindow(dlg));
        hostCloseRequest(dlg);
        host.key(VK_ESCAPE);
    });
    host.script([&] {
        HWND dlg = GetParent(keyboardTarget());
        ASSERT_TRUE(isDialogWindow(dlg));
        EXPECT_TRUE(IsWindowVisible(dlg));
        EndDialog(dlg, 3);
    });
    // TRUE for WM_INITDIALOG keeps the default focus, which the steps above need to find the
    // dialog; the other messages go to the default processing.
    auto none = [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR { return msg == WM_INITDIALOG; };
    EXPECT_EQ(DialogBoxParamA(nullptr, "plain", owner, none, 0), 3);
}

// ---------------------------------------------------------------- items

class DialogItems : public ::testing::Test, public ScriptedTest {
protected:
    void SetUp() override
    {
        parent = CreateWindowExA(0, "STATIC", "", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
        edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 100, 20,
                               parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
    }
    HWND parent = nullptr;
    HWND edit = nullptr;
};

TEST_F(DialogItems, GetDlgItemIntReadsWholeNumbersOnly)
{
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    };
    // Surrounding spaces are fine and a minus counts only when signed; other characters make the
    // whole text invalid. The limits follow the sign: 4294967295 is the largest unsigned value,
    // 2147483648 is one too many when signed, and -2147483648 comes back as the bit pattern
    // 0x80000000.
    const Case cases[] = {
        {"", FALSE, 0, FALSE},
        {"abc", FALSE, 0, FALSE},
        {"12x", FALSE, 0, FALSE},
        {"12", FALSE, 12, TRUE},
        {" 7 ", FALSE, 7, TRUE},
        {"-3", FALSE, 0, FALSE},
        {"-3", TRUE, static_cast<UINT>(-3), TRUE},
        {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE},
        {"2147483648", FALSE, 2147483648u, TRUE},
        {"2147483648", TRUE, 0, FALSE},
        {"-2147483648", TRUE, 0x80000000u, TRUE},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetDlgItemTextA(parent, 7, c.text));
        // Neither TRUE nor FALSE, so a flag the call did not write would show.
        BOOL translated = 2;
        EXPECT_EQ(GetDlgItemInt(parent, 7, &translated, c.isSigned), c.value) << c.text;
        EXPECT_EQ(translated, c.translated) << c.text;
    }
}

TEST_F(DialogItems, SetDlgItemIntAndTextRoundTrip)
{
    EXPECT_TRUE(SetDlgItemInt(parent, 7, static_cast<UINT>(-5), TRUE));
    char buf[16];
    EXPECT_EQ(GetDlgItemTextA(parent, 7, buf, sizeof buf), 2u);
    EXPECT_STREQ(buf, "-5");
    // The same bits read as unsigned: 4294967296 - 5 = 4294967291.
    EXPECT_TRUE(SetDlgItemInt(parent, 7, static_cast<UINT>(-5), FALSE));
    GetDlgItemTextA(parent, 7, buf, sizeof buf);
    EXPECT_STREQ(buf, "4294967291");
    // A small buffer gets a cut, terminated copy.
    char small[4];
    // Three characters and the NUL fill the four bytes. The field itself keeps its ten characters,
    // as the length below shows.
    EXPECT_EQ(GetDlgItemTextA(parent, 7, small, sizeof small), 3u);
    EXPECT_STREQ(small, "429");
    EXPECT_EQ(SendDlgItemMessageA(parent, 7, WM_GETTEXTLENGTH, 0, 0), 10);
    // Unknown ids.
    EXPECT_EQ(GetDlgItemTextA(parent, 99, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_FALSE(SetDlgItemTextA(parent, 99, "x"));
    EXPECT_EQ(SendDlgItemMessageA(parent, 99, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(DialogItems, NumberFieldsTakeDigitsOnlyFromTyping)
{
    HWND number =
        CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_NUMBER | ES_AUTOHSCROLL, 0, 30,
                        100, 20, parent, reinterpret_cast<HMENU>(8), nullptr, nullptr);
    for (char c : std::string("1a-2 3")) {
        SendMessageA(number, WM_CHAR, static_cast<unsigned char>(c), 0);
    }
    EditState st;
    ASSERT_TRUE(editState(number, st));
    // The a, the minus and the space are refused one at a time; the digits around them stay.
    EXPECT_EQ(st.text, "123");
    EXPECT_TRUE(st.numbersOnly);
    // The host's mirror is held to the same rule.
    EXPECT_FALSE(hostEditTextChanged(number, "12a"));
    EXPECT_TRUE(hostEditTextChanged(number, "77"));
    EXPECT_EQ(GetDlgItemInt(parent, 8, nullptr, FALSE), 77u);
    // A field without ES_AUTOHSCROLL stops where its box ends (100 px, 8 px a character).
    HWND narrow = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 60, 100, 20, parent,
                                  reinterpret_cast<HMENU>(9), nullptr, nullptr);
    for (int i = 0; i < 20; ++i) {
        SendMessageA(narrow, WM_CHAR, 'w', 0);
    }
    // 100 / 8 = 12.5, so 12 characters fit and the other 8 are refused.
    EXPECT_EQ(GetWindowTextLengthA(narrow), 12);
}

}  // namespace
