// The square search of the editor's updates, which never keeps a key
// waiting: it runs on a thread of its own, and when it has not ended after a
// short while (about 100 ms) the update returns and the search goes on in
// the background. The loop then shows no square and its status bar says the
// search is running; the search's end reaches the document window as a
// message, and the loop takes its squares then. The next change of the loop
// stops it and starts the next one. A search that ends within the while is
// taken at once, exactly as if it had run in the update itself.
//
// Off by default (vorn-cli, the tests): every search then runs to its end
// inside the update. Everything here is for the user-interface thread; the
// search's thread only posts its two messages.
#pragma once

#include "loop/Lacet.h"
#include "platform/win32.h"

#include <functional>

namespace vorn {

// How long an update waits for its search before letting it go on in the
// background; 0 turns the background off.
inline constexpr unsigned kForegroundSearchMs = 100;
void SetBackgroundSearch(unsigned foregroundMs);
unsigned BackgroundSearchBudget();

// Whether the loop's search goes on in the background, and how far it is
// (0 to 1).
bool SearchRunning(const Lacet* loop);
double SearchFraction(const Lacet* loop);

// The document window, on WM_SEARCHDONE (wParam: the search's number): the
// loop takes the squares of that search and its window is repainted. A
// search that a later change has stopped is ignored.
void EndOfSearch(Lacet* loop, WPARAM search);
// On WM_SEARCHPROGRESS: the window has shown the progress; the search may
// tell it again.
void SearchProgressShown(Lacet* loop, WPARAM search);

// Waits for the loop's search (the square commands need its list): `tick`
// runs on this thread every few milliseconds with the progress, and when it
// answers false the search stops, keeping the squares found until then (the
// loop's SearchStopped says so). Nothing to wait for: returns at once.
void WaitForSearch(Lacet* loop, const std::function<bool(double fraction)>& tick);

// Stops every search and waits for their threads (the end of the program).
void StopAllSearches();

// A seam for tests, whose searches would otherwise end as fast as the
// machine allows: while held, a search that has not begun waits before it
// begins (a stop still ends it at once). Releasing lets them all go on.
void HoldSearches(bool hold);

namespace detail {
// The square search of one update of `loop`, whose chain has these lengths
// (GenererListPoints): its thread lists the points and searches them.
void SearchSquares(Lacet* loop, const std::vector<int>& lengths, const SearchSettings& settings);
// The loop dies: its search stops and is forgotten.
void ForgetSearch(const Lacet* loop);
// What LastSearchStopped answers (GenererListPoints.cpp keeps it).
void SetLastSearchStopped(bool stopped);
// The points that the last ended search listed, when its chain had these
// lengths: swapped into `points` (true), so that whoever asks for them
// after a search needs no second walk, nor a second copy of them beside the
// one kept for the next search. False, `points` untouched, otherwise.
bool TakeListedPoints(const std::vector<int>& lengths, std::vector<CP>& points);
}  // namespace detail

}  // namespace vorn
