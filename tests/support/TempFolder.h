// A test's own folder under the system's temporary folder: made fresh, with
// a name no other run shares, and removed with everything in it when the
// object goes, a failed check included.
#pragma once

#include <filesystem>
#include <string>

namespace vorn::test {

class TempFolder {
public:
    // The folder "<prefix>-XXXXXX" in the temporary folder; throws
    // std::runtime_error when it cannot be made.
    explicit TempFolder(const std::string& prefix = "vorn-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of `name` in the folder.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace vorn::test
