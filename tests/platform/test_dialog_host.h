// The headless host set up for the tests of menus, MDI, dialogs, controls and
// file dialogs: a clean window manager per test, and any box or file dialog
// that nobody answers is a failure.
#pragma once

#include "platform/core/core.h"
#include "platform/core/internal.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::test {

using namespace vorn::platform;

class ScriptedTest {
public:
    ScriptedTest()
        : scoped_([](const std::string& what) { ADD_FAILURE() << "unanswered: " << what; }),
          host(scoped_.host())
    {
    }

private:
    headless::ScopedHeadlessHost scoped_;

public:
    headless::HeadlessHost& host;
};

}  // namespace vorn::test
