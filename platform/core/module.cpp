// Module services (the executable's path and instance, string and icon
// resources) and local memory blocks.
#include "platform/core/state.h"
#include "platform/resources.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

namespace vorn::platform {
namespace {

// The program's instance: any fixed non-null value that no other handle uses.
HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));

bool executablePath(std::string* out)
{
    std::string buf(PATH_MAX, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) {
            SetLastError(lastErrorFromErrno(errno));
            return false;
        }
        if (static_cast<std::size_t>(n) < buf.size()) {
            buf.resize(static_cast<std::size_t>(n));
            *out = std::move(buf);
            return true;
        }
        buf.resize(buf.size() * 2);
    }
}

struct LocalBlock {
    void* data = nullptr;
    std::size_t size = 0;
    unsigned locks = 0;
    bool moveable = false;
};

std::unordered_map<std::uintptr_t, LocalBlock>& blocks()
{
    static std::unordered_map<std::uintptr_t, LocalBlock> b;
    return b;
}
std::uintptr_t g_nextLocal = 0x500000;

}  // namespace
}  // namespace vorn::platform

using namespace vorn::platform;

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    if (module != nullptr && module != kInstance) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (buffer == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::string path;
    if (!executablePath(&path)) {
        buffer[0] = '\0';
        return 0;
    }
    if (path.size() < size) {
        std::memcpy(buffer, path.c_str(), path.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(path.size());
    }
    // Too small: as much as fits (whole characters), NUL-terminated, and the
    // size of the buffer as the answer.
    copyTextOut(path, buffer, size);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    if (moduleName == nullptr) {
        return kInstance;
    }
    std::string path;
    if (executablePath(&path)) {
        const std::string base = path.substr(path.find_last_of('/') + 1);
        const std::string name = moduleName;
        if (name == base || name == base + ".exe") {
            return kInstance;
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

int LoadStringA(HINSTANCE /*instance*/, UINT /*id*/, LPSTR buffer, int bufferMax)
{
    // This program carries no string table.
    if (buffer != nullptr && bufferMax > 0) {
        buffer[0] = '\0';
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
}

namespace {
constexpr std::uintptr_t kIconBase = 0x6000000;

// The names of the icons loaded by name, by handle: the host asks for their
// images with the handle.
std::unordered_map<std::uintptr_t, std::string>& namedIcons()
{
    static std::unordered_map<std::uintptr_t, std::string> names;
    return names;
}

HICON resourceHandle(std::uintptr_t base, LPCSTR name)
{
    // Icons and cursors are drawn by the host; the handle only has to be
    // non-null and stable for a name.
    std::uintptr_t id = 0;
    if (name == nullptr) {
        id = 0;
    } else if (IS_INTRESOURCE(name)) {
        id = reinterpret_cast<std::uintptr_t>(name) & 0xFFFF;
    } else {
        id = 0x10000 + (std::hash<std::string>{}(name)&0xFFFF);
    }
    return reinterpret_cast<HICON>(base + id);
}
}  // namespace

namespace vorn::platform {
const IconGroup* iconGroupOf(HICON icon)
{
    const auto h = reinterpret_cast<std::uintptr_t>(icon);
    if (h < kIconBase || h >= kIconBase + 0x20000) {
        return nullptr;
    }
    const std::uintptr_t id = h - kIconBase;
    if (id < 0x10000) {
        return id == 0 ? nullptr : findIconGroup(ResourceName(static_cast<unsigned>(id)));
    }
    auto it = namedIcons().find(h);
    return it == namedIcons().end() ? nullptr : findIconGroup(ResourceName(it->second));
}
}  // namespace vorn::platform

HICON LoadIconA(HINSTANCE /*instance*/, LPCSTR name)
{
    HICON icon = resourceHandle(kIconBase, name);
    if (name != nullptr && !IS_INTRESOURCE(name)) {
        namedIcons()[reinterpret_cast<std::uintptr_t>(icon)] = name;
    }
    return icon;
}

HCURSOR LoadCursorA(HINSTANCE /*instance*/, LPCSTR name)
{
    return resourceHandle(0x6100000, name);
}

BOOL GetCursorPos(POINT* pt)
{
    if (pt == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pt = activeHost().cursorPos();
    return TRUE;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes)
{
    if ((flags & ~(LMEM_MOVEABLE | LMEM_ZEROINIT)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Sizes no machine can give are refused before asking the allocator.
    if (bytes > (SIZE_T{1} << 36)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Every block is zero-filled, asked for or not: cheap and never harmful.
    void* data = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (data == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    LocalBlock b;
    b.data = data;
    b.size = bytes;
    b.moveable = (flags & LMEM_MOVEABLE) != 0;
    // A fixed block's handle is its address; a moveable one gets a number
    // that LocalLock turns into the address.
    const std::uintptr_t h = b.moveable ? g_nextLocal++ : reinterpret_cast<std::uintptr_t>(data);
    blocks().emplace(h, b);
    return reinterpret_cast<HLOCAL>(h);
}

LPVOID LocalLock(HLOCAL mem)
{
    auto it = blocks().find(reinterpret_cast<std::uintptr_t>(mem));
    if (it == blocks().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (it->second.moveable && it->second.locks < 0xFF) {
        ++it->second.locks;
    }
    return it->second.data;
}

BOOL LocalUnlock(HLOCAL mem)
{
    auto it = blocks().find(reinterpret_cast<std::uintptr_t>(mem));
    if (it == blocks().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!it->second.moveable || it->second.locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    --it->second.locks;
    if (it->second.locks == 0) {
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    }
    return TRUE;
}

HLOCAL LocalFree(HLOCAL mem)
{
    if (mem == nullptr) {
        return nullptr;
    }
    auto it = blocks().find(reinterpret_cast<std::uintptr_t>(mem));
    if (it == blocks().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return mem;
    }
    std::free(it->second.data);
    blocks().erase(it);
    return nullptr;
}
