#include "loop/LacetFile.h"

#include "diag/MsgBox.h"
#include "files/BrowseFolder.h"
#include "files/ReplaceFile.h"
#include "loop/Chain.h"
#include "loop/Lacet.h"
#include "loop/Messages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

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

namespace {
unsigned long g_loopFileLimit = kEditorLoopFileBytes;
}  // namespace

void SetLoopFileLimit(unsigned long bytes)
{
    g_loopFileLimit = bytes;
}

unsigned long LoopFileLimit()
{
    return g_loopFileLimit;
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

// "1 MiB", "16 MiB", or the bytes when they make no whole MiB.
std::string sizeText(unsigned long bytes)
{
    if (bytes >= (1ul << 20) && bytes % (1ul << 20) == 0) {
        return std::to_string(bytes >> 20) + " MiB";
    }
    return std::to_string(bytes) + " bytes";
}

void tooBigBox(int size)
{
    const unsigned long limit = vorn::LoopFileLimit();
    _MsgBox& box = _MsgBox::Instance().Msg();
    if (size < 0) {
        // Too big for a seek without a high part to tell its size, or a seek
        // that failed on the way: the platform's number for a file too big.
        box << "LoadLacet Failed " << static_cast<unsigned long>(ERROR_FILE_TOO_LARGE)
            << ": the file has more";
    } else {
        box << "LoadLacet Failed: the file has " << size << " bytes, more";
    }
    box << " than the " << std::to_string(limit) << " segments (" << sizeText(limit)
        << ") a loop file may have here";
    box.Box(nullptr, kCaption, MB_OK);
}

// The lattice points a chain of these bytes lists: the start, then one for
// each unit of each length (a 0 loads as 1).
std::uint64_t pointsOf(const char* bytes, std::size_t n)
{
    std::uint64_t points = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const int length = vorn::DecodeLength(static_cast<unsigned char>(bytes[k]));
        points += static_cast<std::uint64_t>(length == 0 ? 1 : length < 0 ? -length : length);
    }
    return points;
}

void tooManyPointsBox(std::uint64_t points)
{
    _MsgBox::Instance().Msg() << "LoadLacet Failed: the loop would have " << std::to_string(points)
                              << " lattice points, more than the "
                              << std::to_string(kMaxLatticePoints) << " (2^25) a loop may have";
    _MsgBox::Instance().Box(nullptr, kCaption, MB_OK);
}

// Counts the points of the file's lengths block by block, before anything is
// read whole or built: a refusal costs a block, whatever the file. False
// after the box of a failed read or of too many points.
bool pointsFit(FileI& file, int size)
{
    if (!file.SetPosition(0)) {
        errorBox("LoadLacet Failed ", lastError());
        return false;
    }
    std::vector<char> block(static_cast<std::size_t>(std::min(size, 1 << 16)));
    std::uint64_t points = 1;
    int done = 0;
    while (done < size) {
        const DWORD want =
            static_cast<DWORD>(std::min<int>(static_cast<int>(block.size()), size - done));
        DWORD got = 0;
        if (!ReadFile(file.hFile, block.data(), want, &got, nullptr)) {
            const DWORD code = GetLastError();
            static_cast<void>(
                CExceptFolder(static_cast<int>(code), "Error on ReadFile GetLastError() :"));
            SetLastError(code);
            errorBox("LoadLacet Failed ", lastError());
            return false;
        }
        if (got == 0) {
            break;  // the file is shorter now; the whole read tells the rest
        }
        points += pointsOf(block.data(), got);
        done += static_cast<int>(got);
    }
    if (points > kMaxLatticePoints) {
        tooManyPointsBox(points);
        return false;
    }
    return true;
}

}  // namespace

bool SaveLacet(char* path, Lacet& lacet)
{
    const auto fits = [](const Ligne* l) {
        return l->Length >= -vorn::kMaxStoredLength && l->Length <= vorn::kMaxStoredLength;
    };
    // The closing segments are the run of AutoAdded ones at the end of the
    // chain. When one of them is longer than a byte holds, the file keeps the
    // chain without them: the next load closes it again the same way.
    int n = 0;
    int closingFrom = -1;  // where the closing segments begin, or -1
    bool closingFits = true;
    for (const Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext, ++n) {
        if (!l->AutoAdded) {
            closingFrom = -1;
            closingFits = true;
            continue;
        }
        if (closingFrom < 0) {
            closingFrom = n;
        }
        closingFits = closingFits && fits(l);
    }
    const int stored = closingFrom > 0 && !closingFits ? closingFrom : n;
    std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(stored) + 1]());
    int k = 0;
    for (Ligne* l = lacet.pFirst; l != nullptr && k < stored; l = l->pNext, ++k) {
        if (!fits(l)) {
            // One byte holds 127 at most: any other byte would read back as
            // another loop.
            _MsgBox::Instance().Msg() << "SaveLacet Failed: segment " << k << " has the length "
                                      << l->Length << ", a file holds -127 to 127";
            _MsgBox::Instance().Box(nullptr, kCaption, MB_OK);
            return false;
        }
        buffer[static_cast<std::size_t>(k)] = static_cast<char>(vorn::EncodeLength(l->Length));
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
    if (!vorn::ReplaceFileContents(path, buffer.get(), static_cast<std::size_t>(stored))) {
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
    // Sizes first: a hostile file must cost no more than a block of it, and
    // never the segments of its bytes. (A size below 0 is beyond what a seek
    // without a high part can tell.)
    if (size < 0 || static_cast<unsigned long>(size) > vorn::LoopFileLimit()) {
        tooBigBox(size);
        return false;
    }
    if (!pointsFit(file, size)) {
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
    // The bytes may have changed since they were counted.
    if (const std::uint64_t points = 1 + pointsOf(buffer.get(), static_cast<std::size_t>(size));
        points > kMaxLatticePoints) {
        tooManyPointsBox(points);
        return false;
    }

    std::vector<int> lengths(static_cast<std::size_t>(size));
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        lengths[k] = vorn::DecodeLength(static_cast<unsigned char>(buffer[k]));
    }
    buffer.reset();
    vorn::ReplaceChain(lacet, lengths, false);
    lacet.pActive = lacet.pFirst;

    lacet.UpDateLacet();
    // The update marked the document modified; it is as on disk, and
    // nothing before it can be undone.
    lacet.Historique.Clear();
    SendMessageA(lacet.HandleParent, WM_DOCMODIFIED, 0, 0);
    return true;
}
