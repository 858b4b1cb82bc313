#include "diag/CLOG_Main.h"

#include "platform/win32.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

bool CLOG::Debug = false;
bool CLOG::Operator = false;
CLOG* CLOG::pNotify = nullptr;
std::ostringstream CLOG::l_Msgs;

namespace {

bool g_fileDisabled = false;

// " started at %H:%M:%S the %d/%m/%Y ." is the title's and the closing
// line's tail; always 37 characters for a four-digit year.
std::string startedAt(std::time_t now)
{
    char text[51] = {};
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(text, sizeof text, " started at %H:%M:%S the %d/%m/%Y .", &local);
    return text;
}

void writeFrame(std::ofstream& file, const std::string& text, std::time_t now)
{
    const std::string rule(text.size(), '=');
    file << '\t' << rule << '\n' << std::flush;
    file << '\t' << text << ' ' << static_cast<long long>(now) << '\n' << std::flush;
    file << '\t' << rule << '\n' << std::flush;
}

// Opens `path` for the log, emptied, without ever following a link, and only
// when it is a plain file of the log's own (a new one, or a regular file with
// no other name): a link or a second name would empty somebody else's file.
// A file the platform refuses (a read-only folder) is lost in silence, as
// before; for the rest `why` says why the run goes without its log.
bool openOwnFile(std::ofstream& file, const std::string& path, std::string& why)
{
    // Non-blocking, so that a named pipe of that name cannot hang the open.
    const int fd = ::open(
        path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        if (err == ELOOP || (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))) {
            why = "is a symbolic link, which the log never follows";
        } else if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            why = "is not a plain file";
        }
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "is not a plain file";
    } else if (st.st_nlink > 1) {
        why = "has other names (hard links), whose file it would empty";
    } else if (::ftruncate(fd, 0) == 0) {
        // The stream takes this very file, whatever its name has become.
        char self[48];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        file.open(self, std::ios::out | std::ios::binary);
        if (!file.is_open()) {
            why = "cannot be opened again through /proc";
        }
    }
    ::close(fd);
    return file.is_open();
}

}  // namespace

CLOG& CLOG::Instance(char* name)
{
    static CLOG gLog(name, !g_fileDisabled);
    return gLog;
}

std::string CLOG::NameFromModulePath(const std::string& modulePath)
{
    // The whole path is searched: the folder part can be of any length here.
    const std::size_t slash = modulePath.rfind('/');
    const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t point = modulePath.rfind('.');
    if (point == std::string::npos || point < begin) {
        return modulePath.substr(begin);
    }
    return modulePath.substr(begin, point - begin);
}

CLOG::CLOG(char* name) : CLOG(name, true) {}

CLOG::CLOG(char* name, bool openFile)
{
    Debug = false;
    std::string logName;
    if (name == nullptr) {
        // The first entry is often a failure whose code the caller reads
        // afterwards: asking for the module name must not change it.
        const DWORD saved = GetLastError();
        // The folder may be longer than MAX_PATH; only the last element
        // matters, so the buffer grows until the whole path fits.
        std::string module(MAX_PATH, '\0');
        DWORD n = 0;
        for (;;) {
            n = GetModuleFileNameA(nullptr, module.data(), static_cast<DWORD>(module.size()));
            if (n < module.size() || module.size() >= 65536) {
                break;
            }
            module.assign(module.size() * 2, '\0');
        }
        SetLastError(saved);
        module.resize(n < module.size() ? n : 0);
        logName = NameFromModulePath(module);
    } else {
        logName = name;
    }
    if (!openFile) {
        return;
    }
    // Text written with '\n' only: this platform's line end.
    std::string why;
    if (!openOwnFile(LogFile, logName + ".log", why) && !why.empty()) {
        std::fprintf(stderr, "%s: no log file in this run: %s.log %s\n", logName.c_str(),
                     logName.c_str(), why.c_str());
    }
    const std::time_t now = std::time(nullptr);
    writeFrame(LogFile, logName + startedAt(now), now);
}

CLOG::CLOG() = default;

CLOG::~CLOG()
{
    if (!LogFile.is_open()) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    LogFile << "\n\n" << std::flush;
    writeFrame(LogFile, startedAt(now), now);
    LogFile.close();
}

void CLOG::WriteHead(const std::string& head)
{
    l_Msgs << '\n' << head;
    // The newline pushes the previous entry to the disk.
    LogFile << '\n' << std::flush << head;
    if (pNotify != nullptr) {
        pNotify->Notify(head);
    }
}

CLOG& CLOG::Logger(const char* tag)
{
    static std::string head;
    Operator = true;
    head.clear();
    if (tag != nullptr) {
        head += tag;
        head += " \t | ";
    }
    WriteHead(head);
    return *this;
}

CLOG& CLOG::LoggerDebug(const char* tag, const int& number)
{
    static std::string head;
    if (!Debug) {
        Operator = false;
        return *this;
    }
    Operator = true;
    head.clear();
    if (tag != nullptr) {
        // Sized from the tag, so no head is ever cut.
        const int size = std::snprintf(nullptr, 0, " %s | %d | ", tag, number);
        if (size > 0) {
            head.resize(static_cast<std::size_t>(size) + 1);
            std::snprintf(head.data(), head.size(), " %s | %d | ", tag, number);
            head.resize(static_cast<std::size_t>(size));
        }
    }
    WriteHead(head);
    return *this;
}

CLOG& CLOG::LoggerLoop()
{
    Operator = true;
    return *this;
}

void CLOG::ActivateDebugLog()
{
    Debug = true;
}

void CLOG::UnactivateDebugLog()
{
    Debug = false;
}

void CLOG::DisableFile()
{
    g_fileDisabled = true;
}

bool CLOG::FileDisabled()
{
    return g_fileDisabled;
}

void CLOG::Notify(const std::string&) {}
