// Where the document window shows a loop: the unit and the start point that
// put every lattice point of the chain inside an area of the window, a
// margin all round, so that the segment windows on the outer segments are
// inside too.
#pragma once

class Lacet;

namespace vorn {

// The pixels kept free around the loop: more than half of a segment
// window, so that the windows on the outermost segments stay whole.
inline constexpr int kFitMargin = 30;

// The largest unit a fit chooses, as the unit dialog allows.
inline constexpr int kMaxFitUnit = 10000;

struct LoopView {
    int unit;
    int startX;
    int startY;
};

// The whole unit (1 to kMaxFitUnit) and the start that show every lattice
// point of the chain inside the area (0, 0) to (width, height) with
// kFitMargin pixels to spare, the loop centred. A loop too big even at
// unit 1 gets unit 1, centred on its middle. An empty chain keeps the
// loop's unit and has its origin in the middle.
LoopView FitView(const Lacet& lacet, int width, int height);

// Whether the loop as it is drawn now (its unit and start) has every lattice
// point of its chain inside that area with kFitMargin pixels to spare.
bool ViewShowsLoop(const Lacet& lacet, int width, int height);

}  // namespace vorn
