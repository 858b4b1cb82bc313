#include "loop/LacetFile.h"

#include "diag/MsgBox.h"
#include "files/BrowseFolder.h"
#include "files/ReplaceFile.h"
#include "loop/Lacet.h"
#include "loop/Messages.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace vorn {

unsigned char EncodeLength(int length)
{
    if (length > 0) {
        return static_cast<unsigned char>(length % 256);
    }
    return static_cast<unsigned char>(((-static_cast<long long>(length)) % 256) | 0x80);
}

int DecodeLength(unsigned char byte)
{
    if (byte & 0x80) {
        return -static_cast<int>(byte & 0x7F);
    }
    return byte;
}

}  // namespace vorn

namespace {

const char kCaption[] = "Error";

void errorBox(const char* text, unsigned long code)
{
    _MsgBox::Instance().Msg() << text << code;
    _MsgBox::Instance().Box(nullptr, kCaption, MB_OK);
}

void textBox(const char* text)
{
    _MsgBox::Instance().Msg() << text;
    _MsgBox::Instance().Box(nullptr, kCaption, MB_OK);
}

unsigned long lastError()
{
    return static_cast<unsigned long>(GetLastError());
}

bool pathTooLong(const char* path)
{
    return path != nullptr && strnlen(path, MAX_PATH) >= MAX_PATH;
}

}  // namespace

bool SaveLacet(char* path, Lacet& lacet)
{
    const int n = GetLacetSize(&lacet);
    std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(n) + 1]());
    int k = 0;
    for (Ligne* l = lacet.pFirst; l != nullptr && k < n; l = l->pNext, ++k) {
        if (l->Length < -vorn::kMaxStoredLength || l->Length > vorn::kMaxStoredLength) {
            // One byte holds 127 at most: any other byte would read back as
            // another loop.
            _MsgBox::Instance().Msg() << "SaveLacet Failed: segment " << k << " has the length "
                                      << l->Length << ", a file holds -127 to 127";
            _MsgBox::Instance().Box(nullptr, kCaption, MB_OK);
            return false;
        }
        buffer[k] = static_cast<char>(vorn::EncodeLength(l->Length));
    }

    if (path == nullptr) {
        errorBox("SaveLacet Failed ", ERROR_INVALID_PARAMETER);
        return false;
    }
    if (pathTooLong(path)) {
        textBox("SaveLacet Failed: the path is too long");
        return false;
    }
    // The new bytes take the old file's place only once they are all on
    // disk: a failed save never costs the saved loop.
    if (!vorn::ReplaceFileContents(path, buffer.get(), static_cast<std::size_t>(n))) {
        errorBox("SaveLacet Failed ", lastError());
        return false;
    }
    return true;
}

bool LoadLacet(char* path, Lacet& lacet)
{
    FileI file;
    if (!file.SetPath(path)) {
        if (pathTooLong(path)) {
            textBox("LoadLacet Failed: the path is too long");
        } else {
            errorBox("LoadLacet Failed ", ERROR_INVALID_PARAMETER);
        }
        return false;
    }
    if (!file.GetFileHandle()) {
        errorBox("LoadLacet Failed ", lastError());
        return false;
    }

    int size = 0;
    try {
        size = file.GetSizeFile();
    } catch (const CExceptFolder& e) {
        errorBox("LoadLacet Failed ",
                 static_cast<unsigned long>(static_cast<DWORD>(e.Get_ExceptionCode())));
        return false;
    }
    if (size < 0) {
        // Beyond what a seek without a high part can tell: far more than a
        // loop file could ever hold.
        errorBox("LoadLacet Failed ", ERROR_FILE_TOO_LARGE);
        return false;
    }

    char* raw = nullptr;
    bool read = false;
    try {
        read = file.GetData(raw, 0, size);
    } catch (const std::bad_alloc&) {
        errorBox("LoadLacet Failed ", ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    std::unique_ptr<char[]> buffer(raw);
    if (!read) {
        errorBox("LoadLacet Failed ", lastError());
        return false;
    }
    if (size == 0) {
        textBox("The File es empty.");
        return false;
    }

    DestroyLacet(&lacet);
    Ligne* previous = nullptr;
    for (int k = 0; k < size; ++k) {
        const int length = vorn::DecodeLength(static_cast<unsigned char>(buffer[k]));
        Ligne* l = new Ligne(&lacet, previous, nullptr, length);
        if (previous == nullptr) {
            lacet.pFirst = l;
        }
        previous = l;
    }
    lacet.pLast = previous;
    lacet.pActive = lacet.pFirst;
    buffer.reset();

    lacet.UpDateLacet();
    // The update marked the document modified; it is as on disk, and
    // nothing before it can be undone.
    lacet.Historique.Clear();
    SendMessageA(lacet.HandleParent, WM_DOCMODIFIED, 0, 0);
    return true;
}
