/*
 * Provides exceptions whose derived kinds log themselves when built, texts for error codes, and a
 * list of codes to look up. The base class stores the message before a derived constructor writes
 * its log entry, so the entry can quote it. The texts come from the executable's string resources,
 * with a numbered text as fallback.
 */
#include "diag/CExceptionMain.h"

#include "diag/CLOG_Main.h"
#include "platform/win32.h"

#include <algorithm>
#include <cstdio>

CEXCEPTION::CEXCEPTION(const std::string& message) : Message(message) {}

CEXCEPTION::~CEXCEPTION() noexcept = default;

const char* CEXCEPTION::MSG() const noexcept
{
    return Message.c_str();
}

CExceptAssert::CExceptAssert(const char* where, int line, const std::string& message)
    : CEXCEPTION(message)
{
    CLOG::Instance(nullptr).Logger("CExceptAssert")
        << "Invalid Condition in " << (where != nullptr ? where : "") << " (" << line
        << ") MSG : " << Message;
}

CExceptCode::CExceptCode(const int& code, const std::string& message)
    : CEXCEPTION(message), ExceptionCode(code)
{
    CLOG::Instance(nullptr).Logger("CExceptCode")
        << "Exception Code #" << ExceptionCode << " MSG : " << Message;
}

int CExceptCode::Get_ExceptionCode() const
{
    return ExceptionCode;
}

// The text is copied into Message at once and so outlasts the shared buffer; Get_String looks it
// up again and returns the buffer itself, which the next lookup overwrites.
CExceptCodeNM::CExceptCodeNM(const int& code) : CExceptCode(code, Get_StringByCode(code)) {}

const char* CExceptCodeNM::Get_String() const
{
    return Get_StringByCode(ExceptionCode);
}

const char* Get_StringByCode(const int& code)
{
    static char buffer[100];
    buffer[0] = '\0';
    const int n = LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(code), buffer,
                              static_cast<int>(sizeof buffer));
    if (n <= 0) {
        // The program defines no string table: say which code it was.
        std::snprintf(buffer, sizeof buffer, "Error code %d", code);
    }
    return buffer;
}

void CExceptCodeAllowList::AddAllowCode(const int& code)
{
    AllowCodes.push_front(code);
}

bool CExceptCodeAllowList::CheckAllowCode(const int& code) const
{
    return std::find(AllowCodes.begin(), AllowCodes.end(), code) != AllowCodes.end();
}

void CExceptCodeAllowList::DeleteAllowCode(const int& code)
{
    // Only one entry goes: a code added twice stays allowed until it is deleted twice. An absent
    // code changes nothing.
    const auto it = std::find(AllowCodes.begin(), AllowCodes.end(), code);
    if (it != AllowCodes.end()) {
        AllowCodes.erase(it);
    }
}
