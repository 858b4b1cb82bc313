// Any bytes as a loop file: LoadLacet into a loop shown by a document-like
// window, with the headless host answering the boxes. Every byte must become
// one segment of the decoded length, the closing may only append at the
// tail, the document is marked saved, and a save of the result opens to the
// same loop. An empty file must leave the loop as it was.
#include "fuzz/FuzzSupport.h"
#include "loop/Chain.h"
#include "loop/LacetFile.h"
#include "loop/Messages.h"
#include "platform/headless/HeadlessHost.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using vorn::fuzz::Broken;
using vorn::fuzz::CheckOrDie;
using vorn::platform::headless::ScopedHeadlessHost;

namespace {

// The square search of a huge loop is the progress window's business; the
// bytes beyond this many lattice points are dropped to keep every run fast.
constexpr long kMaxPoints = 1500;

ScopedHeadlessHost* host = nullptr;
HWND document = nullptr;
std::vector<LPARAM> modified;
std::vector<std::string> boxes;

LRESULT CALLBACK DocumentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DOCMODIFIED) {
        modified.push_back(lParam);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void Setup()
{
    vorn::fuzz::QuietProcess();
    // The threads of the search are compared with one thread by the update
    // target; here they would only slow the runs down.
    vorn::SetSearchThreads(1);
    host = new ScopedHeadlessHost([](const std::string& what) { Broken("unanswered " + what); });
    (*host)->setMessageBoxResponder([](HWND, const std::string& text, const std::string&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    WNDCLASSA wc{};
    wc.lpfnWndProc = DocumentProc;
    wc.lpszClassName = "Fuzz Loop Document";
    RegisterClassA(&wc);
    document = CreateWindowExA(0, "Fuzz Loop Document", "doc", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                               0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    if (document == nullptr) {
        Broken("no document window");
    }
}

void BuildSquare(Lacet& loop)
{
    vorn::ReplaceChain(loop, {1, 1, -1, -1});
    loop.pActive = loop.pFirst;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (host == nullptr) {
        Setup();
    }
    std::size_t used = 0;
    for (long points = 1; used < size; ++used) {
        points += std::abs(vorn::DecodeLength(data[used]));
        if (points > kMaxPoints) {
            break;
        }
    }
    const std::string path = vorn::fuzz::ScratchFolder() + "/load.qv";
    if (!vorn::fuzz::WriteFileBytes(path, data, used)) {
        Broken("cannot write the scratch file");
    }

    boxes.clear();
    modified.clear();
    Lacet loop;
    loop.SetHandleParent(document);
    BuildSquare(loop);
    Ligne* const oldFirst = loop.pFirst;
    std::string p = path;
    const bool loaded = LoadLacet(p.data(), loop);
    CheckOrDie(loop, true, "LoadLacet");

    if (used == 0) {
        if (loaded || boxes.size() != 1 || boxes[0] != "The File es empty." ||
            loop.pFirst != oldFirst || vorn::ChainLengths(loop) != std::vector<int>{1, 1, -1, -1}) {
            Broken("an empty file changed the loop or did not say so");
        }
        return 0;
    }
    if (!loaded || !boxes.empty()) {
        Broken("a readable file did not load");
    }
    if (modified.empty() || modified.back() != 0) {
        Broken("the document is not marked saved after the load");
    }
    const std::vector<int> lengths = vorn::ChainLengths(loop);
    if (lengths.size() < used || lengths.size() > used + 2) {
        Broken("one segment per byte, and at most two closing ones");
    }
    std::size_t k = 0;
    for (const Ligne* l = loop.pFirst; l != nullptr; l = l->pNext, ++k) {
        if (k < used) {
            int expected = vorn::DecodeLength(data[k]);
            if (expected == 0) {
                expected = 1;
            }
            if (l->Length != expected || l->AutoAdded || l->Collapsed) {
                Broken("segment " + std::to_string(k) + " is not its byte");
            }
        } else if (!l->AutoAdded) {
            Broken("a segment beyond the bytes that the closing did not make");
        }
    }
    if (loop.pActive != loop.pFirst) {
        Broken("the first segment is not the active one after a load");
    }

    // The loaded loop written and read back opens to the same loop: the
    // closing segments are in the file when a byte holds them, and made
    // again by the load when one of them is longer than that.
    const std::string again = vorn::fuzz::ScratchFolder() + "/again.qv";
    std::string q = again;
    boxes.clear();
    if (!SaveLacet(q.data(), loop) || !boxes.empty()) {
        Broken("a loop that opened was not saved");
    }
    bool tooLong = false;
    for (int length : lengths) {
        tooLong = tooLong || length > vorn::kMaxStoredLength || length < -vorn::kMaxStoredLength;
    }
    const std::vector<std::uint8_t> bytes = vorn::fuzz::ReadFileBytes(again);
    if (bytes.size() != (tooLong ? used : lengths.size())) {
        Broken(tooLong ? "closing segments beyond a byte were saved"
                       : "the saved file does not hold one byte per segment");
    }
    Lacet back;
    back.SetHandleParent(document);
    if (!LoadLacet(q.data(), back)) {
        Broken("the saved file does not load");
    }
    CheckOrDie(back, true, "LoadLacet of the saved file");
    if (vorn::ChainLengths(back) != lengths) {
        Broken("the saved loop came back changed");
    }
    return 0;
}
