// What the fuzz targets share: a quiet process (no trace lines, no log file),
// a private temporary folder, and the stop on a broken rule.
#pragma once

#include "loop/Lacet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn::fuzz {

// Silences the trace and the log file; once per process.
void QuietProcess();

// A folder of this process's own under the system's temporary folder,
// removed at exit.
const std::string& ScratchFolder();

// Writes `size` bytes to `path`, replacing it; false when it cannot.
bool WriteFileBytes(const std::string& path, const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

// Prints what broke and aborts, so that libFuzzer keeps the input.
[[noreturn]] void Broken(const std::string& what);

// Aborts when the chain of `loop` breaks a rule (see ChainInvariants.h).
void CheckOrDie(const Lacet& loop, bool windows, const char* after);

// Reads the input as a stream of small numbers; zeros once it is used up.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    std::uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint32_t next32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v = (v << 8) | next();
        }
        return v;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace vorn::fuzz
