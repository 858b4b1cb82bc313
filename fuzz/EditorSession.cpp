/*
 * Draws numbers from a callback and turns each small group of them into one action on the running
 * editor. The constructor puts the host's responders in place, starts the editor and opens a first
 * document; Step then picks an action, pumps the messages it caused, discards dialog answers
 * nobody took and runs the checks. State holds what the callbacks and the steps share, while the
 * editor itself lives in globals such as hdFrame and hdMDIClient, so one session must end before
 * the next begins.
 */
#include "fuzz/EditorSession.h"

#include "app/Child.h"
#include "app/Fonctions.h"
#include "app/Main.h"
#include "app/Progression.h"
#include "fuzz/ChainInvariants.h"
#include "platform/core/core.h"
#include "platform/headless/HeadlessHost.h"
#include "resources/Resources.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vorn::fuzz {

using platform::FileDialogAnswer;
using platform::FileDialogRequest;
using platform::KEY_CONTROL;
using platform::KEY_SHIFT;
using platform::KeyState;
using platform::headless::HeadlessHost;
using platform::headless::ScopedHeadlessHost;

namespace {

// The OK button of both option dialogs.
constexpr int kDialogOk = 4;
// Files the session saves to and opens from; the last one holds bytes of the
// stream rather than a saved loop.
constexpr int kFiles = 4;
// Beyond this many documents New and Open close one instead: every title
// change rewrites the whole window list, so a session of a hundred documents
// would only measure that.
constexpr int kMostDocuments = 8;

// Tests the client first because Quit can destroy it; callers then see null, as they do when no
// document is active.
HWND ActiveDocument()
{
    if (hdMDIClient == nullptr || !IsWindow(hdMDIClient)) {
        return nullptr;
    }
    return reinterpret_cast<HWND>(SendMessageA(hdMDIClient, WM_MDIGETACTIVE, 0, 0));
}

}  // namespace

// The host's handlers and the scripted dialog steps point into this object, so it must outlive the
// host held in scoped.
struct EditorSession::State {
    std::function<std::uint32_t()> next;
    std::function<void(const std::string&)> broken;
    std::string folder;
    std::unique_ptr<ScopedHeadlessHost> scoped;
    bool failed = false;
    bool started = false;
    // Dialog answers of an earlier step do nothing (see Step).
    unsigned generation = 0;
    std::string lastBox;

    HeadlessHost& host() { return scoped->host(); }
    // Gives 0 to n - 1, and 0 without drawing a number when n is 0. A stream of single bytes, as
    // the fuzz target supplies, keeps pick(800) at 255 or below.
    std::uint32_t pick(std::uint32_t n) { return n == 0 ? 0 : next() % n; }
    std::string file(int k) const { return folder + "/doc" + std::to_string(k) + ".qv"; }

    // Passes on only the first failure, since later ones may just follow from it; failed also
    // makes Step refuse further actions.
    void fail(const std::string& why)
    {
        if (!failed) {
            failed = true;
            broken(why);
        }
    }

    void pump()
    {
        MSG msg;
        int n = 0;
        // The limit is tested before PeekMessageA, so no message is taken off the queue and then
        // lost. WM_QUIT ends the pump at once and leaves whatever is behind it in the queue.
        for (; n < 200000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
            if (msg.message == WM_QUIT) {
                return;
            }
            Dispatch(msg);
        }
        if (n == 200000) {
            fail("the message queue never empties");
        }
    }

    // A segment window of the active document, or null.
    HWND segmentWindow()
    {
        HWND doc = ActiveDocument();
        auto* record = doc ? RecordOf(doc) : nullptr;
        if (record == nullptr) {
            return nullptr;
        }
        const int size = GetLacetSize(&(*record)());
        if (size == 0) {
            return nullptr;
        }
        int k = static_cast<int>(pick(static_cast<std::uint32_t>(size)));
        Ligne* l = (*record)().pFirst;
        while (k-- > 0 && l->pNext != nullptr) {
            l = l->pNext;
        }
        return l->hWnd;
    }

    // The two clicks of an option dialog: a number typed, then OK; or the
    // close box.
    void answerDialog(int low, int high, std::uint32_t wild)
    {
        // Of eight outcomes, 0 closes the dialog, 1 types the wild value and the other six stay
        // between low and high.
        const std::uint32_t how = pick(8);
        const unsigned gen = generation;
        if (how == 0) {
            host().script([this, gen] {
                if (gen == generation && OptHwnd != nullptr) {
                    platform::hostCloseRequest(OptHwnd);
                }
            });
            return;
        }
        // Both bounds can be reached: with -5 and 200 there are 206 values, so a draw of 0 gives
        // -5 and 205 gives 200.
        const int value =
            how == 1 ? static_cast<int>(wild)
                     : low + static_cast<int>(pick(static_cast<std::uint32_t>(high - low + 1)));
        const std::string text = std::to_string(value);
        host().script([this, gen, text] {
            if (gen == generation && OptHwnd != nullptr) {
                SetDlgItemTextA(OptHwnd, IDC_NUMBER, text.c_str());
            }
        });
        // A step of its own, so the number is in the field before OK is clicked. Callers queue
        // both steps before sending the command, because SendMessageA returns only when the
        // command has been handled.
        host().script([this, gen] {
            if (gen == generation && OptHwnd != nullptr) {
                host().click(GetDlgItem(OptHwnd, kDialogOk), 2, 2);
            }
        });
    }

    // Stops at the first broken rule. It relies on the pump having run, as a command still under
    // way could rightly leave a document busy or the progress window up.
    void check()
    {
        if (hdMDIClient == nullptr || !IsWindow(hdMDIClient)) {
            return;
        }
        for (HWND c = GetWindow(hdMDIClient, GW_CHILD); c != nullptr;
             c = GetWindow(c, GW_HWNDNEXT)) {
            auto* record = RecordOf(c);
            if (record == nullptr) {
                continue;
            }
            const Lacet& loop = (*record)();
            if (loop.HandleParent != c) {
                fail("a document's loop is shown by another window");
                return;
            }
            const std::string why = invariants::CheckChain(loop, true);
            if (!why.empty()) {
                fail(why);
                return;
            }
            if (record->Busy) {
                fail("a document stays busy after its command");
                return;
            }
            const std::string title = ReadTitle(c);
            const bool starred = !title.empty() && title.back() == '*';
            // (A failed save under a new name shows the name without a
            // star while the document stays modified, so only this way.)
            if (!record->DocModified && starred) {
                fail("a saved document with a star: " + title);
                return;
            }
        }
        if (ProgressWindow() != nullptr) {
            fail("the progress window outlives its generation");
        }
    }
};

EditorSession::EditorSession(std::function<std::uint32_t()> next,
                             std::function<void(const std::string&)> broken,
                             const std::string& folder)
    : s_(new State)
{
    s_->next = std::move(next);
    s_->broken = std::move(broken);
    s_->folder = folder;
    s_->scoped = std::make_unique<ScopedHeadlessHost>(
        [this](const std::string& what) { s_->fail("unanswered: " + what); });
    HeadlessHost& host = s_->host();
    host.setMessageBoxResponder(
        [this](HWND, const std::string& text, const std::string&, UINT type) {
            s_->lastBox = text;
            // The low four bits of a message box type hold its button set: MB_YESNOCANCEL with
            // MB_ICONQUESTION is 0x23, and the mask leaves 3. Other boxes get IDOK.
            if ((type & 0xF) == MB_YESNOCANCEL) {
                const int answers[] = {IDYES, IDNO, IDCANCEL};
                return answers[s_->pick(3)];
            }
            return IDOK;
        });
    host.setFileDialogResponder([this](const FileDialogRequest& request) {
        FileDialogAnswer a;
        const std::uint32_t k = s_->pick(kFiles + 1);
        if (k == kFiles) {
            return a;  // cancelled
        }
        // Only opening puts fresh bytes in the last file; a save may still write a loop there,
        // which the next open of it replaces.
        if (!request.save && k == kFiles - 1) {
            // A file of arbitrary bytes, short enough to search quickly.
            std::string bytes;
            const std::uint32_t n = s_->pick(24);
            for (std::uint32_t i = 0; i < n; ++i) {
                // The mask keeps the top bit and the low four, so 0xF3 becomes 0x83 and 0x75
                // becomes 0x05.
                bytes += static_cast<char>(s_->next() & 0x8F);
            }
            // The temporary stream closes at the end of the statement, so the bytes are in the
            // file before its path is handed back.
            std::ofstream(s_->file(static_cast<int>(k)), std::ios::binary | std::ios::trunc)
                << bytes;
        }
        a.chosen = true;
        a.path = s_->file(static_cast<int>(k));
        return a;
    });
    // Reproducible random loops, and never the progress window: the stream
    // decides everything.
    const std::uint32_t seed = s_->next();
    RandomLoopOptions() = {};
    RandomLoopOptions().clock = [seed] { return static_cast<std::int64_t>(seed); };
    SetProgressClock([] { return DWORD{0}; });
    // Responders and clocks are in place by now, since starting may already open a box. On failure
    // started stays false, so Step does nothing and the destructor skips ShutDown.
    if (!StartUp(nullptr, SW_SHOW)) {
        s_->fail("the editor did not start: " + s_->lastBox);
        return;
    }
    s_->started = true;
    s_->pump();
    SendMessageA(hdFrame, WM_COMMAND, IDM_NEW, 0);
    s_->pump();
    s_->check();
}

EditorSession::~EditorSession()
{
    if (s_->started) {
        if (IsWindow(hdFrame)) {
            for (HWND d = ActiveDocument(); d != nullptr; d = ActiveDocument()) {
                if (auto* r = RecordOf(d)) {
                    // Clears the flag so that an unsaved change does not hold up the close with a
                    // question.
                    r->DocModified = false;
                }
                SendMessageA(d, WM_CLOSE, 0, 0);
                // A document that refuses to close would stay active, and the loop would never
                // end.
                if (IsWindow(d)) {
                    break;
                }
            }
            DestroyWindow(hdFrame);
        }
        MSG msg;
        // Drops what is left, a WM_QUIT included, without dispatching it, since the windows it was
        // meant for may be gone.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        ShutDown();
    }
    hdFrame = nullptr;
    hdMDIClient = nullptr;
    RandomLoopOptions() = {};
    SetProgressClock({});
    // The host goes after the window calls above, which need it, and before State, which its
    // handlers use.
    s_->scoped.reset();
    delete s_;
}

int EditorSession::documents() const
{
    int n = 0;
    if (hdMDIClient != nullptr && IsWindow(hdMDIClient)) {
        for (HWND c = GetWindow(hdMDIClient, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            n += RecordOf(c) != nullptr;
        }
    }
    return n;
}

bool EditorSession::Step()
{
    State& s = *s_;
    if (s.failed || !s.started || !IsWindow(hdFrame)) {
        return false;
    }
    HeadlessHost& host = s.host();
    ++steps_;
    // Cleared by the cases that send a command or a close straight to a window instead of going
    // through the host's input.
    bool input = true;
    // The shift is drawn first in every step, even when the action has no use for it. Numbers 4
    // and 6 thus give Shift+Tab: 4 % 4 is 0, and action 6 is the Tab key.
    const KeyState shift = s.pick(4) == 0 ? KEY_SHIFT : 0;
    std::uint32_t action = s.pick(22);
    if ((action == 11 || action == 13) && documents() >= kMostDocuments) {
        action = 12;
    }
    switch (action) {
        case 0:
        case 1: {
            const int arrows[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
            host.key(arrows[s.pick(4)]);
            break;
        }
        case 2: {
            // The fifth entry uses up a number even when another entry is picked. It keeps the low
            // 16 bits as a signed value, so 65416 becomes -120.
            const int deltas[] = {120, -120, 240, 0,
                                  static_cast<int>(static_cast<std::int16_t>(s.next()))};
            if (HWND w = s.segmentWindow()) {
                host.wheel(w, deltas[s.pick(5)]);
            }
            break;
        }
        case 3:
            if (HWND w = s.segmentWindow()) {
                host.wheel(w, s.pick(2) ? 120 : -120, KEY_CONTROL);
            }
            break;
        case 4:
            if (HWND w = s.segmentWindow()) {
                host.doubleClick(w, 2, 2);
            }
            break;
        case 5:
            if (HWND w = s.segmentWindow()) {
                host.click(w, 2, 2);
            }
            break;
        case 6:
            host.key(VK_TAB, shift);
            break;
        case 7:
            host.key(s.pick(2) ? 'A' : VK_F2);
            break;
        case 8:
            host.key(s.pick(2) ? 'D' : VK_F4);
            break;
        case 9:
            // Short loops: each is searched for its squares at once.
            if (s.pick(2) == 0) {
                // The wild value, up to 39, can pass the upper limit of 16.
                s.answerDialog(0, 16, s.pick(40));
                SendMessageA(hdFrame, WM_COMMAND, IDM_RANDOM, 0);
            } else {
                s.answerDialog(0, 64, s.pick(400));
                SendMessageA(hdFrame, WM_COMMAND, IDM_RANDOMVALID, 0);
            }
            input = false;
            break;
        case 10:
            host.key('S', KEY_CONTROL | shift);
            break;
        case 11:
            SendMessageA(hdFrame, WM_COMMAND, IDM_OPEN, 0);
            input = false;
            break;
        case 12:
            if (HWND d = ActiveDocument()) {
                if (s.pick(2)) {
                    host.key(VK_F4, KEY_CONTROL);
                } else {
                    SendMessageA(d, WM_CLOSE, 0, 0);
                    input = false;
                }
            }
            break;
        case 13:
            SendMessageA(hdFrame, WM_COMMAND, IDM_NEW, 0);
            input = false;
            break;
        case 14: {
            const int keys[] = {'C', VK_F5, VK_F3, VK_F6, 'V', 'S', 'B', VK_ESCAPE, VK_RETURN, 'X'};
            host.key(keys[s.pick(10)]);
            break;
        }
        case 15:
            if (HWND d = ActiveDocument()) {
                host.rightClick(d, static_cast<int>(s.pick(800)), static_cast<int>(s.pick(600)));
            }
            break;
        case 16:
            host.key(VK_F6, KEY_CONTROL | shift);
            break;
        case 17:
            s.answerDialog(-5, 200, s.next() << 24 | s.next());
            SendMessageA(hdFrame, WM_COMMAND, IDM_UNITS, 0);
            input = false;
            break;
        case 18: {
            const UINT windows[] = {IDM_CASCADE, IDM_TILEHORZ,   IDM_TILEVERT,
                                    IDM_ARRANGE, IDM_FIRSTCHILD, IDM_FIRSTCHILD + 1};
            SendMessageA(hdFrame, WM_COMMAND, windows[s.pick(6)], 0);
            input = false;
            break;
        }
        case 19:
            // Quitting is rare: most sessions should live long.
            if (s.pick(16) == 0 && allowQuit_) {
                SendMessageA(hdFrame, WM_COMMAND, IDM_QUIT, 0);
                input = false;
            } else if (HWND d = ActiveDocument()) {
                host.click(d, static_cast<int>(s.pick(800)), static_cast<int>(s.pick(600)));
            }
            break;
        case 20: {
            // Undo, redo, and redo by its other key.
            const KeyState redo[] = {KEY_CONTROL, KEY_CONTROL | KEY_SHIFT};
            // With evenly spread numbers, one in three is Ctrl+Y, two in nine are Ctrl+Shift+Z and
            // four in nine plain Ctrl+Z.
            if (s.pick(3) == 0) {
                host.key('Y', KEY_CONTROL);
            } else {
                host.key('Z', s.pick(3) == 0 ? redo[1] : redo[0]);
            }
            break;
        }
        case 21:
            if (s.pick(2) == 0) {
                host.key(VK_F7);
            } else if (HWND w = s.pick(2) ? s.segmentWindow() : ActiveDocument()) {
                // The last two arguments run from -200 to 599 and from -150 to 449, so they can be
                // negative.
                host.middleDrag(w, static_cast<int>(s.pick(400)), static_cast<int>(s.pick(300)),
                                static_cast<int>(s.pick(800)) - 200,
                                static_cast<int>(s.pick(600)) - 150);
            }
            break;
    }
    inputs_ += input ? 1 : 0;
    s.pump();
    if (host.pendingSteps() != 0) {
        // A dialog that did not come (no document, a refused question):
        // its answers must not reach the next one.
        ++s.generation;
        // Runs each leftover step now, under the raised generation, so that it finds a mismatch
        // and ends without touching a window.
        while (host.pendingSteps() != 0) {
            host.waitForInput(true);
        }
    }
    s.check();
    return !s.failed && IsWindow(hdFrame);
}

}  // namespace vorn::fuzz
