#include "platform/qt/QtSession.h"

#include "platform/qt/QtHost.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vorn::platform::qt {

struct QtSession::State {
    std::unique_ptr<QApplication> ownApp;
    std::unique_ptr<QtHost> host;
    QTranslator qtTexts;
};

QtSession::QtSession(int& argc, char** argv) : state_(std::make_unique<State>())
{
    if (QApplication::instance() == nullptr) {
        state_->ownApp = std::make_unique<QApplication>(argc, argv);
    }
    // The layer decides when the program ends (WM_QUIT), not the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    // The program speaks French; so do Qt's own dialogs (the file dialog's
    // labels) when Qt's French texts are installed.
    if (state_->qtTexts.load(QLocale(QLocale::French), QStringLiteral("qtbase"),
                             QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&state_->qtTexts);
    }
    state_->host = std::make_unique<QtHost>();
    setHost(state_->host.get());
}

QtSession::~QtSession()
{
    if (vorn::platform::host() == state_->host.get()) {
        setHost(nullptr);
    }
    // Widgets of windows destroyed last are still waiting for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state_->host.reset();
    QApplication::removeTranslator(&state_->qtTexts);
    state_->ownApp.reset();
}

QtHost& QtSession::host()
{
    return *state_->host;
}

void QtSession::setDesktopEntry(const char* id)
{
    QGuiApplication::setDesktopFileName(QString::fromUtf8(id));
}

}  // namespace vorn::platform::qt
