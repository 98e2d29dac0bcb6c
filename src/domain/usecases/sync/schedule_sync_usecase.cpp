#include "domain/usecases/sync/schedule_sync_usecase.h"

ScheduleSyncUseCase::ScheduleSyncUseCase(SyncReposity& syncs, NotebookReposity& notebooks,
                                         StoryReposity& stories, PageReposity& pages,
                                         ProfileReposity& profiles, Scheduler& scheduler,
                                         ConnectivityCheck isConnected)
    : _syncs(syncs), _notebooks(notebooks), _stories(stories), _pages(pages),
      _profiles(profiles), _scheduler(scheduler), _isConnected(std::move(isConnected))
{
}

ScheduleSyncUseCase::~ScheduleSyncUseCase()
{
    if (_current.task)
        _current.task->cancel();
    if (_current.socket)
        _current.socket->dispose();
}

// The cycle itself comes with the sync engine.
QCoro::Task<DataResponse<SyncTask>> ScheduleSyncUseCase::call(SyncParams)
{
    co_return DataResponse<SyncTask>{.success = false};
}
