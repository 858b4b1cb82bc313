// The open and save dialogs: the OPENFILENAMEA record becomes a request to
// the host, and the chosen path comes back into the caller's buffers, whole
// or not at all.
#include "platform/core/commdlg.h"

#include "platform/core/internal.h"

#include <cstring>

namespace vorn::platform {

namespace {

DWORD& extendedError()
{
    static DWORD e = 0;
    return e;
}

// The "description NUL pattern NUL" pairs of a filter list, which ends with
// an empty description; the first pair is also kept on its own.
void readFilter(LPCSTR filter, FileDialogRequest& req)
{
    if (filter == nullptr || filter[0] == '\0') {
        return;
    }
    req.filterDescription = filter;
    const char* pattern = filter + std::strlen(filter) + 1;
    req.filterPattern = pattern;
    // A list without its final empty entry would run on: at most a few
    // dozen pairs are read.
    for (const char* p = filter; *p != '\0' && req.filters.size() < 64;) {
        const char* pat = p + std::strlen(p) + 1;
        req.filters.emplace_back(p, pat);
        p = pat + std::strlen(pat) + 1;
    }
}

BOOL failWith(DWORD cdError, DWORD lastError)
{
    extendedError() = cdError;
    SetLastError(lastError);
    return FALSE;
}

}  // namespace

FileDialogRequest fileDialogRequest(const OPENFILENAMEA& ofn, bool save)
{
    FileDialogRequest req;
    req.save = save;
    req.owner = ofn.hwndOwner;
    readFilter(ofn.lpstrFilter, req);
    if (ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= req.filters.size()) {
        req.filterIndex = static_cast<int>(ofn.nFilterIndex);
    }
    if (ofn.lpstrTitle != nullptr) {
        req.title = ofn.lpstrTitle;
    }
    if (ofn.lpstrDefExt != nullptr) {
        std::string ext = ofn.lpstrDefExt;
        // Written with or without its point, the extension is the same.
        while (!ext.empty() && ext.front() == '.') {
            ext.erase(ext.begin());
        }
        req.defaultExtension = ext;
    }
    req.fileMustExist = (ofn.Flags & OFN_FILEMUSTEXIST) != 0;
    req.overwritePrompt = (ofn.Flags & OFN_OVERWRITEPROMPT) != 0;
    return req;
}

std::string withDefaultExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty()) {
        return path;
    }
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (path.find('.', nameStart) != std::string::npos || nameStart >= path.size()) {
        return path;
    }
    return path + "." + extension;
}

void resetCommDlg()
{
    extendedError() = 0;
}

}  // namespace vorn::platform

using namespace vorn::platform;

namespace {

BOOL runFileDialog(OPENFILENAMEA* ofn, bool save)
{
    extendedError() = 0;
    if (ofn == nullptr) {
        return failWith(CDERR_INITIALIZATION, ERROR_INVALID_PARAMETER);
    }
    if (ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400 &&
        ofn->lStructSize != sizeof(OPENFILENAMEA)) {
        return failWith(CDERR_STRUCTSIZE, ERROR_INVALID_PARAMETER);
    }
    if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
        return failWith(CDERR_INITIALIZATION, ERROR_INVALID_PARAMETER);
    }
    if (ofn->hwndOwner != nullptr && findWindow(ofn->hwndOwner) == nullptr) {
        return failWith(CDERR_INITIALIZATION, ERROR_INVALID_WINDOW_HANDLE);
    }
    const FileDialogRequest req = fileDialogRequest(*ofn, save);
    FileDialogAnswer answer;
    {
        // Input to our windows waits while the system dialog is up.
        ModalScope modal(nullptr);
        answer = activeHost().fileDialog(req);
    }
    if (!answer.chosen || answer.path.empty()) {
        return FALSE;  // cancelled: CommDlgExtendedError stays 0
    }
    const std::string path = withDefaultExtension(answer.path, req.defaultExtension);
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string title = path.substr(nameStart);
    // The whole path or nothing: a cut path would name another file.
    if (path.size() + 1 > ofn->nMaxFile || path.size() > 0xFFFF) {
        if (ofn->nMaxFile >= 2) {
            // The size the buffer would need, where the caller can read it.
            const auto need =
                static_cast<WORD>(path.size() + 1 > 0xFFFF ? 0xFFFF : path.size() + 1);
            std::memcpy(ofn->lpstrFile, &need, sizeof need);
        }
        return failWith(FNERR_BUFFERTOOSMALL, ERROR_INSUFFICIENT_BUFFER);
    }
    if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0 &&
        title.size() + 1 > ofn->nMaxFileTitle) {
        return failWith(FNERR_BUFFERTOOSMALL, ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
        std::memcpy(ofn->lpstrFileTitle, title.c_str(), title.size() + 1);
    }
    ofn->nFileOffset = static_cast<WORD>(nameStart);
    if (answer.filterIndex >= 1 &&
        static_cast<std::size_t>(answer.filterIndex) <= req.filters.size()) {
        ofn->nFilterIndex = static_cast<DWORD>(answer.filterIndex);
    }
    const std::size_t dot = title.find_last_of('.');
    if (dot == std::string::npos) {
        ofn->nFileExtension = static_cast<WORD>(path.size());  // at the terminating NUL
    } else if (dot + 1 == title.size()) {
        ofn->nFileExtension = 0;  // a name that ends with its point
    } else {
        ofn->nFileExtension = static_cast<WORD>(nameStart + dot + 1);
    }
    return TRUE;
}

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn)
{
    return runFileDialog(ofn, false);
}

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn)
{
    return runFileDialog(ofn, true);
}

DWORD CommDlgExtendedError()
{
    return extendedError();
}
