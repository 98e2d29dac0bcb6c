#include "app/app/app_guard.h"
#include "app/app/bootstrap.h"
#include "app/app/desktop_app_reactions.h"
#include "app/core/global/global.h"
#include "core/app_settings.h"
#include "core/utils/logger.h"
#include "platform/crash/crash_report_client.h"
#include "platform/locator/service_locator.h"

#include <QMessageBox>
#include <QTimer>

#include <QCoro/QCoroTask>

namespace {

// Start-up runs inside the guard: an error ends it at its step, is logged
// and reported, and the program says so and exits rather than staying on as
// an invisible process.
QCoro::Task<void> start(Bootstrap& bootstrap, std::unique_ptr<DesktopAppReactions>& reactions)
{
    try {
        co_await bootstrap.init();
        if (!Global::isDesktop()) {
            QApplication::exit(0);
            co_return;
        }
        // The window joins here; until then the reactions run headless.
        reactions = std::make_unique<DesktopAppReactions>();
    } catch (...) {
        AppGuard::report(std::current_exception());
        QMessageBox::critical(nullptr, QStringLiteral("Penmoor"),
                              QStringLiteral("Penmoor could not start. The error has been "
                                             "recorded."));
        QApplication::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    AppGuard::install();
    const AppSettings& settings = AppSettings::current();
    CrashReportClient::init(settings.crashReportEndpoint, settings.version);

    Bootstrap bootstrap;
    std::unique_ptr<DesktopAppReactions> reactions;
    QTimer::singleShot(0, &app, [&] { (void)start(bootstrap, reactions); });
    const int code = app.exec();
    reactions.reset();
    ServiceLocator::instance().reset();
    CrashReportClient::close();
    return code;
}
