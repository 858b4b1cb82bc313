// A window's text: UTF-8 in its record, read and written through WM_GETTEXT,
// WM_GETTEXTLENGTH and WM_SETTEXT so that a class (an edit) may keep its own.
#include "platform/core/state.h"

#include <cstring>

namespace vorn::platform {

// Cuts UTF-8 text to a byte limit without splitting a character, and passes the window text calls
// on as messages. copyTextOut builds on the cut to fill a caller's buffer. The window calls check
// the handle, then let the window's own procedure answer.
std::size_t utf8Prefix(std::string_view text, std::size_t maxBytes)
{
    if (maxBytes >= text.size()) {
        return text.size();
    }
    std::size_t n = maxBytes;
    // text[n] is the first byte left out; while it continues a character, the cut moves back. For
    // bytes 61 C3 A9 and a limit of 2, A9 moves it to 1, where C3 starts a character.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
        --n;
    }
    return n;
}

std::size_t copyTextOut(std::string_view text, char* buffer, std::size_t capacity)
{
    if (buffer == nullptr || capacity == 0) {
        return 0;
    }
    // One byte is kept for the terminator, so a capacity of 1 yields an empty string.
    const std::size_t n = utf8Prefix(text, capacity - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

}  // namespace vorn::platform

using namespace vorn::platform;

int GetWindowTextA(HWND hwnd, LPSTR buffer, int maxCount)
{
    // Emptied before the handle check, so a failed call leaves no stale text.
    if (buffer != nullptr && maxCount > 0) {
        buffer[0] = '\0';
    }
    if (windowOrError(hwnd) == nullptr) {
        return 0;
    }
    if (buffer == nullptr || maxCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const LRESULT n = SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                   reinterpret_cast<LPARAM>(buffer));
    // Whatever the procedure did, the buffer ends within maxCount.
    if (std::memchr(buffer, '\0', static_cast<std::size_t>(maxCount)) == nullptr) {
        buffer[maxCount - 1] = '\0';
    }
    // A count that cannot fit the buffer is replaced by the length actually there.
    if (n < 0 || n >= maxCount) {
        return static_cast<int>(std::strlen(buffer));
    }
    return static_cast<int>(n);
}

int GetWindowTextLengthA(HWND hwnd)
{
    if (windowOrError(hwnd) == nullptr) {
        return 0;
    }
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (windowOrError(hwnd) == nullptr) {
        return FALSE;
    }
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}
