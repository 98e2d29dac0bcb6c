#include "data/reposities/utility_reposity_impl.h"

#include "data/datasources/remote/api_data_source.h"

// The awaited values are named first: GCC destroys a value awaited inside a
// braced initializer twice.

QCoro::Task<DataResponse<QString>> UtilityReposityImpl::uploadImageQiniu(QString userId,
                                                                         QString file)
{
    QString address = co_await _api.utility.uploadImageQiniu(userId, file);
    co_return DataResponse<QString>{.success = true, .data = std::move(address)};
}

QCoro::Task<DataResponse<DownloadReply>> UtilityReposityImpl::download(QString url,
                                                                       QString savePath)
{
    std::optional<DownloadReply> reply = co_await _api.utility.download(url, savePath);
    co_return DataResponse<DownloadReply>{.success = true, .data = std::move(reply)};
}
