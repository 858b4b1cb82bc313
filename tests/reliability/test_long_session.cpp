// A long session of random user actions over several documents of the real
// editor on the headless host: typing, wheel turns, clicks and double
// clicks, Tab, the commands, random loops, saving and opening, closing. The
// chains of every document are checked after each action; the sanitizers
// report any leak when the program ends.
//
// VORN_LONG_SESSION_EVENTS sets the number of posted input events (a few
// thousand by default, so that the regular suite stays quick; 100000 for the
// full run), VORN_LONG_SESSION_SEED the seed.
#include "diag/CLOG_Main.h"
#include "fuzz/EditorSession.h"
#include "tests/support/QuietTrace.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

unsigned long FromEnvironment(const char* name, unsigned long fallback)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return fallback;
    }
    return std::strtoul(value, nullptr, 10);
}

TEST(LongSession, RandomInputOverSeveralDocumentsKeepsEveryChainSound)
{
    const unsigned long events = FromEnvironment("VORN_LONG_SESSION_EVENTS", 3000);
    const unsigned long seed = FromEnvironment("VORN_LONG_SESSION_SEED", 20261222);
    const vorn::test::QuietTrace quiet;
    CLOG::DisableFile();
    const vorn::test::TempFolder folder("vorn-long-session-" + std::to_string(seed));

    std::mt19937 generator(static_cast<std::mt19937::result_type>(seed));
    std::string broken;
    unsigned long inputs = 0;
    unsigned long steps = 0;
    int mostDocuments = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        vorn::fuzz::EditorSession session([&generator] { return generator(); },
                                          [&broken](const std::string& why) { broken = why; },
                                          folder.Path().string());
        session.AllowQuit(false);
        while (session.inputs() < events && session.Step()) {
            mostDocuments = std::max(mostDocuments, session.documents());
        }
        inputs = session.inputs();
        steps = session.steps();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(broken, "") << "seed " << seed << ", after " << steps << " actions";
    EXPECT_GE(inputs, events) << "the session ended early (seed " << seed << ")";
    EXPECT_GE(mostDocuments, 2) << "the session never had several documents";
    RecordProperty("events", static_cast<int>(inputs));
    RecordProperty("actions", static_cast<int>(steps));
    std::printf(
        "long session: %lu input events, %lu actions, up to %d documents, %.1f s, seed %lu\n",
        inputs, steps, mostDocuments, seconds, seed);
}

}  // namespace
