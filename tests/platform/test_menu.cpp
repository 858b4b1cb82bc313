// Menus: loading from the registry, check and grey state by command and by
// position, rewritten items, GetMenuItemInfo with the older record size,
// destruction, the menu bar of a window and what the host is told.
#include "platform/core/menu.h"
#include "platform/resources.h"
#include "test_dialog_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vorn::platform;
using namespace vorn::test;

namespace {

// Builds a bar whose layout the tests rely on by number: popup 2 is "Carré", which holds 121 at
// position 0, a separator at 1, 122 at 2 and 123 at 3. Separators take up a position, so adding or
// moving an entry here shifts the positions and the count of 4 that the tests expect.
MenuTemplate childMenu()
{
    using T = MenuItemTemplate;
    MenuTemplate m;
    m.items = {
        T::popup("Fichier", {T::item(101, "Nouveau"), T::separator(), T::item(109, "Quitter")}),
        T::popup("Lignes", {T::item(111, "Ajouter\t(F2/A)"), T::item(114, "Cacher\t(C)")}),
        T::popup("Carré", {T::item(121, "Afficher\t(F5)"), T::separator(),
                           T::item(122, "Suivant\t(F3)"), T::item(123, "Bloquer\t(F6)")}),
    };
    return m;
}

class Menus : public ::testing::Test, public ScriptedTest {
protected:
    void SetUp() override
    {
        // The registry outlives a single test, so it is emptied before registering and again in
        // TearDown; a template left behind could otherwise answer the lookup.
        clearResources();
        registerMenu("MENUFRAMECHILD", childMenu());
        // The name differs in case from the registered one, so every test here also depends on the
        // lookup ignoring case.
        bar = LoadMenuA(nullptr, "MenuFrameChild");
        ASSERT_NE(bar, nullptr);
        carre = GetSubMenu(bar, 2);
        ASSERT_NE(carre, nullptr);
    }
    void TearDown() override { clearResources(); }
    // Reads a text by position or by command id, as flags says. The buffer holds 63 bytes and a
    // terminator, well above the longest text in the template.
    std::string text(HMENU m, UINT item, UINT flags)
    {
        char buf[64];
        GetMenuStringA(m, item, buf, sizeof buf, flags);
        return buf;
    }
    HMENU bar = nullptr;
    HMENU carre = nullptr;
};

TEST_F(Menus, LoadedTreeMatchesTheTemplate)
{
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(GetMenuItemCount(carre), 4);
    EXPECT_EQ(GetMenuItemID(carre, 0), 121u);
    EXPECT_EQ(GetMenuItemID(carre, 1), 0u);                   // separator
    EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1));  // popup
    EXPECT_EQ(text(carre, 2, MF_BYPOSITION), "Suivant\t(F3)");
    EXPECT_EQ(text(bar, 114, MF_BYCOMMAND), "Cacher\t(C)");  // found inside a popup
    EXPECT_EQ(GetMenuState(carre, 1, MF_BYPOSITION), MF_SEPARATOR);
    // For a popup the state carries the number of entries in its high byte: four entries,
    // separator included, give 4 << 8 = 0x400 beside the MF_POPUP flag.
    EXPECT_EQ(GetMenuState(bar, 2, MF_BYPOSITION), MF_POPUP | (4u << 8));
    EXPECT_EQ(GetSubMenu(carre, 0), nullptr);

    // Cleared first, so that the code read below can only come from the failed load.
    SetLastError(0);
    EXPECT_EQ(LoadMenuA(nullptr, "NoSuchMenu"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(Menus, CheckByCommandAndByPositionReturnsThePreviousState)
{
    // The return value is the state before the call, so the first check reports unchecked and the
    // following uncheck reports checked. Item 114 sits in the "Lignes" popup, yet the call goes
    // through the bar.
    EXPECT_EQ(CheckMenuItem(bar, 114, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(bar, 114, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(carre, 3, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
    // Position 3 of the sub-menu and command 123 seen from the bar are the same item, so a change
    // made one way must show the other way.
    EXPECT_EQ(GetMenuState(bar, 123, MF_BYCOMMAND), MF_CHECKED);
    // A missing item gives -1, because 0 already means "was unchecked".
    EXPECT_EQ(CheckMenuItem(bar, 999, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(CheckMenuItem(carre, 9, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(EnableMenuItem(bar, 122, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(carre, 2, MF_BYPOSITION), MF_GRAYED);
    // The return type is BOOL, but the value is the previous state flags and not a success flag.
    EXPECT_EQ(EnableMenuItem(bar, 122, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
}

TEST_F(Menus, ItemInfoWithTheOlderRecordSize)
{
    CheckMenuItem(bar, 121, MF_BYCOMMAND | MF_CHECKED);
    struct Case {
        UINT cbSize;
        BOOL ok;
    };
    // Both known record sizes must be accepted and any other refused; 0 stands for a caller that
    // forgot to fill in cbSize.
    for (const Case& c :
         {Case{MENUITEMINFO_SIZE_VERSION_400, TRUE},
          Case{static_cast<UINT>(sizeof(MENUITEMINFOA)), TRUE}, Case{0, FALSE}, Case{48, FALSE}}) {
        MENUITEMINFOA info{};
        info.cbSize = c.cbSize;
        info.fMask = MIIM_STATE;
        // Reset on each round: the refusal of size 0 leaves ERROR_INVALID_PARAMETER behind, which
        // would let the check for size 48 pass without the call setting anything.
        SetLastError(0);
        EXPECT_EQ(GetMenuItemInfoA(bar, 121, FALSE, &info), c.ok) << c.cbSize;
        if (c.ok) {
            EXPECT_EQ(info.fState & MFS_CHECKED, MFS_CHECKED);
        } else {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        }
    }
    MENUITEMINFOA info{};
    info.cbSize = MENUITEMINFO_SIZE_VERSION_400;
    info.fMask = MIIM_STATE | MIIM_ID;
    // With TRUE the second argument is a position, so 2 means item 122, which the check on 121
    // above must not have touched.
    EXPECT_TRUE(GetMenuItemInfoA(carre, 2, TRUE, &info));
    EXPECT_EQ(info.wID, 122u);
    EXPECT_EQ(info.fState, MFS_UNCHECKED);
    // The text goes into a buffer of cch bytes, terminator included.
    char buf[8];
    // The filler shows how far the call writes: with cch 5 it stores "Suiv" and a terminator in
    // bytes 0 to 4, and byte 5 must still be '#'.
    std::memset(buf, '#', sizeof buf);
    info.fMask = MIIM_STRING;
    info.dwTypeData = buf;
    info.cch = 5;
    EXPECT_TRUE(GetMenuItemInfoA(carre, 2, TRUE, &info));
    EXPECT_STREQ(buf, "Suiv");
    // On return cch is the number of characters copied without the terminator, so 5 going in
    // becomes 4 coming out.
    EXPECT_EQ(info.cch, 4u);
    EXPECT_EQ(buf[5], '#');
    // A null buffer asks for the length only. The answer is the full 12 characters, whatever the
    // smaller cch left by the previous call.
    info.dwTypeData = nullptr;
    EXPECT_TRUE(GetMenuItemInfoA(carre, 2, TRUE, &info));
    EXPECT_EQ(info.cch, std::strlen("Suivant\t(F3)"));
    EXPECT_FALSE(GetMenuItemInfoA(bar, 777, FALSE, &info));
    EXPECT_EQ(GetLastError(), ERROR_MENU_ITEM_NOT_FOUND);
    EXPECT_FALSE(GetMenuItemInfoA(bar, 121, FALSE, nullptr));
}

TEST_F(Menus, ModifyRewritesTextStateAndId)
{
    ASSERT_TRUE(ModifyMenuA(carre, 0, MF_BYPOSITION | MF_STRING | MF_CHECKED | MF_GRAYED, 121,
                            "Afficher\t(F5/V)"));
    ASSERT_TRUE(ModifyMenuA(carre, 2, MF_BYPOSITION | MF_STRING | MF_GRAYED, 122, "Next\t(F3/S)"));
    // This rewrite also changes the id from 123 to 124, which works because the item is addressed
    // by position.
    ASSERT_TRUE(ModifyMenuA(carre, 3, MF_BYPOSITION | MF_STRING, 124, "Bloquer\t(F6/B)"));
    std::vector<MenuItemView> items = menuItems(carre);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "Afficher\t(F5/V)");
    EXPECT_TRUE(items[0].checked);
    EXPECT_TRUE(items[0].grayed);
    EXPECT_EQ(items[1].kind, MenuItemView::Kind::Separator);
    EXPECT_EQ(items[2].text, "Next\t(F3/S)");
    EXPECT_FALSE(items[2].checked);
    EXPECT_TRUE(items[2].grayed);
    EXPECT_EQ(items[3].id, 124u);
    EXPECT_FALSE(items[3].grayed);
    // A rewrite leaves the item unchecked unless MF_CHECKED is given again.
    ASSERT_TRUE(ModifyMenuA(carre, 0, MF_BYPOSITION | MF_STRING, 121, "Afficher\t(F5/V)"));
    // MF_UNCHECKED is 0 and the whole state is compared, so the greying given earlier must be gone
    // as well as the check.
    EXPECT_EQ(GetMenuState(carre, 0, MF_BYPOSITION), MF_UNCHECKED);
    EXPECT_FALSE(ModifyMenuA(carre, 9, MF_BYPOSITION | MF_STRING, 1, "x"));
    EXPECT_EQ(GetLastError(), ERROR_MENU_ITEM_NOT_FOUND);
}

TEST_F(Menus, BuiltByHandAndDeleted)
{
    HMENU popup = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuA(popup, MF_STRING, 1, "One"));
    ASSERT_TRUE(AppendMenuA(popup, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuA(popup, MF_STRING | MF_GRAYED, 2, "Two"));
    EXPECT_EQ(GetMenuItemCount(popup), 3);
    ASSERT_TRUE(DeleteMenu(popup, 1, MF_BYPOSITION));
    // Deleting the separator moved "Two" from position 1 + 1 down to 1; addressing it by id is
    // unaffected by that shift.
    ASSERT_TRUE(DeleteMenu(popup, 2, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(popup), 1);
    EXPECT_FALSE(DeleteMenu(popup, 5, MF_BYPOSITION));
    // A popup cannot be put inside itself.
    EXPECT_FALSE(AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "Self"));
    // A short buffer gets a terminated cut that never splits a character.
    ASSERT_TRUE(AppendMenuA(popup, MF_STRING, 3, "Carré"));
    // "Carré" takes six bytes in UTF-8, the last two for the final letter. Six bytes of buffer
    // leave room for five of text, which would cut that letter in half, so only four are copied.
    char small[6];
    EXPECT_EQ(GetMenuStringA(popup, 3, small, sizeof small, MF_BYCOMMAND), 4);
    EXPECT_STREQ(small, "Carr");
}

TEST_F(Menus, DestroyedHandlesFailWith1401)
{
    // Fetched while the bar is still alive, since destroying the bar takes its sub-menus with it
    // and their handles must then fail too.
    HMENU fichier = GetSubMenu(bar, 0);
    ASSERT_TRUE(DestroyMenu(bar));
    for (HMENU dead : {bar, carre, fichier}) {
        SetLastError(0);
        // -1 tells a dead handle from a live menu with no items, which would count 0.
        EXPECT_EQ(GetMenuItemCount(dead), -1);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
        EXPECT_FALSE(DestroyMenu(dead));
        EXPECT_EQ(CheckMenuItem(dead, 0, MF_BYPOSITION), static_cast<DWORD>(-1));
        EXPECT_FALSE(AppendMenuA(dead, MF_STRING, 1, "x"));
        EXPECT_FALSE(isMenu(dead));
    }
}

TEST_F(Menus, WindowBarsAndWhatTheHostIsTold)
{
    HWND frame = CreateWindowExA(0, "STATIC", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(SetMenu(frame, bar));
    EXPECT_EQ(GetMenu(frame), bar);
    EXPECT_EQ(menuBarOf(frame), bar);
    // Taken as a baseline, since creating the window and setting its bar may already have been
    // reported.
    int changes = host.menuBarChanges(frame);
    CheckMenuItem(carre, 121, MF_BYCOMMAND | MF_CHECKED);  // a sub-menu of the bar
    EXPECT_EQ(host.menuBarChanges(frame), changes + 1);
    ModifyMenuA(carre, 0, MF_BYPOSITION | MF_STRING, 121, "x");
    EXPECT_EQ(host.menuBarChanges(frame), changes + 2);
    DrawMenuBar(frame);
    EXPECT_EQ(host.menuBarChanges(frame), changes + 3);
    // This menu belongs to no window, so filling it must leave the frame's count alone.
    HMENU other = CreatePopupMenu();
    AppendMenuA(other, MF_STRING, 5, "Elsewhere");
    EXPECT_EQ(host.menuBarChanges(frame), changes + 3);

    // A child window has no menu bar; bad handles fail.
    HWND child =
        CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
    EXPECT_FALSE(SetMenu(child, other));
    EXPECT_FALSE(SetMenu(frame, reinterpret_cast<HMENU>(0x1234)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    // The refused SetMenu must leave the earlier bar in place.
    EXPECT_EQ(GetMenu(frame), bar);
    // The bar goes with its window.
    DestroyWindow(frame);
    EXPECT_FALSE(isMenu(bar));
}

// A window procedure is a plain function and cannot capture a local, so it reaches the running
// test's list through this pointer; null means record nothing.
std::vector<std::pair<UINT, WPARAM>>* g_seen = nullptr;

LRESULT CALLBACK recordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if ((msg == WM_COMMAND || msg == WM_SYSCOMMAND) && g_seen != nullptr) {
        g_seen->emplace_back(msg, wParam);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(Menus, ChoosingAnItemAndPressingTheBar)
{
    std::vector<std::pair<UINT, WPARAM>> seen;
    g_seen = &seen;
    WNDCLASSA wc{};
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = "MenuFrame";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND frame = CreateWindowExA(0, "MenuFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                 200, nullptr, bar, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    // Pressing the bar is sent at once, before any menu opens.
    EXPECT_TRUE(hostMenuBarPressed(frame));
    // Nothing has been pumped yet, so the entry can only be there if the message was sent and not
    // posted.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(WM_SYSCOMMAND, static_cast<WPARAM>(61589)));
    // A chosen item is posted as WM_COMMAND with the id and a zero high word.
    EXPECT_TRUE(hostMenuItemChosen(frame, 122));
    EnableMenuItem(bar, 121, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_FALSE(hostMenuItemChosen(frame, 121));  // greyed
    EXPECT_FALSE(hostMenuItemChosen(frame, 555));  // not in the bar
    // Delivers what was posted. Three choices were tried, but the greyed and the unknown one must
    // post nothing, so the list grows from one entry to two.
    host.pump();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], std::make_pair(WM_COMMAND, MAKEWPARAM(122, 0)));
    // The list is local to this test while the window has not been destroyed here, so a later
    // message must not find the pointer still set.
    g_seen = nullptr;
}

}  // namespace
