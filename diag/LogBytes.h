// Bytes of a file as log text. The log is UTF-8 text; the bytes of a loop
// file are anything. Each byte is written as the character it stands for in
// code page 1252, in UTF-8, except the bytes that code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D), the control characters (0x00 to 0x1F and
// 0x7F) and the backslash, which are written "\xNN" (two upper-case hex
// digits). So the log stays text, and an entry can be read back byte for
// byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

std::string LogBytes(const char* data, std::size_t size);

// The bytes that LogBytes wrote as `text`; false (and `bytes` unspecified)
// when `text` is not something LogBytes writes.
bool ReadLogBytes(std::string_view text, std::string& bytes);

}  // namespace vorn
