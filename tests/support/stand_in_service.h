#pragma once

// Starts the stand-in of the online service (testing/service/server.js) on free
// loopback ports for one test, and talks to its control endpoint. The helpers
// are synchronous (a local event loop), which keeps test bodies linear.

#include "core/app_settings.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

namespace testsupport {

class StandInService {
  public:
    // The broken replies the service can give instead of the real one.
    enum class Failure {
        Unauthorized,    // status 401 with an envelope
        ServerError,     // status 500 with an envelope
        Unavailable,     // status 503 with a gateway's HTML page: the service is down
        NotJson,         // status 200 with a body that is not JSON
        Stall,           // never answers
        Cut,             // sends part of a reply, then closes the connection
        CallbackFailure, // storage only: stores the file, answers 579 quoting its key
        NotFound,        // status 404 with an envelope
        Oversized,       // status 200 with 40 MiB of filler, its length announced
        OversizedStream, // the same sent chunked, with no length announced
    };

    struct ControlReply {
        int status = 0; // 0 when the control endpoint could not be reached
        QJsonObject body;
        bool ok() const { return status == 200; }
    };

    static QString demoUsername() { return QStringLiteral("demo"); }
    static QString demoPassword() { return QStringLiteral("penmoor-demo"); }

    StandInService();
    ~StandInService();
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    // Starts node with the service and waits for its ready line. The signing
    // key defaults to the one of AppSettings::current(). With a state file the
    // service loads its state from it and writes every change back; without
    // one it starts fresh and keeps everything in memory. Returns false, with
    // the reason in errorString(), when it does not come up.
    bool start(const QString& signingKey = {}, const QString& stateFile = {});
    void stop();
    // Ends the service at once (SIGKILL), as a crash would.
    void kill();
    bool isRunning() const;
    QString errorString() const { return _error; }

    // The ready line's addresses.
    QJsonObject readyInfo() const { return _ready; }
    QUrl apiBase() const;
    QUrl contentServer() const;
    QUrl storageUploadHost() const;
    QString imageHost() const;
    QString crashReportEndpoint() const;
    QString signingKey() const { return _signingKey; }
    QString demoUserId() const;

    // `base` with every service address replaced by this service's.
    AppSettings appSettings(AppSettings base = AppSettings::current()) const;
    // Points the process-wide settings at this service (AppSettings::setCurrent).
    void applyToAppSettings() const;

    // The control endpoint.
    ControlReply control(const QByteArray& method, const QString& name,
                         const QJsonObject& body = {}) const;
    // Every recorded request of one server ("api", "content", "storage",
    // "crash"), optionally of one path, oldest first.
    QJsonArray requests(const QString& server = QStringLiteral("api"),
                        const QString& path = {}) const;
    bool clearRequests() const;
    // Back to the seeded state: record, failures, sign-ins and items cleared.
    bool reset() const;
    // The next `count` requests to `server` (and `path`, when given) fail.
    // A connection that breaks before the reply is read makes Qt's HTTP layer
    // send the request again (twice at most), and "localhost" races both of
    // its addresses: a switch that must break one request for good, whatever
    // the transport retries, covers this many tries.
    static constexpr int everyTry = 6;
    bool injectFailure(Failure failure, int count = 1, const QString& path = {},
                       const QString& server = QStringLiteral("api")) const;
    bool clearFailures() const;
    // Seeds pages (their JSON forms; missing members take defaults) of one account.
    QJsonArray seedPages(const QJsonArray& pages, const QString& username = demoUsername()) const;
    // Ends every sign-in, as if the tokens had expired.
    bool revokeSessions() const;
    // Serves `bytes` at `path` (e.g. "/fonts/Foo-Regular.ttf") on the content server.
    bool putContent(const QString& path, const QByteArray& bytes,
                    const QByteArray& contentType = "application/octet-stream") const;
    QJsonObject state() const;
    QJsonArray crashReports() const;

    // The sync channel (README.md, "Control endpoint"). A reply switch acts on
    // the next `count` replies: action "delay" (options "ms"), "drop",
    // "duplicate", "reorder", "malformed" ("shape") or "cut"; "refuse" refuses
    // the next pushes. Options may name "event" ("pulled" or "pushed"),
    // "count" and "username".
    bool switchSyncReply(const QString& action, QJsonObject options = {}) const;
    // Takes back every reply switch not yet used.
    bool clearSyncSwitches() const;
    // A change made by another device: `collection` "notebooks", "stories" or
    // "pages", `action` "create", "update" (members of `item` replace the
    // stored ones) or "delete" (item holds the "_id"). Returns the control's
    // reply: "applied" and the sync clock's "timestamp"; empty on a refusal.
    QJsonObject editAsOtherDevice(const QString& collection, const QString& action,
                                  const QJsonObject& item,
                                  const QString& username = demoUsername()) const;
    // Disconnects the account's sync connections (every account's when empty);
    // the number disconnected, or -1 when the request failed.
    int cutSyncConnections(const QString& username = {}) const;
    // Sends "updateAccessToken" with a new sign-in token to every sync
    // connection of the account; the new tokens (none on a failure).
    QStringList updateAccessToken(const QString& username = demoUsername(),
                                  bool revokeOld = false) const;
    // The open sync connections: "socketId", "userId", "connectedAt".
    QJsonArray syncConnections() const;

  private:
    QByteArray send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                    const QByteArray& contentType, int* status) const;

    std::unique_ptr<QProcess> _process;
    std::unique_ptr<QNetworkAccessManager> _network;
    QJsonObject _ready;
    QString _signingKey;
    QString _error;
};

} // namespace testsupport
