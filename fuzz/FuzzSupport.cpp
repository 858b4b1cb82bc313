/*
 * Helpers shared by the fuzz targets: they quiet the process, move bytes to and from files, and
 * end the run on a broken rule. CheckOrDie hands its finding to Broken, which does not return.
 */
#include "fuzz/FuzzSupport.h"

#include "diag/CLOG_Main.h"
#include "fuzz/ChainInvariants.h"
#include "loop/Trace.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vorn::fuzz {

namespace fs = std::filesystem;

void QuietProcess()
{
    static bool done = false;
    if (!done) {
        done = true;
        SetTraceEnabled(false);
        CLOG::DisableFile();
    }
}

namespace {

struct Scratch {
    std::string path;
    Scratch()
    {
        // The process id keeps targets running side by side out of each other's files.
        path = (fs::temp_directory_path() / ("vorn-fuzz-" + std::to_string(::getpid()))).string();
        std::error_code ec;
        fs::create_directories(path, ec);
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

const std::string& ScratchFolder()
{
    // Made at the first call and removed when static objects are destroyed; Broken ends in abort,
    // which skips that, so the folder then stays.
    static Scratch scratch;
    return scratch.path;
}

bool WriteFileBytes(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Broken(const std::string& what)
{
    std::fprintf(stderr, "\n*** broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void CheckOrDie(const Lacet& loop, bool windows, const char* after)
{
    const std::string why = invariants::CheckChain(loop, windows);
    if (!why.empty()) {
        Broken(std::string("after ") + after + ": " + why);
    }
}

}  // namespace vorn::fuzz
