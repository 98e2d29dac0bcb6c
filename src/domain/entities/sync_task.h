#pragma once

#include <QString>

#include <functional>
#include <memory>

// The sync channel's socket, as the domain sees it. Handlers run on the
// event loop; a disposed socket calls none of them again.
class SyncSocket {
  public:
    virtual ~SyncSocket() = default;
    // Disconnects and drops every handler.
    virtual void dispose() = 0;
    // The service refused the connection (`refused`), or it could not be
    // made: nothing answered. The text is fit for a log line: it never holds
    // the token.
    virtual void onConnectError(std::function<void(QString message, bool refused)> handler) = 0;
    virtual void onConnectTimeout(std::function<void()> handler) = 0;
    virtual void onDisconnect(std::function<void(QString reason)> handler) = 0;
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
