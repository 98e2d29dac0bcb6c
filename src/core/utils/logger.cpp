#include "core/utils/logger.h"

#include "core/utils/redact.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

// The release build writes its log nowhere (QT_LOGGING_RULES can still turn
// it on); the crash reports go out all the same.
#ifdef PENMOOR_RELEASE_BUILD
Q_LOGGING_CATEGORY(lcPenmoor, "penmoor", QtFatalMsg)
#else
Q_LOGGING_CATEGORY(lcPenmoor, "penmoor", QtInfoMsg)
#endif

namespace {

Logger::Reporter& reporter()
{
    static Logger::Reporter installed;
    return installed;
}

struct Described {
    QString type;
    QString value;
};

QString typeName(const std::type_info& type)
{
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && readable ? readable.get() : type.name());
}

Described describe(std::exception_ptr error)
{
    if (!error)
        return {QStringLiteral("Error"), QStringLiteral("no error given")};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return {typeName(typeid(e)), QString::fromUtf8(e.what())};
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return {type ? typeName(*type) : QStringLiteral("unknown"),
                QStringLiteral("a value that is not a std::exception was thrown")};
    }
}

// Scrubbed first: messages are built from texts that may quote a request.
void write(QtMsgType type, const QString& message) noexcept
{
    try {
        if (type == QtCriticalMsg)
            qCCritical(lcPenmoor).noquote() << redact::scrub(message);
        else
            qCInfo(lcPenmoor).noquote() << redact::scrub(message);
    } catch (...) {
    }
}

} // namespace

void Logger::setReporter(Reporter installed)
{
    reporter() = std::move(installed);
}

// Every entry point swallows its own failures (an allocation, say): they are
// called from catch blocks and the start-up guard, where a throw would end
// the program.
void Logger::error(const QString& message, std::exception_ptr error,
                   const std::optional<QString>& stackTrace) noexcept
{
    write(QtCriticalMsg, message);
    sentry(error, stackTrace);
}

void Logger::error(const QString& message, const QString& error,
                   const std::optional<QString>& stackTrace) noexcept
{
    write(QtCriticalMsg, message);
    sentry(error, stackTrace);
}

void Logger::errorWithoutReport(const QString& message) noexcept
{
    write(QtCriticalMsg, message);
}

void Logger::info(const QString& message) noexcept
{
    write(QtInfoMsg, message);
}

void Logger::sentry(std::exception_ptr error, const std::optional<QString>& stackTrace) noexcept
{
    try {
        if (const Logger::Reporter& report = reporter()) {
            const Described described = describe(error);
            report(described.type, described.value, stackTrace);
        }
    } catch (...) {
    }
}

void Logger::sentry(const QString& error, const std::optional<QString>& stackTrace) noexcept
{
    try {
        if (const Logger::Reporter& report = reporter())
            report(QStringLiteral("Error"), error, stackTrace);
    } catch (...) {
    }
}
