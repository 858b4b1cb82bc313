// The editor on its real host (Qt, offscreen) with big loop files: opening a
// file to its first full paint, a key on the selected segment to its repaint,
// and the peak memory of such a session. Run with --editor-qt; each case is
// best run in a process of its own (--benchmark_filter=QtEditor/...), so that
// the peak memory it reports is its own.
#include <benchmark/benchmark.h>

#include "app/Child.h"
#include "app/Main.h"
#include "bench/EditorQt.h"
#include "loop/BackgroundSearch.h"
#include "platform/core/core.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/QtSession.h"
#include "resources/Resources.h"
#include "tests/support/QuietTrace.h"
#include "tests/support/TempFolder.h"

#include <sys/resource.h>
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Each step is also told at once on the error stream, so that a host too
// slow to finish still leaves its first figures.
void Tell(const char* what, double seconds)
{
    std::fprintf(stderr, "  %s: %.3f s (peak %.0f MB)\n", what, seconds, [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_maxrss) / 1024.0;
    }());
}

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The loop files of the cases, one byte a segment (bit 7 the sign), from a
// fixed seed so that every run opens the same loop.
std::string RandomBytes(std::size_t n)
{
    std::mt19937 gen(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(gen));
    }
    return bytes;
}

std::string ShortLengths(std::size_t n)
{
    std::mt19937 gen(20240612);
    std::uniform_int_distribution<int> length(1, 3);
    std::bernoulli_distribution negative(0.5);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(length(gen) | (negative(gen) ? 0x80 : 0));
    }
    return bytes;
}

vorn::platform::qt::QtSession& Session()
{
    static int argc = 1;
    static char name[] = "vorn-bench";
    static char* argv[] = {name, nullptr};
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    static vorn::platform::qt::QtSession session(argc, argv);
    return session;
}

// The editor started on the Qt host, with a temporary folder for its files.
class QtEditor {
public:
    QtEditor()
    {
        Session();
        vorn::platform::setHost(&Session().host());
        vorn::platform::resetCore();
        started_ = vorn::StartUp(nullptr, SW_SHOWNORMAL);
        Pump();
    }
    ~QtEditor()
    {
        if (IsWindow(hdFrame)) {
            for (HWND c = GetWindow(hdMDIClient, GW_CHILD); c != nullptr;
                 c = GetWindow(c, GW_HWNDNEXT)) {
                if (auto* record = vorn::RecordOf(c)) {
                    record->DocModified = false;
                }
            }
            DestroyWindow(hdFrame);
        }
        Pump();
        vorn::ShutDown();
        hdFrame = nullptr;
        hdMDIClient = nullptr;
        vorn::platform::resetCore();
        Session().host().processPending();
    }
    bool started() const { return started_; }

    // Opens the file of `bytes` as the command line does and waits for the
    // document's first full paint. Null when no document came.
    HWND Open(const std::string& name, const std::string& bytes)
    {
        const fs::path file = folder_.File(name);
        std::ofstream(file, std::ios::binary) << bytes;
        std::string line = "\"" + file.string() + "\"";
        vorn::OpenCommandLine(line.data());
        HWND doc = nullptr;
        for (int i = 0; i < 100000 && doc == nullptr; ++i) {
            Pump();
            doc = reinterpret_cast<HWND>(SendMessageA(hdMDIClient, WM_MDIGETACTIVE, 0, 0));
        }
        WaitForPaint();
        return doc;
    }

    // Dispatches the queue and Qt's events until no shown window waits to be
    // painted.
    void WaitForPaint()
    {
        do {
            Pump();
        } while (AnythingToPaint());
    }

    void Pump()
    {
        Session().host().processPending();
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            vorn::Dispatch(msg);
        }
        Session().host().processPending();
    }

    // Dispatches until the loop's search has ended and what it brought is
    // painted.
    void WaitForSearch(const Lacet& loop)
    {
        while (vorn::SearchRunning(&loop)) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        WaitForPaint();
    }

    // A key on the segment that holds the focus, as the user presses it.
    void Key(int vk)
    {
        const HWND target = vorn::platform::keyboardTarget();
        vorn::platform::postInput(target, WM_KEYDOWN, static_cast<WPARAM>(vk), 1, 0);
        vorn::platform::postInput(target, WM_KEYUP, static_cast<WPARAM>(vk), 0xC0000001, 0);
    }

private:
    static bool AnythingToPaint() { return vorn::platform::anyPaintDue(); }

    vorn::test::QuietTrace quiet_;
    vorn::test::TempFolder folder_{"vorn-bench-qt"};
    bool started_ = false;
};

// Opening the file to its first full paint.
void OpenFile(benchmark::State& state, bool random)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string bytes = random ? RandomBytes(n) : ShortLengths(n);
    double seconds = 0;
    for (auto _ : state) {
        QtEditor editor;
        if (!editor.started()) {
            state.SkipWithError("the editor did not start");
            return;
        }
        const auto start = Clock::now();
        HWND doc = editor.Open("big.qv", bytes);
        seconds = Seconds(start);
        Tell("open to first full paint", seconds);
        state.SetIterationTime(seconds);
        if (doc == nullptr) {
            state.SkipWithError("no document");
            return;
        }
        state.counters["squares"] = static_cast<double>((*vorn::RecordOf(doc))().ListCarre.size());
    }
    state.counters["open_s"] = seconds;
    state.counters["peak_rss_mb"] = PeakRssMb();
}

// Keys on the selected segment (Right and Left in turn) after the opening,
// each timed to its repaint (and, with `searched`, to the end of the search
// it starts and the repaint of its count); the median of `keys` keys. Then
// the last search runs to its end: the session's peak memory has the whole
// list in it.
void KeysOnFile(benchmark::State& state, bool random, bool searched)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const int keys = static_cast<int>(state.range(1));
    const std::string bytes = random ? RandomBytes(n) : ShortLengths(n);
    std::vector<double> times;
    for (auto _ : state) {
        QtEditor editor;
        if (!editor.started()) {
            state.SkipWithError("the editor did not start");
            return;
        }
        const auto opening = Clock::now();
        HWND doc = editor.Open("big.qv", bytes);
        state.counters["open_s"] = Seconds(opening);
        Tell("open to first full paint", Seconds(opening));
        if (doc == nullptr) {
            state.SkipWithError("no document");
            return;
        }
        const Lacet& loop = (*vorn::RecordOf(doc))();
        int running = 0;
        for (int k = 0; k < keys; ++k) {
            const auto start = Clock::now();
            editor.Key(k % 2 == 0 ? VK_RIGHT : VK_LEFT);
            editor.WaitForPaint();
            if (searched) {
                editor.WaitForSearch(loop);
            }
            running += vorn::SearchRunning(&loop) ? 1 : 0;
            times.push_back(Seconds(start));
            Tell(searched ? "key to repaint, search included" : "key to repaint", times.back());
        }
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        state.SetIterationTime(median);
        state.counters["key_median_ms"] = median * 1e3;
        state.counters["key_max_ms"] = sorted.back() * 1e3;
        state.counters["still_searching"] = running;
        const auto searching = Clock::now();
        editor.WaitForSearch(loop);
        state.counters["last_search_s"] = Seconds(searching);
        Tell("the last search to its end", Seconds(searching));
        state.counters["squares"] = static_cast<double>(loop.ListCarre.size());
        state.counters["stopped"] = loop.SearchStopped ? 1 : 0;
        state.counters["points"] = static_cast<double>(vorn::ListPoints().size());
    }
    state.counters["peak_rss_mb"] = PeakRssMb();
}

}  // namespace

namespace vorn::bench {

void RegisterEditorQt()
{
    const auto s = benchmark::kSecond;
    benchmark::RegisterBenchmark("QtEditor/OpenRandomBytes", OpenFile, true)
        ->Arg(65536)
        ->Arg(262144)
        ->Unit(s)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("QtEditor/KeysRandomBytes", KeysOnFile, true, false)
        ->Args({65536, 5})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("QtEditor/KeysShortLengths", KeysOnFile, false, true)
        ->Args({65536, 5})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
}

}  // namespace vorn::bench
