// vorn-cli: the loop model and the square search for scripts. The exit codes
// are listed in cli/CliError.h and in --help.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/StopSignals.h"
#include "diag/CLOG_Main.h"
#include "loop/Lacet.h"
#include "loop/Trace.h"
#include "squares/SearchThreads.h"

namespace {

// The first line of a message: stderr gets one line per failure.
std::string FirstLine(const std::string& text)
{
    const std::size_t nl = text.find('\n');
    return nl == std::string::npos ? text : text.substr(0, nl);
}

int Fail(int code, const std::string& message)
{
    std::cout.flush();
    std::cerr << "vorn-cli: " << FirstLine(message) << '\n';
    return code;
}

const char kExitCodes[] =
    "Exit codes: 0 done and complete; 1 failure (a file that cannot be read or written, "
    "memory, a worker process of a hunt); 2 bad input (bad numbers, unknown options, a missing "
    "command or option, a loop that cannot be used); 3 done but incomplete (--max-squares, "
    "--timeout); 130 interrupted by SIGINT (Ctrl+C), 143 by SIGTERM, after printing what was "
    "known as incomplete.";

}  // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    // The segment constructor traces to the console in the editor; here the
    // standard output is the program's answer and must stay clean.
    SetTraceEnabled(false);

    // No fixed bound on a loop's list of squares: what half the memory holds.
    vorn::SearchSettings search;
    search.maxSquares = vorn::SquaresInHalfTheMemory();
    vorn::SetSearchSettings(search);

    CLI::App app("Closed rectilinear loops on a square lattice and their inscribed squares",
                 "vorn-cli");
    app.set_version_flag("--version", std::string("vorn-cli ") + VORN_VERSION);
    app.footer(kExitCodes);
    app.require_subcommand(1);
    vorn::cli::AddInfoCommand(app);
    vorn::cli::AddSquaresCommand(app);
    vorn::cli::AddWriteCommand(app);
    vorn::cli::AddRandomCommand(app);
    vorn::cli::AddRenderCommand(app);
    vorn::cli::AddHuntCommand(app);
    vorn::cli::AddHuntMergeCommand(app);
    vorn::cli::AddPlotCommand(app);
    vorn::cli::AddCornersCommand(app);
    // No log file unless asked for: scripts run vorn-cli in folders of their
    // own. Only the parser decides what is the option (a file named --log
    // after "--" is a file), and it is settled once the command line is read,
    // before any command can log.
    bool writeLog = false;
    app.add_flag("--log", writeLog,
                 "Write the log file vorn-cli.log in the current folder, as the editor does");
    app.parse_complete_callback([&writeLog] {
        if (!writeLog) {
            CLOG::DisableFile();
        }
    });
    app.fallthrough();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // The command line is input: a missing command or option is bad
        // input as much as a bad number is.
        return Fail(vorn::cli::kExitBadInput, e.what());
    } catch (const vorn::cli::BadInput& e) {
        return Fail(vorn::cli::kExitBadInput, e.what());
    } catch (const vorn::cli::Failure& e) {
        return Fail(vorn::cli::kExitFailure, e.what());
    } catch (const std::bad_alloc&) {
        return Fail(vorn::cli::kExitFailure, "not enough memory");
    } catch (const std::exception& e) {
        return Fail(vorn::cli::kExitFailure, e.what());
    }
    std::cout.flush();
    if (!std::cout) {
        return Fail(vorn::cli::kExitFailure, "cannot write the output");
    }
    return vorn::cli::RunExitCode();
}
