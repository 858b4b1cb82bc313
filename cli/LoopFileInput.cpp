#include "cli/LoopFileInput.h"

#include <string>
#include <vector>

#include "cli/CliError.h"
#include "loop/LacetFile.h"
#include "platform/headless/HeadlessSession.h"

namespace vorn::cli {
namespace {

// Answers every box with OK and keeps the first one for the error message.
class BoxCatcher {
public:
    BoxCatcher()
        : session_([this](HWND, const std::string& text, const std::string& caption, UINT) {
              if (message_.empty()) {
                  message_ = caption + ": " + text;
              }
              return IDOK;
          })
    {
    }
    // A box that ends in the platform's error number ("LoadLacet Failed 2")
    // tells of a file that could not be read or written: a failure. Any
    // other (an empty file, a length a file cannot hold, a path too long)
    // tells of unusable input.
    [[noreturn]] void Throw(const std::string& fallback) const
    {
        if (message_.empty()) {
            throw Failure(fallback);
        }
        const std::size_t digits = message_.find_last_not_of("0123456789");
        const bool numbered = digits != std::string::npos && digits + 1 < message_.size();
        const std::string before = numbered ? message_.substr(0, digits + 1) : std::string();
        const auto endsWith = [&before](const std::string& end) {
            return before.size() >= end.size() &&
                   before.compare(before.size() - end.size(), end.size(), end) == 0;
        };
        if (endsWith("Failed ") || endsWith("Faild ")) {
            throw Failure(message_);
        }
        throw BadInput(message_);
    }

private:
    std::string message_;
    vorn::platform::headless::HeadlessSession session_;
};

std::vector<char> Writable(const std::string& path)
{
    return std::vector<char>(path.c_str(), path.c_str() + path.size() + 1);
}

}  // namespace

std::unique_ptr<Lacet> LoadLoopFile(const std::string& path)
{
    auto lacet = std::make_unique<Lacet>();
    BoxCatcher boxes;
    std::vector<char> name = Writable(path);
    // Scripts may read bigger files than the editor opens.
    vorn::SetLoopFileLimit(vorn::kCliLoopFileBytes);
    if (!LoadLacet(name.data(), *lacet)) {
        boxes.Throw("cannot load " + path);
    }
    switch (vorn::LastWalkStatus()) {
        case WalkStatus::Ok:
            break;
        case WalkStatus::TooManyPoints:
            throw BadInput("the loop of " + path + " has more than " +
                           std::to_string(kMaxLatticePoints) + " lattice points");
        case WalkStatus::CoordinateOverflow:
            throw BadInput("the loop of " + path + " leaves the 32-bit coordinate range");
    }
    return lacet;
}

void SaveLoopFile(const std::string& path, Lacet& lacet)
{
    BoxCatcher boxes;
    std::vector<char> name = Writable(path);
    if (!SaveLacet(name.data(), lacet)) {
        boxes.Throw("cannot save " + path);
    }
}

}  // namespace vorn::cli
