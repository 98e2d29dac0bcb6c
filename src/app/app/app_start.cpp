#include "app/app/app_start.h"

#include "app/app/app_guard.h"
#include "app/app/bootstrap.h"

QCoro::Task<int> runStartup(Bootstrap& bootstrap, std::function<void(QString)> showError)
{
    try {
        co_await bootstrap.init();
        co_return 0;
    } catch (...) {
        AppGuard::report(std::current_exception());
    }
    if (showError)
        showError(QStringLiteral("Penmoor could not start. The error has been recorded."));
    co_return 1;
}
