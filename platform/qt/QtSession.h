// The Qt host for a program's main, without any Qt header: creates the
// QApplication (or uses the one that exists), installs the host for the
// layer, and takes both down again at the end of the scope.
#pragma once

#include <memory>

namespace vorn::platform::qt {

class QtHost;

class QtSession {
public:
    // `argc` and `argv` must outlive the session (Qt keeps them).
    QtSession(int& argc, char** argv);
    ~QtSession();
    QtSession(const QtSession&) = delete;
    QtSession& operator=(const QtSession&) = delete;

    QtHost& host();

    // The desktop entry of the program, its file name without ".desktop":
    // a Wayland desktop shows the program's windows under that entry's name
    // and icon by it (the application id). X11 desktops match the windows'
    // class with the entry's StartupWMClass instead.
    void setDesktopEntry(const char* id);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vorn::platform::qt
