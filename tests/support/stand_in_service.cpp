/*
 * Runs a node service as a child process and drives it over HTTP. A successful start() leaves the
 * parsed ready line in _ready and creates _network; the address getters read the first and send()
 * needs the second. The helpers that inject failures, seed data or steer sync connections build a
 * small JSON body and pass through control(), which calls send() and blocks in a local event loop
 * until the reply ends. stop() and kill() clear both members, so afterwards the addresses are
 * empty and a control call reports status 0.
 */
#include "stand_in_service.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>
#include <QUrlQuery>

namespace testsupport {

namespace {

// Applied twice in start(), once to the launch and once to the ready line, so a failing start can
// take about twice this long.
constexpr int readyTimeoutMs = 30000;
constexpr int controlTimeoutMs = 10000;

// The environment variable wins over the path compiled in, which lets a built test run against
// another source tree. A variable that is set but empty counts as unset.
QString sourceDir()
{
    const QByteArray env = qgetenv("PENMOOR_SOURCE_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(PENMOOR_TESTSERVICE_SOURCE_DIR);
}

// These strings go out as "mode" in injectFailure(). Both oversized cases share one name;
// injectFailure() tells them apart with a separate "announce" member. The switch has no default,
// so a compiler that warns about unhandled enumerators can point out a new one that lacks a name
// here.
QString failureName(StandInService::Failure failure)
{
    switch (failure) {
    case StandInService::Failure::Unauthorized:
        return QStringLiteral("401");
    case StandInService::Failure::ServerError:
        return QStringLiteral("500");
    case StandInService::Failure::Unavailable:
        return QStringLiteral("503");
    case StandInService::Failure::NotJson:
        return QStringLiteral("notJson");
    case StandInService::Failure::Stall:
        return QStringLiteral("stall");
    case StandInService::Failure::Cut:
        return QStringLiteral("cut");
    case StandInService::Failure::CallbackFailure:
        return QStringLiteral("callbackFailure");
    case StandInService::Failure::NotFound:
        return QStringLiteral("404");
    case StandInService::Failure::Oversized:
    case StandInService::Failure::OversizedStream:
        return QStringLiteral("oversized");
    }
    return {};
}

} // namespace

StandInService::StandInService() = default;

StandInService::~StandInService()
{
    stop();
}

// Can be called again on a running object: the earlier process is stopped first and the old error
// cleared.
bool StandInService::start(const QString& signingKey, const QString& stateFile)
{
    stop();
    _error.clear();
    // Kept in a member because appSettings() must hand the client the same key that the process
    // gets on its command line.
    _signingKey = signingKey.isEmpty() ? AppSettings::current().signingKey : signingKey;

    QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        node = QStandardPaths::findExecutable(QStringLiteral("nodejs"));
    if (node.isEmpty()) {
        _error = QStringLiteral("node is not on PATH");
        return false;
    }
    const QString script = QDir(sourceDir()).filePath(QStringLiteral("testing/service/server.js"));
    if (!QFileInfo::exists(script)) {
        _error = QStringLiteral("no service script at %1").arg(script);
        return false;
    }

    _process = std::make_unique<QProcess>();
    // The service's own complaints belong in the test's output.
    _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Ports 0: the service picks free ones and says which in its ready line.
    // Closing stdin stops it, so a test that crashes leaves no service behind.
    QStringList arguments{script,
                          QStringLiteral("--api-port"),
                          QStringLiteral("0"),
                          QStringLiteral("--content-port"),
                          QStringLiteral("0"),
                          QStringLiteral("--storage-port"),
                          QStringLiteral("0"),
                          QStringLiteral("--crash-port"),
                          QStringLiteral("0"),
                          QStringLiteral("--signing-key"),
                          _signingKey,
                          QStringLiteral("--exit-on-stdin-close")};
    if (!stateFile.isEmpty())
        arguments << QStringLiteral("--state") << stateFile;
    _process->start(node, arguments);
    if (!_process->waitForStarted(readyTimeoutMs)) {
        _error = QStringLiteral("node did not start: %1").arg(_process->errorString());
        _process.reset();
        return false;
    }

    // Output lines that are not a JSON object with a true "ready" are read and skipped, so other
    // text printed before the ready line does no harm.
    const QDeadlineTimer deadline(readyTimeoutMs);
    while (!deadline.hasExpired()) {
        // canReadLine() holds only for a complete line, so a ready line that arrives in two pieces
        // stays buffered until its newline comes.
        while (_process->canReadLine()) {
            const QJsonDocument doc = QJsonDocument::fromJson(_process->readLine());
            if (doc.isObject() && doc.object().value(QStringLiteral("ready")).toBool()) {
                _ready = doc.object();
                // Created only once the ready line is in, so a non-null _network means that the
                // control address is known.
                _network = std::make_unique<QNetworkAccessManager>();
                return true;
            }
        }
        // Tested after the buffered lines are drained. A process that has exited ends the wait
        // here instead of using up the whole deadline.
        if (_process->state() != QProcess::Running)
            break;
        // The deadline can pass between the loop test and this call, so the wait is kept to at
        // least 1 ms.
        _process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    // Must be composed before stop(), which destroys _process; stop() leaves _error alone, so the
    // reason survives.
    _error = _process->state() == QProcess::Running
                 ? QStringLiteral("the service printed no ready line in time")
                 : QStringLiteral("the service exited with code %1").arg(_process->exitCode());
    stop();
    return false;
}

// Does nothing harmful when no process exists, which start() and the destructor rely on. The
// network manager goes first and takes any replies it still owns with it. _signingKey is kept.
void StandInService::stop()
{
    _network.reset();
    _ready = {};
    if (!_process)
        return;
    if (_process->state() != QProcess::NotRunning) {
        // End of input is the signal to exit, because start() passes --exit-on-stdin-close. If the
        // process is still there after 5 seconds it is killed.
        _process->closeWriteChannel();
        if (!_process->waitForFinished(5000)) {
            _process->kill();
            _process->waitForFinished(5000);
        }
    }
    _process.reset();
}

// Unlike stop(), gives the service no end of input to react to, so it cannot finish pending work.
// The wait lets QProcess see the exit before it is destroyed.
void StandInService::kill()
{
    _network.reset();
    _ready = {};
    if (!_process)
        return;
    _process->kill();
    _process->waitForFinished(5000);
    _process.reset();
}

bool StandInService::isRunning() const
{
    return _process && _process->state() == QProcess::Running && !_ready.isEmpty();
}

QUrl StandInService::apiBase() const
{
    return QUrl(_ready.value(QStringLiteral("apiBase")).toString());
}

QUrl StandInService::contentServer() const
{
    return QUrl(_ready.value(QStringLiteral("contentServer")).toString());
}

QUrl StandInService::storageUploadHost() const
{
    return QUrl(_ready.value(QStringLiteral("storageUploadHost")).toString());
}

QString StandInService::imageHost() const
{
    return _ready.value(QStringLiteral("imageHost")).toString();
}

QString StandInService::crashReportEndpoint() const
{
    return _ready.value(QStringLiteral("crashReportEndpoint")).toString();
}

QString StandInService::demoUserId() const
{
    return _ready.value(QStringLiteral("demoAccount"))
        .toObject()
        .value(QStringLiteral("id"))
        .toString();
}

AppSettings StandInService::appSettings(AppSettings base) const
{
    const QString webSite = _ready.value(QStringLiteral("webSite")).toString();
    base.apiBase = apiBase().toString();
    base.contentServer = contentServer().toString();
    base.storageUploadHost = storageUploadHost().toString();
    base.imageHost = imageHost();
    base.crashReportEndpoint = crashReportEndpoint();
    base.webSite = webSite;
    base.feedbackPage = webSite + QStringLiteral("/feedback");
    base.releaseNotesPage = webSite + QStringLiteral("/releases");
    base.signingKey = _signingKey;
    return base;
}

// stop() does not undo this; a test that needs the earlier settings has to save and restore them
// itself.
void StandInService::applyToAppSettings() const
{
    AppSettings::setCurrent(appSettings());
}

// Leaves *status at 0 when the service is not started or no HTTP status arrived. Other events of
// the test, including the client's own, are handled while the local loop runs.
QByteArray StandInService::send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                                const QByteArray& contentType, int* status) const
{
    *status = 0;
    if (!_network)
        return {};
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply* reply = _network->sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // abort() emits finished, which quits the loop, so a stalled request ends the same way as an
    // answered one. With the loop as context, the timer is dropped when this function returns and
    // cannot touch the deleted reply.
    QTimer::singleShot(controlTimeoutMs, &loop, [reply] { reply->abort(); });
    // If the reply had already finished, its signal would be gone and the loop would have nothing
    // left to quit it.
    if (!reply->isFinished())
        loop.exec();
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is closed, and reading from it would only produce a warning.
    const QByteArray answer = reply->isOpen() ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return answer;
}

// `name` is joined to the control address as text, so it may carry a query, as requests() does. An
// answer that is not a JSON object gives an empty body, while the status is still reported.
StandInService::ControlReply StandInService::control(const QByteArray& method, const QString& name,
                                                     const QJsonObject& body) const
{
    QUrl url(_ready.value(QStringLiteral("controlBase")).toString() + QLatin1Char('/') + name);
    ControlReply result;
    // An empty object is sent as no body at all, not as "{}".
    const QByteArray payload =
        body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    const QByteArray answer = send(method, url, payload, "application/json", &result.status);
    result.body = QJsonDocument::fromJson(answer).object();
    return result;
}

// The query is encoded before it is joined, so a path "/a b" travels as "path=/a%20b". A failed
// call gives an empty array, just like a server without recorded requests.
QJsonArray StandInService::requests(const QString& server, const QString& path) const
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("server"), server);
    if (!path.isEmpty())
        query.addQueryItem(QStringLiteral("path"), path);
    return control("GET", QStringLiteral("requests?") + query.toString(QUrl::FullyEncoded))
        .body.value(QStringLiteral("requests"))
        .toArray();
}

bool StandInService::clearRequests() const
{
    return control("DELETE", QStringLiteral("requests")).ok();
}

bool StandInService::reset() const
{
    return control("POST", QStringLiteral("reset")).ok();
}

// For example, Unavailable with the defaults sends mode "503", count 1 and server "api". "path" is
// left out, not sent empty, when none is given.
bool StandInService::injectFailure(Failure failure, int count, const QString& path,
                                   const QString& server) const
{
    QJsonObject body{{QStringLiteral("mode"), failureName(failure)},
                     {QStringLiteral("count"), count},
                     {QStringLiteral("server"), server}};
    if (!path.isEmpty())
        body.insert(QStringLiteral("path"), path);
    if (failure == Failure::OversizedStream)
        body.insert(QStringLiteral("announce"), false);
    return control("POST", QStringLiteral("failures"), body).ok();
}

bool StandInService::clearFailures() const
{
    return control("DELETE", QStringLiteral("failures")).ok();
}

QJsonArray StandInService::seedPages(const QJsonArray& pages, const QString& username) const
{
    return control("POST", QStringLiteral("pages"),
                   {{QStringLiteral("username"), username}, {QStringLiteral("pages"), pages}})
        .body.value(QStringLiteral("pages"))
        .toArray();
}

bool StandInService::revokeSessions() const
{
    return control("POST", QStringLiteral("sessions/revoke")).ok();
}

// Calls send() directly because control() can only carry JSON, and here the raw bytes and their
// content type must go through. "/fonts/A.ttf" and "fonts/A.ttf" reach the same address, since one
// leading slash is removed.
bool StandInService::putContent(const QString& path, const QByteArray& bytes,
                                const QByteArray& contentType) const
{
    const QString relative = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    QUrl url(_ready.value(QStringLiteral("controlBase")).toString() + QStringLiteral("/content/") +
             relative);
    int status = 0;
    send("PUT", url, bytes, contentType, &status);
    return status == 200;
}

// The status is not checked, so the body of an error reply would be returned as if it were the
// state.
QJsonObject StandInService::state() const
{
    return control("GET", QStringLiteral("state")).body;
}

QJsonArray StandInService::crashReports() const
{
    return control("GET", QStringLiteral("crash-reports"))
        .body.value(QStringLiteral("reports"))
        .toArray();
}

// `options` is a copy, and inserting the action last replaces any "action" member the caller put
// there.
bool StandInService::switchSyncReply(const QString& action, QJsonObject options) const
{
    options.insert(QStringLiteral("action"), action);
    return control("POST", QStringLiteral("sync/replies"), options).ok();
}

bool StandInService::clearSyncSwitches() const
{
    return control("DELETE", QStringLiteral("sync/replies")).ok();
}

// The body of a refusal is dropped, so callers can test for an empty object instead of a status.
QJsonObject StandInService::editAsOtherDevice(const QString& collection, const QString& action,
                                              const QJsonObject& item,
                                              const QString& username) const
{
    const ControlReply reply = control("POST", QStringLiteral("sync/edit"),
                                       {{QStringLiteral("username"), username},
                                        {QStringLiteral("collection"), collection},
                                        {QStringLiteral("action"), action},
                                        {QStringLiteral("item"), item}});
    return reply.ok() ? reply.body : QJsonObject();
}

// 0 means that the request worked but no connection was cut, which -1 keeps apart from a failure.
int StandInService::cutSyncConnections(const QString& username) const
{
    QJsonObject body;
    if (!username.isEmpty())
        body.insert(QStringLiteral("username"), username);
    const ControlReply reply = control("POST", QStringLiteral("sync/cut"), body);
    return reply.ok() ? reply.body.value(QStringLiteral("disconnected")).toInt() : -1;
}

// An empty list can mean a failed request or a successful one that listed no tokens; the two look
// alike to the caller.
QStringList StandInService::updateAccessToken(const QString& username, bool revokeOld) const
{
    const ControlReply reply =
        control("POST", QStringLiteral("sync/update-token"),
                {{QStringLiteral("username"), username}, {QStringLiteral("revokeOld"), revokeOld}});
    QStringList tokens;
    if (reply.ok()) {
        for (const QJsonValue& token : reply.body.value(QStringLiteral("tokens")).toArray())
            tokens << token.toString();
    }
    return tokens;
}

// As in crashReports(), a failed request looks the same as an empty list.
QJsonArray StandInService::syncConnections() const
{
    return control("GET", QStringLiteral("sync/connections"))
        .body.value(QStringLiteral("connections"))
        .toArray();
}

} // namespace testsupport
