#pragma once

#include <memory>

// The sync channel's connected socket, as the domain sees it.
class SyncSocket {
  public:
    virtual ~SyncSocket() = default;
    virtual void dispose() = 0;
};

// A scheduled job that runs a sync step at every tick.
class ScheduledJob {
  public:
    virtual ~ScheduledJob() = default;
    virtual void cancel() = 0;
};

// What starting the scheduled sync hands back.
struct SyncTask {
    std::shared_ptr<SyncSocket> socket;
    std::shared_ptr<ScheduledJob> task;
};
