// Start-up, the frame window, the message loop and the creation of document
// windows. The frame does little by itself: every command goes to the active
// document first, and only what it leaves is carried out here.
#include "app/Main.h"

#include "app/Fonctions.h"
#include "app/Progression.h"
#include "app/Shortcuts.h"
#include "diag/MsgBox.h"
#include "loop/BackgroundSearch.h"
#include "loop/Messages.h"
#include "resources/Resources.h"
#include "squares/SearchThreads.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

HWND hdFrame = nullptr;
HWND hdMDIClient = nullptr;
HMENU hMenuFrame = nullptr;
HMENU hMenuFrameChild = nullptr;
HMENU hMenuChild = nullptr;
HMENU hMenuCarre = nullptr;
HINSTANCE hInst = nullptr;

namespace {

HACCEL hAccel = nullptr;

// The record that the frame has handed to a document window being created.
// ProcChild clears it when it takes the record over; whatever is still here
// after the creation was never taken and is discarded by the frame.
MDIData<Lacet>* PendingRecord = nullptr;

// Creates the document window for `record` (already holding its path) with
// `title`; on failure the box, and the record goes.
void OpenDocument(std::unique_ptr<MDIData<Lacet>> record, char* title)
{
    PendingRecord = record.release();
    bool created = false;
    DWORD error = ERROR_SUCCESS;
    // A big file takes a while (its segment windows are many): the
    // progress window comes past the delay, and its Cancel leaves no
    // document.
    vorn::OpenUnderProgress([&] {
        HWND child =
            CreateMDIChild(hInst, hdMDIClient, title, reinterpret_cast<LPARAM>(PendingRecord));
        created = child != nullptr;
        error = GetLastError();
        return child;
    });
    if (PendingRecord != nullptr) {
        delete PendingRecord;  // never reached a window
        PendingRecord = nullptr;
    }
    if (!created) {
        SetLastError(error);
        vorn::ErrorBox(hdFrame, vorn::WithLastError("CreateMDIChild Faild "));
    }
}

void OpenFromMenu()
{
    char* path = nullptr;
    char* title = nullptr;
    if (!GetOpenPath(hdFrame, path, title)) {
        return;
    }
    std::unique_ptr<MDIData<Lacet>> record(new (std::nothrow) MDIData<Lacet>);
    if (!record) {
        vorn::ErrorBox(hdFrame, "MDIInfo==NULL");
        return;
    }
    std::strncpy(record->DocPath, path, sizeof record->DocPath - 1);
    OpenDocument(std::move(record), title);
}

void OpenFromCommandLine(const char* cmdLine)
{
    std::unique_ptr<MDIData<Lacet>> record(new (std::nothrow) MDIData<Lacet>);
    if (!record) {
        vorn::ErrorBox(hdFrame, "MDIInfo==NULL");
        return;
    }
    // The command line is the path between a pair of double quotes: its first
    // and last characters are dropped, nothing else is checked.
    const std::size_t length = cmdLine ? std::strlen(cmdLine) : 0;
    const std::size_t pathLength = length >= 2 ? length - 2 : 0;
    if (pathLength >= sizeof record->DocPath) {
        // Cutting the path would open (or later overwrite) another file.
        vorn::ErrorBox(hdFrame, "Chemin trop long (" + std::to_string(pathLength) +
                                    " octets, au plus " +
                                    std::to_string(sizeof record->DocPath - 1) + ") : " + cmdLine);
        return;
    }
    if (pathLength > 0) {
        std::memcpy(record->DocPath, cmdLine + 1, pathLength);
    }
    record->DocPath[pathLength] = '\0';
    // The title is the file name without its folder.
    char* title = std::strrchr(record->DocPath, '/');
    title = title ? title + 1 : record->DocPath;
    char titleCopy[MAX_PATH];
    std::strcpy(titleCopy, title);
    OpenDocument(std::move(record), titleCopy);
}

// The closing loop: every document may ask to save and may refuse.
LRESULT CloseFrame(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    HWND active = reinterpret_cast<HWND>(SendMessageA(hdMDIClient, WM_MDIGETACTIVE, 0, 0));
    while (active != nullptr) {
        if (SendMessageA(active, WM_CLOSE, 0, 0) != 0) {
            return 0;
        }
        HWND next = reinterpret_cast<HWND>(SendMessageA(hdMDIClient, WM_MDIGETACTIVE, 0, 0));
        if (next == active) {
            // The document said it closed but is still there: stop rather
            // than ask it forever.
            return 0;
        }
        active = next;
    }
    return DefFrameProcA(hwnd, hdMDIClient, WM_CLOSE, wParam, lParam);
}

LRESULT FrameCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    HWND active = reinterpret_cast<HWND>(SendMessageA(hdMDIClient, WM_MDIGETACTIVE, 0, 0));
    if (active != nullptr && SendMessageA(active, WM_COMMAND, wParam, lParam) != 0) {
        return 1;
    }
    DefFrameProcA(hwnd, hdMDIClient, WM_COMMAND, wParam, lParam);
    switch (LOWORD(wParam)) {
        case vorn::IDM_NEW:
            if (CreateMDIChild(hInst, hdMDIClient, nullptr, 0) == nullptr) {
                vorn::ErrorBox(hdFrame, vorn::WithLastError("CreateMDIChild Faild "));
            }
            break;
        case vorn::IDM_OPEN:
            OpenFromMenu();
            break;
        case vorn::IDM_QUIT:
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            break;
        case vorn::IDM_CASCADE:
            SendMessageA(hdMDIClient, WM_MDICASCADE, 0, 0);
            break;
        case vorn::IDM_TILEHORZ:
            SendMessageA(hdMDIClient, WM_MDITILE, MDITILE_HORIZONTAL, 0);
            break;
        case vorn::IDM_TILEVERT:
            SendMessageA(hdMDIClient, WM_MDITILE, MDITILE_VERTICAL, 0);
            break;
        case vorn::IDM_ARRANGE:
            SendMessageA(hdMDIClient, WM_MDIICONARRANGE, 0, 0);
            break;
        case vorn::IDM_SHORTCUTS:
            MessageBoxA(hdFrame, vorn::ShortcutsText().c_str(), "Raccourcis clavier",
                        MB_OK | MB_ICONINFORMATION);
            break;
        case vorn::IDM_ABOUT:
            MessageBoxA(hdFrame, vorn::AboutText().c_str(), "À propos de Vorn",
                        MB_OK | MB_ICONINFORMATION);
            break;
        default:
            break;
    }
    return 0;
}

}  // namespace

namespace vorn {

// Taken over by ProcChild from the frame (see PendingRecord).
bool TakePendingRecord(MDIData<Lacet>* record)
{
    if (record != nullptr && record == PendingRecord) {
        PendingRecord = nullptr;
        return true;
    }
    return false;
}

bool StartUp(HINSTANCE hInstance, int nCmdShow)
{
    hInst = hInstance;
    RegisterResources();

    WNDCLASSA frame{};
    frame.style = 0;
    frame.lpfnWndProc = ProcFrame;
    frame.hInstance = hInstance;
    frame.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(IDI_FRAME));
    frame.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    frame.hbrBackground =
        reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_APPWORKSPACE + 1));
    frame.lpszMenuName = nullptr;
    frame.lpszClassName = "Vorn FRAME";
    if (RegisterClassA(&frame) == 0) {
        ErrorBox(nullptr, WithLastError("RegisterClass Faild "));
        return false;
    }

    WNDCLASSA child{};
    child.style = 0;
    child.lpfnWndProc = ProcChild;
    child.hInstance = hInstance;
    child.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(IDI_DOCUMENT));
    child.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    child.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_MENU + 1));
    child.lpszMenuName = nullptr;
    child.lpszClassName = "Vorn CHILD";
    if (RegisterClassA(&child) == 0) {
        ErrorBox(nullptr, WithLastError("RegisterClass Faild "));
        return false;
    }

    if (!RegisterLigneClass(hInstance)) {
        ErrorBox(nullptr, WithLastError("RegisterLigneClass Faild "));
        return false;
    }

    hMenuFrame = LoadMenuA(hInstance, "MenuFrame");
    hMenuFrameChild = LoadMenuA(hInstance, "MenuFrameChild");
    hMenuChild = GetSubMenu(hMenuFrameChild, 3);
    hMenuCarre = GetSubMenu(hMenuFrameChild, 2);

    hdFrame =
        CreateWindowExA(0, "Vorn FRAME", "Vorn", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, hMenuFrame, hInstance, nullptr);
    if (hdFrame == nullptr) {
        ErrorBox(nullptr, WithLastError("CreateWindow Faild "));
        return false;
    }
    ShowWindow(hdFrame, nCmdShow);
    hAccel = LoadAcceleratorsA(hInstance, "MenuAccelerators");
    // The editor bounds each loop's list; VORN_THREADS (when valid) sets the
    // threads of its searches, as it does for vorn-cli.
    SearchSettings settings;
    settings.threads = ThreadsFromEnvironment().value_or(0);
    settings.maxSquares = kEditorMaxSquares;
    SetSearchSettings(settings);
    // A search that lasts goes on in the background: no key waits for it.
    SetBackgroundSearch(kForegroundSearchMs);
    return true;
}

void OpenCommandLine(char* cmdLine)
{
    // Any file named opens or says why it cannot: a name of one or two
    // characters ("\"ab\"" is 4 long) is a file name like any other.
    if (cmdLine != nullptr && cmdLine[0] != '\0') {
        SendMessageA(hdFrame, WM_OPENCMDLINE, 0, reinterpret_cast<LPARAM>(cmdLine));
    }
}

void Dispatch(MSG& msg)
{
    if (TranslateMDISysAccel(hdMDIClient, &msg)) {
        return;
    }
    if (TranslateAcceleratorA(hdFrame, hAccel, &msg)) {
        return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void MessageLoop()
{
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        Dispatch(msg);
    }
}

void ShutDown()
{
    StopAllSearches();
    SetBackgroundSearch(0);
    SetSearchSettings({});
    DestroyMenu(hMenuFrame);
    DestroyMenu(hMenuFrameChild);
    DestroyMenu(hMenuChild);
    DestroyMenu(hMenuCarre);
    hMenuFrame = hMenuFrameChild = hMenuChild = hMenuCarre = nullptr;
    if (hAccel != nullptr) {
        DestroyAcceleratorTable(hAccel);
        hAccel = nullptr;
    }
}

}  // namespace vorn

int WinMain(HINSTANCE hInstance, HINSTANCE, char* cmdLine, int nCmdShow)
{
    if (!vorn::StartUp(hInstance, nCmdShow)) {
        return 0;
    }
    vorn::OpenCommandLine(cmdLine);
    vorn::MessageLoop();
    vorn::ShutDown();
    return 0;
}

HWND CreateMDIChild(HINSTANCE instance, HWND hClient, char* title, LPARAM param)
{
    static int nbnewfile = 0;
    char untitled[32];
    if (title == nullptr) {
        ++nbnewfile;
        std::snprintf(untitled, sizeof untitled, "Nouveau %i", nbnewfile);
    }
    MDICREATESTRUCTA mcs{};
    mcs.szClass = "Vorn CHILD";
    mcs.szTitle = title ? title : untitled;
    mcs.hOwner = instance;
    mcs.x = CW_USEDEFAULT;
    mcs.y = CW_USEDEFAULT;
    mcs.cx = CW_USEDEFAULT;
    mcs.cy = CW_USEDEFAULT;
    mcs.style = 0;
    mcs.lParam = param;
    return reinterpret_cast<HWND>(
        SendMessageA(hClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
}

LRESULT CALLBACK ProcFrame(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
        case WM_CREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            CLIENTCREATESTRUCT ccs{};
            ccs.hWindowMenu = nullptr;
            ccs.idFirstChild = vorn::IDM_FIRSTCHILD;
            hdMDIClient =
                CreateWindowExA(0, "MDICLIENT", nullptr,
                                WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL,
                                0, 0, 0, 0, hwnd, nullptr, cs ? cs->hInstance : hInst, &ccs);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_CLOSE:
            return CloseFrame(hwnd, wParam, lParam);
        case WM_SYSCOMMAND:
            // The menu bar is about to open, by the mouse (61589) or from the
            // keyboard (SC_KEYMENU): the active document refreshes its items
            // either way, so no menu shows stale states.
            if (wParam == (SC_MOUSEMENU | HTMENU) || wParam == SC_KEYMENU) {
                HWND active =
                    reinterpret_cast<HWND>(SendMessageA(hdMDIClient, WM_MDIGETACTIVE, 0, 0));
                if (active != nullptr) {
                    SendMessageA(active, WM_SYSCOMMAND, wParam, lParam);
                }
            }
            return DefFrameProcA(hwnd, hdMDIClient, msg, wParam, lParam);
        case WM_COMMAND:
            return FrameCommand(hwnd, wParam, lParam);
        case WM_OPENCMDLINE:
            OpenFromCommandLine(reinterpret_cast<const char*>(lParam));
            return 0;
        default:
            return DefFrameProcA(hwnd, hdMDIClient, msg, wParam, lParam);
    }
}
