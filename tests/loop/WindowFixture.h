// A document-like parent for the segment windows: its procedure records the
// messages it gets, paints the loop as the document window does, and hands
// its focus to the loop like the real one.
#pragma once

#include "ChainHelpers.h"
#include "loop/BackgroundSearch.h"
#include "loop/Messages.h"
#include "platform/headless/HeadlessHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace looptest {

struct DocMessage {
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    int chainSize = 0;      // segments when the message arrived
    int invalidations = 0;  // of the document window, when it arrived
};

class LoopWindows : public ::testing::Test {
protected:
    static inline LoopWindows* current = nullptr;

    static LRESULT CALLBACK DocProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        LoopWindows* self = current;
        if (self == nullptr || hwnd != self->doc) {
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        }
        switch (msg) {
            case WM_DOCMODIFIED:
                self->docMessages.push_back({msg, wParam, lParam, GetLacetSize(&self->lacet),
                                             self->host->invalidations(hwnd)});
                return 0;
            case WM_SETFOCUS:
                ++self->docFocusCount;
                if (self->focusBuildsLoop) {
                    SetLacetFocus(&self->lacet);
                }
                return 0;
            case WM_DESTROY:
                // As the real document window does with its record.
                if (self->destroyLoopWithDocument) {
                    DestroyLacet(&self->lacet);
                }
                return 0;
            case WM_SEARCHDONE:
                ++self->searchEnds;
                vorn::EndOfSearch(&self->lacet, wParam);
                return 0;
            case WM_SEARCHPROGRESS:
                vorn::SearchProgressShown(&self->lacet, wParam);
                return 0;
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC hdc = BeginPaint(hwnd, &ps);
                DrawLacet(hwnd, hdc, &self->lacet);
                EndPaint(hwnd, &ps);
                return 0;
            }
            default:
                return DefWindowProcA(hwnd, msg, wParam, lParam);
        }
    }

    void SetUp() override
    {
        host->setMessageBoxResponder(
            [this](HWND owner, const std::string& text, const std::string& caption, UINT) {
                boxTexts.push_back(text);
                boxCaptions.push_back(caption);
                boxOwners.push_back(owner);
                return IDOK;
            });
        instance = GetModuleHandleA(nullptr);
        ASSERT_TRUE(RegisterLigneClass(instance));
        WNDCLASSA wc{};
        wc.lpfnWndProc = DocProc;
        wc.hInstance = instance;
        wc.lpszClassName = "Loop Test Document";
        ASSERT_NE(RegisterClassA(&wc), 0);
        current = this;
        focusBuildsLoop = false;
        doc = CreateWindowExA(0, "Loop Test Document", "doc", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                              0, 640, 480, nullptr, nullptr, instance, nullptr);
        ASSERT_NE(doc, nullptr);
        lacet.SetHandleParent(doc);
        lacet.SetStart(320, 240);
        host->pump();
        focusBuildsLoop = true;
        docMessages.clear();
        docFocusCount = 0;
    }

    void TearDown() override
    {
        DestroyLacet(&lacet);
        current = nullptr;
    }

    // Builds the chain, gives every segment its window by a painting, and
    // the focus to segment `focus` (-1: none).
    void Show(const std::vector<int>& lengths, int autoFrom = -1, int focus = 0)
    {
        Build(lacet, lengths, autoFrom);
        // Twice: the windows fit their text at their first painting and are
        // centred on their segments by the next drawing of the loop.
        InvalidateRect(doc, nullptr, TRUE);
        host->pump();
        InvalidateRect(doc, nullptr, TRUE);
        host->pump();
        if (focus >= 0) {
            SetFocus(At(lacet, focus)->hWnd);
        }
        host->pump();
        docMessages.clear();
        docFocusCount = 0;
    }

    // Centre of a segment window in the document's client coordinates.
    POINT Centre(const Ligne* ligne)
    {
        RECT r{};
        GetWindowRect(ligne->hWnd, &r);
        POINT topLeft{r.left, r.top};
        ScreenToClient(doc, &topLeft);
        return POINT{topLeft.x + (r.right - r.left) / 2, topLeft.y + (r.bottom - r.top) / 2};
    }

    SIZE WindowSize(const Ligne* ligne)
    {
        RECT r{};
        GetWindowRect(ligne->hWnd, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }

    POINT TopLeft(const Ligne* ligne)
    {
        RECT r{};
        GetWindowRect(ligne->hWnd, &r);
        POINT p{r.left, r.top};
        ScreenToClient(doc, &p);
        return p;
    }

    // The lines that a painting of the whole document draws. A painting
    // only draws the lines that cross the part it paints, so the document is
    // painted anew until no painting of a part (where a window moved from)
    // comes after it.
    std::vector<vorn::platform::headless::RecordedLine> DocLines()
    {
        for (int round = 0; round < 5; ++round) {
            const int before = host->paintCount(doc);
            Repaint();
            if (host->paintCount(doc) == before + 1) {
                break;
            }
        }
        return host->lastPainting(doc).lines;
    }

    void Repaint()
    {
        InvalidateRect(doc, nullptr, TRUE);
        host->pump();
    }

    int Updates() const { return static_cast<int>(docMessages.size()); }

    vorn::platform::headless::ScopedHeadlessHost host{
        [](const std::string& what) { ADD_FAILURE() << "unanswered: " << what; }};
    vorn::test::QuietTrace quiet;
    Lacet lacet;
    HINSTANCE instance = nullptr;
    HWND doc = nullptr;
    bool focusBuildsLoop = true;
    bool destroyLoopWithDocument = false;
    std::vector<DocMessage> docMessages;
    int docFocusCount = 0;
    int searchEnds = 0;  // WM_SEARCHDONE that reached the document
    std::vector<std::string> boxTexts;
    std::vector<std::string> boxCaptions;
    std::vector<HWND> boxOwners;
};

}  // namespace looptest
