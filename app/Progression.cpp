// The progress window of a long random-loop generation.
#include "app/Progression.h"

#include "app/Main.h"
#include "loop/BackgroundSearch.h"
#include "loop/Polyomino.h"

#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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

HWND CreateProgressWindow(HWND owner, const char* title, const char* text, bool counted)
{
    HINSTANCE instance = hInst;
    if (!RegisterProgressClass(instance)) {
        return nullptr;
    }
    RECT area{0, 0, 0, 0};
    GetWindowRect(owner != nullptr ? owner : hdFrame, &area);
    const int width = 280;
    const int height = counted ? 130 : 110;
    const int x = area.left + ((area.right - area.left) - width) / 2;
    const int y = area.top + ((area.bottom - area.top) - height) / 2;
    HWND window =
        CreateWindowExA(WS_EX_TOOLWINDOW, kProgressClass, title, WS_POPUP | WS_CAPTION | WS_VISIBLE,
                        x, y, width, height, hdFrame, nullptr, instance, nullptr);
    if (window == nullptr) {
        return nullptr;
    }
    CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT, 12, 10, 250, 20, window,
                    nullptr, instance, nullptr);
    if (counted) {
        CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 12, 32, 250, 20, window,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(IDC_PROGRESSCOUNT)),
                        instance, nullptr);
    }
    HWND cancel = CreateWindowExA(
        0, "BUTTON", "Annuler", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 95,
        counted ? 60 : 40, 90, 26, window,
        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(IDCANCEL)), instance, nullptr);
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
        Shown = CreateProgressWindow(hdFrame, "Recherche des carrés",
                                     "Recherche des carrés en cours...", false);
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

// The progress window of one generation: it appears once the generation has
// lasted the delay, shows the count it is given, and its Cancel asks the
// generation to stop. Meanwhile the other windows paint but take no input.
class GenerationWatch {
public:
    GenerationWatch(HWND owner, const char* title,
                    const char* text = "Génération du lacet en cours...")
        : owner_(owner), title_(title), text_(text)
    {
        SearchEnded();
        start_ = Now();
        CancelAsked = false;
    }
    ~GenerationWatch() { Close(); }
    GenerationWatch(const GenerationWatch&) = delete;
    GenerationWatch& operator=(const GenerationWatch&) = delete;

    // Whether to go on; `count` gives the text of the count line, asked for
    // only when it is shown.
    template <class Count>
    bool Tick(const Count& count)
    {
        const DWORD now = Now();
        if (Shown == nullptr) {
            if (opened_ || now - start_ < kProgressDelayMs) {
                return true;  // not yet, or no window to cancel from: build on
            }
            opened_ = true;
            Shown = CreateProgressWindow(owner_, title_, text_, true);
            if (Shown == nullptr) {
                return true;
            }
            frameDisabled_ = EnableWindow(hdFrame, FALSE) == 0;
            lastCount_ = now - kCountEveryMs;
        }
        // The count is rewritten a few times a second, not at every attempt.
        if (now - lastCount_ >= kCountEveryMs) {
            lastCount_ = now;
            SetDlgItemTextA(Shown, IDC_PROGRESSCOUNT, count().c_str());
        }
        Pump();
        return !CancelAsked;
    }

    void Close()
    {
        if (Shown != nullptr) {
            if (frameDisabled_) {
                EnableWindow(hdFrame, TRUE);
                frameDisabled_ = false;
            }
            HWND window = Shown;
            Shown = nullptr;
            DestroyWindow(window);
        }
    }

private:
    static constexpr DWORD kCountEveryMs = 200;

    HWND owner_;
    const char* title_;
    const char* text_;
    DWORD start_ = 0;
    DWORD lastCount_ = 0;
    bool opened_ = false;
    bool frameDisabled_ = false;
};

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

void WaitForSquares(HWND owner, Lacet& loop)
{
    if (!SearchRunning(&loop)) {
        return;
    }
    GenerationWatch watch(owner, "Recherche des carrés", "Recherche des carrés en cours...");
    WaitForSearch(&loop, [&watch](double fraction) {
        return watch.Tick([fraction] {
            return "Avancement : " + std::to_string(static_cast<int>(fraction * 100)) + " %";
        });
    });
}

HWND OpenUnderProgress(const std::function<HWND()>& create)
{
    GenerationWatch watch(hdFrame, "Ouverture du lacet", "Ouverture du fichier en cours...");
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
    if (cancelled && child != nullptr && IsWindow(child)) {
        SendMessageA(hdMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
        return nullptr;
    }
    return cancelled ? nullptr : child;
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

Generation GenerateRandomLoop(HWND owner, Lacet& loop, int n)
{
    GenerationWatch watch(owner, "Lacet Aleatoire");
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
    GenerationWatch watch(owner, "Lacet Aleatoire valide");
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
