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

// The saving steps: ask for a path when there is none yet, then write.
SaveResult SaveDocument(HWND window, MDIData<Lacet>* record);

// The window title as this window reads it: at most 49 characters.
std::string ReadTitle(HWND window);

// Clears the modified state and the title's trailing "*".
void MarkSaved(HWND window, MDIData<Lacet>* record);

// Gives the title its "*" again while the document is modified: after a
// failed save that had already put the new file's name in the title.
void ShowModifiedMark(HWND window, const MDIData<Lacet>* record);

// The document commands; 0 for a command the document leaves to the frame.
LRESULT DocumentCommand(HWND window, MDIData<Lacet>* record, WPARAM wParam);

// The record of a document window, or null.
MDIData<Lacet>* RecordOf(HWND window);

}  // namespace vorn
