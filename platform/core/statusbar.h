// The status bar control as the hosts see it: its parts, laid out, with their
// texts and drawing types, to mirror into the toolkit's status bar.
#pragma once

#include "platform/win32.h"

#include <string>
#include <vector>

namespace vorn::platform {

struct StatusPart {
    LONG left = 0;       // client coordinates of the bar
    LONG right = 0;      // -1 edges resolved to the bar's width
    int rightEdge = -1;  // as given to SB_SETPARTS
    std::string text;
    WORD type = 0;  // 0 sunken border, SBT_NOBORDERS, SBT_POPOUT
    // Where the part writes its text: inside its own borders, clear of the
    // size grip. What does not fit ends in an ellipsis there.
    RECT textRect{};
};

// The parts of a live status bar, left to right; empty for anything else.
std::vector<StatusPart> statusBarParts(HWND hwnd);

}  // namespace vorn::platform
