#include "app/app/app_guard.h"
#include "app/app/app_start.h"
#include "app/app/bootstrap.h"
#include "app/core/global/global.h"
#include "core/app_settings.h"
#include "core/utils/logger.h"
#include "platform/crash/crash_report_client.h"
#include "platform/locator/service_locator.h"

#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

#include <QCoro/QCoroTask>

namespace {

QCoro::Task<void> start(Bootstrap& bootstrap)
{
    const int code = co_await runStartup(bootstrap, [](const QString& text) {
        QMessageBox::critical(nullptr, QStringLiteral("Penmoor"), text);
    });
    if (code != 0 || !Global::isDesktop()) {
        QApplication::exit(code);
        co_return;
    }
    // The window joins here, with the root view's reactions. Until it does,
    // the program says how far it got and ends rather than staying on
    // without a window.
    QTextStream(stdout) << "Penmoor " << Global::version << ": started at "
                        << bootstrap.firstRoute() << "; there is no window yet.\n";
    QApplication::exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    AppGuard::install();
    const AppSettings& settings = AppSettings::current();
    CrashReportClient::init(settings.crashReportEndpoint, settings.version);
    Logger::setReporter(CrashReportClient::asReporter());

    Bootstrap bootstrap;
    QTimer::singleShot(0, &app, [&] { (void)start(bootstrap); });
    const int code = app.exec();
    ServiceLocator::instance().reset();
    Logger::setReporter({});
    CrashReportClient::close();
    return code;
}
