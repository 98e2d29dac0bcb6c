#pragma once

// One ApiDataSource over a fresh data folder, an in-memory credential store
// and the stand-in service, with every error report kept and the machine's
// connectivity in the test's hands.

#include "core/utils/helper.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/token_interceptor.h"
#include "platform/secrets/memory_secret_store.h"
#include "support/stand_in_service.h"
#include "support/task_wait.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

struct ApiFixture {
    explicit ApiFixture(HttpClientOptions options = {}) : http(options) {}

    QTemporaryDir dir;
    MemorySecretStore secrets;
    PersistentCookieJar jar{dataFolder() + QStringLiteral("/.cookies"), secrets,
                            TokenInterceptor::kCookie};
    HttpClient http;
    QList<Failure> reports;
    bool online = true;
    ApiDataSource api{
        http, jar, [this](Failure failure) { reports.append(failure); }, AppSettings::current(),
        ApiDataSourceOptions{.isConnected = [this]() -> QCoro::Task<bool> { co_return online; },
                             .dataFolder = dataFolder()}};

    QString dataFolder() const { return dir.path() + QStringLiteral("/data"); }

    QStringList reportKinds() const
    {
        QStringList kinds;
        for (const Failure& failure : reports)
            kinds.append(enumName(failure.errorType));
        return kinds;
    }

    // Signs the demo account in; the token of the reply.
    QString signIn()
    {
        const auto reply = testsupport::waitFor(api.user.login(
            StandInService::demoUsername(), Helper::hmacSha1(StandInService::demoPassword())));
        return reply.data ? reply.data->token : QString();
    }

    // Everything the cookie files hold.
    QByteArray cookieFiles() const
    {
        QByteArray text;
        const QDir folder(jar.folder());
        for (const QString& name : folder.entryList(QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += file.readAll();
        }
        return text;
    }
};

inline QJsonObject lastRequest(const StandInService& service, const QString& server = "api")
{
    const QJsonArray all = service.requests(server);
    return all.isEmpty() ? QJsonObject() : all.last().toObject();
}

} // namespace testsupport
