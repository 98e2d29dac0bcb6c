// The sync state holder over the real engine (its channel and scheduler
// faked): what it publishes, what it logs and reports, and that a stop
// always reaches the schedule that runs.
#include "app/features/sync/sync_cubit.h"
#include "core/utils/logger.h"
#include "domain/usecases/sync/sync_fixture.h"
#include "support/app/critical_lines.h"

#include <QSignalSpy>
#include <QTest>

using testsupport::pulledReply;
using testsupport::SyncFixture;

namespace {

const QString ann = QStringLiteral("ann");

struct Holder {
    SyncFixture s;
    SyncCubit cubit{s.schedule, s.stop, s.firstSync, s.f.clock};
    QList<SyncState> published;
    QMetaObject::Connection watching =
        QObject::connect(&cubit, &StateHolder::changed, [this] { published << cubit.state(); });
    int reports = 0;

    Holder()
    {
        Logger::setReporter(
            [this](const QString&, const QString&, const std::optional<QString>&) { ++reports; });
    }
    ~Holder() { Logger::setReporter({}); }

    QList<SyncStatus> statuses() const
    {
        QList<SyncStatus> out;
        for (const SyncState& state : published)
            out << state.status;
        return out;
    }
    void scheduleSync(const QString& userId = ann)
    {
        testsupport::waitFor(cubit.scheduleSync(SyncType::autoSync, userId));
    }
    std::shared_ptr<testsupport::FakeSocket> runningSocket() const
    {
        return std::static_pointer_cast<testsupport::FakeSocket>(cubit.running().socket);
    }
};

int syncErrorLines(const testsupport::CriticalLines& lines)
{
    return int(lines.seen().count(QStringLiteral("sync error")));
}

} // namespace

class TestSyncCubit : public QObject {
    Q_OBJECT

  private slots:
    // The engines' first events equal the initial state: nothing is
    // published until the status really changes.
    void initialEventsPublishNothing()
    {
        Holder h;
        QCOMPARE(h.cubit.state().status, SyncStatus::readyToPull);
        QVERIFY(!h.cubit.state().lastSyncTime);
        QVERIFY(h.published.isEmpty());
        QVERIFY(!h.cubit.running().task);
    }

    // A successful start publishes disconnected without a time and keeps
    // the task and socket; the tick that it started publishes first.
    void scheduleSync()
    {
        Holder h;
        h.s.channel.seedCurrent(ann, 100);
        h.scheduleSync();
        QCOMPARE(h.statuses(), (QList<SyncStatus>{SyncStatus::pulling, SyncStatus::disconnected}));
        QCOMPARE(h.published[0].lastSyncTime, h.s.f.clock.now());
        QVERIFY(!h.cubit.state().lastSyncTime);
        QVERIFY(h.cubit.running().task);
        QCOMPARE(h.runningSocket(), h.s.channel.connections.last().socket);

        // A start that leaves the state as it was still keeps its own task:
        // the stop must reach the schedule that runs.
        h.scheduleSync();
        QCOMPARE(h.s.channel.connections.size(), 2);
        QCOMPARE(h.runningSocket(), h.s.channel.connections.last().socket);
        QVERIFY(!h.runningSocket()->disposed);

        testsupport::waitFor(h.cubit.stopScheduleSync());
        QCOMPARE(h.cubit.state().status, SyncStatus::stopped);
        QCOMPARE(h.s.scheduler.active(), 0);
        QVERIFY(h.s.channel.connections.last().socket->disposed);
        QVERIFY(!h.cubit.running().task);
        const qsizetype pulls = h.s.channel.pulls.size();
        h.s.scheduler.tick(3);
        for (const auto& job : h.s.scheduler.jobs) {
            auto step = job->onTick;
            step();
        }
        QCOMPARE(h.s.channel.pulls.size(), pulls);

        // Starting again after the stop carries on.
        h.scheduleSync();
        QCOMPARE(h.s.scheduler.active(), 1);
        QCOMPARE(h.cubit.state().status, SyncStatus::disconnected);
    }

    // A failed start publishes error; for a user without a current log the
    // engine's firstSyncRequired comes first.
    void scheduleSyncFails()
    {
        Holder h;
        h.scheduleSync(QString());
        QCOMPARE(h.statuses(), QList<SyncStatus>{SyncStatus::error});
        QVERIFY(!h.cubit.running().task);

        Holder required;
        required.scheduleSync();
        QCOMPARE(required.statuses(),
                 (QList<SyncStatus>{SyncStatus::firstSyncRequired, SyncStatus::error}));
    }

    // Two events of one status publish one state, whose time stays that of
    // the first; every error event is logged, and connection errors are
    // reported once per outage, until the account has answered again.
    void eventsAndErrors()
    {
        Holder h;
        testsupport::CriticalLines lines;
        h.s.channel.seedCurrent(ann, 100);
        h.s.online = false;
        h.scheduleSync();
        const DateTime firstError = h.s.f.clock.now();
        auto& socket = *h.runningSocket();
        socket.connectError(QStringLiteral("websocket error"));
        h.s.f.clock.advanceMs(5000);
        socket.connectError(QStringLiteral("websocket error"));
        socket.connectTimeout();
        QCOMPARE(h.statuses(), (QList<SyncStatus>{SyncStatus::disconnected, SyncStatus::error}));
        QCOMPARE(h.cubit.state().lastSyncTime, firstError);
        QCOMPARE(syncErrorLines(lines), 3);
        QCOMPARE(h.reports, 1);

        // Online again: the cycle reaches the account, then a new outage.
        h.s.online = true;
        h.s.scheduler.tick();
        h.s.channel.pulled(pulledReply(200));
        QCOMPARE(h.cubit.state().status, SyncStatus::pushing);
        socket.connectError(QStringLiteral("websocket error"));
        socket.connectError(QStringLiteral("websocket error"));
        QCOMPARE(syncErrorLines(lines), 5);
        QCOMPARE(h.reports, 2);

        // A failed step is reported every time, with its error.
        h.s.channel.pushed(testsupport::malformed<SyncPushedPayload>("not an object"));
        QCOMPARE(h.cubit.state().status, SyncStatus::error);
        QCOMPARE(syncErrorLines(lines), 6);
        QCOMPARE(h.reports, 3);
    }

    // A stop that comes while a start is still connecting wins: the start's
    // schedule is stopped when it arrives, and nothing ticks after.
    void stopWhileStarting()
    {
        Holder h;
        h.s.channel.seedCurrent(ann, 100);
        h.s.channel.connectGate.closed = true;
        QCoro::Task<void> starting = h.cubit.scheduleSync(SyncType::autoSync, ann);
        testsupport::waitFor(h.cubit.stopScheduleSync());
        QCOMPARE(h.cubit.state().status, SyncStatus::stopped);
        h.s.channel.connectGate.open();
        testsupport::waitFor(std::move(starting));
        QCOMPARE(h.s.channel.connections.size(), 1);
        QVERIFY(h.s.channel.connections[0].socket->disposed);
        QCOMPARE(h.s.scheduler.active(), 0);
        QVERIFY(!h.cubit.running().task);
        QCOMPARE(h.cubit.state().status, SyncStatus::stopped);
        const qsizetype pulls = h.s.channel.pulls.size();
        h.s.scheduler.tick(3);
        QCOMPARE(h.s.channel.pulls.size(), pulls);
    }

    // The window's teardown stops the schedule without waiting.
    void dispose()
    {
        Holder h;
        h.s.channel.seedCurrent(ann, 100);
        h.scheduleSync();
        const auto socket = h.runningSocket();
        h.cubit.dispose();
        QCoreApplication::processEvents();
        QCOMPARE(h.s.scheduler.active(), 0);
        QVERIFY(socket->disposed);
        QCOMPARE(h.cubit.state().status, SyncStatus::disconnected);
    }

    // Every first sync of the run publishes its events, the second
    // account's too; pages that a reply changed are announced.
    void firstSyncs()
    {
        Holder h;
        QSignalSpy applied(&h.cubit, &SyncCubit::pagesApplied);
        h.cubit.fistSync(ann);
        QCoreApplication::processEvents();
        QCOMPARE(h.cubit.state().status, SyncStatus::pulling);
        SyncChangeMap download;
        download.pages.created = {
            testsupport::jsonOf(Page{.id = "p", .author = User{.id = ann}, .content = "text"})};
        h.s.channel.pulled(pulledReply(500, download));
        QCOMPARE(h.cubit.state().status, SyncStatus::firstSyncFinished);
        QCOMPARE(applied.size(), 1);
        QCOMPARE(applied[0][0].value<SyncAppliedPages>().pageIds, QStringList{"p"});

        h.cubit.fistSync(QStringLiteral("bob"));
        QCoreApplication::processEvents();
        h.s.channel.pulled(pulledReply(600));
        QCOMPARE(h.statuses(),
                 (QList<SyncStatus>{SyncStatus::pulling, SyncStatus::firstSyncFinished,
                                    SyncStatus::pulling, SyncStatus::firstSyncFinished}));
        QCOMPARE(applied.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSyncCubit)
#include "tst_sync_cubit.moc"
