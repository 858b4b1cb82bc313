// Accelerator tables: modifiers matched exactly as each entry says, the
// WM_COMMAND they send, and the tables' handles.
#include "platform/core/accel.h"
#include "platform/resources.h"
#include "test_dialog_host.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vorn::platform;
using namespace vorn::test;

namespace {

// Feeds single key messages to TranslateAcceleratorA and reads the WM_COMMANDs that come out at a
// real window. The fixture registers this table as a resource, creates a frame whose procedure
// stores the wParam of each command, and loads the table by name. The key state is global: tests
// that set it by hand go back to 0 at their end. Three entries share the key S and differ only in
// their modifiers, so a wrong match shows as a wrong command number.
const std::vector<ACCEL> kTable = {
    {FVIRTKEY | FCONTROL, 'S', 103},
    {FVIRTKEY | FCONTROL | FSHIFT, 'S', 104},
    {FVIRTKEY, 'S', 122},
    {FVIRTKEY, VK_F3, 122},
    {FVIRTKEY, 'A', 111},
    {FVIRTKEY | FALT, 'X', 150},
};

// A window procedure has no access to the fixture, so it finds the running test's vector here.
// Null after TearDown, when commandProc records nothing.
std::vector<WPARAM>* g_commands = nullptr;

LRESULT CALLBACK commandProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && g_commands != nullptr) {
        g_commands->push_back(wParam);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class Accelerators : public ::testing::Test, public ScriptedTest {
protected:
    void SetUp() override
    {
        g_commands = &commands;
        clearResources();
        registerAccelerators("MENUACCELERATORS", kTable);
        WNDCLASSA wc{};
        wc.lpfnWndProc = commandProc;
        wc.lpszClassName = "AccelFrame";
        ASSERT_NE(RegisterClassA(&wc), 0);
        frame = CreateWindowExA(0, "AccelFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(frame, nullptr);
        // Asked for in another case than it was registered in: the load depends on names being
        // compared without case.
        table = LoadAcceleratorsA(nullptr, "MenuAccelerators");
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override
    {
        g_commands = nullptr;
        clearResources();
    }
    std::vector<WPARAM> commands;
    HWND frame = nullptr;
    HACCEL table = nullptr;
};

TEST_F(Accelerators, ModifiersMustBeExactlyAsTheEntrySays)
{
    struct Case {
        const char* what;
        UINT message;
        WPARAM key;
        KeyState keys;
        unsigned command;  // 0: nothing fires
    };
    // An entry fits only when no modifier is missing and none is extra. Ctrl+Alt+S fires nothing:
    // the Ctrl+S entry lacks FALT, and no entry has both.
    const Case cases[] = {
        {"S", WM_KEYDOWN, 'S', 0, 122},
        {"Shift+S", WM_KEYDOWN, 'S', KEY_SHIFT, 0},
        {"Ctrl+S", WM_KEYDOWN, 'S', KEY_CONTROL, 103},
        {"Ctrl+Shift+S", WM_KEYDOWN, 'S', KEY_CONTROL | KEY_SHIFT, 104},
        {"Alt+S", WM_SYSKEYDOWN, 'S', KEY_ALT, 0},
        {"Ctrl+Alt+S", WM_KEYDOWN, 'S', KEY_CONTROL | KEY_ALT, 0},
        {"Shift+A", WM_KEYDOWN, 'A', KEY_SHIFT, 0},
        {"A", WM_KEYDOWN, 'A', 0, 111},
        {"F3", WM_KEYDOWN, VK_F3, 0, 122},
        {"Ctrl+F3", WM_KEYDOWN, VK_F3, KEY_CONTROL, 0},
        {"Alt+X", WM_SYSKEYDOWN, 'X', KEY_ALT, 150},
        {"X", WM_KEYDOWN, 'X', 0, 0},
        {"S released", WM_KEYUP, 'S', 0, 0},
        {"character s", WM_CHAR, 's', 0, 0},
        {"B", WM_KEYDOWN, 'B', 0, 0},
    };
    for (const Case& c : cases) {
        commands.clear();
        MSG m{frame, c.message, c.key, 0, 0, {0, 0}};
        setCurrentKeyState(c.keys);
        const int translated = TranslateAcceleratorA(frame, table, &m);
        EXPECT_EQ(translated, c.command != 0 ? 1 : 0) << c.what;
        if (c.command != 0) {
            // The high word 1 marks a command that comes from an accelerator, so Ctrl+S gives 103
            // + 65536 = 65639.
            EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(c.command, 1)})) << c.what;
        } else {
            EXPECT_TRUE(commands.empty()) << c.what;
        }
    }
    setCurrentKeyState(0);
}

TEST_F(Accelerators, TheKeyStateIsTheOneRecordedWithTheMessage)
{
    // As in a message loop: the key posted with Ctrl+Shift, retrieved later.
    ASSERT_TRUE(host.key('S', KEY_CONTROL | KEY_SHIFT, frame));
    MSG m{};
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    ASSERT_EQ(m.message, WM_KEYDOWN);
    // No key state is set by hand here. If the one posted with the key were lost, the plain S
    // entry would send 122 in place of 104.
    EXPECT_EQ(TranslateAcceleratorA(frame, table, &m), 1);
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(104, 1)}));
}

TEST_F(Accelerators, CharacterEntriesMatchWmChar)
{
    // Without FVIRTKEY the key is a character code, so a WM_KEYDOWN with the same number must not
    // match.
    const ACCEL entry{0, 'q', 7};
    EXPECT_TRUE(accelMatches(entry, WM_CHAR, 'q', 0));
    EXPECT_FALSE(accelMatches(entry, WM_KEYDOWN, 'q', 0));
    EXPECT_FALSE(accelMatches(entry, WM_CHAR, 'q', KEY_ALT));
}

TEST_F(Accelerators, HandlesAndBadInput)
{
    SetLastError(0);
    EXPECT_EQ(LoadAcceleratorsA(nullptr, "Nothing"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(CreateAcceleratorTableA(nullptr, 3), nullptr);
    EXPECT_EQ(CreateAcceleratorTableA(kTable.data(), 0), nullptr);
    HACCEL own = CreateAcceleratorTableA(kTable.data(), 1);
    ASSERT_NE(own, nullptr);
    MSG m{frame, WM_KEYDOWN, 'S', 0, 0, {0, 0}};
    setCurrentKeyState(KEY_CONTROL);
    EXPECT_EQ(TranslateAcceleratorA(frame, own, &m), 1);
    EXPECT_TRUE(DestroyAcceleratorTable(own));
    EXPECT_FALSE(DestroyAcceleratorTable(own));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ACCEL_HANDLE);
    EXPECT_EQ(TranslateAcceleratorA(frame, own, &m), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ACCEL_HANDLE);
    EXPECT_EQ(TranslateAcceleratorA(frame, table, nullptr), 0);
    HWND dead = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(dead);
    // The message still holds Ctrl+S, which the table knows; the destroyed window alone makes this
    // fail.
    EXPECT_EQ(TranslateAcceleratorA(dead, table, &m), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    setCurrentKeyState(0);
    // One command in all, from the first translation with the test's own table: the failed calls
    // sent nothing.
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(103, 1)}));
}

}  // namespace
