#include "cli/SearchOptions.h"

#include <CLI/CLI.hpp>
#include <string>

#include "cli/CliError.h"
#include "loop/Lacet.h"
#include "squares/SearchThreads.h"

namespace vorn::cli {

void AddThreadsOption(CLI::App& command, unsigned& threads)
{
    command
        .add_option("--threads", threads,
                    "Threads of the search, 1 to 256 (default: VORN_THREADS, else the "
                    "processors this process may run on); the output is the same for any count")
        ->type_name("N")
        ->check(CLI::Range(1u, vorn::kMaxThreadCount));
}

unsigned ResolveThreads(unsigned option)
{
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
    vorn::SearchSettings settings = vorn::GetSearchSettings();
    settings.threads = ResolveThreads(option);
    vorn::SetSearchSettings(settings);
}

}  // namespace vorn::cli
