// Message boxes: modal, shown by the host; while one is up, no window of ours
// gets input, and painting goes on.
#include "platform/core/state.h"

using namespace vorn::platform;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    if (owner != nullptr && findWindow(owner) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const std::string body = text != nullptr ? text : "";
    const std::string title = caption != nullptr ? caption : "Error";
    const KeyState saved = currentKeyState();
    int answer = 0;
    {
        ModalScope modal(nullptr);
        answer = activeHost().messageBox(owner, body, title, type);
    }
    setCurrentKeyState(saved);
    if (answer == 0) {
        answer = defaultMessageBoxButton(type);
    }
    return answer;
}

BOOL MessageBeep(UINT /*type*/)
{
    activeHost().beep();
    return TRUE;
}
