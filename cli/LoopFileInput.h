// Loop files for vorn-cli, through the editor's own SaveLacet and LoadLacet.
// Their message boxes are not shown: each becomes the error that vorn-cli
// prints on standard error ("Error: LoadLacet Failed 2"): a Failure when the
// file could not be read or written, BadInput when its content or name
// cannot be used.
#pragma once

#include <memory>
#include <string>

#include "loop/Lacet.h"

namespace vorn::cli {

// Loads the loop file and runs its update, as the editor opens one. Throws
// with the box's caption and text when the load fails.
std::unique_ptr<Lacet> LoadLoopFile(const std::string& path);

// Saves the loop's segments as they are. Throws with the box's caption and
// text when the save fails.
void SaveLoopFile(const std::string& path, Lacet& lacet);

}  // namespace vorn::cli
