#include "platform/cron/cron_scheduler.h"

#include "core/utils/logger.h"

#include <QTimer>

#include <algorithm>

namespace {

// A QTimer holds at most an int of milliseconds; a tick further away is
// reached in steps, each of which finds it not due yet and arms again.
constexpr qint64 kLongestArm = 60LL * 60 * 1000;

class PreciseCronTimer final : public CronTimer {
  public:
    PreciseCronTimer() : _timer(new QTimer)
    {
        _timer->setSingleShot(true);
        _timer->setTimerType(Qt::PreciseTimer);
    }
    ~PreciseCronTimer() override
    {
        // The job may be dropped from inside its own tick, that is inside
        // this timer's signal: the timer goes once the signal has returned.
        _timer->stop();
        _timer->disconnect();
        _timer->deleteLater();
    }
    void start(qint64 milliseconds, std::function<void()> onTimeout) override
    {
        _timer->disconnect();
        QObject::connect(_timer, &QTimer::timeout, _timer, std::move(onTimeout));
        _timer->start(static_cast<int>(std::clamp<qint64>(milliseconds, 0, kLongestArm)));
    }
    void stop() override { _timer->stop(); }

  private:
    QTimer* _timer;
};

} // namespace

CronJob::CronJob(CronExpression expression, std::function<void()> onTick, Now now,
                 std::unique_ptr<CronTimer> timer)
    : _expression(std::move(expression)), _onTick(std::move(onTick)), _now(std::move(now)),
      _timer(std::move(timer))
{
}

CronJob::~CronJob()
{
    cancel();
}

void CronJob::cancel()
{
    if (_cancelled)
        return;
    _cancelled = true;
    _timer->stop();
}

void CronJob::start()
{
    _plan(_now());
    _arm();
}

void CronJob::_plan(const QDateTime& after)
{
    _planned = _expression.next(after);
    _plannedOffset = _planned.isValid() ? _planned.offsetFromUtc() : 0;
}

void CronJob::_arm()
{
    if (_cancelled || !_planned.isValid())
        return;
    const qint64 wait = std::min(std::max<qint64>(_now().msecsTo(_planned), 0), kLongestArm);
    _timer->start(wait, [this] { _fire(); });
}

void CronJob::_fire()
{
    if (_cancelled)
        return;
    const QDateTime current = _now();
    // The clock's own next match (a match at this very millisecond is due
    // now) comes before the plan only when the wall clock was set back past
    // the last tick; a plan in local time also moves when the zone's offset
    // changes. Either way the ticks go on from the clock as it reads now,
    // not hours later when it reads the old plan again. A clock set forward
    // needs nothing here: the tick due goes at once, and the next is planned
    // from now, with no burst of the ticks in between.
    const QDateTime fresh = _expression.next(current.addMSecs(-1));
    if (_planned.offsetFromUtc() != _plannedOffset || (fresh.isValid() && fresh < _planned)) {
        _planned = fresh;
        _plannedOffset = fresh.isValid() ? fresh.offsetFromUtc() : 0;
        if (!_planned.isValid())
            return;
    }
    if (current < _planned) {
        // Early, or a long wait reached in steps: not due yet.
        _timer->start(std::min(std::max<qint64>(current.msecsTo(_planned), 1), kLongestArm),
                      [this] { _fire(); });
        return;
    }
    _plan(_planned);
    if (_planned.isValid() && _planned <= current)
        _plan(current);
    _arm();
    // The step may cancel this job or drop the last hold on it.
    const std::shared_ptr<CronJob> keep = weak_from_this().lock();
    try {
        _onTick();
    } catch (...) {
        Logger::error(QStringLiteral("cron tick error"), std::current_exception());
    }
}

CronScheduler::CronScheduler(CronJob::Now now, TimerFactory timers)
    : _now(now ? std::move(now) : CronJob::Now([] { return QDateTime::currentDateTime(); })),
      _timers(timers ? std::move(timers) : TimerFactory(&CronScheduler::preciseTimer))
{
}

std::shared_ptr<CronJob> CronScheduler::schedule(const QString& expression,
                                                 std::function<void()> onTick)
{
    auto job =
        std::make_shared<CronJob>(CronExpression(expression), std::move(onTick), _now, _timers());
    job->start();
    return job;
}

std::unique_ptr<CronTimer> CronScheduler::preciseTimer()
{
    return std::make_unique<PreciseCronTimer>();
}
