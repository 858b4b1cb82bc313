// The editor's long works under one progress window: a random-loop
// generation, the opening of a big file or the wait for a square search that
// is still busy after about a second shows a small window with a Cancel
// button; meanwhile the other windows go on painting but take no input.
#pragma once

#include "loop/LacetAleatoire.h"
#include "platform/win32.h"

#include <functional>

namespace vorn {

// How a generation into a document's loop ended.
enum class Generation {
    Built,      // the loop holds the new chain, with its windows
    Failed,     // the generator could not make it
    Cancelled,  // the user's Cancel: the loop is as it was
};

// The random walk of n segments (RandomWalk), showing the progress window
// over `owner`, with the attempts made, when it takes long; the walk runs
// without any segment, and only the loop it finds is built into `loop`.
// Failed for n of 3 or less empties the loop, as the walk always has; Failed
// for want of memory or threads leaves it as it was.
Generation GenerateRandomLoop(HWND owner, Lacet& loop, int n);

// The same for a valid loop of n segments (PolyominoLengths; n even, from 4
// to kMaxPolyominoSegments), seeded with the clock's seconds. Failed (out
// of memory) leaves the loop as it was.
Generation GenerateValidLoop(HWND owner, Lacet& loop, int n);

// Seams for tests: the clock, generator and threads of the walk (the
// clock also seeds the valid loops; createWindows and progress are set by
// the generations), and the millisecond clock that decides when the
// progress window appears.
AleatoireOptions& RandomLoopOptions();
void SetProgressClock(std::function<DWORD()> clock);

// The progress window while it is shown, else null; its Cancel button has
// the id IDCANCEL, and a generation's count is the text of its child
// IDC_PROGRESSCOUNT.
HWND ProgressWindow();
inline constexpr int IDC_PROGRESSCOUNT = 2;

// The square commands need the loop's list: while its search goes on in the
// background they wait for it, under the progress window after the delay;
// its Cancel stops the search, and the squares found so far stay (the
// status bar says the search was cut short).
void WaitForSquares(HWND owner, Lacet& loop);

// Opens a document: `create` makes its window (which loads the file), then
// the window gets its first full painting (the windows of a big loop are
// made then). Past the delay the progress window shows; its Cancel leaves
// no document behind (the window is destroyed) and gives null. Otherwise
// the new window, or null when `create` gave none.
HWND OpenUnderProgress(const std::function<HWND()>& create);

// How long a work runs before the progress window appears.
inline constexpr DWORD kProgressDelayMs = 1000;

}  // namespace vorn
