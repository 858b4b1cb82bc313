// The missing corners of the half-squares that a document window marks
// (Carré -> Coins manquants), with the crosses and colours of the picture
// renderer: worked out for the loop as the window paints it, again only
// when the loop has changed since, and never while the item is off.
#pragma once

#include "loop/Lacet.h"
#include "platform/win32.h"
#include "render/Picture.h"

#include <vector>

namespace vorn {

class CornerView {
public:
    // The marks of the loop as it is now (a valid loop).
    const std::vector<render::CornerMark>& MarksOf(const Lacet& loop);
    // Lets the marks go (the item was switched off).
    void Forget();
    // How many times the marks were worked out.
    unsigned Computations() const { return computations_; }

private:
    bool known_ = false;
    unsigned computations_ = 0;
    std::vector<int> lengths_;  // the chain the marks are of
    std::vector<render::CornerMark> marks_;
};

// Draws the crosses into the paint context, at the loop's unit and start
// point, over the loop and before its squares: nothing unless the loop
// shows its corners and is valid.
void DrawCorners(HDC hdc, const Lacet& loop, CornerView& view);

}  // namespace vorn
