#pragma once

#include "domain/reposities/utility_reposity.h"

class ApiDataSource;

class UtilityReposityImpl : public UtilityReposity {
  public:
    explicit UtilityReposityImpl(ApiDataSource& api) : _api(api) {}

    // Success true; the data is the image address, empty when the upload gave none.
    QCoro::Task<DataResponse<QString>> uploadImageQiniu(QString userId, QString file) override;
    // Success true; no data when the download failed.
    QCoro::Task<DataResponse<DownloadReply>> download(QString url, QString savePath) override;

  private:
    ApiDataSource& _api;
};
