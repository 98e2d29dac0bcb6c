#include "platform/secrets/name_queue.h"

#include <QMetaObject>

quint64 NameQueue::enter(const QString& name)
{
    return _lanes[name].issued++;
}

void NameQueue::leave(const QString& name)
{
    Lane& lane = _lanes[name];
    ++lane.finished;
    const std::coroutine_handle<> next = lane.waiters.take(lane.finished);
    if (lane.finished == lane.issued)
        _lanes.remove(name);
    if (next) {
        // Queued with this queue as the context: when the queue is gone, so is
        // the call.
        QMetaObject::invokeMethod(
            this, [next] { next.resume(); }, Qt::QueuedConnection);
    }
}
