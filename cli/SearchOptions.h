// The search settings that every subcommand which lists squares shares:
// --threads N, the VORN_THREADS variable, and the default bound on a list.
#pragma once

namespace CLI {
class App;
}

namespace vorn::cli {

// Adds --threads N to a subcommand; `threads` stays 0 when it is not given.
void AddThreadsOption(CLI::App& command, unsigned& threads);

// The threads to use: --threads when given, else VORN_THREADS when set, else
// 0 (the caller's default: as many of the processors this process may run on
// as the work pays for). Throws BadInput for a VORN_THREADS that is not a
// whole number from 1 to 256.
unsigned ResolveThreads(unsigned option);

// Makes the square search of the coming updates use ResolveThreads(option)
// threads, within vorn-cli's bound on the list (half the memory's worth).
void ApplySearchThreads(unsigned option);

}  // namespace vorn::cli
