#include "data/reposities/utility_reposity_impl.h"

#include "data/datasources/remote/api_data_source.h"

QCoro::Task<DataResponse<QString>> UtilityReposityImpl::uploadImageQiniu(QString userId,
                                                                         QString file)
{
    co_return DataResponse<QString>{.success = true,
                                    .data = co_await _api.utility.uploadImageQiniu(userId, file)};
}

QCoro::Task<DataResponse<DownloadReply>> UtilityReposityImpl::download(QString url,
                                                                       QString savePath)
{
    co_return DataResponse<DownloadReply>{.success = true,
                                          .data = co_await _api.utility.download(url, savePath)};
}
