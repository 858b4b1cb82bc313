// A small stand-in for the editor: one top-level window of the layer with a
// child that draws a line and its text, and takes the keyboard focus (and
// draws a focus frame) when clicked. It proves the Qt host end to end until
// the editor's own entry takes over.
#include "platform/qt/QtSession.h"
#include "platform/win32.h"

#include <cstdio>
#include <cstring>

#ifndef VORN_VERSION
#define VORN_VERSION "0.0.0"
#endif

namespace {

constexpr const char* kFrameClass = "VornDemoFrame";
constexpr const char* kChildClass = "VornDemoChild";

LRESULT CALLBACK childProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            return 0;
        case WM_SETFOCUS:
            std::printf("child focused\n");
            std::fflush(stdout);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT client;
            GetClientRect(hwnd, &client);
            HPEN line = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
            HGDIOBJ old = SelectObject(dc, line);
            MoveToEx(dc, 20, client.bottom / 2, nullptr);
            LineTo(dc, client.right - 20, client.bottom / 2);
            RECT text{20, client.bottom / 2 + 6, client.right - 20, client.bottom};
            DrawTextA(dc, "Vorn", -1, &text, DT_CENTER);
            if (GetFocus() == hwnd) {
                HPEN frame = CreatePen(PS_DOT, 1, RGB(0, 0, 255));
                SelectObject(dc, frame);
                MoveToEx(dc, 0, 0, nullptr);
                LineTo(dc, 0, client.bottom - 1);
                LineTo(dc, client.right - 1, client.bottom - 1);
                LineTo(dc, client.right - 1, 0);
                LineTo(dc, 0, 0);
                SelectObject(dc, line);
                DeleteObject(frame);
            }
            SelectObject(dc, old);
            DeleteObject(line);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK frameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool registerClass(const char* name, WNDPROC proc, int background)
{
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(background + 1));
    wc.lpszClassName = name;
    return RegisterClassA(&wc) != 0;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "Usage: vorn [FILE.qv]\n"
                "Editor of closed rectilinear loops on a square lattice and finder of the\n"
                "squares whose corners are lattice points of the loop.\n"
                "  --help     show this help and exit\n"
                "  --version  show the version and exit\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vorn %s\n", VORN_VERSION);
            return 0;
        }
    }
    vorn::platform::qt::QtSession session(argc, argv);
    if (!registerClass(kFrameClass, frameProc, COLOR_APPWORKSPACE) ||
        !registerClass(kChildClass, childProc, COLOR_WINDOW)) {
        std::fprintf(stderr, "vorn: cannot register the window classes (%lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    HWND frame = CreateWindowExA(0, kFrameClass, "Vorn", WS_OVERLAPPEDWINDOW, 100, 100, 480, 320,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    HWND child = frame == nullptr
                     ? nullptr
                     : CreateWindowExA(0, kChildClass, "", WS_CHILD | WS_VISIBLE, 40, 40, 240, 120,
                                       frame, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (child == nullptr) {
        std::fprintf(stderr, "vorn: cannot create the windows (%lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    MSG msg{};
    BOOL got;
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return got < 0 ? 1 : static_cast<int>(msg.wParam);
}
