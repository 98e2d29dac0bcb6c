#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/sync_reposity.h"

// Ends a running schedule: cancels its job, disposes of its socket and marks
// the user's current log. A log is never stored as stopped: the next
// schedule carries on from where it stood.
class StopScheduleSyncUseCase : public UseCase<NoData, SyncParams> {
  public:
    explicit StopScheduleSyncUseCase(SyncReposity& syncs) : _syncs(syncs) {}
    QCoro::Task<DataResponse<NoData>> call(SyncParams params) override;

  private:
    SyncReposity& _syncs;
};
