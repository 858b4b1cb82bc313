// The program's own exceptions. Building one of the code family writes its
// log entry, whether it is then thrown or only made for that entry.
#pragma once

#include <exception>
#include <list>
#include <string>

class CEXCEPTION : public std::exception {
public:
    explicit CEXCEPTION(const std::string& message);
    ~CEXCEPTION() noexcept override;

    // what() stays the standard one; the message is read here.
    virtual const char* MSG() const noexcept;

    std::string Message;
};

class CExceptAssert : public CEXCEPTION {
public:
    CExceptAssert(const char* where, int line, const std::string& message);
};

class CExceptCode : public CEXCEPTION {
public:
    CExceptCode(const int& code, const std::string& message);
    int Get_ExceptionCode() const;

    int ExceptionCode;
};

class CExceptCodeNM : public CExceptCode {
public:
    explicit CExceptCodeNM(const int& code);
    const char* Get_String() const;
};

// The text of the string resource `code` of the executable, in one buffer of
// 100 characters shared by every call.
const char* Get_StringByCode(const int& code);

class CExceptCodeAllowList {
public:
    void AddAllowCode(const int& code);
    bool CheckAllowCode(const int& code) const;
    void DeleteAllowCode(const int& code);

    std::list<int> AllowCodes;
};
