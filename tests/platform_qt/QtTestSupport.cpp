/*
 * Runs tests against a real QtHost and plays the user for them. One QApplication serves the whole
 * run, while each test gets a fresh core and host, taken down in a fixed order. The window helpers
 * pump before returning, so a test starts with a settled window. BoxAnswerer and UserScript work
 * from timers, which keep firing while a modal box blocks the test code.
 */
#include "tests/platform_qt/QtTestSupport.h"

#include "platform/resources.h"

namespace vorn::platform::qt::testing {

namespace {

class AppEnvironment : public ::testing::Environment {
public:
    void TearDown() override { app_.reset(); }
    QApplication& app()
    {
        if (!app_) {
            app_ = std::make_unique<QApplication>(argc_, argv_);
            // Otherwise closing the last window of one test would ask the shared application to
            // quit.
            QApplication::setQuitOnLastWindowClosed(false);
        }
        return *app_;
    }

private:
    // QApplication keeps references to these, so they are declared before app_ and outlive it.
    int argc_ = 1;
    char name_[20] = "test_platform_qt";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// GoogleTest owns and deletes the environment; this pointer just borrows it.
AppEnvironment* g_env =
    static_cast<AppEnvironment*>(::testing::AddGlobalTestEnvironment(new AppEnvironment));

// The class of a test window: the caller's procedure on the window colour.
void registerTestClass(WNDPROC proc, const char* className, UINT classStyle)
{
    WNDCLASSA wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = className;
    // A name that is already registered keeps its first procedure, so two procedures in one test
    // need two class names.
    RegisterClassA(&wc);
}

}  // namespace

QApplication& testApp()
{
    return g_env->app();
}

void QtHostTest::SetUp()
{
    testApp();
    resetCore();
    clearResources();
    host_ = std::make_unique<QtHost>();
    setHost(host_.get());
}

// The core is reset while the host is still attached. Widgets waiting on deleteLater are then
// flushed by hand, and the host is detached before it is freed so that the core holds no dangling
// pointer.
void QtHostTest::TearDown()
{
    resetCore();
    clearResources();
    host_->processPending();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setHost(nullptr);
    host_.reset();
}

void QtHostTest::pump()
{
    host_->processPending();
    MSG msg{};
    // Bounded: a window that keeps posting to itself cannot hold the test.
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Handlers run above may have caused new host work.
    host_->processPending();
}

HWND QtHostTest::makeTopLevel(WNDPROC proc, int width, int height, const char* className,
                              UINT classStyle)
{
    registerTestClass(proc, className, classStyle);
    HWND hwnd = CreateWindowExA(0, className, "Test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width,
                                height, nullptr, nullptr, nullptr, nullptr);
    pump();
    return hwnd;
}

HWND QtHostTest::makeChild(HWND parent, WNDPROC proc, RECT r, const char* className,
                           UINT classStyle)
{
    registerTestClass(proc, className, classStyle);
    HWND hwnd =
        CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    pump();
    return hwnd;
}

}  // namespace vorn::platform::qt::testing

#include <QAbstractButton>

namespace vorn::platform::qt::testing {

BoxAnswerer::BoxAnswerer(QString label) : label_(std::move(label))
{
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->isVisible()) {
                continue;
            }
            // Recorded before answering, because the click closes the box.
            texts_.append(box->text());
            QStringList labels;
            for (QAbstractButton* b : box->buttons()) {
                labels.append(b->text());
            }
            buttons_.append(labels.join(QLatin1Char('|')));
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == label_) {
                    b->click();
                    return;
                }
            }
            box->reject();  // no such button: never leave the test waiting
        }
    });
    timer_.start();
}

BoxAnswerer::~BoxAnswerer()
{
    timer_.stop();
}

}  // namespace vorn::platform::qt::testing

namespace vorn::platform::qt::testing {

// A step returning false is tried again on the next tick. Time is counted in ticks of 5 ms, so a
// deadline of 1000 gives up at tick 201, when 1005 exceeds it.
UserScript::UserScript(std::vector<Step> steps, std::function<void()> giveUp, int deadlineMs)
    : steps_(std::move(steps)), giveUp_(std::move(giveUp)), deadline_(deadlineMs)
{
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        elapsed_ += 5;
        if (next_ < steps_.size() && steps_[next_]()) {
            ++next_;
        }
        if (next_ < steps_.size() && elapsed_ > deadline_ && !gaveUp_) {
            // Set before the call, so a tick arriving during giveUp_ cannot call it twice.
            gaveUp_ = true;
            giveUp_();
        }
        if (next_ >= steps_.size() || gaveUp_) {
            timer_.stop();
        }
    });
    timer_.start();
}

UserScript::~UserScript()
{
    timer_.stop();
}

}  // namespace vorn::platform::qt::testing
