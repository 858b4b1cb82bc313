// The editor's entry on this platform: starts the Qt host, then hands over to
// WinMain with the command line that the platform would pass, the loop file
// named as the first argument in double quotes.
#include "app/Main.h"
#include "loop/Trace.h"
#include "platform/qt/QtSession.h"
#include "platform/win32.h"

#include <cstdio>
#include <cstring>
#include <string>

#ifndef VORN_VERSION
#define VORN_VERSION "0.0.0"
#endif

namespace {

void Usage(std::FILE* out)
{
    std::fprintf(out,
                 "Usage: vorn [--no-trace] [FILE.qv]\n"
                 "Editor of closed rectilinear loops on a square lattice and finder of the\n"
                 "squares whose corners are lattice points of the loop.\n"
                 "  FILE.qv     a loop file to open at start-up\n"
                 "  --no-trace  write no trace lines on standard output\n"
                 "  --help      show this help and exit\n"
                 "  --version   show the version and exit\n");
}

}  // namespace

int main(int argc, char** argv)
{
    const char* file = nullptr;
    bool optionsEnded = false;
    bool trace = true;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!optionsEnded && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            Usage(stdout);
            return 0;
        }
        if (!optionsEnded && std::strcmp(arg, "--version") == 0) {
            std::printf("vorn %s\n", VORN_VERSION);
            return 0;
        }
        if (!optionsEnded && std::strcmp(arg, "--no-trace") == 0) {
            // Started from the desktop, the trace would only fill the
            // session's log.
            trace = false;
            continue;
        }
        if (!optionsEnded && std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "vorn: unknown option '%s'\n", arg);
            Usage(stderr);
            return 2;
        }
        if (file != nullptr) {
            std::fprintf(stderr, "vorn: one loop file at most ('%s' and '%s' given)\n", file, arg);
            return 2;
        }
        file = arg;
    }

    SetTraceEnabled(trace);
    vorn::platform::qt::QtSession session(argc, argv);
    session.setDesktopEntry(VORN_APP_ID);
    // As the platform passes it: the program's own name left out, the file in
    // double quotes so that a name with spaces stays one argument.
    std::string cmdLine = file != nullptr ? "\"" + std::string(file) + "\"" : std::string();
    return WinMain(GetModuleHandleA(nullptr), nullptr, cmdLine.data(), SW_SHOWNORMAL);
}
