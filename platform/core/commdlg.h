// The open and save dialogs' translation between OPENFILENAMEA and the
// host's file dialog request, shared with the tests.
#pragma once

#include "platform/core/host.h"
#include "platform/win32.h"

#include <string>

namespace vorn::platform {

// The request that GetOpenFileNameA (save false) or GetSaveFileNameA (save
// true) hands to the host: owner, first filter entry, default extension
// without its point, the flags that the dialog enforces.
FileDialogRequest fileDialogRequest(const OPENFILENAMEA& ofn, bool save);
// `path` with ".ext" appended when its file name has no extension and
// `extension` is not empty.
std::string withDefaultExtension(const std::string& path, const std::string& extension);

// Clears CommDlgExtendedError (resetCore).
void resetCommDlg();

}  // namespace vorn::platform
