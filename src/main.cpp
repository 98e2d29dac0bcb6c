#include "app/app/app_guard.h"
#include "app/app/app_start.h"
#include "app/app/bootstrap.h"
#include "app/app/desktop_app.h"
#include "app/core/global/global.h"
#include "app/features/writing/pages/writing_route.h"
#include "core/app_settings.h"
#include "core/utils/logger.h"
#include "platform/crash/crash_report_client.h"
#include "platform/locator/service_locator.h"
#include "platform/process/quit_signals.h"

#include <QMessageBox>
#include <QTimer>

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

} // namespace

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    AppGuard::install();
    // Asked to end (a session closing, `kill`): the last edit is stored first.
    QObject::connect(QuitSignals::install(), &QuitSignals::received, &app,
                     [] { DesktopApp::flushAndQuit(); });
    const AppSettings& settings = AppSettings::current();
    CrashReportClient::init(settings.crashReportEndpoint, settings.version,
                            settings.requestTimeoutMs);
    Logger::setReporter(CrashReportClient::asReporter());

    Bootstrap bootstrap;
    std::unique_ptr<DesktopApp> root;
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
