// The headless host for the application's tests: a clean window manager per
// test, the program's resources registered, and every box or file dialog
// that nobody answers a failure.
#pragma once

#include "platform/core/core.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/resources.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <string>

namespace apptest {

using vorn::platform::headless::HeadlessHost;
using vorn::platform::headless::ScopedHeadlessHost;

class HeadlessApp : public ::testing::Test {
protected:
    HeadlessApp()
        : scoped_([](const std::string& what) { ADD_FAILURE() << "unanswered: " << what; }),
          host(scoped_.host())
    {
        vorn::RegisterResources();
    }

    // Answers every box with `answer` (IDOK unless told otherwise).
    void AnswerBoxes(int answer = IDOK)
    {
        host.setMessageBoxResponder(
            [answer](HWND, const std::string&, const std::string&, UINT) { return answer; });
    }

    // The texts of the boxes shown so far.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> out;
        for (const auto& b : host.boxes()) {
            out.push_back(b.text);
        }
        return out;
    }

private:
    ScopedHeadlessHost scoped_;

public:
    HeadlessHost& host;
};

}  // namespace apptest
