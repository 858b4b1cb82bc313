// The window messages that Vorn defines for itself.
#pragma once

#include "platform/win32.h"

// To a document window: the loop changed (lParam nonzero) or was just loaded
// and is as on disk (lParam 0). wParam is 0.
constexpr UINT WM_DOCMODIFIED = WM_USER + 1;

// To the frame: open the loop file named by the command line (lParam, char*).
constexpr UINT WM_OPENCMDLINE = WM_USER + 2;
