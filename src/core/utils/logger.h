#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcPenmoor)

// The one place where the system records an error: a line in the in-process
// log (Qt's logging, category "penmoor"; no file) and a crash report. Every
// text passes the secret scrubber first. Nothing here waits, blocks or throws.
class Logger {
  public:
    Logger() = delete;

    // Where reports go: the error's type (its class), its text and the stack
    // trace. Start-up connects it to the crash-report client; until then, and
    // after an empty reporter is set, reports are dropped. A reporter must
    // not block.
    using Reporter = std::function<void(const QString& type, const QString& value,
                                        const std::optional<QString>& stackTrace)>;
    static void setReporter(Reporter reporter);

    // Logs the message at level critical and reports the error with its
    // stack trace. The message stays out of the report: it names the place,
    // the error and the trace are what the report is for.
    static void error(const QString& message, std::exception_ptr error,
                      const std::optional<QString>& stackTrace = std::nullopt) noexcept;
    static void error(const QString& message, const QString& error,
                      const std::optional<QString>& stackTrace = std::nullopt) noexcept;

    // Logs the message at level critical without a report: a repeat of an
    // error that was reported already (one outage, say, is reported once).
    static void errorWithoutReport(const QString& message) noexcept;

    static void info(const QString& message) noexcept;

    // Hands the error to the reporter, which sends it without waiting.
    static void sentry(std::exception_ptr error, const std::optional<QString>& stackTrace) noexcept;
    static void sentry(const QString& error, const std::optional<QString>& stackTrace) noexcept;
};
