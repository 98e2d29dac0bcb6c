#include "core/app_settings.h"
#include "core/utils/logger.h"
#include "platform/crash/crash_report_client.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const AppSettings& settings = AppSettings::current();
    CrashReportClient::init(settings.crashReportEndpoint, settings.version);
    Logger::setReporter(CrashReportClient::asReporter());
    QTextStream(stdout) << "Penmoor " << settings.version
                        << ": the data layers are built; there is no window yet.\n";
    Logger::setReporter({});
    CrashReportClient::close();
    return 0;
}
