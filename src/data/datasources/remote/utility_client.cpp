/*
 * Uploads images to cloud storage and downloads files into the data folder. An upload first asks
 * the web API for a grant, then hands the file to the storage uploader with it, and takes the
 * image address from the reply or from the storage's error message. A download resolves its target
 * path and checks it against the data folder before it touches the disk or the network. Both turn
 * exceptions into an empty result, while the helpers beneath them may throw.
 */
#include "data/datasources/remote/utility_client.h"

#include "core/app_settings.h"
#include "core/utils/helper.h"
#include "core/utils/logger.h"
#include "data/datasources/remote/api_url.h"
#include "domain/core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The path with every existing part resolved (symbolic links followed) and
// the rest appended as written; none when a part is a dangling link, whose
// target a write would follow wherever it points.
std::optional<QString> realPath(const QString& path)
{
    // The ".." parts are removed from the text before links are followed, so "/data/link/../x"
    // becomes "/data/x" wherever the link leads.
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    QStringList rest;
    // Walks up to the nearest existing folder. For "/data/img/a.png" with just "/data" present,
    // rest becomes "img", "a.png" and existing becomes "/data"; prepending keeps the parts in
    // order.
    while (!QFileInfo::exists(existing)) {
        // exists() follows links, so a dangling link looks like a missing part and has to be told
        // apart here.
        if (QFileInfo(existing).isSymLink())
            return std::nullopt;
        const qsizetype slash = existing.lastIndexOf(u'/');
        // A missing part directly under the root, such as "/x", has its slash at 0 and gives none.
        if (slash <= 0)
            return std::nullopt;
        rest.prepend(existing.mid(slash + 1));
        existing.truncate(slash);
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        return std::nullopt;
    for (const QString& part : rest)
        resolved += u'/' + part;
    return resolved;
}

} // namespace

UtilityClient::UtilityClient(HttpClient& httpClient, const AppSettings& settings,
                             QString dataFolder)
    : _httpClient(httpClient), _baseUrl(settings.apiBase), _imageHost(settings.imageHost),
      _keyPattern(QStringLiteral("\"key\":\"([^\"]+)\""),
                  QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption),
      _dataFolder(dataFolder.isEmpty() ? Helper::getApplicationDocumentPath()
                                       : std::move(dataFolder)),
      _uploader(settings.storageUploadHost,
                HttpClientOptions{.stallTimeoutMs = settings.requestTimeoutMs})
{
}

// A refusal or a missing "data" gives an empty object, but a body or "data" of the wrong kind
// throws; uploadImageQiniu catches that.
QCoro::Task<Json> UtilityClient::_qiniuUploadToken(QString userId, qint64 fileSize)
{
    HttpRequest request{
        .method = "POST",
        .url = remote::apiUrl(_baseUrl, QStringLiteral("/vendors/qiniu/upload/token"))};
    request.body =
        Json{{"userId", json::fromQString(userId)}, {"fileSize", fileSize}, {"isDesktop", true}};
    const HttpRawResponse raw = co_await _httpClient.send(std::move(request));
    json::requireObject(raw.data, "the upload-token reply");
    if (!json::boolean(raw.data, "success", false))
        co_return Json::object();
    const Json* data = json::member(raw.data, "data");
    if (!data)
        co_return Json::object();
    json::requireObject(*data, "the upload token");
    // Returned as a copy, since data points into raw, which ends with this call.
    co_return *data;
}

QString UtilityClient::imageAddressFromStorageMessage(const QString& message) const
{
    const QRegularExpressionMatch match = _keyPattern.match(message);
    if (!match.hasMatch())
        return {};
    // Host and key are joined as they are: a message holding "key":"a/b.png" gives the image host
    // followed directly by a/b.png, so the setting must bring its own separator.
    return _imageHost + match.captured(1);
}

QCoro::Task<QString> UtilityClient::uploadImageQiniu(QString userId, QString file)
{
    if (userId.isEmpty())
        co_return QString();
    try {
        const QFileInfo info(file);
        // A folder or a missing file ends here, before a grant is requested.
        if (!info.isFile())
            co_return QString();
        const Json grant = co_await _qiniuUploadToken(userId, info.size());
        const QString token = json::string(grant, "token");
        const QString hashId = json::string(grant, "hashId");
        // Both are needed: the token authorises the upload and hashId goes along as a custom
        // variable.
        if (token.isEmpty() || hashId.isEmpty())
            co_return QString();
        // Built before the wait: GCC cannot keep an initializer list across it.
        QList<std::pair<QString, QString>> customVars;
        customVars.append({QStringLiteral("x:user"), hashId});
        const Json reply = co_await _uploader.put(file, token, std::move(customVars));
        if (reply.empty() || !json::boolean(reply, "success", false))
            co_return QString();
        const Json* data = json::member(reply, "data");
        // This throw does not leave the method: the last catch below turns it into an empty text.
        if (!data)
            throw TypeError(QString::fromLatin1("the storage reply has no \"data\""));
        json::requireObject(*data, "the storage reply data");
        co_return json::string(*data, "url");
    } catch (const QiniuStorageError& error) {
        co_return imageAddressFromStorageMessage(error.message());
    } catch (...) {
        co_return QString();
    }
}

std::optional<QString> UtilityClient::resolveSavePath(const QString& savePath) const
{
    const auto root = realPath(_dataFolder);
    // A relative savePath is taken from the process's working directory, not from the data folder.
    const auto target = realPath(QFileInfo(savePath).absoluteFilePath());
    // The added slash keeps a sibling out: with the root "/data", "/database/x" does not match,
    // and neither does the root itself. Both sides are resolved, so a data folder reached through
    // a link still matches.
    if (!root || !target || !target->startsWith(*root + u'/'))
        return std::nullopt;
    return target;
}

QCoro::Task<std::optional<DownloadReply>> UtilityClient::download(QString url, QString savePath)
{
    try {
        const auto target = resolveSavePath(savePath);
        if (!target) {
            Logger::info(QStringLiteral("a download outside the data folder was refused"));
            co_return std::nullopt;
        }
        // Comes after the check, so a refused path creates no folders.
        if (!QDir().mkpath(QFileInfo(*target).absolutePath()))
            co_return std::nullopt;
        // Written beside the target and renamed over it when complete, so a
        // failed or cut download leaves the old file as it was.
        QSaveFile file(*target);
        if (!file.open(QIODevice::WriteOnly))
            co_return std::nullopt;
        HttpRequest request{.method = "GET", .url = QUrl(url), .decodeJson = false};
        // If this throws, file is destroyed without a commit and its temporary data is discarded.
        const HttpRawResponse raw = co_await _httpClient.send(std::move(request), &file);
        if (!file.commit())
            co_return std::nullopt;
        co_return DownloadReply{.statusCode = raw.status, .headers = raw.headers};
    } catch (...) {
        co_return std::nullopt;
    }
}
