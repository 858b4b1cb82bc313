// The built-in controls ("EDIT", "BUTTON", "STATIC") as the hosts see them:
// their state, to mirror into toolkit widgets, and the entry points for what
// the user does to a mirrored widget. A host that forwards keys and clicks as
// input messages (postInput) needs only the read side.
#pragma once

#include "platform/win32.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::platform {

enum class ControlKind { None, Edit, Button, Static, StatusBar };

// What kind of built-in control the window is (None for other classes and
// dead handles).
ControlKind controlKind(HWND hwnd);

struct EditState {
    std::string text;
    std::size_t selStart = 0;  // byte offsets; caret at selEnd
    std::size_t selEnd = 0;
    bool numbersOnly = false;  // ES_NUMBER
    bool autoHScroll = false;  // ES_AUTOHSCROLL
};
// False when `hwnd` is not a live edit control.
bool editState(HWND hwnd, EditState& out);

// The user changed the text of a mirrored edit field in the toolkit: the text
// is taken as typed (EN_CHANGE to the parent). Refused (false, text kept) when
// it breaks the control's rules (ES_NUMBER and a character other than a digit),
// when the window is not an edit, or its input is blocked.
bool hostEditTextChanged(HWND hwnd, std::string_view text);
// The user clicked a mirrored push button: WM_COMMAND (id, BN_CLICKED) to its
// parent, sent at once. False when not a live, enabled button or blocked.
bool hostButtonClicked(HWND hwnd);

// ---- for the rest of the core
// Registers "EDIT", "BUTTON" and "STATIC" as built-in classes.
void registerControlClasses();
// A one-pixel frame inside `r`: top and left edges in `topLeft`, bottom and
// right in `bottomRight` (swap them for a sunken look).
void drawEdgeFrame(HDC hdc, const RECT& r, COLORREF topLeft, COLORREF bottomRight);

}  // namespace vorn::platform
