// The random-loop generation as the editor runs it: a generation still busy
// after about a second shows a small window with a Cancel button; meanwhile
// the other windows go on painting but take no input.
#pragma once

#include "loop/LacetAleatoire.h"
#include "platform/win32.h"

#include <functional>

namespace vorn {

// Builds a random loop of n segments into `loop` (LacetAleatoire), showing
// the progress window over `owner` when it takes long. False when the
// generation failed or was cancelled.
bool GenerateRandomLoop(HWND owner, Lacet& loop, int n);

// Seams for tests: the clock and generator of the walk (createWindows and
// progress are set by GenerateRandomLoop), and the millisecond clock that
// decides when the progress window appears.
AleatoireOptions& RandomLoopOptions();
void SetProgressClock(std::function<DWORD()> clock);

// The progress window while it is shown, else null; its Cancel button has
// the id IDCANCEL.
HWND ProgressWindow();

// The square search of an update gets the same window, with its Cancel that
// stops the search (the squares found so far stay). Installed at start-up.
void InstallSearchProgress();
// Called by the message loop: whatever search was watched is over.
void SearchEnded();

// How long a generation runs before the progress window appears.
inline constexpr DWORD kProgressDelayMs = 1000;

}  // namespace vorn
