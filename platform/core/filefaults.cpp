/*
 * Counts the file calls of each kind in a static table of slots and makes one chosen call fail or
 * raise a signal. Arming turns a relative position into an absolute count, and nextFault adds each
 * call to its slot before comparing the two.
 */
#include "platform/core/filefaults.h"

#include <array>
#include <csignal>
#include <cstddef>

namespace vorn::platform::filefaults {
namespace {

struct Slot {
    unsigned calls = 0;
    unsigned failAt = 0;  // 0: disarmed
    DWORD code = ERROR_SUCCESS;
    int signal = 0;  // raised instead of failing
};

bool g_unnamed = true;

std::array<Slot, 6>& slots()
{
    static std::array<Slot, 6> s;
    return s;
}

Slot& slotOf(FileOp op)
{
    return slots()[static_cast<std::size_t>(op)];
}

}  // namespace

void failNth(FileOp op, unsigned nth, DWORD code)
{
    Slot& s = slotOf(op);
    // With 3 calls already counted, an nth of 2 arms call 5.
    s.failAt = nth == 0 ? 0 : s.calls + nth;
    s.code = code;
    s.signal = 0;
}

void raiseAtNth(FileOp op, unsigned nth, int signal)
{
    Slot& s = slotOf(op);
    s.failAt = nth == 0 ? 0 : s.calls + nth;
    s.code = ERROR_SUCCESS;
    s.signal = signal;
}

void reset()
{
    slots() = {};
    g_unnamed = true;
}

void allowUnnamedTemporaries(bool allowed)
{
    g_unnamed = allowed;
}

bool unnamedTemporariesAllowed()
{
    return g_unnamed;
}

unsigned callCount(FileOp op)
{
    return slotOf(op).calls;
}

DWORD nextFault(FileOp op)
{
    Slot& s = slotOf(op);
    ++s.calls;
    if (s.failAt != 0 && s.calls == s.failAt) {
        // Disarmed before the signal is raised, so a handler finds the slot empty.
        s.failAt = 0;
        if (s.signal != 0) {
            std::raise(s.signal);
        }
        return s.code;
    }
    return ERROR_SUCCESS;
}

}  // namespace vorn::platform::filefaults
