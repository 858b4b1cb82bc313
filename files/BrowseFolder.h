// The file access classes over the platform's file handles. Every failure is
// written to the log by building a CExceptFolder; the two operations that
// answer a number throw it instead.
#pragma once

#include "diag/CExceptionMain.h"
#include "platform/win32.h"

#include <string>

class CExceptFolder : public CExceptCode {
public:
    CExceptFolder(const int& code, const std::string& message);
};

class FileIO {
public:
    FileIO();
    ~FileIO();
    FileIO(const FileIO&) = delete;
    FileIO& operator=(const FileIO&) = delete;

    // Copies `path` into Path. A null path, or one longer than Path can hold
    // (259 characters and the terminator), is refused: false, Path unchanged.
    bool SetPath(char* path);

    const int& GetSizeFile();
    const int& GetPosition();
    bool SetPosition(const int& position);
    DWORD& GetResult();

    // Closes the file now rather than at destruction; true when nothing was
    // open or the platform closed it (a failure is logged).
    bool Close();

    HANDLE hFile;
    DWORD Result;
    char Path[MAX_PATH];

protected:
    void CloseHeld();
    bool HandleInvalid(bool log);
};

class FileI : public FileIO {
public:
    FileI();
    ~FileI();

    bool GetFileHandle();
    const char* GetData(const int& position, const int& length);
    const char* GetNextData();
    bool GetData(char*& buffer, const int& position, const int& length);

    char* pDATA;
    int DataLength;
};

class FileO : public FileIO {
public:
    FileO();

    bool GetFileHandleNew();
    bool GetFileHandle();
    // Creates the file only when no file of that name exists (a fresh file
    // for a save that must not touch the old one until it is complete).
    bool GetFileHandleCreateNew();
    // Opens a replacement of the file Path (see ReplaceFile.h): what is
    // written goes to a new file, which takes the place of Path's final
    // target only at Commit. Until then the old file is untouched, and
    // closing the object instead forgets the new one.
    bool GetFileHandleReplacement();
    bool SetData(char* data, const int& length);
    // Pushes what was written to the disk.
    bool Flush();
    // Puts the replacement opened by GetFileHandleReplacement in its
    // target's place, and closes it either way.
    bool Commit();

private:
    bool Open(DWORD disposition);
};
