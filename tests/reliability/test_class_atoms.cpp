// A process that starts the editor again and again (the fuzz targets, long
// test programs) registers and unregisters its window classes each time:
// the atom range must not run out while few classes are alive.
#include "platform/headless/HeadlessHost.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <set>

namespace {

LRESULT CALLBACK Plain(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST(ClassAtoms, RegisteringAfterUnregisteringNeverRunsOut)
{
    vorn::platform::headless::ScopedHeadlessHost scoped;
    WNDCLASSA wc{};
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = "Atom Test Keeper";
    const ATOM keeper = RegisterClassA(&wc);
    ASSERT_NE(keeper, 0);
    wc.lpszClassName = "Atom Test Class";
    // More registrations than the atom range holds.
    for (int i = 0; i < 0x4000 + 100; ++i) {
        const ATOM atom = RegisterClassA(&wc);
        ASSERT_NE(atom, 0) << "registration " << i << ", error " << GetLastError();
        ASSERT_NE(atom, keeper) << "a live class's atom handed out again";
        ASSERT_TRUE(UnregisterClassA("Atom Test Class", nullptr));
    }
    // Live classes still get distinct atoms, and windows can be made of them.
    std::set<ATOM> atoms{keeper};
    for (const char* name : {"Atom Test A", "Atom Test B", "Atom Test C"}) {
        wc.lpszClassName = name;
        const ATOM atom = RegisterClassA(&wc);
        ASSERT_NE(atom, 0);
        EXPECT_TRUE(atoms.insert(atom).second) << name;
        HWND w = CreateWindowExA(0, name, "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(w, nullptr) << name;
        DestroyWindow(w);
    }
}

}  // namespace
