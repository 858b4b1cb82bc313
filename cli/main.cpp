// vorn-cli: the loop model and the square search for scripts. Exit codes:
// 0 done, 1 usage error (no subcommand, missing input), 2 unusable input
// (bad numbers, unknown options, a chain that cannot be walked).
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

#include "cli/CliError.h"
#include "cli/Commands.h"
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

// Options the parser could not place and values it could not convert are
// faults of the input; everything else it rejects is a usage error.
int CodeFor(const CLI::ParseError& e)
{
    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr ||
        dynamic_cast<const CLI::ConversionError*>(&e) != nullptr ||
        dynamic_cast<const CLI::ValidationError*>(&e) != nullptr) {
        return vorn::cli::kExitBadInput;
    }
    return vorn::cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    // The segment constructor traces to the console in the editor; here the
    // standard output is the program's answer and must stay clean.
    SetTraceEnabled(false);
    // No log file unless asked for: scripts run vorn-cli in folders of their
    // own. Settled before anything can be logged.
    bool writeLog = false;
    for (int i = 1; i < argc; ++i) {
        writeLog = writeLog || std::string_view(argv[i]) == "--log";
    }
    if (!writeLog) {
        CLOG::DisableFile();
    }

    // No fixed bound on a loop's list of squares: what half the memory holds.
    vorn::SearchSettings search;
    search.maxSquares = vorn::SquaresInHalfTheMemory();
    vorn::SetSearchSettings(search);

    CLI::App app("Closed rectilinear loops on a square lattice and their inscribed squares",
                 "vorn-cli");
    app.set_version_flag("--version", std::string("vorn-cli ") + VORN_VERSION);
    app.require_subcommand(1);
    vorn::cli::AddInfoCommand(app);
    vorn::cli::AddSquaresCommand(app);
    vorn::cli::AddWriteCommand(app);
    vorn::cli::AddRandomCommand(app);
    vorn::cli::AddRenderCommand(app);
    vorn::cli::AddHuntCommand(app);
    vorn::cli::AddCornersCommand(app);
    app.add_flag("--log", writeLog,
                 "Write the log file vorn-cli.log in the current folder, as the editor does");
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
        return Fail(CodeFor(e), e.what());
    } catch (const vorn::cli::BadInput& e) {
        return Fail(vorn::cli::kExitBadInput, e.what());
    } catch (const std::bad_alloc&) {
        return Fail(vorn::cli::kExitBadInput, "not enough memory for this loop");
    } catch (const std::exception& e) {
        return Fail(vorn::cli::kExitBadInput, e.what());
    }
    std::cout.flush();
    return std::cout ? 0 : Fail(vorn::cli::kExitBadInput, "cannot write the output");
}
