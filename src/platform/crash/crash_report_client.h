#pragma once

#include "core/utils/logger.h"
#include "platform/http/http_client.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

// A minimal client of the crash-report service's envelope protocol: one
// event per captured exception, posted without waiting. A crash reporter
// must never make things worse, so nothing here blocks, throws or reports a
// failure of its own; a report that cannot be sent is dropped.
class CrashReportClient {
  public:
    struct Exception {
        QString type;  // e.g. the exception's class
        QString value; // its text
    };

    // The endpoint in DSN form, "scheme://publicKey@host[:port]/projectId".
    struct Endpoint {
        QString dsn;
        QUrl envelopeUrl; // scheme://host:port/api/<projectId>/envelope/
        QString publicKey;

        // nullopt when the text is no such endpoint.
        static std::optional<Endpoint> parse(const QString& dsn);
    };

    CrashReportClient() = delete;

    // Call once at start-up, after the QCoreApplication exists. An empty or
    // malformed endpoint leaves the client off, and reports are dropped. A
    // report's request keeps the web API client's limits: it ends after
    // `stallTimeoutMs` without progress (0 waits for ever) and once the
    // service's answer, which nobody reads, passes `maxReplyBytes`.
    static void init(const QString& dsn, const QString& release,
                     int stallTimeoutMs = HttpClientOptions::kDefaultStallTimeoutMs,
                     qint64 maxReplyBytes = HttpClientOptions::kDefaultMaxReplyBytes);
    // Turns the client off again; later reports are dropped.
    static void close();
    static bool isEnabled();

    // Scrubs the texts of secrets and posts the event; returns at once.
    static void captureException(const Exception& exception,
                                 const std::optional<QString>& stackTrace);

    // A reporter for Logger::setReporter that captures each error here.
    static Logger::Reporter asReporter();

    // The envelope body for one event, already scrubbed. `eventId` is 32
    // lower-case hex digits.
    static QByteArray buildEnvelope(const Endpoint& endpoint, const QString& release,
                                    const QString& eventId, const Exception& exception,
                                    const std::optional<QString>& stackTrace);
};
