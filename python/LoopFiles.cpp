#include "python/LoopFiles.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "files/BrowseFolder.h"
#include "loop/Chain.h"
#include "loop/Lacet.h"
#include "loop/LacetFile.h"
#include "platform/errnos.h"
#include "platform/headless/HeadlessSession.h"
#include "python/Arguments.h"
#include "python/Loop.h"
#include "python/LoopArgument.h"
#include "python/ModelLock.h"

namespace vorn::python {

namespace py = pybind11;

namespace {

[[noreturn]] void RaiseErrno(int err, const py::handle& path)
{
    const py::object error =
        py::module_::import("builtins").attr("OSError")(err, std::strerror(err), path);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
}

// A path that the file classes take: NUL-free, as a writable buffer.
std::vector<char> PathBuffer(const py::handle& path)
{
    const std::string name = ReadPath(path);
    if (name.find('\0') != std::string::npos) {
        throw py::value_error("embedded null byte");
    }
    return std::vector<char>(name.c_str(), name.c_str() + name.size() + 1);
}

// The message boxes that the editor's save shows, answered at once and kept
// for the exception: "SaveLacet Failed 5" ends in the platform's error
// number, anything else tells of input that a file cannot hold.
class BoxCatcher {
public:
    BoxCatcher()
        : session_([this](HWND, const std::string& text, const std::string&, UINT) {
              if (text_.empty()) {
                  text_ = text;
              }
              return IDOK;
          })
    {
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
    vorn::platform::headless::HeadlessSession session_;
};

}  // namespace

void RaiseFileError(unsigned long code, const py::handle& path)
{
    RaiseErrno(vorn::platform::errnoFromLastError(static_cast<DWORD>(code)), path);
}

std::shared_ptr<Loop> LoadLoop(const py::handle& path)
{
    std::vector<char> name = PathBuffer(path);
    ModelLock lock;
    std::vector<int> lengths;
    {
        // The steps of the editor's loading, up to its decoding: the same
        // file class, the same refusals.
        FileI file;
        if (!file.SetPath(name.data())) {
            RaiseErrno(ENAMETOOLONG, path);
        }
        if (!file.GetFileHandle()) {
            RaiseFileError(GetLastError(), path);
        }
        int size = 0;
        try {
            size = file.GetSizeFile();
        } catch (const CExceptFolder& e) {
            RaiseFileError(static_cast<DWORD>(e.Get_ExceptionCode()), path);
        }
        if (size < 0) {
            RaiseErrno(EFBIG, path);
        }
        // vorn-cli's bound on the files it reads, before a byte is read: a
        // script reads bigger files than the editor opens, but not any file.
        if (static_cast<unsigned long>(size) > vorn::kCliLoopFileBytes) {
            throw py::value_error(py::str(path).cast<std::string>() + ": the file has " +
                                  std::to_string(size) + " bytes, more than the " +
                                  std::to_string(vorn::kCliLoopFileBytes) +
                                  " segments (16 MiB) a loop file may have here");
        }
        char* raw = nullptr;
        const bool read = file.GetData(raw, 0, size);
        std::unique_ptr<char[]> buffer(raw);
        if (!read) {
            RaiseFileError(GetLastError(), path);
        }
        if (size == 0) {
            throw py::value_error(py::str(path).cast<std::string>() +
                                  ": the loop file is empty (a loop file holds one byte a "
                                  "segment)");
        }
        const auto count = static_cast<std::size_t>(size);
        lengths.reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            lengths.push_back(vorn::DecodeLength(static_cast<unsigned char>(buffer[k])));
        }
    }
    return std::make_shared<Loop>(lengths);
}

void SaveLoop(const py::handle& path, const py::handle& loopOrLengths)
{
    std::vector<char> name = PathBuffer(path);
    // Read before the lock: reading a sequence may run Python code.
    const std::shared_ptr<Loop> loop = LoopArgumentIfLoop(loopOrLengths);
    const std::vector<int> lengths = loop ? std::vector<int>() : ReadLengths(loopOrLengths);
    ModelLock lock;
    std::unique_ptr<Lacet> lacet = loop ? loop->ToLacet() : std::make_unique<Lacet>();
    if (!loop) {
        ReplaceChain(*lacet, lengths);
    }
    BoxCatcher boxes;
    if (SaveLacet(name.data(), *lacet)) {
        return;
    }
    const std::string& text = boxes.Text();
    // "SaveLacet Failed 5": the platform's number of a failed write.
    const std::size_t last = text.find_last_not_of("0123456789");
    const bool numbered = last != std::string::npos && last + 1 < text.size() &&
                          text.compare(0, last + 1, "SaveLacet Failed ") == 0;
    if (numbered) {
        RaiseFileError(std::stoul(text.substr(last + 1)), path);
    }
    if (text.find("the path is too long") != std::string::npos) {
        RaiseErrno(ENAMETOOLONG, path);
    }
    throw py::value_error(text.empty() ? std::string("SaveLacet Failed") : text);
}

}  // namespace vorn::python
