#include "domain/usecases/sync/stop_schedule_sync_usecase.h"

QCoro::Task<DataResponse<NoData>> StopScheduleSyncUseCase::call(SyncParams params)
{
    if (params.task)
        params.task->cancel();
    if (params.socket)
        params.socket->dispose();
    co_return DataResponse<NoData>{.success = true};
}
