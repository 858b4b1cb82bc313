// The mouse in the window manager: the window under a point (children from
// the top of the z-order down, each inside its parent), the window that
// keeps the mouse while a button is held, and SetCapture with its
// WM_CAPTURECHANGED.
#include "tests/platform/headless_fixture.h"

namespace vorn::test {
namespace {

class Mouse : public HeadlessTest {
protected:
    // A 300 x 200 top-level window at the screen's corner (no margins) with:
    //   a  (20, 20)-(120, 100)
    //   b  (80, 60)-(180, 140), created after a: on top where they overlap
    //   g  (10, 10)-(40, 30) inside b, and n (90, 0)-(150, 30) inside b,
    //      reaching past b's right edge (which is at 100 in b's client)
    //   h  (200, 20)-(260, 80), hidden
    void SetUp() override
    {
        root = top("root", 0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
        a = child(root, 1, 20, 20, 100, 80);
        b = child(root, 2, 80, 60, 100, 80);
        g = child(b, 3, 10, 10, 30, 20);
        n = child(b, 4, 90, 0, 60, 30);
        h = child(root, 5, 200, 20, 60, 60, WS_CHILD);
        journal().clear();
    }

    // The window and client point of each WM_LBUTTONDOWN, in order.
    std::vector<std::pair<HWND, POINT>> presses()
    {
        std::vector<std::pair<HWND, POINT>> out;
        for (const Logged& l : journal()) {
            if (l.msg == WM_LBUTTONDOWN) {
                out.emplace_back(l.hwnd, POINT{GET_X_LPARAM(l.lParam), GET_Y_LPARAM(l.lParam)});
            }
        }
        return out;
    }

public:
    HWND root = nullptr, a = nullptr, b = nullptr, g = nullptr, n = nullptr, h = nullptr;
};

TEST_F(Mouse, ThePointNamesTheTopmostShownWindowInsideItsParents)
{
    struct Probe {
        const char* what;
        POINT at;
        HWND Mouse::*expected;
        POINT local;
    };
    const Probe probes[] = {
        {"a alone", {30, 30}, &Mouse::a, {10, 10}},
        {"where a and b overlap, b is on top", {100, 95}, &Mouse::b, {20, 35}},
        {"b's child", {95, 75}, &Mouse::g, {5, 5}},
        {"b's child that reaches past b, inside b", {175, 65}, &Mouse::n, {5, 5}},
        {"the same child past b's edge: not there", {185, 65}, &Mouse::root, {185, 65}},
        {"a hidden child: what is below it", {210, 30}, &Mouse::root, {210, 30}},
        {"no child", {5, 190}, &Mouse::root, {5, 190}},
        {"the bottom right corner is outside b", {180, 140}, &Mouse::root, {180, 140}},
    };
    for (const Probe& p : probes) {
        POINT local{};
        EXPECT_EQ(windowAtPoint(root, p.at, &local), this->*p.expected) << p.what;
        EXPECT_EQ(local.x, p.local.x) << p.what;
        EXPECT_EQ(local.y, p.local.y) << p.what;
    }
    // Raised above b, a takes the overlap; shown, h takes its place.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(windowAtPoint(root, POINT{100, 95}), a);
    ShowWindow(h, SW_SHOW);
    EXPECT_EQ(windowAtPoint(root, POINT{210, 30}), h);
    // Outside the root's client area nothing of it is there.
    EXPECT_EQ(windowAtPoint(root, POINT{400, 30}), root);
    EXPECT_EQ(windowAtPoint(nullptr, POINT{0, 0}), nullptr);
}

TEST_F(Mouse, AClickGoesToTheWindowUnderItInItsOwnCoordinates)
{
    EXPECT_EQ(host().clickAt(root, 95, 75), g);
    EXPECT_EQ(host().clickAt(root, 30, 30), a);
    host().pump();
    const auto got = presses();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, g);
    EXPECT_EQ(got[0].second.x, 5);
    EXPECT_EQ(got[0].second.y, 5);
    EXPECT_EQ(got[1].first, a);
    EXPECT_EQ(got[1].second.x, 10);
}

TEST_F(Mouse, ThePressKeepsTheMouseUntilTheButtonComesUp)
{
    EXPECT_EQ(host().mouseAt(root, WM_LBUTTONDOWN, 30, 30), a);
    // Dragged over b and released there: a hears both, in its coordinates.
    EXPECT_EQ(host().mouseAt(root, WM_MOUSEMOVE, 150, 100, KEY_LBUTTON), a);
    EXPECT_EQ(host().mouseAt(root, WM_LBUTTONUP, 150, 100), a);
    // The button is up: the next move is b's.
    EXPECT_EQ(host().mouseAt(root, WM_MOUSEMOVE, 150, 100), b);
    host().pump();
    const Logged* up = nullptr;
    for (const Logged& l : journal()) {
        if (l.msg == WM_LBUTTONUP) {
            up = &l;
        }
    }
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->hwnd, a);
    EXPECT_EQ(GET_X_LPARAM(up->lParam), 130);
    EXPECT_EQ(GET_Y_LPARAM(up->lParam), 80);
}

TEST_F(Mouse, TheCaptureTakesEveryMouseMessageAndHearsWhenItGoes)
{
    EXPECT_EQ(SetCapture(g), nullptr);
    EXPECT_EQ(GetCapture(), g);
    EXPECT_EQ(host().clickAt(root, 30, 30), g) << "over a, but g has the mouse";
    EXPECT_EQ(SetCapture(a), g);
    EXPECT_EQ(ReleaseCapture(), TRUE);
    EXPECT_EQ(GetCapture(), nullptr);
    host().pump();
    const auto got = presses();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, g);
    // (30, 30) in the root is (-60, -40) in g, whose client is at (90, 70).
    EXPECT_EQ(got[0].second.x, -60);
    EXPECT_EQ(got[0].second.y, -40);
    // Each window that lost the capture heard who took it, in order.
    std::vector<std::pair<HWND, LPARAM>> changes;
    for (const Logged& l : journal()) {
        if (l.msg == WM_CAPTURECHANGED) {
            changes.emplace_back(l.hwnd, l.lParam);
        }
    }
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].first, g);
    EXPECT_EQ(changes[0].second, reinterpret_cast<LPARAM>(a));
    EXPECT_EQ(changes[1].first, a);
    EXPECT_EQ(changes[1].second, 0);

    // A captured window that is destroyed leaves no capture behind.
    SetCapture(b);
    DestroyWindow(b);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(host().clickAt(root, 30, 30), a);
    EXPECT_EQ(SetCapture(b), nullptr) << "a dead window cannot take it";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Mouse, InputToADisabledOrBlockedWindowIsDropped)
{
    EnableWindow(a, FALSE);
    EXPECT_EQ(host().clickAt(root, 30, 30), nullptr);
    EnableWindow(a, TRUE);
    {
        ModalScope modal(b);
        EXPECT_EQ(host().clickAt(root, 30, 30), nullptr) << "a modal b blocks a";
        EXPECT_EQ(host().clickAt(root, 95, 75), g) << "and lets its own children through";
    }
    host().pump();
    EXPECT_EQ(presses().size(), 1u);
}

}  // namespace
}  // namespace vorn::test
