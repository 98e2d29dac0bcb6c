#include "domain/usecases/sync/stop_schedule_sync_usecase.h"

QCoro::Task<DataResponse<NoData>> StopScheduleSyncUseCase::call(SyncParams params)
{
    if (params.task)
        params.task->cancel();
    if (params.socket)
        params.socket->dispose();
    // The log is not marked stopped, which no tick would ever move on from:
    // it stays where it stood, and a busy one, whose replies went with the
    // socket, is ready to pull again when the schedule starts.
    if (params.userId.isEmpty())
        co_return DataResponse<NoData>{.success = true};
    const DataResponse<SyncLog> last = co_await _syncs.getLastByUser(params.userId);
    if (last.data &&
        (last.data->status == SyncStatus::pulling || last.data->status == SyncStatus::readyToPush ||
         last.data->status == SyncStatus::pushing)) {
        SyncLog ready = *last.data;
        ready.status = SyncStatus::readyToPull;
        co_await _syncs.update(ready);
    }
    co_return DataResponse<NoData>{.success = true};
}
