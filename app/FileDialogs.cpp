// The open and save dialogs for loop files. Each keeps its record and its two
// buffers as statics: the results point into them, and callers copy what they
// keep before the same dialog runs again.
#include "app/Fonctions.h"

#include "diag/MsgBox.h"

#include <cstring>

namespace {

// One entry, "Fichier QVorn" / "*.qv", ended by two NULs (the literal adds the second).
constexpr char kFilter[] = "Fichier QVorn\0*.qv\0";

void Prepare(OPENFILENAMEA& ofn, HWND owner, char* filePath, char* fileTitle)
{
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 0;
    std::memset(filePath, 0, MAX_PATH);
    ofn.lpstrFile = filePath;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrFileTitle = fileTitle;
    ofn.nMaxFileTitle = MAX_PATH;
    ofn.lpstrInitialDir = nullptr;
    ofn.lpstrCustomFilter = nullptr;
    ofn.lpstrTitle = nullptr;
}

bool Failed(HWND owner, const char* what)
{
    vorn::ErrorBox(owner, vorn::WithLastError(what));
    return false;
}

}  // namespace

bool GetOpenPath(HWND owner, char*& path, char*& title)
{
    static OPENFILENAMEA ofn;
    static char FilePath[MAX_PATH];
    static char FileTitle[MAX_PATH];
    Prepare(ofn, owner, FilePath, FileTitle);
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    ofn.lpstrDefExt = nullptr;
    if (!GetOpenFileNameA(&ofn)) {
        return Failed(owner, "GetOpenFileName Faild ");
    }
    path = FilePath;
    title = FileTitle;
    return true;
}

bool GetSavePath(HWND owner, char*& path, char*& title)
{
    static OPENFILENAMEA ofn;
    static char FilePath[MAX_PATH];
    static char FileTitle[MAX_PATH];
    Prepare(ofn, owner, FilePath, FileTitle);
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    ofn.lpstrDefExt = ".qv";
    if (!GetSaveFileNameA(&ofn)) {
        return Failed(owner, "GetSaveFileName Faild ");
    }
    path = FilePath;
    title = FileTitle;
    return true;
}
