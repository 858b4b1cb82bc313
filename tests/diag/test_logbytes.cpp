// File bytes as log text: code page 1252 in UTF-8, the rest as "\xNN", and
// back again.
#include "diag/LogBytes.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks both directions of the log's byte encoding: LogBytes turns raw bytes into printable UTF-8
// and ReadLogBytes turns that text back or returns false. Single bytes are compared with fixed
// texts, all 256 values make the round trip, and malformed text must be refused. This helper
// builds a one-byte string, which works for the zero byte too.
std::string one(unsigned b)
{
    return std::string(1, static_cast<char>(b));
}

}  // namespace

TEST(LogBytes, EachByteAsItsCharacter)
{
    const struct {
        // The backslash is escaped although printable; otherwise file bytes spelling \x41 would
        // read back as the letter A.
        unsigned byte;
        const char* text;
    } cases[] = {
        {0x00, "\\x00"},  {0x01, "\\x01"},  {0x09, "\\x09"},  {0x0A, "\\x0A"},  {0x1F, "\\x1F"},
        {0x20, " "},      {'A', "A"},       {'\\', "\\x5C"},  {0x7E, "~"},      {0x7F, "\\x7F"},
        {0x80, "\u20AC"}, {0x81, "\\x81"},  {0x82, "\u201A"}, {0x8C, "\u0152"}, {0x8D, "\\x8D"},
        {0x8F, "\\x8F"},  {0x90, "\\x90"},  {0x92, "\u2019"}, {0x99, "\u2122"}, {0x9D, "\\x9D"},
        {0x9F, "\u0178"}, {0xA0, "\u00A0"}, {0xE9, "\u00E9"}, {0xFF, "\u00FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vorn::LogBytes(one(c.byte).data(), 1), c.text) << c.byte;
    }
}

TEST(LogBytes, EveryByteValueIsTextThatReadsBack)
{
    std::string all;
    for (int round = 0; round < 2; ++round) {
        for (unsigned b = 0; b < 256; ++b) {
            all += static_cast<char>(b);
        }
    }
    const std::string text = vorn::LogBytes(all.data(), all.size());
    EXPECT_TRUE(vorn::text::ValidUtf8(text));
    for (char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative without this cast and
        // fail the check.
        const auto u = static_cast<unsigned char>(c);
        EXPECT_TRUE(u >= 0x20 && u != 0x7F) << "a control character in the text: " << int(u);
    }
    std::string back;
    ASSERT_TRUE(vorn::ReadLogBytes(text, back));
    EXPECT_EQ(back, all);
}

TEST(LogBytes, ReadingRefusesWhatIsNotWritten)
{
    std::string back;
    // Well-formed escapes fail too when LogBytes would write the byte differently: \x41 is plain
    // A, and \x5c needs a capital C.
    for (const char* bad : {"\\x", "\\x4", "\\xZZ", "\\x41", "\\x5c", "\\y00", "\xC3", "\xC0\x80",
                            "\xC2\x81", "\xE2\x82", "\x01", "\xF0\x9F\x98\x80"}) {
        EXPECT_FALSE(vorn::ReadLogBytes(bad, back)) << bad;
    }
    ASSERT_TRUE(vorn::ReadLogBytes("a\\x5C\u20ACb", back));
    // Split in two, because \x80b would be taken as one hex escape.
    EXPECT_EQ(back, std::string("a\\\x80"
                                "b"));
}
