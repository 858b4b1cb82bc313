// What the layer counts as input: the key and mouse messages that a disabled
// window, or one behind a modal box, does not get. Code that holds input back
// while it works asks the same question.
#pragma once

#include "platform/win32.h"

namespace vorn::platform {

bool isInputMessage(UINT msg);

}  // namespace vorn::platform
