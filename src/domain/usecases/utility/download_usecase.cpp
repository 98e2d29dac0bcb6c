/*
 * Awaits the repository's download and wraps its whole result, failed or not, in an outer success.
 */
#include "domain/usecases/utility/download_usecase.h"

QCoro::Task<DataResponse<DataResponse<DownloadReply>>> DownloadUseCase::call(DownloadParams params)
{
    DataResponse<DownloadReply> result = co_await _utility.download(params.url, params.savePath);
    co_return DataResponse<DataResponse<DownloadReply>>{.success = true, .data = std::move(result)};
}
