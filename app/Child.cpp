// The loop document window: one per open loop. It owns its record from its
// first message to WM_DESTROY, paints the loop and its square, keeps the
// title's "*" in step with the document and asks before closing a modified
// one. Every message works on the record found at its own start, even across
// the modal boxes and dialogs it shows.
#include "app/Child.h"

#include "app/DocumentView.h"
#include "app/Fonctions.h"
#include "app/Main.h"
#include "diag/MsgBox.h"
#include "loop/BackgroundSearch.h"
#include "loop/LacetCarre.h"
#include "loop/LacetFile.h"
#include "loop/Messages.h"
#include "resources/Resources.h"

#include <cstring>
#include <new>
#include <set>

namespace {

using Record = MDIData<Lacet>;

// Windows that have had WM_DESTROY: what still comes for them gets default
// processing only, and no new record. Handles are never reused.
std::set<HWND>& DestroyedWindows()
{
    static std::set<HWND> windows;
    return windows;
}

void Invalidate(HWND window)
{
    InvalidateRect(window, nullptr, TRUE);
}

LRESULT NcCreate(HWND hwnd, Record*& MDIInfo, WPARAM wParam, LPARAM lParam)
{
    MDIInfo->Data.SetHandleParent(hwnd);
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    const auto* mcs = cs ? static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams) : nullptr;
    auto* handed = mcs ? reinterpret_cast<Record*>(mcs->lParam) : nullptr;
    if (handed == nullptr) {
        return DefMDIChildProcA(hwnd, WM_NCCREATE, wParam, lParam);
    }
    // Open or command line: the handed record replaces the one made at the
    // first message, and the window owns it from now on.
    vorn::TakePendingRecord(handed);
    delete MDIInfo;
    MDIInfo = handed;
    MDIInfo->Data.SetHandleParent(hwnd);
    SetWindowLongPtrA(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(MDIInfo));
    if (!LoadLacet(MDIInfo->DocPath, MDIInfo->Data)) {
        vorn::ErrorBox(hdFrame, "LoadLacet Failed");
        // The window is not created: its record goes with it.
        SetWindowLongPtrA(hwnd, GWL_USERDATA, 0);
        DestroyedWindows().insert(hwnd);
        delete MDIInfo;
        MDIInfo = nullptr;
        return 0;
    }
    // A loop too big for the window at its unit is fitted at the first resize.
    MDIInfo->View.FitWhenShown = true;
    return DefMDIChildProcA(hwnd, WM_NCCREATE, wParam, lParam);
}

void Paint(HWND hwnd, Record* MDIInfo)
{
    PAINTSTRUCT ps;
    // While a random loop is generated the chain is the old one, whole: the
    // walk works on lengths of its own and the new chain is built in one go,
    // with no message handled in between, so there is always a loop to show.
    Lacet& loop = (*MDIInfo)();
    loop.UpDateStatusBar(MDIInfo->hdStatus);
    HDC hDC = BeginPaint(hwnd, &ps);
    DrawLacet(hwnd, hDC, &loop);
    vorn::DrawCorners(hDC, loop, MDIInfo->Corners);
    loop.DrawCarre(hDC);
    const SIZE area = vorn::DrawingArea(hwnd, MDIInfo);
    vorn::DrawCarreRank(hDC, loop, RECT{0, 0, area.cx, area.cy});
    EndPaint(hwnd, &ps);
    // The painting asked for the "no square" warning: it is shown after the
    // painting, once for the update that led to it.
    if (vorn::TakeNoSquareWarning(&loop) &&
        MDIInfo->WarnedGeneration != MDIInfo->UpdateGeneration) {
        MDIInfo->WarnedGeneration = MDIInfo->UpdateGeneration;
        PostMessageA(hwnd, vorn::WM_NOSQUAREWARNING, MDIInfo->UpdateGeneration, 0);
    }
}

void NoSquareWarning(Record* MDIInfo, WPARAM generation)
{
    // A later update has its own painting, which asks again if it must.
    if (generation != MDIInfo->UpdateGeneration) {
        return;
    }
    MessageBoxA(nullptr, vorn::kNoSquareText, vorn::kNoSquareCaption, MB_ICONWARNING | MB_OK);
}

void DocModified(HWND hwnd, Record* MDIInfo, LPARAM lParam)
{
    ++MDIInfo->UpdateGeneration;
    MDIInfo->DocModified = lParam != 0;
    std::string title = vorn::ReadTitle(hwnd);
    const bool starred = !title.empty() && title.back() == '*';
    if (!starred && MDIInfo->DocModified) {
        title += '*';
    } else if (starred && !MDIInfo->DocModified) {
        title.pop_back();
    }
    SetWindowTextA(hwnd, title.c_str());
}

// The "Édition" items, greyed when there is nothing to undo or to redo. The
// menus are shared by every document: set from the active one when the menu
// bar opens and when a document is activated.
void RefreshEditionItems(Record* MDIInfo)
{
    const vorn::History& history = (*MDIInfo)().Historique;
    const bool idle = !MDIInfo->Busy;
    EnableMenuItem(hMenuFrameChild, vorn::IDM_UNDO,
                   MF_BYCOMMAND | (idle && history.CanUndo() ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(hMenuFrameChild, vorn::IDM_REDO,
                   MF_BYCOMMAND | (idle && history.CanRedo() ? MF_ENABLED : MF_GRAYED));
}

// The "Carré" items, rewritten when the menu bar is opened, by the mouse or
// from the keyboard.
void RefreshCarreItems(Record* MDIInfo)
{
    using vorn::CarreItem;
    const Lacet& loop = (*MDIInfo)();
    vorn::WriteCarreItem(CarreItem::Show, !loop.HideCarre, loop.Valide);
    vorn::WriteCarreItem(CarreItem::Next, false, loop.Valide);
    vorn::WriteCarreItem(CarreItem::Lock, loop.LockCarre, loop.Valide);
    vorn::WriteCarreItem(CarreItem::Corners, loop.ShowCoins, loop.Valide);
}

LRESULT Close(HWND hwnd, Record* MDIInfo, WPARAM wParam, LPARAM lParam)
{
    if (MDIInfo->Busy) {
        return 1;  // not while a random loop is being built into it
    }
    if (vorn::AskToSave(hwnd, MDIInfo) == vorn::SaveAnswer::Cancelled) {
        return 1;
    }
    return DefMDIChildProcA(hwnd, WM_CLOSE, wParam, lParam);
}

}  // namespace

namespace vorn {

namespace {

// Gives the title its "*" again while the document is modified: after a
// failed save that had already put the new file's name in the title.
void ShowModifiedMark(HWND window, const MDIData<Lacet>* record)
{
    std::string title = ReadTitle(window);
    const bool starred = !title.empty() && title.back() == '*';
    if (record->DocModified && !starred) {
        SetWindowTextA(window, (title + '*').c_str());
    }
}

}  // namespace

void WriteCarreItem(CarreItem item, bool checked, bool enabled)
{
    struct Item {
        UINT position;
        UINT id;
        const char* text;
    };
    // The texts name the function keys and their letters, unlike the
    // template's first ones; the missing corners' item keeps its own.
    static constexpr Item kItems[] = {
        {0, IDM_SHOWCARRE, "Afficher\t(F5/V)"},
        {2, IDM_NEXTCARRE, "Next\t(F3/S)"},
        {3, IDM_LOCKCARRE, "Bloquer\t(F6/B)"},
        {4, IDM_CORNERS, kCornersItemText},
    };
    const Item& it = kItems[static_cast<std::size_t>(item)];
    ModifyMenuA(hMenuCarre, it.position,
                MF_BYPOSITION | MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED) |
                    (enabled ? MF_ENABLED : MF_GRAYED),
                it.id, it.text);
}

MDIData<Lacet>* RecordOf(HWND window)
{
    return reinterpret_cast<Record*>(GetWindowLongPtrA(window, GWL_USERDATA));
}

std::string ReadTitle(HWND window)
{
    char title[50] = {};
    GetWindowTextA(window, title, sizeof title);
    return title;
}

void MarkSaved(HWND window, MDIData<Lacet>* record)
{
    (*record)().Historique.MarkSaved();
    record->DocModified = false;
    std::string title = ReadTitle(window);
    if (!title.empty() && title.back() == '*') {
        title.pop_back();
    }
    SetWindowTextA(window, title.c_str());
}

SaveResult SaveDocument(HWND window, MDIData<Lacet>* record, SaveName name)
{
    if (name == SaveName::Asked || record->DocPath[0] == '\0') {
        char* path = nullptr;
        char* title = nullptr;
        if (!GetSavePath(window, path, title)) {
            return SaveResult::Abandoned;
        }
        // The last byte is never copied to: it stays the record's first NUL.
        std::strncpy(record->DocPath, path, sizeof record->DocPath - 1);
        SetWindowTextA(window, title);
    }
    if (!SaveLacet(record->DocPath, (*record)())) {
        ErrorBox(hdFrame, "SaveLacet Failed");
        // Nothing was written: the new name keeps its "*".
        ShowModifiedMark(window, record);
        return SaveResult::Failed;
    }
    // Undoing back to this loop is back to the file (before a random loop,
    // too, which saves first and is then one step away).
    (*record)().Historique.MarkSaved();
    return SaveResult::Written;
}

SaveAnswer AskToSave(HWND window, MDIData<Lacet>* record, const char* before)
{
    if (!record->DocModified) {
        return SaveAnswer::NotSaved;
    }
    const std::string title = ReadTitle(window);
    _MsgBox::Instance().Msg() << "Voulez vous enregistrer " << title;
    if (before != nullptr) {
        _MsgBox::Instance() << ' ' << before;
    }
    _MsgBox::Instance() << " ?";
    switch (_MsgBox::Instance().Box(hdFrame, title.c_str(), MB_YESNOCANCEL)) {
        case IDCANCEL:
            return SaveAnswer::Cancelled;
        case IDYES:
            return SaveDocument(window, record) == SaveResult::Written ? SaveAnswer::Saved
                                                                       : SaveAnswer::Cancelled;
        default:
            return SaveAnswer::NotSaved;
    }
}

}  // namespace vorn

LRESULT CALLBACK ProcChild(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCDESTROY || DestroyedWindows().count(hwnd) != 0) {
        return DefMDIChildProcA(hwnd, msg, wParam, lParam);
    }

    Record* MDIInfo = vorn::RecordOf(hwnd);
    if (MDIInfo == nullptr) {
        MDIInfo = new (std::nothrow) Record;
        if (MDIInfo == nullptr) {
            vorn::ErrorBox(hdFrame, "MDIInfo = new DataMDI() Faild ");
            return 0;
        }
        MDIInfo->Data.SetHandleParent(hwnd);
        SetWindowLongPtrA(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(MDIInfo));
    }

    switch (msg) {
        case WM_NCCREATE:
            return NcCreate(hwnd, MDIInfo, wParam, lParam);
        case WM_CREATE: {
            const auto instance =
                reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWL_HINSTANCE));
            MDIInfo->hdStatus = CreateStatusBar(hwnd, 0, instance);
            return 0;
        }
        case WM_SIZE: {
            SendMessageA(MDIInfo->hdStatus, WM_SIZE, 0, 0);
            StatusPart(hwnd, MDIInfo->hdStatus, 3);
            // The new client size: width and height in the low and high words.
            const auto size = static_cast<std::uintptr_t>(lParam);
            (*MDIInfo)().SetStart(LOWORD(size) / 2, HIWORD(size) / 2);
            vorn::ViewResized(hwnd, MDIInfo, wParam);
            Invalidate(hwnd);
            return DefMDIChildProcA(hwnd, msg, wParam, lParam);
        }
        case WM_MDIACTIVATE:
            if (reinterpret_cast<HWND>(lParam) == hwnd) {
                RefreshEditionItems(MDIInfo);
                SendMessageA(hdMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenuFrameChild),
                             reinterpret_cast<LPARAM>(hMenuChild));
            } else {
                SendMessageA(hdMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenuFrame), 0);
            }
            DrawMenuBar(hdFrame);
            return DefMDIChildProcA(hwnd, msg, wParam, lParam);
        case WM_SETFOCUS:
            if (!MDIInfo->Busy) {
                SetLacetFocus(&(*MDIInfo)());
            }
            return 0;
        case WM_PAINT:
            Paint(hwnd, MDIInfo);
            return 0;
        case WM_RBUTTONDOWN: {
            // The click's client point: x and y in the low and high words.
            const auto point = static_cast<std::uintptr_t>(lParam);
            (*MDIInfo)().SetStart(LOWORD(point), HIWORD(point));
            vorn::ViewMoved(MDIInfo);
            Invalidate(hwnd);
            return 0;
        }
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MOUSEMOVE:
            if (vorn::PanInput(hwnd, MDIInfo, msg, wParam, lParam)) {
                return 0;
            }
            return DefMDIChildProcA(hwnd, msg, wParam, lParam);
        case WM_COMMAND:
            return vorn::DocumentCommand(hwnd, MDIInfo, wParam);
        case WM_SYSCOMMAND:
            if (wParam == (SC_MOUSEMENU | HTMENU) || wParam == SC_KEYMENU) {
                RefreshCarreItems(MDIInfo);
                RefreshEditionItems(MDIInfo);
            }
            return DefMDIChildProcA(hwnd, msg, wParam, lParam);
        case WM_DOCMODIFIED:
            DocModified(hwnd, MDIInfo, lParam);
            return 0;
        case vorn::WM_NOSQUAREWARNING:
            NoSquareWarning(MDIInfo, wParam);
            return 0;
        case WM_SEARCHDONE:
            // The squares of the loop's search, come from the background.
            vorn::EndOfSearch(&(*MDIInfo)(), wParam);
            return 0;
        case WM_SEARCHPROGRESS:
            vorn::SearchProgressShown(&(*MDIInfo)(), wParam);
            if (!MDIInfo->Busy && vorn::SearchRunning(&(*MDIInfo)())) {
                (*MDIInfo)().UpDateStatusBar(MDIInfo->hdStatus);
            }
            return 0;
        case WM_CLOSE:
            return Close(hwnd, MDIInfo, wParam, lParam);
        case WM_DESTROY:
            SetWindowLongPtrA(hwnd, GWL_USERDATA, 0);
            DestroyedWindows().insert(hwnd);
            delete MDIInfo;
            return DefMDIChildProcA(hwnd, msg, wParam, lParam);
        default:
            return DefMDIChildProcA(hwnd, msg, wParam, lParam);
    }
}
