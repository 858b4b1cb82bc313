// The square display's one message to the user, the warning that a valid loop
// has no square, is not shown from inside the painting: the painting asks for
// it, and the document window shows it once, after its painting, for each
// update that leaves such a loop.
#pragma once

#include "platform/win32.h"

#include <string>

class Lacet;

namespace vorn {

// The text and caption of that warning.
inline constexpr const char* kNoSquareText = "Le lacet contient aucun carré";
inline constexpr const char* kNoSquareCaption = "QVorn";

// True, once, when the last Lacet::DrawCarre of `loop` found a valid loop
// without squares; the request is consumed by the call.
bool TakeNoSquareWarning(const Lacet* loop);

// "Carré 3 / 78": the rank of the square on display among the loop's
// squares, while the squares are shown (the display's own test: not hidden,
// a valid loop, at least one square); empty otherwise. Call it after
// Lacet::DrawCarre, which brings an index past the end back to the first.
std::string CarreRankText(const Lacet& loop);

// Writes that text in the bottom right corner of `area` (the document's
// client area above its status bar), on a white ground, as a map shows its
// scale. Nothing when the squares are not shown.
void DrawCarreRank(HDC hdc, const Lacet& loop, const RECT& area);

// Follows the square count in the status bar while the loop's last search
// was cancelled (Lacet::SearchStopped).
inline constexpr const char* kSearchStoppedMark = " (recherche interrompue)";
// The square count's part while the search goes on in the background, with
// how far it is in percent.
inline constexpr const char* kSearchRunningText = "Recherche des carrés : %d %%";

}  // namespace vorn
