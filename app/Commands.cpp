// The document commands of the menus and accelerators. The frame offers each
// command to the active document first; a nonzero result means it was
// handled here.
#include "app/Child.h"
#include "app/DocumentView.h"
#include "app/Export.h"

#include "app/Fonctions.h"
#include "app/Main.h"
#include "app/Progression.h"
#include "diag/MsgBox.h"
#include "loop/LacetFile.h"
#include "resources/Resources.h"

namespace {

using Record = MDIData<Lacet>;

// Above this many pixels per lattice unit the drawing's arithmetic leaves
// the int range on ordinary loops.
constexpr int kMaxUnit = 10000;

// Removing a segment inside the chain adds the lengths of its two
// neighbours together; a sum past what a loop file holds (-127 to 127) would
// make a loop that no file can keep.
bool MergeFits(const Ligne& ligne)
{
    if (ligne.pPrev == nullptr || ligne.pNext == nullptr) {
        return true;
    }
    const long long merged = static_cast<long long>(ligne.pPrev->Length) + ligne.pNext->Length;
    return merged >= -vorn::kMaxStoredLength && merged <= vorn::kMaxStoredLength;
}

void Invalidate(HWND window)
{
    InvalidateRect(window, nullptr, TRUE);
}

// The check state of `id` in `menu`; false when it cannot be read.
bool ReadCheck(HMENU menu, UINT id, bool& checked)
{
    MENUITEMINFOA Info{};
    Info.cbSize = MENUITEMINFO_SIZE_VERSION_400;
    Info.fMask = MIIM_STATE;
    if (!GetMenuItemInfoA(menu, id, FALSE, &Info)) {
        return false;
    }
    checked = (Info.fState & MFS_CHECKED) != 0;
    return true;
}

// Enregistrer and Enregistrer Sous: 1 once written or given up in the
// dialog, 0 when the write failed (the document stays modified).
LRESULT Save(HWND hwnd, Record* MDIInfo, vorn::SaveName name)
{
    switch (vorn::SaveDocument(hwnd, MDIInfo, name)) {
        case vorn::SaveResult::Abandoned:
            return 1;
        case vorn::SaveResult::Failed:
            return 0;
        case vorn::SaveResult::Written:
            break;
    }
    vorn::MarkSaved(hwnd, MDIInfo);
    return 1;
}

void Units(HWND hwnd, Lacet& loop)
{
    OptionUnit = loop.UnitX;
    const int unit = static_cast<int>(
        DialogBoxParamA(hInst, MAKEINTRESOURCEA(vorn::IDD_UNITS), hwnd, MainProc, 0));
    if (unit > kMaxUnit || unit < -kMaxUnit) {
        // A number this large would overflow every pixel of the drawing (and
        // 2147483648 has no opposite): refused, the unit stays.
        vorn::ErrorBox(hwnd,
                       "Unitées hors limites : " + std::to_string(static_cast<unsigned>(unit)) +
                           " (au plus " + std::to_string(kMaxUnit) + ")");
        return;
    }
    loop.UnitX = unit;
    loop.UnitY = -loop.UnitX;
    Invalidate(hwnd);
}

// The most segments of a valid random loop in the editor: as many as a loop
// file that the editor opens may hold.
constexpr int kMostValidSegments = 1 << 20;

enum class RandomKind { Walk, Valid };

// The random-loop commands: the question about unsaved work, dialog 800 for
// n, then the generation. A Cancel in its progress window leaves the chain,
// its selected segment and the modified mark as they were.
void RandomLoop(HWND hwnd, Record* MDIInfo, RandomKind kind)
{
    Lacet& loop = (*MDIInfo)();
    const vorn::SaveAnswer answer =
        vorn::AskToSave(hwnd, MDIInfo, "avant de générer un lacet aleatoire");
    if (answer == vorn::SaveAnswer::Cancelled) {
        return;
    }
    const bool saved = answer == vorn::SaveAnswer::Saved;
    OptionUnit = 4;
    OptionUnit = static_cast<int>(
        DialogBoxParamA(hInst, MAKEINTRESOURCEA(vorn::IDD_RANDOM), hwnd, ProcRand, 0));
    const int n = OptionUnit;
    if (n < 4) {
        return;
    }
    if (kind == RandomKind::Valid && (n % 2 != 0 || n > kMostValidSegments)) {
        vorn::ErrorBox(hdFrame,
                       "Lacet Aleatoire valide : le nombre de lignes doit être pair, de 4 à " +
                           std::to_string(kMostValidSegments));
        return;
    }
    // The new loop is one step of the history: undo brings the old one back.
    vorn::EditRecord record(loop, vorn::EditKind::Random);
    MDIInfo->Busy = true;
    const vorn::Generation made = kind == RandomKind::Walk ? vorn::GenerateRandomLoop(hwnd, loop, n)
                                                           : vorn::GenerateValidLoop(hwnd, loop, n);
    MDIInfo->Busy = false;
    switch (made) {
        case vorn::Generation::Built:
            break;
        case vorn::Generation::Cancelled:
            // Nothing was touched. A save asked for before the generation has
            // written this very loop: the document is as saved.
            if (saved) {
                vorn::MarkSaved(hwnd, MDIInfo);
            }
            if (loop.pActive != nullptr && loop.pActive->hWnd != nullptr) {
                SetFocus(loop.pActive->hWnd);
            }
            return;
        case vorn::Generation::Failed:
            vorn::ErrorBox(hdFrame, "LacetAleatoire Failed");
            if (loop.pFirst != nullptr) {
                return;  // the loop is still the one there was
            }
            // The walk's own failure emptied it: the default loop follows.
            break;
    }
    SetLacetFocus(&loop);
    loop.UpDateLacet();
    // A random loop that runs off the window is shown whole.
    vorn::FitIfNotWhole(hwnd, MDIInfo);
}

}  // namespace

namespace vorn {

LRESULT DocumentCommand(HWND hwnd, MDIData<Lacet>* MDIInfo, WPARAM wParam)
{
    Lacet& loop = (*MDIInfo)();
    switch (LOWORD(wParam)) {
        case IDM_SAVE:
            return Save(hwnd, MDIInfo, SaveName::Kept);
        case IDM_SAVEAS:
            return Save(hwnd, MDIInfo, SaveName::Asked);
        case IDM_EXPORT:
            if (!MDIInfo->Busy) {
                vorn::ExportPicture(hwnd, MDIInfo);
            }
            return 1;
        case IDM_ADDLIGNE:
            if (Ligne* active = loop.GetActive(); active != nullptr && !active->AutoAdded) {
                active->Ajouter();
            }
            return 1;
        case IDM_DELLIGNE:
            if (Ligne* active = loop.GetActive(); active != nullptr && !active->AutoAdded) {
                if (!MergeFits(*active)) {
                    ErrorBox(hdFrame, "Suppression impossible : la longueur dépasserait 127");
                    return 1;
                }
                active->Supprimer();
            }
            return 1;
        case IDM_NOTHING:
            return 1;
        case IDM_HIDELIGNES: {
            bool checked = false;
            if (!ReadCheck(hMenuFrameChild, IDM_HIDELIGNES, checked)) {
                return 1;
            }
            CheckMenuItem(hMenuFrameChild, IDM_HIDELIGNES,
                          MF_BYCOMMAND | (checked ? MF_UNCHECKED : MF_CHECKED));
            loop.HideLignes = !checked;
            Invalidate(hwnd);
            return 1;
        }
        case IDM_SHOWCARRE:
            if (loop.Valide) {
                bool checked = false;
                if (!ReadCheck(hMenuCarre, IDM_SHOWCARRE, checked)) {
                    return 1;
                }
                if (!checked) {
                    // About to show a square: the list is needed.
                    WaitForSquares(hwnd, loop);
                }
                CheckMenuItem(hMenuFrameChild, IDM_SHOWCARRE,
                              MF_BYCOMMAND | (checked ? MF_UNCHECKED : MF_CHECKED));
                loop.HideCarre = checked;
                Invalidate(hwnd);
            }
            return 1;
        case IDM_NEXTCARRE:
            if (loop.Valide) {
                WaitForSquares(hwnd, loop);
                loop.CurrentCarre += 1;
                Invalidate(hwnd);
            }
            return 1;
        case IDM_LOCKCARRE:
            if (loop.Valide) {
                if (!loop.LockCarre) {
                    // About to keep the square on display: the list is needed.
                    WaitForSquares(hwnd, loop);
                }
                loop.LockCarre = !loop.LockCarre;
                if (loop.LockCarre) {
                    loop.KeepCarre();
                }
                WriteCarreItem(CarreItem::Lock, loop.LockCarre);
                Invalidate(hwnd);
            }
            return 1;
        case IDM_CORNERS:
            // A setting of the document: its check mark follows the active
            // document each time the menu bar is opened.
            if (loop.Valide) {
                loop.ShowCoins = !loop.ShowCoins;
                if (!loop.ShowCoins) {
                    MDIInfo->Corners.Forget();
                }
                WriteCarreItem(CarreItem::Corners, loop.ShowCoins);
                Invalidate(hwnd);
            }
            return 1;
        case IDM_UNITS:
            Units(hwnd, loop);
            return 1;
        case IDM_RANDOM:
            RandomLoop(hwnd, MDIInfo, RandomKind::Walk);
            return 1;
        case IDM_RANDOMVALID:
            RandomLoop(hwnd, MDIInfo, RandomKind::Valid);
            return 1;
        case IDM_FIT:
            vorn::FitToWindow(hwnd, MDIInfo);
            return 1;
        case IDM_UNDO:
            if (!MDIInfo->Busy) {
                UndoEdit(loop);
            }
            return 1;
        case IDM_REDO:
            if (!MDIInfo->Busy) {
                RedoEdit(loop);
            }
            return 1;
        default:
            return 0;
    }
}

}  // namespace vorn
