// The values kept with a window by index: its procedure, instance, parent or
// owner, styles, user data and id at the negative indexes, and the extra
// bytes its class asked for at the others.
#include "platform/core/state.h"

#include <cstring>

using namespace vorn::platform;

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return 0;
    }
    switch (index) {
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWL_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) != 0 ? w->parent : w->owner);
        case GWL_STYLE:
            return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
        case GWL_USERDATA:
            return w->userData;
        case GWL_ID:
            return w->id;
        default:
            break;
    }
    if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v = 0;
        std::memcpy(&v, w->extra.data() + index, sizeof(v));
        return v;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
        case GWL_WNDPROC:
            if (value == 0) {
                // A window without a procedure could not answer anything.
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            old = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWL_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            return old;
        case GWL_HWNDPARENT:
            old = reinterpret_cast<LONG_PTR>(w->owner);
            if ((w->style & WS_CHILD) == 0) {
                w->owner = reinterpret_cast<HWND>(value);
            }
            return old;
        case GWL_STYLE: {
            old = static_cast<LONG_PTR>(static_cast<LONG>(w->style));
            const DWORD style = static_cast<DWORD>(value);
            w->style = style;
            w->visible = (style & WS_VISIBLE) != 0;
            w->enabled = (style & WS_DISABLED) == 0;
            notifyWindowChanged(hwnd);
            return old;
        }
        case GWL_EXSTYLE:
            old = static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
            w->exStyle = static_cast<DWORD>(value);
            notifyWindowChanged(hwnd);
            return old;
        case GWL_USERDATA:
            old = w->userData;
            w->userData = value;
            return old;
        case GWL_ID:
            old = w->id;
            w->id = value;
            return old;
        default:
            break;
    }
    if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        std::memcpy(&old, w->extra.data() + index, sizeof(old));
        std::memcpy(w->extra.data() + index, &value, sizeof(value));
        return old;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

namespace {
// Pointer-sized values do not fit the 32-bit calls; they are refused as on
// any 64-bit build of the platform rather than silently cut.
bool pointerIndex(int index)
{
    return index == GWL_WNDPROC || index == GWL_HINSTANCE || index == GWL_HWNDPARENT;
}

// True when a 32-bit call names a pointer-sized value; the window is still
// checked first, so a bad handle reports itself rather than the index.
bool refusedPointerIndex(HWND hwnd, int index)
{
    if (!pointerIndex(index) || sizeof(LONG_PTR) <= sizeof(LONG)) {
        return false;
    }
    if (windowOrError(hwnd) != nullptr) {
        SetLastError(ERROR_INVALID_INDEX);
    }
    return true;
}

// Where the 32-bit value at a non-negative index of the window's extra bytes
// lives, or nullptr with the last error set.
unsigned char* extraLong(HWND hwnd, int index)
{
    Window* w = windowOrError(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    if (static_cast<std::size_t>(index) + sizeof(LONG) > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return nullptr;
    }
    return w->extra.data() + index;
}
}  // namespace

LONG GetWindowLongA(HWND hwnd, int index)
{
    if (refusedPointerIndex(hwnd, index)) {
        return 0;
    }
    if (index >= 0) {
        const unsigned char* slot = extraLong(hwnd, index);
        if (slot == nullptr) {
            return 0;
        }
        LONG v = 0;
        std::memcpy(&v, slot, sizeof(v));
        return v;
    }
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value)
{
    if (refusedPointerIndex(hwnd, index)) {
        return 0;
    }
    if (index >= 0) {
        unsigned char* slot = extraLong(hwnd, index);
        if (slot == nullptr) {
            return 0;
        }
        LONG old = 0;
        std::memcpy(&old, slot, sizeof(old));
        std::memcpy(slot, &value, sizeof(value));
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}
