// The document window's pieces shared with its commands.
#pragma once

#include "app/MDIData.h"
#include "loop/Lacet.h"
#include "platform/win32.h"

#include <string>

namespace vorn {

// The document window posts itself this after a painting that found a valid
// loop without squares; wParam is the update it was found for.
constexpr UINT WM_NOSQUAREWARNING = WM_USER + 3;

enum class SaveResult { Abandoned, Failed, Written };

// Whether the file's name is asked for: Kept asks only while the document
// has none yet (Enregistrer), Asked always (Enregistrer Sous).
enum class SaveName { Kept, Asked };

// The saving steps: ask for a path as `name` says, then write.
SaveResult SaveDocument(HWND window, MDIData<Lacet>* record, SaveName name = SaveName::Kept);

enum class SaveAnswer { Cancelled, NotSaved, Saved };

// The question before a modified document's loop goes: "Voulez vous
// enregistrer <title> ?", with `before` (" avant de ...") ahead of the
// question mark when given, over the frame. Oui saves; a save refused or
// failed cancels, as Annuler does. NotSaved at once when unmodified.
SaveAnswer AskToSave(HWND window, MDIData<Lacet>* record, const char* before = nullptr);

// The window title as this window reads it: at most 49 characters.
std::string ReadTitle(HWND window);

// Clears the modified state and the title's trailing "*".
void MarkSaved(HWND window, MDIData<Lacet>* record);

// The "Carré" items that the menu bar rewrites by position, in its order
// (a separator stands between the first two).
enum class CarreItem { Show, Next, Lock, Corners };

// Rewrites `item` of the "Carré" popup with its text, checked or not and
// greyed or not.
void WriteCarreItem(CarreItem item, bool checked, bool enabled = true);

// The document commands; 0 for a command the document leaves to the frame.
LRESULT DocumentCommand(HWND window, MDIData<Lacet>* record, WPARAM wParam);

// The record of a document window, or null.
MDIData<Lacet>* RecordOf(HWND window);

}  // namespace vorn
