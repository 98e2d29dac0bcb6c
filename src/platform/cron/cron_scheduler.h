#pragma once

#include "platform/cron/cron_expression.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

// A single-shot timer that the scheduler arms for each planned tick. The real
// one is a precise QTimer; tests hand in one they fire themselves.
class CronTimer {
  public:
    virtual ~CronTimer() = default;
    // Replaces any start that has not fired yet.
    virtual void start(qint64 milliseconds, std::function<void()> onTimeout) = 0;
    virtual void stop() = 0;
};

// One schedule: ticks at every time its expression matches until it is
// cancelled or dropped. Each tick is planned from the previous planned time,
// not from when the timer ran, so that the ticks never drift; ticks missed
// while the program could not run (a suspended machine) are not replayed.
// The timers run on their own time, the plan on the wall clock: when the
// clock is set back, or the zone moves west, the next tick is planned again
// from the clock's reading.
class CronJob : public std::enable_shared_from_this<CronJob> {
  public:
    using Now = std::function<QDateTime()>;

    CronJob(CronExpression expression, std::function<void()> onTick, Now now,
            std::unique_ptr<CronTimer> timer);
    ~CronJob();
    CronJob(const CronJob&) = delete;
    CronJob& operator=(const CronJob&) = delete;

    void cancel();
    bool isCancelled() const { return _cancelled; }
    // When the next tick is due; invalid once cancelled or when the
    // expression matches no time ahead.
    QDateTime planned() const { return _cancelled ? QDateTime() : _planned; }

    // Plans and arms the first tick; the scheduler calls it once.
    void start();

  private:
    // Plans the first matching time after `after`.
    void _plan(const QDateTime& after);
    void _arm();
    void _fire();

    CronExpression _expression;
    std::function<void()> _onTick;
    Now _now;
    std::unique_ptr<CronTimer> _timer;
    QDateTime _planned;
    // The plan's offset from UTC when it was made: a local time reads a
    // later or earlier instant once the zone changes.
    int _plannedOffset = 0;
    bool _cancelled = false;
};

// Runs steps on six-field cron expressions (seconds first), in local time.
// A tick is not awaited: the step starts whatever the previous one does.
class CronScheduler {
  public:
    using TimerFactory = std::function<std::unique_ptr<CronTimer>()>;

    // Empty arguments take the system clock and precise QTimers.
    explicit CronScheduler(CronJob::Now now = {}, TimerFactory timers = {});

    // Throws CronExpression::FormatError for an expression it cannot read.
    std::shared_ptr<CronJob> schedule(const QString& expression, std::function<void()> onTick);

    // A single-shot Qt::PreciseTimer.
    static std::unique_ptr<CronTimer> preciseTimer();

  private:
    CronJob::Now _now;
    TimerFactory _timers;
};
