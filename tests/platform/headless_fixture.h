// The fixture of the window manager's tests: a headless host installed for
// each test (with a clean window manager before and after), a journal of the
// messages that reach the recording window procedure, and a hook that lets a
// test answer messages in place of the default procedure.
#pragma once

#include "platform/core/core.h"
#include "platform/core/internal.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorn::test {

using namespace vorn::platform;
using vorn::platform::headless::HeadlessHost;
using vorn::platform::headless::ScopedHeadlessHost;

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Logged>& journal()
{
    static std::vector<Logged> j;
    return j;
}

using Hook = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;
inline Hook& hook()
{
    static Hook h;
    return h;
}

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    journal().push_back(Logged{hwnd, msg, wParam, lParam});
    if (hook()) {
        if (std::optional<LRESULT> r = hook()(hwnd, msg, wParam, lParam)) {
            return *r;
        }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

inline ATOM registerRecordingClass(const char* name, UINT style = 0, HBRUSH background = nullptr)
{
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassA(&wc);
}

// The messages of one window (or of all when hwnd is null), in order.
inline std::vector<UINT> messagesOf(HWND hwnd)
{
    std::vector<UINT> out;
    for (const Logged& l : journal()) {
        if (hwnd == nullptr || l.hwnd == hwnd) {
            out.push_back(l.msg);
        }
    }
    return out;
}

// Messages of a given kind only: (window, message) pairs.
inline std::vector<std::pair<HWND, UINT>> eventsAmong(std::initializer_list<UINT> kinds)
{
    std::vector<std::pair<HWND, UINT>> out;
    for (const Logged& l : journal()) {
        for (UINT k : kinds) {
            if (l.msg == k) {
                out.emplace_back(l.hwnd, l.msg);
            }
        }
    }
    return out;
}

class HeadlessTest : public ::testing::Test {
protected:
    HeadlessTest()
        : scoped_([](const std::string& what) { ADD_FAILURE() << "unanswered " << what; })
    {
        journal().clear();
        hook() = nullptr;
        EXPECT_NE(registerRecordingClass("Rec"), 0);
        EXPECT_NE(registerRecordingClass("RecDbl", CS_DBLCLKS), 0);
    }
    ~HeadlessTest() override
    {
        hook() = nullptr;
        journal().clear();
    }

    HeadlessHost& host() { return scoped_.host(); }

    HWND top(const char* title = "top", int x = 10, int y = 20, int w = 300, int h = 200,
             DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, const char* cls = "Rec")
    {
        return CreateWindowExA(0, cls, title, style, x, y, w, h, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
    HWND child(HWND parent, int id = 1, int x = 5, int y = 6, int w = 50, int h = 40,
               DWORD style = WS_CHILD | WS_VISIBLE, const char* cls = "Rec")
    {
        return CreateWindowExA(0, cls, nullptr, style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)),
                               GetModuleHandleA(nullptr), nullptr);
    }

private:
    ScopedHeadlessHost scoped_;
};

}  // namespace vorn::test
