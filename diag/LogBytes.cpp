/*
 * Turns raw bytes into printable UTF-8 log text and back again without loss. Both directions rest
 * on codePoint: a byte it maps to 0 is written as an escape, any other as its character in UTF-8.
 * The reader accepts just the one spelling the writer would produce and refuses the rest, so a
 * change to the table or to the escape rule shifts both sides together. No state is kept between
 * calls.
 */
#include "diag/LogBytes.h"

#include <cstdint>

namespace vorn {
namespace {

// Code page 1252 from 0x80 to 0x9F; 0 where it defines no character. From
// 0xA0 on it is Latin-1, the code point equal to the byte.
constexpr std::uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

// The code point of a byte, or 0 for a byte written as "\xNN".
std::uint32_t codePoint(unsigned char b)
{
    if (b < 0x20 || b == 0x7F || b == '\\') {
        return 0;
    }
    if (b < 0x80 || b >= 0xA0) {
        return b;
    }
    // The index runs from 0 to 31 here: 0x80 gives entry 0, which is 0x20AC, and 0x81 gives entry
    // 1, a 0 that leads to an escape.
    return kHigh[b - 0x80];
}

void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // 0x20AC becomes E2 82 AC. Three bytes are enough, as the table holds 16-bit values.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The byte whose character is `c`, or -1.
int byteOf(std::uint32_t c)
{
    if (c < 0x100) {
        // The round trip turns away what is escaped, such as the backslash, and the code points
        // 0x80 to 0x9F, whose bytes stand for other characters or none.
        const std::uint32_t written = codePoint(static_cast<unsigned char>(c));
        return written != 0 && written == c ? static_cast<int>(c) : -1;
    }
    for (int k = 0; k < 32; ++k) {
        if (kHigh[k] == c) {
            return 0x80 + k;
        }
    }
    return -1;
}

// Lower-case digits give -1, since LogBytes writes upper case only.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string LogBytes(const char* data, std::size_t size)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size + size / 2);
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        const std::uint32_t c = codePoint(b);
        if (c == 0) {
            out += "\\x";
            out += kDigits[b >> 4];
            out += kDigits[b & 0xF];
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

bool ReadLogBytes(std::string_view text, std::string& bytes)
{
    bytes.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\\') {
            // The length test comes first so that the three reads after the backslash stay inside
            // the text.
            if (i + 4 > text.size() || text[i + 1] != 'x') {
                return false;
            }
            const int hi = hexValue(text[i + 2]);
            const int lo = hexValue(text[i + 3]);
            if (hi < 0 || lo < 0) {
                return false;
            }
            const auto b = static_cast<unsigned char>(hi * 16 + lo);
            if (codePoint(b) != 0) {
                return false;  // a character LogBytes writes as itself
            }
            bytes += static_cast<char>(b);
            i += 4;
            continue;
        }
        // One UTF-8 character of one, two or three bytes.
        const auto lead = static_cast<unsigned char>(text[i]);
        // A stray continuation byte or a lead of 0xF0 and above also counts as three here; if no
        // earlier test refuses it, the comparison with the re-encoded form does.
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : 3;
        if (i + length > text.size()) {
            return false;
        }
        std::uint32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : (lead & 0x0Fu);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            c = (c << 6) | (next & 0x3Fu);
        }
        const int b = byteOf(c);
        if (b < 0) {
            return false;
        }
        // C1 81 decodes to 0x41, yet appendUtf8 writes that as one byte, so the two differ.
        std::string again;
        appendUtf8(again, c);
        if (again != text.substr(i, length)) {
            return false;  // an overlong form: not what LogBytes writes
        }
        bytes += static_cast<char>(b);
        i += length;
    }
    return true;
}

}  // namespace vorn
