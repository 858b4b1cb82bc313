// Plain child windows on the Qt host: they have no widget; the host draws
// them over their holder's picture in z-order, clipped to their parents, and
// the mouse reaches them through the layer's hit test. The same layouts run
// on the headless host give the same window under every probe point and the
// same picture, drawn here from its recorded paintings.
#include "platform/headless/HeadlessHost.h"
#include "platform/qt/QtWidgets.h"
#include "tests/platform_qt/QtTestSupport.h"

#include <QMouseEvent>
#include <map>
#include <string>
#include <vector>

namespace vorn::platform::qt::testing {
namespace {

using headless::HeadlessHost;
using headless::Painting;
using headless::ScopedHeadlessHost;

// ---------------------------------------------------------------- the layout

// The windows of one run by name, and back.
struct Names {
    std::map<std::string, HWND> byName;
    std::string of(HWND h) const
    {
        for (const auto& [name, hwnd] : byName) {
            if (hwnd == h) {
                return name;
            }
        }
        return h == nullptr ? "(none)" : "(unknown)";
    }
    HWND operator[](const std::string& name) const { return byName.at(name); }
};

// A child takes the focus when clicked, as a segment window does.
LRESULT CALLBACK clickFocusProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_LBUTTONDOWN) {
        SetFocus(hwnd);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

struct Seen {
    std::string window;
    int x = 0;
    int y = 0;
    std::string focus;
    bool operator==(const Seen&) const = default;
};

std::vector<std::pair<HWND, LPARAM>> g_presses;

LRESULT CALLBACK rootProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_LBUTTONDOWN) {
        g_presses.emplace_back(hwnd, lp);
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK probedChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_LBUTTONDOWN) {
        g_presses.emplace_back(hwnd, lp);
    }
    return clickFocusProc(hwnd, msg, wp, lp);
}

void registerClass(const char* name, WNDPROC proc, int color)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(color + 1));
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

// The root (300 x 200 client) and its children:
//   a (20, 20)-(120, 100); b (80, 60)-(180, 140) above it; in b, g (10, 10)-
//   (40, 30) and n (90, 0)-(150, 30), which reaches past b's right edge;
//   h (200, 20)-(260, 80), hidden.
Names buildLayout(HWND root)
{
    registerClass("ProbeChild", probedChildProc, COLOR_SCROLLBAR);
    Names names;
    names.byName["root"] = root;
    auto make = [&](const char* name, HWND parent, RECT r, bool shown) {
        names.byName[name] =
            CreateWindowExA(0, "ProbeChild", "", WS_CHILD | (shown ? WS_VISIBLE : 0), r.left, r.top,
                            r.right - r.left, r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    };
    make("a", root, RECT{20, 20, 120, 100}, true);
    make("b", root, RECT{80, 60, 180, 140}, true);
    make("g", names["b"], RECT{10, 10, 40, 30}, true);
    make("n", names["b"], RECT{90, 0, 150, 30}, true);
    make("h", root, RECT{200, 20, 260, 80}, false);
    return names;
}

// The changes between rounds of probes, the same on both hosts.
void change(const Names& w, int round)
{
    switch (round) {
        case 1:  // z-order
            SetWindowPos(w["a"], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            break;
        case 2:  // show and hide
            ShowWindow(w["h"], SW_SHOW);
            ShowWindow(w["b"], SW_HIDE);
            break;
        case 3:  // move, and back
            ShowWindow(w["b"], SW_SHOW);
            MoveWindow(w["a"], 150, 120, 100, 60, TRUE);
            break;
        case 4:  // capture: every click goes to n
            SetCapture(w["n"]);
            break;
        case 5:  // capture released, a destroyed
            ReleaseCapture();
            DestroyWindow(w["a"]);
            break;
        default:
            break;
    }
}

const POINT kProbes[] = {{30, 30},  {100, 95}, {95, 75},   {175, 65},  {185, 65},
                         {210, 30}, {5, 190},  {160, 130}, {200, 150}, {299, 199}};
constexpr int kRounds = 6;

Seen seenAfter(const Names& names, std::size_t before)
{
    Seen s;
    if (g_presses.size() > before) {
        const auto& [hwnd, lp] = g_presses.back();
        s.window = names.of(hwnd);
        s.x = GET_X_LPARAM(lp);
        s.y = GET_Y_LPARAM(lp);
    } else {
        s.window = "(nothing)";
    }
    s.focus = names.of(GetFocus());
    return s;
}

std::vector<Seen> probeHeadless()
{
    std::vector<Seen> seen;
    ScopedHeadlessHost scoped([](const std::string& what) { ADD_FAILURE() << what; });
    registerClass("ProbeRoot", rootProc, COLOR_WINDOW);
    HWND root = CreateWindowExA(0, "ProbeRoot", "root", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                200, nullptr, nullptr, nullptr, nullptr);
    const Names names = buildLayout(root);
    scoped->pump();
    g_presses.clear();
    for (int round = 0; round < kRounds; ++round) {
        change(names, round);
        scoped->pump();
        for (const POINT& p : kProbes) {
            const std::size_t before = g_presses.size();
            scoped->clickAt(root, p.x, p.y);
            scoped->pump();
            seen.push_back(seenAfter(names, before));
        }
    }
    return seen;
}

class QtPlainChildrenTest : public QtHostTest {
protected:
    void click(HWND holder, POINT p)
    {
        QWidget* w = host().clientFor(holder);
        ASSERT_NE(w, nullptr);
        const QPointF at(p.x, p.y);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
        pump();
    }
};

TEST_F(QtPlainChildrenTest, TheWindowUnderEachPointIsTheOneTheHeadlessHostNames)
{
    const std::vector<Seen> expected = probeHeadless();
    ASSERT_EQ(expected.size(), std::size(kProbes) * kRounds);

    HWND root = makeTopLevel(rootProc, 300, 200, "ProbeRootQt");
    ASSERT_NE(root, nullptr);
    const Names names = buildLayout(root);
    pump();
    for (const char* plain : {"a", "b", "g", "n", "h"}) {
        EXPECT_EQ(host().widgetFor(names[plain]), nullptr) << plain << " has no widget";
        EXPECT_EQ(host().holderOf(names[plain]), root) << plain;
    }
    g_presses.clear();
    std::size_t k = 0;
    for (int round = 0; round < kRounds; ++round) {
        change(names, round);
        pump();
        for (const POINT& p : kProbes) {
            const std::size_t before = g_presses.size();
            click(root, p);
            const Seen got = seenAfter(names, before);
            const Seen& want = expected[k++];
            EXPECT_EQ(got.window, want.window)
                << "round " << round << " at (" << p.x << ", " << p.y << ")";
            EXPECT_EQ(got.x, want.x) << "round " << round << " at (" << p.x << ", " << p.y << ")";
            EXPECT_EQ(got.y, want.y) << "round " << round << " at (" << p.x << ", " << p.y << ")";
            EXPECT_EQ(got.focus, want.focus)
                << "round " << round << " at (" << p.x << ", " << p.y << ")";
        }
    }
    // The table covers what it is meant to: children, nested ones, the
    // root itself, the capture's window and nothing once a is gone.
    std::map<std::string, int> hits;
    for (const Seen& s : expected) {
        ++hits[s.window];
    }
    for (const char* name : {"root", "a", "b", "g", "n", "h"}) {
        EXPECT_GT(hits[name], 0) << name << " is under no probe";
    }
}

// ---------------------------------------------------------------- the picture

// Segment-like windows: the class brush, a diagonal in a colour of each
// window's own, and the focus frame in blue; the focused one comes to the
// top as it paints, as a segment window does.
constexpr COLORREF kFrame = RGB(0, 0, 255);

COLORREF colourOf(HWND hwnd)
{
    const auto id = static_cast<int>(GetWindowLongPtrA(hwnd, GWL_USERDATA));
    return RGB(40 * id, 255 - 30 * id, 60 + 20 * id);
}

LRESULT CALLBACK segmentLikeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT r{};
            GetClientRect(hwnd, &r);
            HPEN pen = CreatePen(PS_SOLID, 1, colourOf(hwnd));
            HGDIOBJ old = SelectObject(dc, pen);
            MoveToEx(dc, 0, 0, nullptr);
            LineTo(dc, r.right, r.bottom);
            MoveToEx(dc, 2, r.bottom / 2, nullptr);
            LineTo(dc, r.right - 2, r.bottom / 2);
            SelectObject(dc, old);
            DeleteObject(pen);
            if (GetFocus() == hwnd) {
                SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                HPEN frame = CreatePen(PS_SOLID, 1, kFrame);
                old = SelectObject(dc, frame);
                MoveToEx(dc, 0, 0, nullptr);
                LineTo(dc, 0, r.bottom - 1);
                LineTo(dc, r.right - 1, r.bottom - 1);
                LineTo(dc, r.right - 1, 0);
                LineTo(dc, 0, 0);
                SelectObject(dc, old);
                DeleteObject(frame);
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            return clickFocusProc(hwnd, msg, wp, lp);
    }
}

// Six overlapping windows in a row, a seventh partly outside the root; the
// fourth is selected.
std::vector<HWND> buildSegments(HWND root)
{
    registerClass("SegmentLike", segmentLikeProc, COLOR_SCROLLBAR);
    std::vector<HWND> windows;
    const RECT rects[] = {{10, 10, 70, 50},    {50, 30, 110, 70},   {90, 20, 150, 60},
                          {60, 40, 140, 90},   {130, 50, 190, 100}, {20, 60, 90, 130},
                          {250, 150, 340, 230}};
    unsigned id = 1;
    for (const RECT& r : rects) {
        HWND w =
            CreateWindowExA(0, "SegmentLike", "", WS_CHILD | WS_VISIBLE, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, root, nullptr, nullptr, nullptr);
        SetWindowLongPtrA(w, GWL_USERDATA, id++);
        windows.push_back(w);
    }
    SetFocus(windows[3]);
    SetWindowPos(windows[0], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return windows;
}

// The picture the headless host's recorded paintings make: the root's, then
// each child's from the bottom of the z-order up, each inside its rectangle
// and the root's client area.
QImage pictureFromRecords(HeadlessHost& host, HWND root, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    auto put = [&](int x, int y, COLORREF c, const QRect& clip) {
        if (clip.contains(x, y)) {
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    };
    auto draw = [&](const Painting& p, QPoint origin, const QRect& clip) {
        // Commands in their order across the three kinds.
        for (int order = 0; order < p.commands(); ++order) {
            for (const auto& f : p.fills) {
                if (f.order == order) {
                    for (int y = f.rect.top; y < f.rect.bottom; ++y) {
                        for (int x = f.rect.left; x < f.rect.right; ++x) {
                            put(origin.x() + x, origin.y() + y, f.color, clip);
                        }
                    }
                }
            }
            for (const auto& l : p.lines) {
                if (l.order == order) {
                    for (const POINT& px : l.pixels()) {
                        put(origin.x() + px.x, origin.y() + px.y, l.pen.color, clip);
                    }
                }
            }
        }
    };
    const QRect all(QPoint(0, 0), size);
    draw(host.lastPainting(root), QPoint(0, 0), all);
    std::vector<HWND> bottomUp;
    for (HWND c = GetWindow(root, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        bottomUp.insert(bottomUp.begin(), c);
    }
    for (HWND c : bottomUp) {
        RECT r{};
        GetWindowRect(c, &r);
        POINT o{r.left, r.top};
        ScreenToClient(root, &o);
        const QRect at(o.x, o.y, r.right - r.left, r.bottom - r.top);
        draw(host.lastPainting(c), at.topLeft(), at & all);
    }
    return image;
}

TEST_F(QtPlainChildrenTest, OverlappingSegmentWindowsAreDrawnInZOrderAsTheHeadlessHostRecords)
{
    QImage expected;
    std::vector<HWND> headlessOrder;
    {
        ScopedHeadlessHost scoped([](const std::string& what) { ADD_FAILURE() << what; });
        registerClass("PictureRoot", DefWindowProcA, COLOR_WINDOW);
        HWND root = CreateWindowExA(0, "PictureRoot", "root", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                    nullptr, nullptr, nullptr, nullptr);
        buildSegments(root);
        scoped->pump();
        expected = pictureFromRecords(scoped.host(), root, QSize(300, 200));
        for (HWND c = GetWindow(root, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
            headlessOrder.push_back(c);
        }
    }
    HWND root = makeTopLevel(DefWindowProcA, 300, 200, "PictureRootQt");
    const std::vector<HWND> windows = buildSegments(root);
    pump();
    // The selected window raised itself as it painted, in both hosts alike.
    ASSERT_EQ(GetWindow(root, GW_CHILD), windows[3]);
    std::vector<HWND> order;
    for (HWND c = GetWindow(root, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        order.push_back(c);
    }
    ASSERT_EQ(order.size(), headlessOrder.size());

    const QImage got = host().grabClient(root).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(got.size(), expected.size());
    int wrong = 0;
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            if ((got.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF)) {
                if (++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex
                                  << got.pixel(x, y) << " shown, " << expected.pixel(x, y)
                                  << " recorded";
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // The picture shows what the test is about: the selected frame on top
    // where it crosses the windows below it, and the window partly outside
    // the root cut at its edge.
    EXPECT_EQ(got.pixel(60, 60) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF);
    EXPECT_EQ(got.pixel(100, 40) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF);
    EXPECT_EQ(got.pixel(299, 170) & 0xFFFFFF, qRgb(200, 200, 200) & 0xFFFFFF);
}

// Hundreds of windows heaped on one another, as a compact loop drawn small
// heaps its segment windows: those wholly under others are left out of the
// picture, which must not change it.
std::vector<HWND> buildHeap(HWND root)
{
    registerClass("SegmentLike", segmentLikeProc, COLOR_SCROLLBAR);
    std::vector<HWND> windows;
    unsigned seed = 12345;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (unsigned id = 1; id <= 300; ++id) {
        const int w = 12 + static_cast<int>(next(40));
        const int h = 10 + static_cast<int>(next(30));
        const int x = static_cast<int>(next(320)) - 10;
        const int y = static_cast<int>(next(220)) - 10;
        HWND c = CreateWindowExA(0, "SegmentLike", "", WS_CHILD | WS_VISIBLE, x, y, w, h, root,
                                 nullptr, nullptr, nullptr);
        SetWindowLongPtrA(c, GWL_USERDATA, id % 7 + 1);
        windows.push_back(c);
    }
    SetFocus(windows[150]);
    for (int k = 0; k < 40; ++k) {
        SetWindowPos(windows[next(300)], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    return windows;
}

TEST_F(QtPlainChildrenTest, HeapedWindowsAreDrawnAsTheHeadlessHostRecordsThem)
{
    QImage expected;
    {
        ScopedHeadlessHost scoped([](const std::string& what) { ADD_FAILURE() << what; });
        registerClass("PictureRoot", DefWindowProcA, COLOR_WINDOW);
        HWND root = CreateWindowExA(0, "PictureRoot", "root", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                    nullptr, nullptr, nullptr, nullptr);
        buildHeap(root);
        scoped->pump();
        expected = pictureFromRecords(scoped.host(), root, QSize(300, 200));
    }
    HWND root = makeTopLevel(DefWindowProcA, 300, 200, "PictureRootQt");
    buildHeap(root);
    pump();
    const QImage got = host().grabClient(root).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(got.size(), expected.size());
    int wrong = 0;
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            wrong += (got.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// ---------------------------------------------------------------- cost

int g_childPaints = 0;

LRESULT CALLBACK countingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        ++g_childPaints;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST_F(QtPlainChildrenTest, ChildrenOutOfViewCostNoPaintingAndNoWidget)
{
    HWND root = makeTopLevel(DefWindowProcA, 300, 200, "CostRoot");
    QWidget* top = host().widgetFor(root);
    ASSERT_NE(top, nullptr);
    const auto widgetsBefore = top->findChildren<QWidget*>().size();
    registerClass("Counted", countingProc, COLOR_SCROLLBAR);
    g_childPaints = 0;
    std::vector<HWND> far;
    for (int i = 0; i < 500; ++i) {
        // Most of them far right of the root, one row in view.
        const int x = i < 10 ? i * 25 : 1000 + i * 25;
        far.push_back(CreateWindowExA(0, "Counted", "", WS_CHILD | WS_VISIBLE, x, 10, 20, 20, root,
                                      nullptr, nullptr, nullptr));
    }
    pump();
    EXPECT_EQ(top->findChildren<QWidget*>().size(), widgetsBefore) << "no widget per child";
    EXPECT_EQ(g_childPaints, 10) << "only the ones in view are painted";
    for (HWND w : far) {
        InvalidateRect(w, nullptr, TRUE);
    }
    pump();
    EXPECT_EQ(g_childPaints, 20);
    MoveWindow(far[400], 100, 100, 20, 20, TRUE);
    pump();
    EXPECT_EQ(g_childPaints, 21) << "one came into view";
}

// A window whose painting fills all of it with the colour of the count of
// its paintings: a second painting of a part leaves the rest as it was.
int g_rootPaints = 0;

LRESULT CALLBACK countColourProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        ++g_rootPaints;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r{};
        GetClientRect(hwnd, &r);
        HBRUSH brush = CreateSolidBrush(RGB(10 * g_rootPaints, 0, 0));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST_F(QtPlainChildrenTest, ARepaintTouchesOnlyTheInvalidPart)
{
    g_rootPaints = 0;
    HWND root = makeTopLevel(countColourProc, 200, 100, "PartRoot");
    ASSERT_NE(root, nullptr);
    pump();
    const int first = g_rootPaints;
    const RECT part{50, 20, 80, 40};
    InvalidateRect(root, &part, FALSE);
    pump();
    ASSERT_EQ(g_rootPaints, first + 1);
    const QImage image = host().grabClient(root);
    EXPECT_EQ(image.pixelColor(60, 30), QColor(10 * (first + 1), 0, 0)) << "inside: painted";
    EXPECT_EQ(image.pixelColor(10, 10), QColor(10 * first, 0, 0)) << "outside: as it was";
    EXPECT_EQ(image.pixelColor(80, 40), QColor(10 * first, 0, 0)) << "the part's far edge";
}

}  // namespace
}  // namespace vorn::platform::qt::testing
