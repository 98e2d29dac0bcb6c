#pragma once

#include "data/models/json_reader.h"
#include "platform/http/http_client.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>
#include <utility>

class QNetworkAccessManager;

// A refusal of the storage service. `message` is its failure reply's text, or
// the transport's reason when no reply came; it is searched for the object
// key, never logged, since a reply may echo the upload token.
class QiniuStorageError : public std::runtime_error {
  public:
    QiniuStorageError(int status, QString message);
    int status() const { return _status; }
    QString message() const { return _message; }

  private:
    int _status;
    QString _message;
};

// The form upload of Qiniu cloud object storage (one multipart POST with the
// upload token, custom variables "x:..." and the file; no object key, so the
// storage names the object). It has a connection of its own: the web API's
// hooks, bearer and cookies have no business with the storage host. It keeps
// the web API client's limits all the same: an upload that makes no progress
// for the stall time, and a reply past the cap, fail as a connection failure
// (a QiniuStorageError with status 0).
class QiniuUploader {
  public:
    explicit QiniuUploader(QString uploadHost, HttpClientOptions limits = {});
    ~QiniuUploader();

    // The storage reply body. A refusal is a QiniuStorageError; a file that
    // cannot be read or a reply that is not a JSON object, a std::runtime_error.
    QCoro::Task<Json> put(QString filePath, QString token,
                          QList<std::pair<QString, QString>> customVars);

  private:
    QString _uploadHost;
    HttpClientOptions _limits;
    std::unique_ptr<QNetworkAccessManager> _network;
};
