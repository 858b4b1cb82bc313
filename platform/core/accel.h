// Accelerator matching, shared by TranslateAcceleratorA and its tests.
#pragma once

#include "platform/core/core.h"
#include "platform/win32.h"

namespace vorn::platform {

// True when `entry` fires for `message` (WM_KEYDOWN / WM_SYSKEYDOWN for a
// virtual-key entry, WM_CHAR for a character entry) with key `key` and the
// modifier state `keys`. Shift, Ctrl and Alt must be exactly as the entry says.
bool accelMatches(const ACCEL& entry, UINT message, WPARAM key, KeyState keys);

// Drops every accelerator table (resetCore).
void resetAccelerators();

}  // namespace vorn::platform
