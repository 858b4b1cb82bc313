// The fuzz_update harness over its seed corpus, built with the suite's own
// compiler and sanitizers: every seed passes the harness's checks, and none
// makes it list (and so search) a chain beyond the bound it searches, which
// is what keeps each run of the fuzzer short.
#include "fuzz/UpdateBounds.h"
#include "loop/Lacet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

TEST(FuzzUpdateCorpus, EverySeedStaysWithinTheSearchBound)
{
    const fs::path corpus = fs::path(VORN_SOURCE_DIR) / "fuzz" / "corpus" / "fuzz_update";
    std::vector<fs::path> seeds;
    for (const auto& e : fs::directory_iterator(corpus)) {
        seeds.push_back(e.path());
    }
    std::sort(seeds.begin(), seeds.end());
    ASSERT_FALSE(seeds.empty());
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.filename().string());
        std::ifstream in(seed, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        EXPECT_LE(vorn::ListPoints().size(), vorn::fuzz::kFastPoints);
    }
}
