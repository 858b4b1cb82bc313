// The square display's one message to the user, the warning that a valid loop
// has no square, is not shown from inside the painting: the painting asks for
// it, and the document window shows it once, after its painting, for each
// update that leaves such a loop.
#pragma once

class Lacet;

namespace vorn {

// The text and caption of that warning.
inline constexpr const char* kNoSquareText = "Le lacet contient aucun carré";
inline constexpr const char* kNoSquareCaption = "QVorn";

// True, once, when the last Lacet::DrawCarre of `loop` found a valid loop
// without squares; the request is consumed by the call.
bool TakeNoSquareWarning(const Lacet* loop);

// Follows the square count in the status bar while the loop's last search
// was cancelled (Lacet::SearchStopped).
inline constexpr const char* kSearchStoppedMark = " (recherche interrompue)";

}  // namespace vorn
