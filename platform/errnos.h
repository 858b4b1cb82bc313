// The C library's errno value for one of the platform's error numbers, for
// callers that report a file failure in the C library's terms (the Python
// module raises OSError with it). The inverse of the one errno table, which
// lives in lasterror.cpp.
#pragma once

#include "platform/win32.h"

namespace vorn::platform {

// The errno that the platform's number stands for. Where several errno
// values give one number, the most common cause is chosen (a missing
// folder is ENOENT, a refused write EACCES); a number that no errno gives
// is EIO.
int errnoFromLastError(DWORD code);

}  // namespace vorn::platform
