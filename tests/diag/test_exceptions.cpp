// The exception family: what each one writes to the log, what it carries,
// and the list of tolerated codes.
#include "diag/CExceptionMain.h"
#include "diag/CLOG_Main.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Checks what the exception classes append to the in-memory log stream CLOG::l_Msgs, what code and
// text they carry, and how the allow list treats duplicates. Nothing here clears the stream, so a
// test notes its length first and compares the text added after that point. This constant exists
// for the side effect of its initializer, which turns file logging off unless VORN_LOG_CHILD is
// set in the environment.
const bool kQuietLog = [] {
    if (std::getenv("VORN_LOG_CHILD") == nullptr) {
        CLOG::DisableFile();
    }
    return true;
}();

class ExceptionLog : public ::testing::Test {
protected:
    std::string written() const { return CLOG::l_Msgs.str().substr(before_); }
    // Evaluated anew when gtest constructs the fixture for a test, so entries left by earlier
    // tests lie before this offset.
    std::size_t before_ = CLOG::l_Msgs.str().size();
};

}  // namespace

TEST_F(ExceptionLog, CodeEntries)
{
    const struct {
        // The cast in the last case wraps: 3221225477 - 4294967296 = -1073741819, the number its
        // entry must show.
        int code;
        std::string message;
        std::string entry;
    } cases[] = {
        {0, "hFile == INVALID_HANDLE_VALUE",
         "\nCExceptCode \t | Exception Code #0 MSG : hFile == INVALID_HANDLE_VALUE"},
        {2, "Error on CreateFile GetLastError() :",
         "\nCExceptCode \t | Exception Code #2 MSG : Error on CreateFile GetLastError() :"},
        {5, "", "\nCExceptCode \t | Exception Code #5 MSG : "},
        // A platform value above 2147483647 is printed signed.
        {static_cast<int>(3221225477u), "big",
         "\nCExceptCode \t | Exception Code #-1073741819 MSG : big"},
    };
    for (const auto& c : cases) {
        // Taken per case, because before_ would also take in the entries of the cases already run.
        const std::size_t start = CLOG::l_Msgs.str().size();
        {
            CExceptCode e(c.code, c.message);
            EXPECT_EQ(e.Get_ExceptionCode(), c.code);
            EXPECT_STREQ(e.MSG(), c.message.c_str());
        }
        // Exactly one entry, and nothing more once the object is gone.
        EXPECT_EQ(CLOG::l_Msgs.str().substr(start), c.entry);
    }
}

TEST_F(ExceptionLog, AssertEntry)
{
    CExceptAssert e("Fonctions.cpp", 128, "pFirst == 0");
    EXPECT_EQ(written(),
              "\nCExceptAssert \t | Invalid Condition in Fonctions.cpp (128) MSG : pFirst == 0");
    EXPECT_STREQ(e.MSG(), "pFirst == 0");
}

TEST_F(ExceptionLog, BaseWritesNothing)
{
    CEXCEPTION e("quiet");
    EXPECT_STREQ(e.MSG(), "quiet");
    EXPECT_EQ(written(), "");
}

TEST_F(ExceptionLog, WhatIsTheStandardText)
{
    // Asked of std::exception itself, since the wording differs between standard libraries.
    const std::string standard = std::exception().what();
    CEXCEPTION base("m");
    CExceptCode code(1, "m");
    CExceptAssert assertion("w", 1, "m");
    CExceptCodeNM nm(7);
    for (const std::exception* e :
         std::initializer_list<const std::exception*>{&base, &code, &assertion, &nm}) {
        // The call goes through the base pointer, so an override of what() in one of the four
        // classes would show up here.
        EXPECT_EQ(std::string(e->what()), standard);
    }
}

TEST_F(ExceptionLog, ThrownCopyKeepsCodeAndMessage)
{
    try {
        throw CExceptCode(32, "Error on CreateFile GetLastError() :");
    } catch (const CEXCEPTION& e) {
        // Catching by reference keeps the object whole, so the cast back to the derived type can
        // succeed.
        const auto* code = dynamic_cast<const CExceptCode*>(&e);
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->Get_ExceptionCode(), 32);
        EXPECT_STREQ(e.MSG(), "Error on CreateFile GetLastError() :");
    }
    // The throw built one object; its copies write nothing.
    EXPECT_EQ(written(),
              "\nCExceptCode \t | Exception Code #32 MSG : Error on CreateFile GetLastError() :");
}

TEST_F(ExceptionLog, CodeWithoutStringResource)
{
    CExceptCodeNM e(4242);
    const std::string text = Get_StringByCode(4242);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(e.MSG(), text);
    // The entry carries the label CExceptCode, although the object is a CExceptCodeNM.
    EXPECT_EQ(written(), "\nCExceptCode \t | Exception Code #4242 MSG : " + text);
}

TEST_F(ExceptionLog, GetStringSharesOneBuffer)
{
    CExceptCodeNM e(11);
    const char* other = Get_StringByCode(12);
    // Copied now, because Get_String() below overwrites the buffer that other points to.
    const std::string twelve = other;
    const char* own = e.Get_String();
    // Compares the two addresses, not the texts.
    EXPECT_EQ(own, other);
    EXPECT_EQ(std::string(own), std::string(e.MSG()));
    EXPECT_NE(std::string(own), twelve);
    // Each call is bounded by the buffer of 100 characters.
    EXPECT_LT(std::strlen(own), 100u);
}

TEST(AllowList, Codes)
{
    CExceptCodeAllowList list;
    EXPECT_FALSE(list.CheckAllowCode(5));  // empty list

    list.AddAllowCode(5);
    list.AddAllowCode(5);
    list.AddAllowCode(2);
    // The list is now 2, 5, 5. One delete leaves a single 5, the next removes it.
    EXPECT_EQ(list.AllowCodes.front(), 2);  // new codes go to the front
    list.DeleteAllowCode(5);
    EXPECT_TRUE(list.CheckAllowCode(5));  // added twice, deleted once
    list.DeleteAllowCode(5);
    EXPECT_FALSE(list.CheckAllowCode(5));

    const auto before = list.AllowCodes;
    list.DeleteAllowCode(99);  // not in the list: nothing changes
    EXPECT_EQ(list.AllowCodes, before);
    EXPECT_TRUE(list.CheckAllowCode(2));
}
