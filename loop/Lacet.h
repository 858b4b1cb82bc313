// A loop (Lacet) and its segments (Ligne): the chain that the editor, the
// automatic closing, the random walk and the loop files all work on.
//
// Geometry: the walk starts at the lattice point (0, 0); segment k (0 for
// pFirst) is horizontal when k is even and vertical when k is odd; a positive
// Length goes right or up. The lattice point (x, y) is drawn at the pixel
// (UnitX * x + StartX, UnitY * y + StartY) of the document window.
#pragma once

#include "loop/History.h"
#include "platform/win32.h"
#include "squares/CarreFunctions.h"
#include "squares/SquareList.h"

#include <cstddef>
#include <functional>
#include <list>
#include <vector>

class Lacet;

namespace vorn {

// How the square search of an update runs.
struct SearchSettings {
    // Worker threads; 0: as many of the processors this process may run on
    // as the size of the search pays for.
    unsigned threads = 0;
    // The most squares a loop's list may hold; 0: no bound but memory.
    std::size_t maxSquares = 0;
};

// The editor's bound on a loop's list: 2^24 squares (256 MB). A loop of
// millions of points crossing itself everywhere can have hundreds of
// millions of squares, which nobody browses one at a time.
inline constexpr std::size_t kEditorMaxSquares = std::size_t{1} << 24;

}  // namespace vorn

// One segment. Allocated on its own, owned by its loop; it owns its window.
class Ligne {
public:
    Ligne* pPrev;
    Ligne* pNext;
    Lacet* pLacet;
    HWND hWnd;
    bool AutoAdded;
    bool Collapsed;
    int Length;

    // A free segment of `owner`: no neighbours, no window, Length 1. Silent.
    explicit Ligne(Lacet* owner);
    // Links itself between `prev` and `next` (either may be null) and writes
    // its two trace lines; a length of 0 becomes 1. Never touches the loop's
    // pFirst or pLast.
    Ligne(Lacet* owner, Ligne* prev, Ligne* next, int length);
    // Destroys the window. Callers unlink the segment first.
    ~Ligne();

    Ligne(const Ligne&) = delete;
    Ligne& operator=(const Ligne&) = delete;

    Lacet* LacetOwner();

    // Makes the segment's child window inside the loop's document window.
    void CreateLigneWindow();

    // Inserts two segments next to this one, then updates the loop.
    void Ajouter();
    // Removes this segment (and, inside the chain, the next one with it),
    // updates the loop and destroys this segment: do not use it afterwards.
    void Supprimer();
};

// One loop.
class Lacet {
public:
    // The squares, as ranks into their own table of points (16 bytes a
    // square); each reads as a CSQ.
    SquareList ListCarre;
    std::list<Ligne*> ListLigne;
    Ligne* pFirst = nullptr;
    Ligne* pLast = nullptr;
    Ligne* pActive = nullptr;
    HWND HandleParent = nullptr;
    // The document window places the origin at its first resize; until then
    // the origin sits at the client area's corner rather than anywhere.
    int StartX = 0;
    int StartY = 0;
    bool HideLignes = false;
    bool HideCarre = true;
    // The missing corners of the half-squares are drawn (Carré -> Coins
    // manquants, off in every new document).
    bool ShowCoins = false;
    bool LockCarre = false;
    bool Valide = false;
    int CurrentCarre = 0;
    CSQ KeptCarre;
    int UnitX = 50;
    int UnitY = -50;
    // The last square search of this loop was stopped before its end (the
    // user's Cancel): ListCarre holds only the squares found until then. The
    // next search that runs to its end clears it.
    bool SearchStopped = false;
    // The user's changes of the chain, for undo and redo (loop/History.h).
    // A new loop, and a loaded one, start with none.
    vorn::History Historique;

    Lacet();
    ~Lacet();

    Lacet(const Lacet&) = delete;
    Lacet& operator=(const Lacet&) = delete;

    // The update cycle that every change ends with: marks the document
    // modified, closes the loop, lists its points and squares, repaints.
    void UpDateLacet();
    // The same, with its square search run as `settings` say (this call
    // only; the program-wide settings stay).
    void UpDateLacet(const vorn::SearchSettings& settings);

    void SetStart(int x, int y);
    void SetHandleParent(HWND handle);
    HWND GetHandleParent();
    void SetActive(Ligne* ligne);
    Ligne* GetActive();
    void SetFirst(Ligne* ligne);
    Ligne* GetFirst();
    void SetLast(Ligne* ligne);
    Ligne* GetLast();

    // The square display and the status bar (loop/LacetCarre.cpp).
    void DrawCarre(HDC hdc);
    void KeepCarre();
    void UpDateStatusBar(HWND status);
};

// Destroys every segment of the chain with its window; pFirst, pLast and
// pActive become null. ListCarre, flags, units and start point stay; ListLigne
// is emptied, since it could only point at destroyed segments.
void DestroyLacet(Lacet* pLacet);

// Number of segments of the chain (0 for the empty loop).
int GetLacetSize(Lacet* pLacet);

// Gives the keyboard focus to the active segment's window, else the first
// one's, else builds the default loop (1, 1) and focuses its first segment.
// Does nothing while DestroyLacet is emptying the same loop.
void SetLacetFocus(Lacet* pLacet);

// Draws the loop into the document window's paint context and places the
// segment windows on it.
void DrawLacet(HWND hWnd, HDC hdc, Lacet* pLacet);

// Closes the loop with one or two AutoAdded segments where it can, adjusts or
// drops them otherwise. Always true.
bool AutoEnd(Lacet* pLacet);

// Rebuilds the shared point list, ListLigne, Valide and ListCarre of the loop.
// Always true. Called again while a search runs (from the progress callback),
// it only books the loop: its listing runs once the current one has ended.
bool GenererListPoints(Lacet* pLacet);
// The same with the search run as `settings` say, for this call only.
bool GenererListPoints(Lacet* pLacet, const vorn::SearchSettings& settings);

// The segment window class "Vorn Ligne" and its procedure.
bool RegisterLigneClass(HINSTANCE hInstance);
LRESULT CALLBACK ProcLigne(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace vorn {

// The lattice points that the last GenererListPoints listed, shared by all
// loops.
const std::vector<CP>& ListPoints();

// The square search of every update can take long on a huge loop. The editor
// installs a progress callback here (empty: none); answering false stops the
// search, which keeps the squares found until then.
using SearchProgress = std::function<bool(std::size_t done, std::size_t total)>;
void SetSearchProgress(SearchProgress progress);
// The settings of the square search of every update (by default: threads
// as pay off, no bound but memory).
void SetSearchSettings(const SearchSettings& settings);
const SearchSettings& GetSearchSettings();
// Worker threads of the search (0: as many as pay off, the default).
void SetSearchThreads(unsigned threads);

// Whether the last GenererListPoints had its square search stopped by the
// progress callback. Each loop keeps its own answer in SearchStopped.
bool LastSearchStopped();

// Why the last GenererListPoints could not walk its chain (Ok when it did):
// a chain of more lattice points than the point list can hold, or leaving the
// 32-bit coordinates, gets only the start point and is invalid.
WalkStatus LastWalkStatus();

// Length and unit arithmetic stays inside the 32-bit range: a sum past a
// limit gives the limit, and the negation of the lowest value the highest.
int AddSaturated(int a, int b);
int NegateSaturated(int a);

// Gives the keyboard focus to the segment's window, making the window first
// when the segment has none yet (new segments get theirs at the next
// drawing), so that the focus is never dropped on a null window.
void FocusLigne(Ligne* ligne);

// A loop that dies while its squares are being searched (its document closed
// from the progress callback) is forgotten by the search; ~Lacet calls it.
void ForgetLacet(const Lacet* pLacet);

// Long work of the loop's own code, such as the windows of a big loop made
// at its first drawing, asks this now and then whether to go on: the editor
// installs a tick while it opens a file, which shows the progress window and
// whose Cancel answers false. None installed: the work goes on.
void SetLongWorkTick(std::function<bool()> tick);
bool LongWorkGoesOn();

// True while DestroyLacet is emptying `pLacet`, or a ChainRebuild is open
// on it.
bool IsBeingDestroyed(const Lacet* pLacet);

// Open while a chain's segments are replaced in place (undo and redo): the
// focus, should one of its segment windows hold it, waits in the document
// window, whose focus handling leaves the half-built chain alone meanwhile.
class ChainRebuild {
public:
    explicit ChainRebuild(Lacet* pLacet);
    ~ChainRebuild();
    ChainRebuild(const ChainRebuild&) = delete;
    ChainRebuild& operator=(const ChainRebuild&) = delete;

private:
    Lacet* lacet_;
};

}  // namespace vorn
