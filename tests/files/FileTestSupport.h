// A fresh folder per test, and small helpers to read and write real files.
#pragma once

#include "diag/CLOG_Main.h"
#include "platform/core/filefaults.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace filetest {

namespace fs = std::filesystem;

inline std::string readBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeBytes(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        CLOG::DisableFile();
        vorn::platform::filefaults::reset();
        logStart_ = CLOG::l_Msgs.str().size();
    }
    void TearDown() override { vorn::platform::filefaults::reset(); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Everything logged since the test began (or since the last mark).
    std::string logged() const { return CLOG::l_Msgs.str().substr(logStart_); }
    void markLog() { logStart_ = CLOG::l_Msgs.str().size(); }

    vorn::test::TempFolder folder_{"vorn-files"};
    const fs::path dir_ = folder_.Path();
    std::size_t logStart_ = 0;
};

}  // namespace filetest
