/*
 * Settles the thread count of the square search from the option or, failing that, the environment,
 * and stores it in the program-wide search settings.
 */
#include "cli/SearchOptions.h"

#include <CLI/CLI.hpp>
#include <string>

#include "cli/CliError.h"
#include "cli/NumberOptions.h"
#include "loop/Lacet.h"
#include "squares/SearchThreads.h"

namespace vorn::cli {

void AddThreadsOption(CLI::App& command, unsigned& threads)
{
    AddWholeOption(command, "--threads", threads,
                   "Threads of the search, 1 to 256 (default: VORN_THREADS, else the "
                   "processors this process may run on); the output is the same for any count",
                   1, vorn::kMaxThreadCount)
        ->type_name("N");
}

unsigned ResolveThreads(unsigned option)
{
    // A given option wins before the environment is read, so a malformed VORN_THREADS fails only
    // the runs without --threads.
    if (option != 0) {
        return option;
    }
    std::string error;
    const std::optional<unsigned> fromEnvironment = vorn::ThreadsFromEnvironment(&error);
    if (!error.empty()) {
        throw BadInput(error);
    }
    return fromEnvironment.value_or(0);
}

void ApplySearchThreads(unsigned option)
{
    // The settings are read, changed and written back whole, so the bound on the list that main
    // has set survives.
    vorn::SearchSettings settings = vorn::GetSearchSettings();
    settings.threads = ResolveThreads(option);
    vorn::SetSearchSettings(settings);
}

}  // namespace vorn::cli
