// Ctrl+C and SIGTERM during long work: while a StopScope lives, either
// signal no longer ends vorn-cli at once but asks the work to stop, so that
// the progress line is cleared and what is known is printed, marked as
// incomplete; the program then exits with 128 + the signal, as shells
// expect. A second signal ends the program at once. Outside a scope the
// signals keep their usual effect.
#pragma once

namespace vorn::cli {

class StopScope {
public:
    StopScope();
    ~StopScope();
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;
};

// The signal that asked the work to stop (SIGINT or SIGTERM), or 0. Once set
// it stays set for the rest of the run.
int StopSignal();
// "SIGINT" or "SIGTERM".
const char* SignalName(int signal);

// A progress line is on the terminal now: a signal that ends the program at
// once clears it first.
void NoteProgressLine(bool drawn);

// The answer printed is incomplete (a limit, a time limit, an interrupt).
void NoteIncomplete();

// The exit code of a run whose work ended without an error: 128 + the
// signal after an interrupt, 3 for an incomplete answer, else 0.
int RunExitCode();

}  // namespace vorn::cli
