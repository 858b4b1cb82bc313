// The document window's status bar: three equal parts along the bottom edge.
#include "app/Fonctions.h"

HWND CreateStatusBar(HWND parent, int id, HINSTANCE instance)
{
    // Registers the common control classes, which must exist before a window of the status bar
    // class can be created.
    InitCommonControls();
    return CreateWindowExA(0, "msctls_statusbar32", "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0,
                           0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)),
                           instance, nullptr);
}

void StatusPart(HWND window, HWND status, int parts)
{
    if (parts <= 0) {
        return;  // nothing to divide, and no division by zero
    }
    RECT client{0, 0, 0, 0};
    GetClientRect(window, &client);
    // Whole division drops the remainder: a client area 1000 wide in 3 parts gives 333, so the
    // edges are 333, 666 and 999.
    const int w = client.right / parts;

    HLOCAL block = LocalAlloc(LHND, sizeof(int) * static_cast<SIZE_T>(parts));
    if (block == nullptr) {
        return;
    }
    int* edges = static_cast<int*>(LocalLock(block));
    if (edges != nullptr) {
        for (int i = 0; i < parts; ++i) {
            edges[i] = (i + 1) * w;
        }
        // SendMessageA returns only after the message is handled, so the block may be released
        // afterwards.
        SendMessageA(status, SB_SETPARTS, static_cast<WPARAM>(parts),
                     reinterpret_cast<LPARAM>(edges));
        LocalUnlock(block);
    }
    LocalFree(block);
}
