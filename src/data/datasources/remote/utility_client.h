#pragma once

#include "core/app_settings.h"
#include "data/datasources/remote/qiniu_uploader.h"
#include "data/models/json_reader.h"
#include "domain/reposities/utility_reposity.h"
#include "platform/http/http_client.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QString>

#include <optional>

// Upload tokens, the image upload to cloud storage and file downloads. The
// two public operations never fail; a transport failure on the way has been
// reported by the hooks.
class UtilityClient {
  public:
    // The settings give the web API, the storage upload host and the image
    // host. The data folder bounds downloads; empty takes the application's.
    UtilityClient(HttpClient& httpClient, const AppSettings& settings, QString dataFolder = {});

    // The token reply's "data" when its "success" is true, else an empty map.
    QCoro::Task<Json> _qiniuUploadToken(QString userId, qint64 fileSize);
    // The public address of the uploaded image, or an empty text.
    QCoro::Task<QString> uploadImageQiniu(QString userId, QString file);
    // Writes the body of a successful reply to savePath through a temporary
    // file that replaces the target only once complete. A path outside the
    // data folder (after resolving ".." and symbolic links) is refused.
    QCoro::Task<std::optional<DownloadReply>> download(QString url, QString savePath);

    // The image address that a storage refusal quoting the object key names.
    QString imageAddressFromStorageMessage(const QString& message) const;
    // The path that a download to savePath writes, or none when it lies
    // outside the data folder.
    std::optional<QString> resolveSavePath(const QString& savePath) const;

  private:
    HttpClient& _httpClient;
    QString _baseUrl;
    QString _imageHost;
    QRegularExpression _keyPattern;
    QString _dataFolder;
    QiniuUploader _uploader;
};
