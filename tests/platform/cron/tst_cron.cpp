// The cron layer: reading six-field expressions, the next matching second,
// and the scheduler's ticks on a clock and timers that the test moves.
#include "data/scheduler/cron_scheduler_impl.h"
#include "domain/core/errors.h"
#include "platform/cron/cron_expression.h"
#include "platform/cron/cron_scheduler.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <ctime>

namespace {

QDateTime utc(const QString& text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    t.setTimeSpec(Qt::UTC);
    return t;
}

// The clock and the timers of the scheduler under test: the test sets the
// time and fires the armed timer itself.
struct ManualTime {
    QDateTime now = utc("2026-03-01T10:00:00.000");
    struct Armed {
        qint64 milliseconds = -1;
        std::function<void()> onTimeout;
        bool active = false;
    };
    std::vector<std::shared_ptr<Armed>> timers;

    class Timer final : public CronTimer {
      public:
        explicit Timer(std::shared_ptr<Armed> armed) : _armed(std::move(armed)) {}
        void start(qint64 ms, std::function<void()> onTimeout) override
        {
            _armed->milliseconds = ms;
            _armed->onTimeout = std::move(onTimeout);
            _armed->active = true;
        }
        void stop() override { _armed->active = false; }

      private:
        std::shared_ptr<Armed> _armed;
    };

    CronScheduler scheduler()
    {
        return CronScheduler([this] { return now; },
                             [this] {
                                 timers.push_back(std::make_shared<Armed>());
                                 return std::unique_ptr<CronTimer>(new Timer(timers.back()));
                             });
    }

    // Moves the clock to `at` and fires the timer, as the event loop would
    // when it runs late or early.
    void fireAt(const QString& at, size_t timer = 0)
    {
        now = utc(at);
        auto armed = timers.at(timer);
        QVERIFY(armed->active);
        armed->active = false;
        auto fire = armed->onTimeout;
        fire();
    }
};

// A wall clock that the test sets and timers that run on their own time, as
// the event loop's do: setting the clock or the zone moves no timer's
// deadline. The clock reads local time, as the system clock does.
struct RunningTime {
    qint64 elapsed = 0; // the timers' own time, in milliseconds
    qint64 startsAt = 0;
    qint64 shift = 0; // what the test set the wall clock by
    struct Armed {
        qint64 due = 0;
        std::function<void()> onTimeout;
        bool active = false;
    };
    std::vector<std::shared_ptr<Armed>> timers;

    explicit RunningTime(const QString& at)
        : startsAt(QDateTime::fromString(at, Qt::ISODateWithMs).toMSecsSinceEpoch())
    {
    }

    QDateTime now() const
    {
        return QDateTime::fromMSecsSinceEpoch(startsAt + elapsed + shift, Qt::LocalTime);
    }

    class Timer final : public CronTimer {
      public:
        Timer(RunningTime& time, std::shared_ptr<Armed> armed)
            : _time(time), _armed(std::move(armed))
        {
        }
        void start(qint64 ms, std::function<void()> onTimeout) override
        {
            _armed->due = _time.elapsed + ms;
            _armed->onTimeout = std::move(onTimeout);
            _armed->active = true;
        }
        void stop() override { _armed->active = false; }

      private:
        RunningTime& _time;
        std::shared_ptr<Armed> _armed;
    };

    CronScheduler scheduler()
    {
        return CronScheduler([this] { return now(); },
                             [this] {
                                 timers.push_back(std::make_shared<Armed>());
                                 return std::unique_ptr<CronTimer>(new Timer(*this, timers.back()));
                             });
    }

    // Runs the timers for `ms` of their own time, each when it is due; the
    // wall clock goes on with them.
    void run(qint64 ms)
    {
        const qint64 end = elapsed + ms;
        // A timer that re-arms itself for nothing would loop for ever.
        for (int fired = 0; fired < 100'000; ++fired) {
            std::shared_ptr<Armed> next;
            for (const auto& armed : timers)
                if (armed->active && armed->due <= end && (!next || armed->due < next->due))
                    next = armed;
            if (!next)
                break;
            elapsed = std::max(elapsed, next->due);
            next->active = false;
            auto fire = next->onTimeout;
            fire();
        }
        elapsed = end;
    }
};

// The process's time zone, for as long as it lives.
class ZoneForTheTest {
  public:
    ZoneForTheTest() : _before(qgetenv("TZ")) {}
    ~ZoneForTheTest() { set(_before); }
    static void set(const QByteArray& zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

  private:
    QByteArray _before;
};

} // namespace

class TestCron : public QObject {
    Q_OBJECT

  private slots:
    void next_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected"); // empty: nothing matches
        QTest::newRow("every fifth second") << "*/5 * * * * *"
                                            << "2026-03-01T10:00:03.000"
                                            << "2026-03-01T10:00:05.000";
        QTest::newRow("strictly after a match") << "*/5 * * * * *"
                                                << "2026-03-01T10:00:05.000"
                                                << "2026-03-01T10:00:10.000";
        QTest::newRow("a fraction before a match") << "*/5 * * * * *"
                                                   << "2026-03-01T10:00:04.999"
                                                   << "2026-03-01T10:00:05.000";
        QTest::newRow("minute rollover") << "*/5 * * * * *"
                                         << "2026-03-01T10:00:57.250"
                                         << "2026-03-01T10:01:00.000";
        QTest::newRow("hour rollover") << "*/5 * * * * *"
                                       << "2026-03-01T10:59:55.000"
                                       << "2026-03-01T11:00:00.000";
        QTest::newRow("day and month rollover") << "0 0 0 * * *"
                                                << "2026-02-28T23:59:59.000"
                                                << "2026-03-01T00:00:00.000";
        QTest::newRow("year rollover") << "*/5 * * * * *"
                                       << "2026-12-31T23:59:58.000"
                                       << "2027-01-01T00:00:00.000";
        QTest::newRow("number") << "30 * * * * *"
                                << "2026-03-01T10:00:31.000"
                                << "2026-03-01T10:01:30.000";
        QTest::newRow("range") << "10-12 * * * * *"
                               << "2026-03-01T10:00:12.000"
                               << "2026-03-01T10:01:10.000";
        QTest::newRow("range with a step") << "0-30/15 * * * * *"
                                           << "2026-03-01T10:00:16.000"
                                           << "2026-03-01T10:00:30.000";
        QTest::newRow("list") << "1,7,40-41 * * * * *"
                              << "2026-03-01T10:00:07.000"
                              << "2026-03-01T10:00:40.000";
        QTest::newRow("minutes and hours") << "0 15 9-17/4 * * *"
                                           << "2026-03-01T10:00:00.000"
                                           << "2026-03-01T13:15:00.000";
        QTest::newRow("past the last hour of the day") << "0 0 9 * * *"
                                                       << "2026-03-01T10:00:00.000"
                                                       << "2026-03-02T09:00:00.000";
        // 2026-03-01 is a Sunday.
        QTest::newRow("weekday") << "0 0 0 * * 3"
                                 << "2026-03-01T10:00:00.000"
                                 << "2026-03-04T00:00:00.000";
        QTest::newRow("sunday as 7") << "0 0 0 * * 7"
                                     << "2026-03-01T10:00:00.000"
                                     << "2026-03-08T00:00:00.000";
        QTest::newRow("either day field when both are set") << "0 0 0 15 * 3"
                                                            << "2026-03-05T10:00:00.000"
                                                            << "2026-03-11T00:00:00.000";
        QTest::newRow("month") << "0 0 0 1 6 *"
                               << "2026-03-01T10:00:00.000"
                               << "2026-06-01T00:00:00.000";
        QTest::newRow("leap day") << "0 0 0 29 2 *"
                                  << "2026-03-01T10:00:00.000"
                                  << "2028-02-29T00:00:00.000";
        QTest::newRow("never") << "0 0 0 30 2 *"
                               << "2026-03-01T10:00:00.000"
                               << "";
    }
    void next()
    {
        QFETCH(QString, expression);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        const QDateTime next = CronExpression(expression).next(utc(after));
        if (expected.isEmpty()) {
            QVERIFY(!next.isValid());
            return;
        }
        QCOMPARE(next, utc(expected));
        QCOMPARE(next.timeSpec(), Qt::UTC);
    }

    // The fields match the calendar of the given time: local wall-clock
    // seconds for a local time, and a local hour that the clock skips is
    // passed over (the tests run in America/New_York).
    void next_localTime()
    {
        const QDateTime before(QDate(2026, 3, 8), QTime(1, 59, 58), Qt::LocalTime);
        const QDateTime next = CronExpression("*/5 * * * * *").next(before);
        QCOMPARE(next.timeSpec(), Qt::LocalTime);
        QCOMPARE(next.time(), QTime(3, 0, 0));
        QCOMPARE(before.secsTo(next), 2);
        const QDateTime hourly = CronExpression("0 30 2 * * *").next(before);
        QCOMPARE(hourly, QDateTime(QDate(2026, 3, 9), QTime(2, 30), Qt::LocalTime));
    }

    // Across both clock changes of the year (America/New_York, 2026: 02:00
    // EST becomes 03:00 EDT on 8 March, 02:00 EDT becomes 01:00 EST on 1
    // November), from a local time, tick after tick. Times are written with
    // their offset, so that each names one instant.
    void next_acrossClockChanges_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("ticks");
        QTest::newRow("repeated hour, second pass")
            << "*/8 * * * * *"
            << "2026-11-01T01:50:04-05:00"
            << QStringList{"2026-11-01T01:50:08-05:00", "2026-11-01T01:50:16-05:00"};
        QTest::newRow("repeated hour, first pass")
            << "*/8 * * * * *"
            << "2026-11-01T01:50:04-04:00"
            << QStringList{"2026-11-01T01:50:08-04:00", "2026-11-01T01:50:16-04:00"};
        QTest::newRow("into the repeated hour")
            << "*/8 * * * * *"
            << "2026-11-01T01:59:50-04:00"
            << QStringList{"2026-11-01T01:59:56-04:00", "2026-11-01T01:00:00-05:00",
                           "2026-11-01T01:00:08-05:00"};
        QTest::newRow("out of the repeated hour")
            << "*/8 * * * * *"
            << "2026-11-01T01:59:50-05:00"
            << QStringList{"2026-11-01T01:59:56-05:00", "2026-11-01T02:00:00-05:00"};
        QTest::newRow("hourly, autumn")
            << "0 0 * * * *"
            << "2026-11-01T00:30:00-04:00"
            << QStringList{"2026-11-01T01:00:00-04:00", "2026-11-01T01:00:00-05:00",
                           "2026-11-01T02:00:00-05:00"};
        QTest::newRow("daily in the repeated hour")
            << "0 30 1 * * *"
            << "2026-10-31T12:00:00-04:00"
            << QStringList{"2026-11-01T01:30:00-04:00", "2026-11-01T01:30:00-05:00",
                           "2026-11-02T01:30:00-05:00"};
        QTest::newRow("over the skipped hour")
            << "*/8 * * * * *"
            << "2026-03-08T01:59:50-05:00"
            << QStringList{"2026-03-08T01:59:56-05:00", "2026-03-08T03:00:00-04:00",
                           "2026-03-08T03:00:08-04:00"};
        QTest::newRow("hourly, spring")
            << "0 0 * * * *"
            << "2026-03-08T00:30:00-05:00"
            << QStringList{"2026-03-08T01:00:00-05:00", "2026-03-08T03:00:00-04:00",
                           "2026-03-08T04:00:00-04:00"};
        QTest::newRow("daily in the skipped hour")
            << "0 30 2 * * *"
            << "2026-03-07T12:00:00-05:00"
            << QStringList{"2026-03-09T02:30:00-04:00", "2026-03-10T02:30:00-04:00"};
    }
    void next_acrossClockChanges()
    {
        QFETCH(QString, expression);
        QFETCH(QString, after);
        QFETCH(QStringList, ticks);
        const CronExpression cron(expression);
        QDateTime at = QDateTime::fromString(after, Qt::ISODate).toLocalTime();
        QVERIFY(at.isValid());
        for (const QString& tick : ticks) {
            at = cron.next(at);
            QCOMPARE(at.timeSpec(), Qt::LocalTime);
            QCOMPARE(at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODate), tick);
        }
    }

    // Every instant once: across each change the sync's five-second ticks
    // keep five seconds apart, none missed and none repeated.
    void next_evenTicksAcrossClockChanges_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("hours");
        QTest::newRow("spring") << "2026-03-08T00:00:00-05:00" << 3;
        QTest::newRow("autumn") << "2026-11-01T00:00:00-04:00" << 4;
    }
    void next_evenTicksAcrossClockChanges()
    {
        QFETCH(QString, from);
        QFETCH(int, hours);
        const CronExpression cron("*/5 * * * * *");
        const QDateTime start = QDateTime::fromString(from, Qt::ISODate).toLocalTime();
        QDateTime at = start;
        int ticks = 0;
        while (start.secsTo(at) < hours * 3600) {
            const QDateTime next = cron.next(at);
            if (at.secsTo(next) != 5)
                QFAIL(qPrintable(u"%1 after %2"_qs.arg(next.toString(Qt::ISODate),
                                                       at.toString(Qt::ISODate))));
            at = next;
            ++ticks;
        }
        QCOMPARE(ticks, hours * 3600 / 5);
    }

    void badExpressions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("named"); // a word of the error text
        QTest::newRow("five fields") << "*/5 * * * *"
                                     << "six fields";
        QTest::newRow("seven fields") << "0 */5 * * * * *"
                                      << "six fields";
        QTest::newRow("empty") << ""
                               << "six fields";
        QTest::newRow("second out of range") << "60 * * * * *"
                                             << "second";
        QTest::newRow("hour out of range") << "0 0 24 * * *"
                                           << "hour";
        QTest::newRow("day zero") << "0 0 0 0 * *"
                                  << "day of the month";
        QTest::newRow("month 13") << "0 0 0 * 13 *"
                                  << "month";
        QTest::newRow("weekday 8") << "0 0 0 * * 8"
                                   << "day of the week";
        QTest::newRow("step zero") << "*/0 * * * * *"
                                   << "step";
        QTest::newRow("backwards range") << "30-10 * * * * *"
                                         << "backwards";
        QTest::newRow("word") << "five * * * * *"
                              << "not a number";
        QTest::newRow("negative") << "-5 * * * * *"
                                  << "not a number";
        QTest::newRow("empty list item") << "1,,2 * * * * *"
                                         << "empty";
        QTest::newRow("two steps") << "*/5/2 * * * * *"
                                   << "step";
    }
    void badExpressions()
    {
        QFETCH(QString, expression);
        QFETCH(QString, named);
        try {
            CronExpression{expression};
            QFAIL("an unreadable expression was accepted");
        } catch (const CronExpression::FormatError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(named), e.what());
        }
        // The domain's scheduler answers the domain's own error.
        CronSchedulerImpl scheduler;
        QVERIFY_THROWS_EXCEPTION(FormatError, scheduler.schedule(expression, [] {}));
    }

    // Each tick is planned from the previous planned time: a timer that runs
    // late arms the next one for the rest of the period, an early one ticks
    // only when the planned time has come, and ticks missed while the
    // program could not run are not replayed.
    void ticksFollowThePlannedTimes()
    {
        ManualTime time;
        CronScheduler scheduler = time.scheduler();
        QList<QDateTime> ticks;
        auto job = scheduler.schedule("*/5 * * * * *", [&] { ticks << time.now; });
        QCOMPARE(job->planned(), utc("2026-03-01T10:00:05.000"));
        QCOMPARE(time.timers.at(0)->milliseconds, 5000);

        time.fireAt("2026-03-01T10:00:05.700");
        QCOMPARE(ticks.size(), 1);
        QCOMPARE(job->planned(), utc("2026-03-01T10:00:10.000"));
        QCOMPARE(time.timers.at(0)->milliseconds, 4300);

        time.fireAt("2026-03-01T10:00:09.990");
        QCOMPARE(ticks.size(), 1);
        QCOMPARE(job->planned(), utc("2026-03-01T10:00:10.000"));
        QCOMPARE(time.timers.at(0)->milliseconds, 10);

        time.fireAt("2026-03-01T10:00:10.000");
        QCOMPARE(ticks.size(), 2);
        QCOMPARE(time.timers.at(0)->milliseconds, 5000);

        time.fireAt("2026-03-01T10:03:37.000");
        QCOMPARE(ticks.size(), 3);
        QCOMPARE(job->planned(), utc("2026-03-01T10:03:40.000"));
        QCOMPARE(time.timers.at(0)->milliseconds, 3000);
    }

    // The real scheduler on a wall clock that moves under running timers:
    // after the clock is set back or forward, or the zone moves, a minute
    // still owes its twelve ticks at the wall clock's multiples of five
    // seconds, at once and without a burst; across the clock changes of
    // the year (America/New_York) nothing moves and the ticks keep five
    // seconds apart.
    void ticksGoOnAfterTheClockMoves_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<qint64>("shift"); // milliseconds
        QTest::addColumn<QByteArray>("zone");
        constexpr qint64 minute = 60'000;
        const QString march = QStringLiteral("2026-03-01T15:00:02.300-05:00");
        QTest::newRow("set back 3 min") << march << -3 * minute << QByteArray();
        QTest::newRow("set back 3 h") << march << -180 * minute << QByteArray();
        QTest::newRow("set back 2 s") << march << qint64(-2000) << QByteArray();
        QTest::newRow("zone 3 h west") << march << qint64(0) << QByteArray("America/Los_Angeles");
        QTest::newRow("set forward 3 h") << march << 180 * minute << QByteArray();
        QTest::newRow("zone 3 h east") << march << qint64(0) << QByteArray("America/Noronha");
        QTest::newRow("daylight saving starts")
            << "2026-03-08T01:59:40.300-05:00" << qint64(0) << QByteArray();
        QTest::newRow("daylight saving ends")
            << "2026-11-01T01:59:40.300-04:00" << qint64(0) << QByteArray();
    }
    void ticksGoOnAfterTheClockMoves()
    {
        QFETCH(QString, start);
        QFETCH(qint64, shift);
        QFETCH(QByteArray, zone);
        const ZoneForTheTest restoreZone;
        RunningTime time(start);
        CronScheduler scheduler = time.scheduler();
        struct Tick {
            qint64 instant;
            QTime wall;
            qint64 elapsed;
        };
        QList<Tick> ticks;
        auto job = scheduler.schedule("*/5 * * * * *", [&] {
            const QDateTime now = time.now();
            ticks << Tick{now.toMSecsSinceEpoch(), now.time(), time.elapsed};
        });
        time.run(12'000);
        QCOMPARE(ticks.size(), 2);

        time.shift = shift;
        if (!zone.isEmpty())
            ZoneForTheTest::set(zone);
        const qsizetype before = ticks.size();
        const qint64 moved = time.elapsed;
        time.run(60'000);
        const QList<Tick> after = ticks.mid(before);
        QCOMPARE(after.size(), 12);
        for (qsizetype i = 0; i < after.size(); ++i) {
            QVERIFY2(after[i].wall.second() % 5 == 0 && after[i].wall.msec() == 0,
                     qPrintable(after[i].wall.toString(u"HH:mm:ss.zzz"_qs)));
            if (i > 0)
                QCOMPARE(after[i].instant - after[i - 1].instant, 5000);
        }
        // The first one at the clock's next multiple of five after the move.
        QVERIFY(after.first().elapsed - moved <= 5000);
    }

    void cancelStopsTheTicks()
    {
        ManualTime time;
        CronScheduler scheduler = time.scheduler();
        int ticks = 0;
        std::shared_ptr<CronJob> job;
        job = scheduler.schedule("*/5 * * * * *", [&] {
            if (++ticks == 2)
                job->cancel();
        });
        time.fireAt("2026-03-01T10:00:05.000");
        time.fireAt("2026-03-01T10:00:10.000");
        QCOMPARE(ticks, 2);
        QVERIFY(job->isCancelled());
        QVERIFY(!time.timers.at(0)->active);
        QVERIFY(!job->planned().isValid());

        // A step that throws does not end its schedule; dropping the job
        // from inside its own tick ends it.
        int other = 0;
        std::shared_ptr<CronJob> second;
        second = scheduler.schedule("*/5 * * * * *", [&] {
            ++other;
            if (other == 1)
                throw std::runtime_error("a step failed");
            second.reset();
        });
        std::weak_ptr<CronJob> watch = second;
        time.fireAt("2026-03-01T10:00:15.000", 1);
        QVERIFY(time.timers.at(1)->active);
        time.fireAt("2026-03-01T10:00:20.000", 1);
        QCOMPARE(other, 2);
        QVERIFY(watch.expired());
        QVERIFY(!time.timers.at(1)->active);
    }

    // The real timers, on the event loop: a job ticks, and a cancelled one
    // stays silent. Bounded by the spy's wait, not timed.
    void preciseTimers()
    {
        CronSchedulerImpl scheduler;
        QObject ticker;
        int ticks = 0;
        QSignalSpy spy(&ticker, &QObject::objectNameChanged);
        auto job = scheduler.schedule("* * * * * *", [&] {
            ++ticks;
            ticker.setObjectName(QStringLiteral("first %1").arg(ticks));
        });
        QVERIFY(spy.wait(5000));
        job->cancel();
        const int seen = ticks;
        // A second job ticks at the next whole second, when the first one
        // would have ticked too.
        auto next = scheduler.schedule("* * * * * *",
                                       [&] { ticker.setObjectName(QStringLiteral("second")); });
        QVERIFY(spy.wait(5000));
        QCOMPARE(ticker.objectName(), QStringLiteral("second"));
        QCoreApplication::processEvents();
        QCOMPARE(ticks, seen);
    }
};

QTEST_GUILESS_MAIN(TestCron)
#include "tst_cron.moc"
