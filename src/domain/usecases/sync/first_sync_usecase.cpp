#include "domain/usecases/sync/first_sync_usecase.h"

FirstSyncUseCase::FirstSyncUseCase(NotebookReposity& notebooks, StoryReposity& stories,
                                   PageReposity& pages, SyncReposity& syncs,
                                   ProfileReposity& profiles)
    : _notebooks(notebooks), _stories(stories), _pages(pages), _syncs(syncs), _profiles(profiles)
{
}

FirstSyncUseCase::~FirstSyncUseCase()
{
    if (_socket)
        _socket->dispose();
}

// The download itself comes with the sync engine.
QCoro::Task<DataResponse<NoData>> FirstSyncUseCase::call(SyncParams)
{
    co_return DataResponse<NoData>{.success = false};
}
