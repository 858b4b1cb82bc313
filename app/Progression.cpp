// The progress window of a long random-loop generation.
#include "app/Progression.h"

#include "app/Main.h"

namespace vorn {

namespace {

constexpr const char* kProgressClass = "Vorn PROGRESS";

std::function<DWORD()>& ProgressClock()
{
    static std::function<DWORD()> clock;
    return clock;
}

DWORD Now()
{
    return ProgressClock() ? ProgressClock()() : GetTickCount();
}

HWND Shown = nullptr;

// Set by the window's Cancel button or close box, read by the generation.
bool CancelAsked = false;

LRESULT CALLBACK ProcProgress(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {
                CancelAsked = true;
            }
            return 0;
        case WM_CLOSE:
            CancelAsked = true;
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                CancelAsked = true;
            }
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

bool RegisterProgressClass(HINSTANCE instance)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = ProcProgress;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kProgressClass;
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CreateProgressWindow(HWND owner, const char* text)
{
    HINSTANCE instance = hInst;
    if (!RegisterProgressClass(instance)) {
        return nullptr;
    }
    RECT area{0, 0, 0, 0};
    GetWindowRect(owner != nullptr ? owner : hdFrame, &area);
    const int width = 280;
    const int height = 110;
    const int x = area.left + ((area.right - area.left) - width) / 2;
    const int y = area.top + ((area.bottom - area.top) - height) / 2;
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, kProgressClass, "Lacet Aleatoire",
                                  WS_POPUP | WS_CAPTION | WS_VISIBLE, x, y, width, height, hdFrame,
                                  nullptr, instance, nullptr);
    if (window == nullptr) {
        return nullptr;
    }
    CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT, 12, 10, 250, 20, window,
                    nullptr, instance, nullptr);
    HWND cancel = CreateWindowExA(
        0, "BUTTON", "Annuler", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 95, 40, 90, 26,
        window, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(IDCANCEL)), instance, nullptr);
    SetFocus(cancel);
    return window;
}

bool IsInput(UINT msg)
{
    return (msg >= WM_KEYDOWN && msg <= WM_SYSKEYUP) ||
           (msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL) || msg == WM_COMMAND ||
           msg == WM_SYSCOMMAND;
}

// Runs what is queued: painting and the progress window's own input; every
// other input is dropped, so nothing edits a loop while one is being built.
void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Leave the quit for the main loop, and stop building.
            PostQuitMessage(static_cast<int>(msg.wParam));
            CancelAsked = true;
            return;
        }
        const bool ours = Shown != nullptr && (msg.hwnd == Shown || IsChild(Shown, msg.hwnd));
        if (IsInput(msg.message) && !ours) {
            continue;
        }
        if (ours && msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            CancelAsked = true;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The square search of one update, watched from its progress callback: a
// search that has not ended after the delay gets the progress window too.
struct SearchWatch {
    bool active = false;
    DWORD start = 0;
    DWORD last = 0;
    bool frameDisabled = false;
};
SearchWatch Watch;

// A search is over once its last pairs are done, or once the message loop
// runs again (the update that ran it has returned).
void EndSearchWatch()
{
    if (Shown != nullptr) {
        if (Watch.frameDisabled) {
            EnableWindow(hdFrame, TRUE);
        }
        HWND window = Shown;
        Shown = nullptr;
        DestroyWindow(window);
    }
    Watch = SearchWatch{};
}

bool SearchTick(std::size_t done, std::size_t total)
{
    const DWORD now = Now();
    // A long silence means this is another search than the one watched.
    if (!Watch.active || (Shown == nullptr && now - Watch.last > kProgressDelayMs / 2)) {
        Watch = SearchWatch{};
        Watch.active = true;
        Watch.start = now;
        CancelAsked = false;
    }
    Watch.last = now;
    if (Shown == nullptr && now - Watch.start >= kProgressDelayMs && done < total) {
        Shown = CreateProgressWindow(hdFrame, "Recherche des carrés en cours...");
        if (Shown != nullptr) {
            Watch.frameDisabled = EnableWindow(hdFrame, FALSE) == 0;
        }
    }
    if (Shown != nullptr) {
        Pump();
    }
    const bool goOn = !CancelAsked;
    if (done >= total || !goOn) {
        EndSearchWatch();
    }
    return goOn;
}

}  // namespace

void InstallSearchProgress()
{
    SetSearchProgress(SearchTick);
}

void SearchEnded()
{
    if (Watch.active) {
        EndSearchWatch();
    }
}

AleatoireOptions& RandomLoopOptions()
{
    static AleatoireOptions options;
    return options;
}

void SetProgressClock(std::function<DWORD()> clock)
{
    ProgressClock() = std::move(clock);
}

HWND ProgressWindow()
{
    return Shown;
}

bool GenerateRandomLoop(HWND owner, Lacet& loop, int n)
{
    SearchEnded();
    const DWORD start = Now();
    CancelAsked = false;
    bool frameDisabled = false;

    AleatoireOptions options = RandomLoopOptions();
    options.createWindows = true;
    options.progress = [&](int) {
        const DWORD elapsed = Now() - start;
        if (Shown == nullptr) {
            if (elapsed < kProgressDelayMs) {
                return true;
            }
            Shown = CreateProgressWindow(owner, "Génération du lacet en cours...");
            if (Shown == nullptr) {
                return true;  // no window to cancel from: build on
            }
            frameDisabled = EnableWindow(hdFrame, FALSE) == 0;
        }
        Pump();
        return !CancelAsked;
    };
    (void)start;

    const bool built = LacetAleatoire(loop, n, options);

    if (Shown != nullptr) {
        if (frameDisabled) {
            EnableWindow(hdFrame, TRUE);
        }
        HWND window = Shown;
        Shown = nullptr;
        DestroyWindow(window);
    }
    return built;
}

}  // namespace vorn
