#include "cli/LoopFileInput.h"

#include <string>
#include <vector>

#include "cli/CliError.h"
#include "loop/LacetFile.h"
#include "platform/headless/HeadlessHost.h"

namespace vorn::cli {
namespace {

// Answers every box with OK and keeps the first one for the error message.
class BoxCatcher {
public:
    BoxCatcher()
    {
        host_->setMessageBoxResponder(
            [this](HWND, const std::string& text, const std::string& caption, UINT) {
                if (message_.empty()) {
                    message_ = caption + ": " + text;
                }
                return IDOK;
            });
    }
    [[noreturn]] void Throw(const std::string& fallback) const
    {
        throw BadInput(message_.empty() ? fallback : message_);
    }

private:
    vorn::platform::headless::ScopedHeadlessHost host_;
    std::string message_;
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
