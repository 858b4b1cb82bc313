// The progress window of the editor's long works: a random-loop generation,
// the opening of a big file, the wait for a loop's square search.
#include "app/Progression.h"

#include "app/Main.h"
#include "loop/BackgroundSearch.h"
#include "loop/Polyomino.h"
#include "platform/input.h"

#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vorn {

namespace {

constexpr const char* kProgressClass = "Vorn PROGRESS";
constexpr const char* kGenerationText = "Génération du lacet en cours...";

std::function<DWORD()>& ProgressClock()
{
    static std::function<DWORD()> clock;
    return clock;
}

DWORD Now()
{
    return ProgressClock() ? ProgressClock()() : GetTickCount();
}

// The one progress window there can be, with whether showing it disabled
// the frame (which then gets its input back when it goes).
struct Panel {
    HWND window = nullptr;
    bool frameDisabled = false;
};
Panel Shown;

// Set by the window's Cancel button, its close box or Escape, read by the
// work it watches.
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

HMENU ChildId(int id)
{
    return reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id));
}

// Shows the window centred over `owner` (the frame when null), with its text
// and its count line, and disables the frame; false when it cannot be made.
bool OpenPanel(HWND owner, const char* title, const char* text)
{
    HINSTANCE instance = hInst;
    if (!RegisterProgressClass(instance)) {
        return false;
    }
    RECT area{0, 0, 0, 0};
    GetWindowRect(owner != nullptr ? owner : hdFrame, &area);
    const int width = 280;
    const int height = 130;
    const int x = area.left + ((area.right - area.left) - width) / 2;
    const int y = area.top + ((area.bottom - area.top) - height) / 2;
    HWND window =
        CreateWindowExA(WS_EX_TOOLWINDOW, kProgressClass, title, WS_POPUP | WS_CAPTION | WS_VISIBLE,
                        x, y, width, height, hdFrame, nullptr, instance, nullptr);
    if (window == nullptr) {
        return false;
    }
    CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT, 12, 10, 250, 20, window,
                    nullptr, instance, nullptr);
    CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 12, 32, 250, 20, window,
                    ChildId(IDC_PROGRESSCOUNT), instance, nullptr);
    HWND cancel =
        CreateWindowExA(0, "BUTTON", "Annuler", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                        95, 60, 90, 26, window, ChildId(IDCANCEL), instance, nullptr);
    SetFocus(cancel);
    Shown.window = window;
    Shown.frameDisabled = EnableWindow(hdFrame, FALSE) == 0;
    return true;
}

// The one way the window goes: the frame takes input again (when showing
// the window took it away), then the window is destroyed. Once gone, there
// is nothing more to do.
void ClosePanel()
{
    HWND window = std::exchange(Shown.window, nullptr);
    if (window == nullptr) {
        return;
    }
    if (std::exchange(Shown.frameDisabled, false)) {
        EnableWindow(hdFrame, TRUE);
    }
    DestroyWindow(window);
}

// What the windows behind the progress window do not get while it is up:
// what the platform counts as input, and the commands posted to them, so
// that nothing edits a loop while one is being worked on.
bool HeldBack(UINT msg)
{
    return platform::isInputMessage(msg) || msg == WM_COMMAND || msg == WM_SYSCOMMAND;
}

// Runs what is queued: painting and the progress window's own input; every
// other input is dropped.
void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Leave the quit for the main loop, and stop the work.
            PostQuitMessage(static_cast<int>(msg.wParam));
            CancelAsked = true;
            return;
        }
        const bool ours = Shown.window != nullptr &&
                          (msg.hwnd == Shown.window || IsChild(Shown.window, msg.hwnd));
        if (HeldBack(msg.message) && !ours) {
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

// One long work under the progress window: the window appears once the work
// has lasted the delay, shows the count it is given, and its Cancel asks the
// work to stop. Meanwhile the other windows paint but take no input. The
// works never nest: one watch at a time.
class ProgressWatch {
public:
    ProgressWatch(HWND owner, const char* title, const char* text)
        : owner_(owner), title_(title), text_(text), start_(Now())
    {
        CancelAsked = false;
    }
    ~ProgressWatch() { Close(); }
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    // Whether to go on. `count` gives the text of the count line, asked for
    // only when it is shown.
    template <class Count>
    bool Tick(const Count& count)
    {
        const DWORD now = Now();
        if (Shown.window == nullptr) {
            if (opened_ || now - start_ < kProgressDelayMs) {
                return true;  // not yet, or no window to cancel from: work on
            }
            opened_ = true;
            if (!OpenPanel(owner_, title_, text_)) {
                return true;
            }
            lastCount_ = now - kCountEveryMs;
        }
        // The count is rewritten a few times a second, not at every step.
        if (now - lastCount_ >= kCountEveryMs) {
            lastCount_ = now;
            SetDlgItemTextA(Shown.window, IDC_PROGRESSCOUNT, count().c_str());
        }
        Pump();
        return !CancelAsked;
    }

    void Close() { ClosePanel(); }

private:
    static constexpr DWORD kCountEveryMs = 200;

    HWND owner_;
    const char* title_;
    const char* text_;
    DWORD start_;
    DWORD lastCount_ = 0;
    bool opened_ = false;
};

}  // namespace

void WaitForSquares(HWND owner, Lacet& loop)
{
    if (!SearchRunning(&loop)) {
        return;
    }
    ProgressWatch watch(owner, "Recherche des carrés", "Recherche des carrés en cours...");
    WaitForSearch(&loop, [&watch](double fraction) {
        return watch.Tick([fraction] {
            return "Avancement : " + std::to_string(static_cast<int>(fraction * 100)) + " %";
        });
    });
}

HWND OpenUnderProgress(const std::function<HWND()>& create)
{
    ProgressWatch watch(hdFrame, "Ouverture du lacet", "Ouverture du fichier en cours...");
    bool cancelled = false;
    int ticks = 0;
    SetLongWorkTick([&] {
        ++ticks;
        if (!watch.Tick([&ticks] { return "Fenêtres : " + std::to_string(ticks * 512); })) {
            cancelled = true;
        }
        return !cancelled;
    });
    HWND child = create();
    if (child != nullptr && !cancelled) {
        // The first full painting, here rather than from the message loop:
        // the document and the segment windows that it shows.
        UpdateWindow(child);
        MSG msg;
        while (!cancelled && IsWindow(child) &&
               PeekMessageA(&msg, child, WM_PAINT, WM_PAINT, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
    }
    SetLongWorkTick({});
    watch.Close();
    if (!cancelled) {
        return child;
    }
    if (child != nullptr && IsWindow(child)) {
        SendMessageA(hdMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    }
    return nullptr;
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
    return Shown.window;
}

Generation GenerateRandomLoop(HWND owner, Lacet& loop, int n)
{
    ProgressWatch watch(owner, "Lacet Aleatoire", kGenerationText);
    AleatoireOptions options = RandomLoopOptions();
    options.createWindows = true;
    options.progress = [&watch](std::uint64_t attempts) {
        return watch.Tick([attempts] { return "Essais : " + std::to_string(attempts); });
    };
    WalkResult walk;
    try {
        walk = RandomWalk(n, options);
    } catch (const std::exception&) {
        return Generation::Failed;  // out of memory or threads: the loop stays
    }
    watch.Close();
    switch (walk.end) {
        case WalkEnd::Built:
            BuildRandomChain(loop, walk.lengths, true);
            return Generation::Built;
        case WalkEnd::Cancelled:
            return Generation::Cancelled;
        case WalkEnd::TooShort:
            break;
    }
    // The walk's own failure empties the loop, as it always has.
    DestroyLacet(&loop);
    return Generation::Failed;
}

Generation GenerateValidLoop(HWND owner, Lacet& loop, int n)
{
    ProgressWatch watch(owner, "Lacet Aleatoire valide", kGenerationText);
    const AleatoireOptions& seams = RandomLoopOptions();
    const std::int64_t start =
        seams.clock ? seams.clock() : static_cast<std::int64_t>(std::time(nullptr));
    std::optional<std::vector<int>> lengths;
    try {
        lengths = PolyominoLengths(n, static_cast<std::uint64_t>(start), [&](long long segments) {
            return watch.Tick([segments, n] {
                return "Lignes : " + std::to_string(segments) + " / " + std::to_string(n);
            });
        });
    } catch (const std::exception&) {
        return Generation::Failed;  // out of memory: the loop stays
    }
    watch.Close();
    if (!lengths) {
        return Generation::Cancelled;
    }
    ReplaceChain(loop, *lengths, true);
    return Generation::Built;
}

}  // namespace vorn
