#include "platform/secrets/name_queue.h"

#include <QCoroSignal>

quint64 NameQueue::enter(const QString& name)
{
    return _lanes[name].issued++;
}

QCoro::Task<void> NameQueue::waitTurn(QString name, quint64 ticket)
{
    // The state is checked again after every wake-up, so a wake-up meant for
    // another name or another ticket does no harm.
    while (_lanes.value(name).finished != ticket)
        co_await qCoro(this, &NameQueue::advanced);
}

void NameQueue::leave(const QString& name)
{
    Lane& lane = _lanes[name];
    ++lane.finished;
    if (lane.finished == lane.issued)
        _lanes.remove(name);
    emit advanced();
}
