// A QApplication for the whole test program and a fixture that installs a
// fresh Qt host for each test and clears the layer afterwards.
#pragma once

#include "platform/core/core.h"
#include "platform/qt/QtHost.h"
#include "platform/win32.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <memory>

namespace vorn::platform::qt::testing {

QApplication& testApp();

class QtHostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QtHost& host() { return *host_; }
    // Dispatches what the queue holds (posted messages, then paints) and
    // Qt's pending events, without waiting for more.
    void pump();
    // A top-level window of a class with `proc`, shown, client area
    // `width` x `height` at the screen's top left.
    HWND makeTopLevel(WNDPROC proc, int width, int height, const char* className = "QtTestWin",
                      UINT classStyle = 0);
    HWND makeChild(HWND parent, WNDPROC proc, RECT rect, const char* className = "QtTestChild",
                   UINT classStyle = 0);

private:
    std::unique_ptr<QtHost> host_;
};

}  // namespace vorn::platform::qt::testing

#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace vorn::platform::qt::testing {

// Clicks the button labelled `label` of every message box that opens while it
// lives, and remembers their texts and button labels.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QString label);
    ~BoxAnswerer();
    const QStringList& texts() const { return texts_; }
    const QStringList& buttons() const { return buttons_; }

private:
    QString label_;
    QStringList texts_;
    QStringList buttons_;
    QTimer timer_;
};

}  // namespace vorn::platform::qt::testing

#include <QApplication>
#include <functional>
#include <vector>

namespace vorn::platform::qt::testing {

// Plays a user's steps while a modal loop runs: every few milliseconds the
// current step is tried until it answers true, then the next one. After a
// deadline `giveUp` runs (it must end the modal loop), so no test can hang.
class UserScript {
public:
    using Step = std::function<bool()>;
    UserScript(std::vector<Step> steps, std::function<void()> giveUp, int deadlineMs = 5000);
    ~UserScript();
    bool finished() const { return next_ >= steps_.size(); }
    bool gaveUp() const { return gaveUp_; }

private:
    std::vector<Step> steps_;
    std::function<void()> giveUp_;
    std::size_t next_ = 0;
    bool gaveUp_ = false;
    int elapsed_ = 0;
    int deadline_;
    QTimer timer_;
};

// The first visible top-level widget of type T, or null.
template <class T>
T* visibleTopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = qobject_cast<T*>(w); t != nullptr && t->isVisible()) {
            return t;
        }
    }
    return nullptr;
}

}  // namespace vorn::platform::qt::testing
