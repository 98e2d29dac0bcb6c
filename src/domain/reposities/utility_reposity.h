#pragma once

#include "domain/core/data_response.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <utility>

// What a finished download answered: its status and headers (the body is in
// the file).
struct DownloadReply {
    int statusCode = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;

    bool operator==(const DownloadReply&) const = default;
};

// The image upload to cloud storage and file downloads. Neither fails: a
// failed upload gives an empty address, a failed download no reply.
class UtilityReposity {
  public:
    virtual ~UtilityReposity() = default;
    virtual QCoro::Task<DataResponse<QString>> uploadImageQiniu(QString userId, QString file) = 0;
    virtual QCoro::Task<DataResponse<DownloadReply>> download(QString url, QString savePath) = 0;
};
