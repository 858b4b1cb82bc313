// The headless host for a program without windows (vorn-cli, the Python
// module), without the window manager's headers: installs the host on a
// clean slate for the life of the session, as ScopedHeadlessHost does for a
// test, and hands every message box that the model shows to the program's
// own answer.
#pragma once

#include "platform/win32.h"

#include <functional>
#include <memory>
#include <string>

namespace vorn::platform::headless {

class ScopedHeadlessHost;

class HeadlessSession {
public:
    // Gives the button that closes a box (IDOK, ...), as a user would.
    using BoxAnswer = std::function<int(HWND owner, const std::string& text,
                                        const std::string& caption, UINT type)>;

    explicit HeadlessSession(BoxAnswer answer);
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

private:
    std::unique_ptr<ScopedHeadlessHost> host_;
};

}  // namespace vorn::platform::headless
