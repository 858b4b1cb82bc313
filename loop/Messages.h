// The window messages that Vorn defines for itself.
#pragma once

#include "platform/win32.h"

// To a document window: the loop changed (lParam nonzero) or was just loaded
// and is as on disk (lParam 0). wParam is 0.
constexpr UINT WM_DOCMODIFIED = WM_USER + 1;

// To the frame: open the loop file named by the command line (lParam, char*).
constexpr UINT WM_OPENCMDLINE = WM_USER + 2;

// To a document window, from the thread of its loop's square search (see
// loop/BackgroundSearch.h): the search whose number is wParam has ended, or
// has gone on a while and the window may show how far it is.
constexpr UINT WM_SEARCHDONE = WM_USER + 4;
constexpr UINT WM_SEARCHPROGRESS = WM_USER + 5;
