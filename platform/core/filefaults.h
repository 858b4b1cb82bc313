// A test hook for the file services: makes the n-th call of one kind (counted
// from the last reset) fail with a chosen error code, before it touches the
// disk. Off by default; the counts run all the time, so a test can first
// learn how many calls a save or a load makes and then walk n over each.
#pragma once

#include "platform/win32.h"

namespace vorn::platform::filefaults {

enum class FileOp { Create, Write, Flush, Rename, Read, Seek };

// From now on the `nth` call (1 for the next) of `op` fails with `code`.
// One armed fault per kind; arming again replaces it.
void failNth(FileOp op, unsigned nth, DWORD code);
// Disarms every fault and sets every count back to 0.
void reset();
// Calls of `op` since the last reset.
unsigned callCount(FileOp op);

// From now on the `nth` call of `op` raises `signal` in this process before
// it touches the disk: a kill or an interrupt in the middle of a save. When
// the signal lets the process go on, the call then proceeds as usual.
void raiseAtNth(FileOp op, unsigned nth, int signal);

// Whether a replaced file may be written to an unnamed temporary (on by
// default). Off, every replacement takes the named temporary, as on a file
// system that has no unnamed ones. reset() turns it on again.
void allowUnnamedTemporaries(bool allowed);
bool unnamedTemporariesAllowed();

// Used by the file services: counts the call and answers the code it must
// fail with, or ERROR_SUCCESS.
DWORD nextFault(FileOp op);

}  // namespace vorn::platform::filefaults
