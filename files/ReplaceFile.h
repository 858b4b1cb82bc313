// The one way this program replaces a file that it writes for the user: loop
// files, pictures, reports and hunt records all come here. The new content
// goes to a temporary in the folder of the file's final target (symbolic
// links followed, so a link stays a link; a dangling link gets its target
// made). The temporary has no name while it is written wherever the file
// system allows it, and a short one otherwise, removed when the program is
// interrupted or terminated. It is flushed to disk before it takes the old
// file's place, with the old file's mode and (where allowed) its group; until
// then the old file is as it was, whatever fails. A target that is not a
// regular file, or that the user could not write in place, is refused with
// ERROR_ACCESS_DENIED.
//
// For content written piece by piece, FileO::GetFileHandleReplacement,
// SetData and Commit do the same in steps.
#pragma once

#include "platform/win32.h"

#include <cstddef>
#include <string>

namespace vorn {

// Makes the `size` bytes at `data` the whole content of the file `path`. True
// on success; otherwise false with the platform's last error set (for a path
// of MAX_PATH bytes or more, ERROR_FILENAME_EXCED_RANGE), the failure logged
// as the file access classes log theirs, and the old file as it was.
bool ReplaceFileContents(const std::string& path, const void* data, std::size_t size);

// A short text for one of the platform's file error numbers, for one-line
// messages: "access denied (error 5)".
std::string FileErrorText(DWORD code);

}  // namespace vorn
