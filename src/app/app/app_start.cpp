/*
 * Awaits the bootstrap and turns an exception from it into a log entry, a text for the user and
 * exit code 1. The text depends on the exception's type: database errors get one by cause, the
 * program's own errors show their scrubbed message, and anything else gets a general sentence.
 */
#include "app/app/app_start.h"

#include "app/app/app_guard.h"
#include "app/app/bootstrap.h"
#include "core/utils/redact.h"
#include "data/datasources/local/local_database.h"

#include <QDir>

#include <cstdio>

namespace {

const QString kRecorded = QStringLiteral("The error has been recorded.");

QString databaseText(const LocalDatabaseError& error)
{
    const QString path = QDir::toNativeSeparators(error.path());
    switch (error.cause()) {
    case LocalDatabaseError::Cause::damaged:
        return QStringLiteral("Penmoor could not start: the local database at %1 is damaged. "
                              "It was left as it is. Keep a copy of it; once it is moved out "
                              "of its folder, Penmoor starts with a new one.")
            .arg(path);
    case LocalDatabaseError::Cause::newer:
        return QStringLiteral("Penmoor could not start: the local database at %1 is from a "
                              "newer Penmoor. It was left as it is. Start that newer Penmoor "
                              "instead.")
            .arg(path);
    case LocalDatabaseError::Cause::unwritable:
        // Leaves the switch for the text below it, which therefore also serves a cause that no
        // case names.
        break;
    }
    return QStringLiteral("Penmoor could not start: the local database at %1 cannot be written. "
                          "It was left as it is. Check that its folder and the file may be "
                          "written, that the disk has room, and that no other Penmoor is "
                          "running.")
        .arg(path);
}

} // namespace

QString startupFailureText(std::exception_ptr error)
{
    try {
        // Rethrowing a null pointer is undefined, so a null error skips the throw and gets the
        // general text at the end.
        if (error)
            std::rethrow_exception(error);
    } catch (const LocalDatabaseError& e) {
        return databaseText(e);
    } catch (const PenmoorError& e) {
        // The program's own errors name their cause and carry no secret; the
        // scrubber runs all the same, as for every log line.
        return QStringLiteral("Penmoor could not start: %1. %2")
            .arg(redact::scrub(e.message()), kRecorded);
    } catch (...) {
    }
    return QStringLiteral("Penmoor could not start. ") + kRecorded;
}

QCoro::Task<int> runStartup(Bootstrap& bootstrap, std::function<void(QString)> showError)
{
    std::exception_ptr error;
    try {
        co_await bootstrap.init();
        co_return 0;
    } catch (...) {
        // Keeps the exception alive past the handler, so that it can be both logged and put into
        // words below.
        error = std::current_exception();
    }
    AppGuard::report(error);
    const QString text = startupFailureText(error);
    // Written straight to stderr: the log of a release build goes nowhere.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    // Pushes the text out before showError runs, so it does not depend on the user closing a box.
    // An empty showError is allowed.
    std::fflush(stderr);
    if (showError)
        showError(text);
    co_return 1;
}
