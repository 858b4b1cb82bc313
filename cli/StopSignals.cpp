/*
 * Turns the first SIGINT or SIGTERM into a flag that the work polls, and a second one into the
 * signal's default effect. StopScope counts its nesting: only the outermost scope installs the
 * handler and puts the former ones back. RunExitCode combines the flag with the note of an
 * incomplete answer at the end.
 */
#include "cli/StopSignals.h"

#include <signal.h>
#include <unistd.h>

#include "cli/CliError.h"

namespace vorn::cli {
namespace {

volatile sig_atomic_t stopSignal = 0;
volatile sig_atomic_t lineDrawn = 0;
int scopes = 0;
bool incomplete = false;
struct sigaction previousInt;
struct sigaction previousTerm;

extern "C" void OnStopSignal(int signal)
{
    // The flag is never reset, so SIGTERM after SIGINT counts as the second signal, and so does
    // one in a later scope.
    if (stopSignal == 0) {
        stopSignal = signal;
        return;
    }
    // The second one: the user will not wait for the work to wind down.
    if (lineDrawn != 0) {
        // A handler may call only async-signal-safe functions, hence a plain write of four bytes,
        // without the closing null.
        static const char clear[] = "\r\x1b[K";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, clear, sizeof clear - 1);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

StopScope::StopScope()
{
    if (scopes++ > 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls are resumed: the work looks at StopSignal()
    // itself, often enough.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInt);
    ::sigaction(SIGTERM, &action, &previousTerm);
}

StopScope::~StopScope()
{
    if (--scopes > 0) {
        return;
    }
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
}

int StopSignal()
{
    return stopSignal;
}

const char* SignalName(int signal)
{
    return signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "a signal";
}

void NoteProgressLine(bool drawn)
{
    lineDrawn = drawn ? 1 : 0;
}

void NoteIncomplete()
{
    incomplete = true;
}

int RunExitCode()
{
    // An interrupted search notes itself as incomplete too, so the signal is tested first: SIGINT
    // gives 130, not 3.
    if (stopSignal != 0) {
        return kExitSignalBase + stopSignal;
    }
    return incomplete ? kExitIncomplete : kExitDone;
}

}  // namespace vorn::cli
