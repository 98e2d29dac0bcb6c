#include "platform/crash/crash_report_client.h"

#include "core/utils/redact.h"
#include "platform/http/reply_limits.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>

namespace {

struct ClientState {
    std::optional<CrashReportClient::Endpoint> endpoint;
    QString release;
    int stallTimeoutMs = HttpClientOptions::kDefaultStallTimeoutMs;
    qint64 maxReplyBytes = HttpClientOptions::kDefaultMaxReplyBytes;
    // Owned by the application object, so that it goes before Qt does at exit.
    QPointer<QNetworkAccessManager> network;
};

ClientState& state()
{
    static ClientState s;
    return s;
}

QString isoNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QNetworkAccessManager* network()
{
    ClientState& s = state();
    if (!s.network && QCoreApplication::instance())
        s.network = new QNetworkAccessManager(QCoreApplication::instance());
    return s.network;
}

} // namespace

std::optional<CrashReportClient::Endpoint> CrashReportClient::Endpoint::parse(const QString& dsn)
{
    const QUrl url(dsn.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty() ||
        url.userName().isEmpty())
        return std::nullopt;
    // A path before the project id is kept: the service may sit under a prefix.
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString projectId = path.mid(slash + 1);
    if (slash < 0 || projectId.isEmpty())
        return std::nullopt;

    Endpoint e;
    // The envelope names its endpoint; a secret key in the old DSN form stays out.
    QUrl named = url;
    named.setPassword(QString());
    e.dsn = named.toString();
    e.publicKey = url.userName();
    e.envelopeUrl.setScheme(scheme);
    e.envelopeUrl.setHost(url.host());
    e.envelopeUrl.setPort(url.port(scheme == u"https" ? 443 : 80));
    e.envelopeUrl.setPath(path.left(slash) + QStringLiteral("/api/") + projectId +
                          QStringLiteral("/envelope/"));
    return e;
}

void CrashReportClient::init(const QString& dsn, const QString& release, int stallTimeoutMs,
                             qint64 maxReplyBytes)
{
    ClientState& s = state();
    s.endpoint = Endpoint::parse(dsn);
    s.release = release;
    s.stallTimeoutMs = stallTimeoutMs;
    s.maxReplyBytes = maxReplyBytes;
}

void CrashReportClient::close()
{
    state().endpoint.reset();
}

bool CrashReportClient::isEnabled()
{
    return state().endpoint.has_value();
}

QByteArray CrashReportClient::buildEnvelope(const Endpoint& endpoint, const QString& release,
                                            const QString& eventId, const Exception& exception,
                                            const std::optional<QString>& stackTrace)
{
    const QString now = isoNow();
    QJsonObject value{
        {QStringLiteral("type"), redact::scrub(exception.type)},
        {QStringLiteral("value"), redact::scrub(exception.value)},
    };
    QJsonObject event{
        {QStringLiteral("event_id"), eventId},
        {QStringLiteral("timestamp"), now},
        {QStringLiteral("platform"), QStringLiteral("native")},
        {QStringLiteral("level"), QStringLiteral("error")},
        {QStringLiteral("release"), release},
        {QStringLiteral("exception"), QJsonObject{{QStringLiteral("values"), QJsonArray{value}}}},
    };
    // The trace is text (a C++ exception carries no frames), so it travels as
    // an extra rather than as parsed frames.
    if (stackTrace && !stackTrace->isEmpty())
        event.insert(QStringLiteral("extra"),
                     QJsonObject{{QStringLiteral("stack_trace"), redact::scrub(*stackTrace)}});

    const QByteArray payload = compact(event);
    QByteArray body = compact(QJsonObject{
        {QStringLiteral("event_id"), eventId},
        {QStringLiteral("sent_at"), now},
        {QStringLiteral("dsn"), endpoint.dsn},
    });
    body += '\n';
    body += compact(QJsonObject{
        {QStringLiteral("type"), QStringLiteral("event")},
        {QStringLiteral("length"), payload.size()},
    });
    body += '\n';
    body += payload;
    body += '\n';
    return body;
}

void CrashReportClient::captureException(const Exception& exception,
                                         const std::optional<QString>& stackTrace)
{
    try {
        const ClientState& s = state();
        if (!s.endpoint)
            return;
        QNetworkAccessManager* nam = network();
        if (!nam)
            return;

        const QString eventId = QUuid::createUuid().toString(QUuid::Id128);
        QNetworkRequest request(s.endpoint->envelopeUrl);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-sentry-envelope"));
        request.setRawHeader("X-Sentry-Auth",
                             QStringLiteral("Sentry sentry_version=7, sentry_key=%1, "
                                            "sentry_client=penmoor/%2")
                                 .arg(s.endpoint->publicKey, s.release)
                                 .toUtf8());
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        // Stalled reports must not pile up over a long session.
        replylimits::setStallTimeout(request, s.stallTimeoutMs);

        QNetworkReply* reply = nam->post(
            request, buildEnvelope(*s.endpoint, s.release, eventId, exception, stackTrace));
        // The answer does not matter: a refused or failed report is dropped.
        // Its body is read and dropped as it comes, and a service that goes on
        // sending is cut off at the cap.
        new replylimits::CappedBody(reply, s.maxReplyBytes, false);
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    } catch (...) {
        // Building or posting a report must never add a failure of its own.
    }
}

Logger::Reporter CrashReportClient::asReporter()
{
    return [](const QString& type, const QString& value, const std::optional<QString>& stackTrace) {
        captureException({type, value}, stackTrace);
    };
}
