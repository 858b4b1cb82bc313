// Accelerator tables and their translation in the message loop, and the MDI
// system keys (Ctrl+F4, Ctrl+F6).
#include "platform/core/accel.h"

#include "platform/core/internal.h"
#include "platform/core/mdi.h"
#include "platform/resources.h"

#include <map>

namespace vorn::platform {

namespace {

// Turns key messages into commands in two independent ways. Tables from resources or from a
// caller's array are copied into one shared map under a number that serves as the handle;
// TranslateAcceleratorA finds the table by it, tries the entries in order with accelMatches and
// sends WM_COMMAND for the first that fits. TranslateMDISysAccel uses no table and maps two fixed
// keys to WM_SYSCOMMAND for the active MDI child. Both take the modifiers from currentKeyState at
// the time of the call, since the message does not carry them.
struct AccelTable {
    std::map<std::uintptr_t, std::vector<ACCEL>> tables;
    // Handles are counted, not addresses: the first table gets 0x2000000, the second 0x2000010.
    // Neither DestroyAcceleratorTable nor resetAccelerators winds this back, so a stale handle is
    // not found instead of naming a newer table.
    std::uintptr_t next = 0x2000000;
};

AccelTable& accels()
{
    static AccelTable t;
    return t;
}

HACCEL newTable(std::vector<ACCEL> entries)
{
    AccelTable& t = accels();
    std::uintptr_t key = t.next;
    t.next += 0x10;
    t.tables.emplace(key, std::move(entries));
    return reinterpret_cast<HACCEL>(key);
}

const std::vector<ACCEL>* findTable(HACCEL accel)
{
    auto& tables = accels().tables;
    auto it = tables.find(reinterpret_cast<std::uintptr_t>(accel));
    return it == tables.end() ? nullptr : &it->second;
}

}  // namespace

bool accelMatches(const ACCEL& entry, UINT message, WPARAM key, KeyState keys)
{
    const bool shift = (keys & KEY_SHIFT) != 0;
    const bool ctrl = (keys & KEY_CONTROL) != 0;
    const bool alt = (keys & KEY_ALT) != 0;
    if ((entry.fVirt & FVIRTKEY) != 0) {
        if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) {
            return false;
        }
        // Every modifier must be exactly as the entry says: a plain letter
        // does not fire while Shift, Ctrl or Alt is held.
        return key == entry.key && shift == ((entry.fVirt & FSHIFT) != 0) &&
               ctrl == ((entry.fVirt & FCONTROL) != 0) && alt == ((entry.fVirt & FALT) != 0);
    }
    // A character entry: the character already carries Shift and Ctrl.
    if (message != WM_CHAR) {
        return false;
    }
    return key == entry.key && alt == ((entry.fVirt & FALT) != 0);
}

void resetAccelerators()
{
    accels().tables.clear();
}

}  // namespace vorn::platform

using namespace vorn::platform;

HACCEL LoadAcceleratorsA(HINSTANCE /*instance*/, LPCSTR name)
{
    const std::vector<ACCEL>* entries = findAccelerators(ResourceName(name));
    if (entries == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return newTable(*entries);
}

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count)
{
    if (entries == nullptr || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The entries are copied, so the caller's array need not outlive this call.
    return newTable(std::vector<ACCEL>(entries, entries + count));
}

BOOL DestroyAcceleratorTable(HACCEL accel)
{
    if (accels().tables.erase(reinterpret_cast<std::uintptr_t>(accel)) == 0) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return FALSE;
    }
    return TRUE;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL accel, MSG* msg)
{
    if (msg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::vector<ACCEL>* entries = findTable(accel);
    if (entries == nullptr) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return 0;
    }
    if (windowOrError(hwnd) == nullptr) {
        return 0;
    }
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_CHAR) {
        return 0;
    }
    const KeyState keys = currentKeyState();
    for (const ACCEL& entry : *entries) {
        if (accelMatches(entry, msg->message, msg->wParam, keys)) {
            // The high word 1 tells the handler that the command came from an accelerator; a menu
            // choice has 0 there.
            SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
            // Leaves without touching `entries` again, because the command handler may have
            // destroyed this very table during the send.
            return 1;
        }
    }
    return 0;
}

BOOL TranslateMDISysAccel(HWND client, MSG* msg)
{
    if (msg == nullptr || !isMdiClient(client)) {
        return FALSE;
    }
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
        return FALSE;
    }
    const KeyState keys = currentKeyState();
    // Ctrl without Alt is required, while Shift is let through: it does not matter for F4 and
    // picks the direction for F6.
    if ((keys & KEY_CONTROL) == 0 || (keys & KEY_ALT) != 0) {
        return FALSE;
    }
    WPARAM command = 0;
    if (msg->wParam == static_cast<WPARAM>(VK_F4)) {
        command = SC_CLOSE;
    } else if (msg->wParam == static_cast<WPARAM>(VK_F6)) {
        command = (keys & KEY_SHIFT) != 0 ? SC_PREVWINDOW : SC_NEXTWINDOW;
    } else {
        return FALSE;
    }
    // With no active child, or a disabled one, the answer is FALSE, so the caller's loop still
    // handles the key as an ordinary message.
    HWND active = mdiActiveChild(client);
    if (active == nullptr || !IsWindowEnabled(active)) {
        return FALSE;
    }
    SendMessageA(active, WM_SYSCOMMAND, command, static_cast<LPARAM>(msg->wParam));
    return TRUE;
}
