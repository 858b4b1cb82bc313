// The whole editor on the headless host, driven by a stream of numbers: each
// step is one user action (keys, wheel, clicks, commands, dialogs, files),
// its boxes and dialogs answered from the same stream, and after each step
// every document's chain is checked. Used by the editor fuzz target (the
// stream is the input) and by the long-session test (the stream is a seeded
// generator).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vorn::fuzz {

class EditorSession {
public:
    // `next` supplies the numbers; `broken` is told the first broken rule
    // (the session stops acting once it has been told).
    EditorSession(std::function<std::uint32_t()> next,
                  std::function<void(const std::string&)> broken, const std::string& folder);
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // One action, then the pump and the checks. False once the frame is gone
    // (quit) or a rule broke.
    bool Step();
    // Actions done, and the number of them that were posted input events.
    unsigned long steps() const { return steps_; }
    unsigned long inputs() const { return inputs_; }
    int documents() const;
    // Whether the Quit command is among the actions (on by default).
    void AllowQuit(bool allow) { allowQuit_ = allow; }

private:
    struct State;
    State* s_;
    unsigned long steps_ = 0;
    unsigned long inputs_ = 0;
    bool allowQuit_ = true;
};

}  // namespace vorn::fuzz
