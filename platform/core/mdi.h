// The multiple-document interface as the hosts and the rest of the core see
// it: which windows are MDI clients, their documents in order, the active
// one, and the entry point for the user activating a document in the toolkit.
#pragma once

#include "platform/win32.h"

#include <vector>

namespace vorn::platform {

// True for a live window of the "MDICLIENT" class.
bool isMdiClient(HWND hwnd);
// The documents of an MDI client in the order of its window list (the first
// has the first child id). Empty for anything but a live MDI client.
std::vector<HWND> mdiChildren(HWND client);
// The active document of an MDI client, or null.
HWND mdiActiveChild(HWND client);
// True while the document is maximised / minimised inside its client.
bool mdiIsMaximized(HWND child);
bool mdiIsMinimized(HWND child);
// The maximised document of an MDI client of `frame` (a child of the frame),
// or null: the host puts its system menu and its minimise, restore and close
// buttons at the ends of the frame's menu bar while there is one.
HWND mdiMaximizedDocumentOf(HWND frame);

// The user activated a document in the toolkit (clicked its window or its
// tab): the client activates it as WM_MDIACTIVATE would. False when `child`
// is not a live MDI document or input to it is blocked.
bool hostMdiChildActivated(HWND child);

// The user scrolled the MDI client by (dx, dy) pixels in the toolkit (its
// scroll bars): every document moves by that much, as the client's own
// WM_HSCROLL / WM_VSCROLL would move them. False for anything but a live
// MDI client, or while input to it is blocked.
bool hostMdiScrolled(HWND client, int dx, int dy);

// ---- for the rest of the core
// A window moved, was resized, shown or hidden: an MDI client shows or hides
// its scroll bars as its documents need.
void mdiWindowGeometryChanged(HWND hwnd);
// Registers the "MDICLIENT" class as built-in.
void registerMdiClass();
// A window is about to get WM_DESTROY (DestroyWindow).
void mdiWindowDestroying(HWND hwnd);
// Forget every client (resetCore).
void resetMdi();

}  // namespace vorn::platform
