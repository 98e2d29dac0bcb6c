#include "app/app/app_guard.h"
#include "app/app/app_start.h"
#include "app/app/bootstrap.h"
#include "app/app/desktop_app.h"
#include "app/core/global/global.h"
#include "app/app/main_window.h"
#include "app/features/writing/pages/writing_route.h"
#include "app/l10n/qt_standard_translations.h"
#include "app/l10n/ux_localizations.h"
#include "core/app_settings.h"
#include "core/utils/helper.h"
#include "core/utils/logger.h"
#include "platform/crash/crash_report_client.h"
#include "platform/locator/service_locator.h"
#include "platform/process/quit_signals.h"
#include "platform/process/single_instance.h"

#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

#include <QCoro/QCoroTask>

namespace {

QCoro::Task<void> start(Bootstrap& bootstrap, std::unique_ptr<DesktopApp>& root)
{
    const int code = co_await runStartup(bootstrap, [](const QString& text) {
        QMessageBox::critical(nullptr, QStringLiteral("Penmoor"), text);
    });
    if (code != 0 || !Global::isDesktop()) {
        QApplication::exit(code);
        co_return;
    }
    installWritingWorkspace();
    root = std::make_unique<DesktopApp>();
}

// The data folder, or empty when the working folder cannot be read (start-up
// then says so).
QString dataFolder()
{
    try {
        return Helper::getApplicationDocumentPath();
    } catch (...) {
        return {};
    }
}

// Another Penmoor holds the data folder and did not answer: the user learns
// it, in the system's language, since no profile has been read.
void tellAlreadyRunning(const QString& folder)
{
    const UxLocale locale = Bootstrap::localeFromSystemName(QLocale::system().name());
    (void)UxLocalizations::load(locale);
    QtStandardTranslations buttons;
    buttons.load(locale);
    const QString text = UxLocalizations().alreadyRunning() + QStringLiteral("\n\n") +
                         QDir::toNativeSeparators(folder);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    QMessageBox::information(nullptr, QStringLiteral("Penmoor"), text);
}

} // namespace

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    AppGuard::install();
    // One program per data folder: two windows on one database would each
    // store their own copy of a page over the other's.
    const QString folder = dataFolder();
    SingleInstance instance(folder);
    if (!folder.isEmpty()) {
        switch (instance.start()) {
        case SingleInstance::Outcome::first:
            break;
        case SingleInstance::Outcome::forwarded:
            return 0;
        case SingleInstance::Outcome::unreachable:
            tellAlreadyRunning(folder);
            return 1;
        }
    }
    // Asked to end (a session closing, `kill`): the last edit is stored first.
    QObject::connect(QuitSignals::install(), &QuitSignals::received, &app,
                     [] { DesktopApp::flushAndQuit(); });
    const AppSettings& settings = AppSettings::current();
    CrashReportClient::init(settings.crashReportEndpoint, settings.version,
                            settings.requestTimeoutMs);
    Logger::setReporter(CrashReportClient::asReporter());

    Bootstrap bootstrap;
    std::unique_ptr<DesktopApp> root;
    QObject::connect(&instance, &SingleInstance::raiseRequested, &app, [&root] {
        if (root)
            root->window()->bringForward();
    });
    QTimer::singleShot(0, &app, [&] { (void)start(bootstrap, root); });
    const int code = app.exec();
    // Whatever ended the run, nothing typed stays behind.
    DesktopApp::flushPendingSaveNow();
    root.reset();
    ServiceLocator::instance().reset();
    Logger::setReporter({});
    CrashReportClient::close();
    return code;
}
