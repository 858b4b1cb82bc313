// The whole editor on the headless host: start-up as WinMain does it, a
// non-blocking message loop with the accelerators, scripted answers to boxes
// and file dialogs, and a temporary folder for loop files.
#pragma once

#include "AppFixture.h"
#include "app/Child.h"
#include "app/Main.h"
#include "loop/Chain.h"
#include "tests/support/QuietTrace.h"
#include "tests/support/TempFolder.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace apptest {

namespace fs = std::filesystem;
using vorn::platform::FileDialogAnswer;
using vorn::platform::FileDialogRequest;
using vorn::platform::KEY_CONTROL;
using vorn::platform::KEY_SHIFT;

// Base for tests that drive the running editor. A test queues its replies in answers and paths
// before the action that will ask for them, then acts through Command, Key or the open helpers and
// inspects the windows, boxes and files.
class Editor : public HeadlessApp {
protected:
    void SetUp() override
    {
        // Both responders are installed before StartUp, so a box raised during start-up is
        // answered too.
        host.setMessageBoxResponder([this](HWND, const std::string&, const std::string&, UINT) {
            if (answers.empty()) {
                return IDOK;
            }
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
        host.setFileDialogResponder([this](const FileDialogRequest&) {
            FileDialogAnswer a;
            if (!paths.empty()) {
                // With paths holding "a.qv" and then "", the first dialog chooses a.qv and the
                // second is cancelled.
                a.chosen = !paths.front().empty();
                a.path = paths.front();
                paths.pop_front();
            }
            return a;
        });
        // A failure here skips the test body, but GoogleTest still runs TearDown.
        ASSERT_TRUE(vorn::StartUp(nullptr, SW_SHOW));
        Pump();
    }

    void TearDown() override
    {
        // The frame may be gone already, when start-up failed or the test closed the editor
        // itself.
        if (IsWindow(hdFrame)) {
            // Nothing may ask any more: discard every change.
            for (HWND d = Active(); d != nullptr; d = Active()) {
                if (auto* r = vorn::RecordOf(d)) {
                    r->DocModified = false;
                }
                SendMessageA(d, WM_CLOSE, 0, 0);
                // SendMessage returns after the close was handled. A child that survives would
                // stay active and be found again forever, so the loop gives up and leaves it to
                // DestroyWindow.
                if (IsWindow(d)) {
                    break;
                }
            }
            DestroyWindow(hdFrame);
        }
        Pump();
        vorn::ShutDown();
        // The handles are globals that outlive the fixture; the next test must not find stale
        // ones.
        hdFrame = nullptr;
        hdMDIClient = nullptr;
    }

    // The message loop without waiting: everything queued, accelerators first.
    void Pump()
    {
        MSG msg;
        // The cap keeps a message that posts itself again from hanging the test.
        for (int i = 0; i < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
            if (msg.message == WM_QUIT) {
                quit = true;
                break;
            }
            vorn::Dispatch(msg);
        }
    }

    static HWND Active()
    {
        return reinterpret_cast<HWND>(SendMessageA(hdMDIClient, WM_MDIGETACTIVE, 0, 0));
    }
    // Sent straight to the frame, so the command is handled before this returns. Messages it posts
    // wait for Pump.
    static LRESULT Command(UINT id) { return SendMessageA(hdFrame, WM_COMMAND, id, 0); }
    HWND New()
    {
        Command(vorn::IDM_NEW);
        Pump();
        return Active();
    }
    void Key(int vk, vorn::platform::KeyState keys = 0)
    {
        host.key(vk, keys);
        Pump();
    }
    static std::string Title(HWND w)
    {
        // Longer titles are cut to 299 characters; a failed call leaves the empty string.
        char t[300] = {};
        GetWindowTextA(w, t, sizeof t);
        return t;
    }
    // The window must be a document window, because its record is dereferenced unchecked.
    static Lacet& LoopOf(HWND w) { return (*vorn::RecordOf(w))(); }
    static std::vector<int> Lengths(HWND w) { return vorn::ChainLengths(LoopOf(w)); }
    static int DocumentCount()
    {
        int n = 0;
        for (HWND c = GetWindow(hdMDIClient, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            // Children without a record are not documents and add 0.
            n += vorn::RecordOf(c) != nullptr;
        }
        return n;
    }
    fs::path WriteLoop(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const fs::path p = dir / name;
        // Binary mode keeps the bytes exactly as given. The stream closes on return, so the file
        // is complete when the caller opens it.
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    static std::vector<unsigned char> ReadBytes(const fs::path& p)
    {
        // A file that cannot be opened reads as empty, just like one of zero length.
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The 2 x 2 square loop (two squares), opened from the command line.
    HWND OpenSquareLoop()
    {
        const fs::path file = WriteLoop("carre.qv", {0x02, 0x02, 0x82, 0x82});
        // Quoted because the temporary folder's path may contain spaces.
        std::string line = "\"" + file.string() + "\"";
        vorn::OpenCommandLine(line.data());
        Pump();
        return Active();
    }
    bool BoxShown(const std::string& prefix) const
    {
        for (const auto& b : host.boxes()) {
            // Matches at position 0 only: "Save" finds "Save it?" but not "Do Save". An empty
            // prefix matches any box shown.
            if (b.text.rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    vorn::test::QuietTrace quiet;
    vorn::test::TempFolder folder{"vorn-editor"};
    // Initialised from folder, so it must stay declared after it.
    const fs::path dir = folder.Path();
    std::deque<int> answers;        // box answers, in order; IDOK once empty
    std::deque<std::string> paths;  // file dialog answers; "" cancels; cancel once empty
    // Set when Pump meets WM_QUIT, and not reset afterwards.
    bool quit = false;
};

}  // namespace apptest
