// The sync log store over a fresh database with a fixed clock.
#include "core/object_id.h"
#include "data/datasources/local/local_data_source.h"
#include "data/datasources/local/local_database.h"
#include "data/reposities/sync_reposity_impl.h"
#include "support/log_frames.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString ann = QStringLiteral("5f00000000000000000000aa");
const QString bob = QStringLiteral("5f00000000000000000000bb");

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db = LocalDatabase::open(dir.path());
    LocalDataSource local{*db};
    testsupport::ManualClock clock;
    SyncReposityImpl logs{local, nullptr, clock};

    SyncLog add(const QString& id, const QString& userId, qint64 lastPulledAt, SyncStatus status)
    {
        SyncLog log;
        log.id = id;
        log.user = User{.id = userId};
        log.lastPulledAt = lastPulledAt;
        log.status = status;
        const SyncLog stored = *testsupport::waitFor(logs.create(log)).data;
        clock.advanceMs(1000);
        return stored;
    }
    // The current log of a cycle, ready to pull from 10, with nothing
    // written since.
    SyncLog cycleLog()
    {
        const SyncLog log =
            add(QStringLiteral("5f0000000000000000000001"), ann, 10, SyncStatus::readyToPull);
        frames();
        return log;
    }
    // The pages written since the last look.
    int frames() { return testsupport::framesSinceLastLook(db->path()); }
    // The user's log as a start after a kill finds it: with a store of its
    // own over the same file.
    std::optional<SyncLog> foundAfterAKill(const QString& userId)
    {
        SyncReposityImpl restarted{local, nullptr, clock};
        return testsupport::waitFor(restarted.getLastByUser(userId)).data;
    }
};

} // namespace

class TestSyncReposity : public QObject {
    Q_OBJECT

  private slots:
    void create()
    {
        Store store;
        const SyncLog fresh = store.add(QString(), ann, 0, SyncStatus::readyToPull);
        QVERIFY(ObjectId::isValid(fresh.id));
        QCOMPARE(fresh.created, fresh.updated);
        QCOMPARE(fresh.user->id, ann);
        QCOMPARE(
            store.add(QStringLiteral("5f0000000000000000000001"), ann, 5, SyncStatus::pulling).id,
            QStringLiteral("5f0000000000000000000001"));
    }

    void update()
    {
        Store store;
        SyncLog log =
            store.add(QStringLiteral("5f0000000000000000000001"), ann, 10, SyncStatus::readyToPull);
        log.status = SyncStatus::finished;
        log.message = QStringLiteral("  done \n");
        log.timestamp = 42;
        log.lastPulledAt = 99;      // never changed after create
        log.user = User{.id = bob}; // never changed after create
        log.currentSchemaVersion = QStringLiteral("2");
        QVERIFY(testsupport::waitFor(store.logs.update(log)).success);
        const SyncLog stored = *testsupport::waitFor(store.logs.getLastByUser(ann)).data;
        QCOMPARE(stored.status, SyncStatus::finished);
        QCOMPARE(stored.message, std::optional<QString>(QStringLiteral("done")));
        QCOMPARE(stored.timestamp, std::optional<qint64>(42));
        QCOMPARE(stored.lastPulledAt, 10);
        QCOMPARE(stored.currentSchemaVersion, QStringLiteral("2"));
        QCOMPARE(stored.updated, store.clock.now());
        log.id = QStringLiteral("5f00000000000000000000ff");
        QVERIFY(!testsupport::waitFor(store.logs.update(log)).success);
    }

    void queries_data()
    {
        QTest::addColumn<QList<int>>("lastPulledAts"); // ann's logs, oldest first
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<int>("current"); // index of the current log, -1 none
        QTest::addColumn<bool>("firstSynced");
        QTest::newRow("none") << QList<int>{} << QList<int>{} << -1 << false;
        QTest::newRow("first sync running")
            << QList<int>{0} << QList<int>{int(SyncStatus::pulling)} << -1 << false;
        QTest::newRow("first sync finished")
            << QList<int>{0} << QList<int>{int(SyncStatus::finished)} << -1 << true;
        QTest::newRow("newest that has pulled")
            << QList<int>{0, 5, 7, 0}
            << QList<int>{int(SyncStatus::finished), int(SyncStatus::finished),
                          int(SyncStatus::pulling), int(SyncStatus::error)}
            << 2 << true;
    }
    void queries()
    {
        QFETCH(QList<int>, lastPulledAts);
        QFETCH(QList<int>, statuses);
        QFETCH(int, current);
        QFETCH(bool, firstSynced);
        Store store;
        QStringList ids;
        for (int i = 0; i < lastPulledAts.size(); ++i)
            ids << store.add(QString(), ann, lastPulledAts[i], SyncStatus(statuses[i])).id;
        // Another user's logs never count.
        store.add(QString(), bob, 9, SyncStatus::finished);
        store.add(QString(), bob, 0, SyncStatus::finished);

        const auto last = testsupport::waitFor(store.logs.getLastByUser(ann));
        QVERIFY(last.success);
        QCOMPARE(last.data ? last.data->id : QString(), current < 0 ? QString() : ids[current]);
        QCOMPARE(testsupport::waitFor(store.logs.checkHasFirstSynced(ann)).success, firstSynced);
        QCOMPARE(testsupport::waitFor(store.logs.getListByUser(ann)).data->size(), ids.size());
    }

    // A cycle's steps, as the store's readers see them and as the file keeps
    // them: every step is read back in its order, while the file takes only
    // those a start takes up, one page each. A start after a kill in the
    // middle of a cycle finds the step before the cycle's reply-waiting ones,
    // readyToPull, which is what it sets any of them back to.
    void aCycleWritesOnlyTheStepsAStartTakesUp_data()
    {
        QTest::addColumn<int>("statusValue");
        QTest::addColumn<int>("framesWritten");
        QTest::addColumn<int>("afterRestartValue");
        QTest::newRow("pulling") << int(SyncStatus::pulling) << 0 << int(SyncStatus::readyToPull);
        QTest::newRow("readyToPush")
            << int(SyncStatus::readyToPush) << 0 << int(SyncStatus::readyToPull);
        QTest::newRow("pushing") << int(SyncStatus::pushing) << 0 << int(SyncStatus::readyToPull);
        QTest::newRow("finished") << int(SyncStatus::finished) << 1 << int(SyncStatus::finished);
        QTest::newRow("error") << int(SyncStatus::error) << 1 << int(SyncStatus::error);
    }
    void aCycleWritesOnlyTheStepsAStartTakesUp()
    {
        QFETCH(int, statusValue);
        QFETCH(int, framesWritten);
        QFETCH(int, afterRestartValue);
        Store store;
        SyncLog log = store.cycleLog();
        // The steps before it in the cycle, then it.
        for (const SyncStatus step : {SyncStatus::pulling, SyncStatus::readyToPush,
                                      SyncStatus::pushing, SyncStatus::finished}) {
            if (int(step) >= statusValue)
                break;
            log.status = step;
            QVERIFY(testsupport::waitFor(store.logs.update(log)).success);
        }
        store.frames();
        log.status = SyncStatus(statusValue);
        log.timestamp = 50;
        QVERIFY(testsupport::waitFor(store.logs.update(log)).success);
        QCOMPARE(store.frames(), framesWritten);
        const SyncLog read = *testsupport::waitFor(store.logs.getLastByUser(ann)).data;
        QCOMPARE(read.status, SyncStatus(statusValue));
        QCOMPARE(read.timestamp, std::optional<qint64>(50));
        QCOMPARE(testsupport::waitFor(store.logs.getListByUser(ann)).data->first().status,
                 SyncStatus(statusValue));

        // Killed now.
        QCOMPARE(store.foundAfterAKill(ann)->status, SyncStatus(afterRestartValue));
    }

    // The next cycle's log after a finished one. After a cycle at rest it
    // takes the finished log's place off the disk, and a start finds the
    // step the file kept; after a cycle that was written, or when the time
    // goes back (the file must never hold a later one than the account
    // gave last), it is written, and a start finds it.
    void theNextLogAfterAFinishedOne_data()
    {
        QTest::addColumn<bool>("atRest");
        QTest::addColumn<int>("nextPulledAt");
        QTest::addColumn<bool>("written");
        QTest::newRow("after a cycle at rest") << true << 50 << false;
        QTest::newRow("after a cycle that was written") << false << 50 << true;
        QTest::newRow("after a cycle at rest, the time going back") << true << 5 << true;
    }
    void theNextLogAfterAFinishedOne()
    {
        QFETCH(bool, atRest);
        QFETCH(int, nextPulledAt);
        QFETCH(bool, written);
        Store store;
        SyncLog log = store.cycleLog();
        log.status = SyncStatus::finished;
        log.timestamp = nextPulledAt;
        QVERIFY(testsupport::waitFor(atRest ? store.logs.finishAtRest(log) : store.logs.update(log))
                    .success);
        QCOMPARE(testsupport::waitFor(store.logs.getLastByUser(ann)).data->status,
                 SyncStatus::finished);
        store.frames();

        SyncLog next;
        next.user = User{.id = ann};
        next.lastPulledAt = nextPulledAt;
        next.timestamp = 0;
        const SyncLog opened = *testsupport::waitFor(store.logs.openNext(log, next)).data;
        QCOMPARE(opened.status, SyncStatus::readyToPull);
        QCOMPARE(opened.lastPulledAt, nextPulledAt);
        QCOMPARE(opened.created, store.clock.now());
        const QList<SyncLog> logs = *testsupport::waitFor(store.logs.getListByUser(ann)).data;
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs.first(), opened);
        QCOMPARE(*testsupport::waitFor(store.logs.getLastByUser(ann)).data, opened);
        QCOMPARE(store.frames() > 0, written);

        // Killed now.
        const std::optional<SyncLog> found = store.foundAfterAKill(ann);
        QCOMPARE(found->status, SyncStatus::readyToPull);
        QCOMPARE(found->lastPulledAt, written ? nextPulledAt : 10);
    }

    // Cycles at rest one after another stay off the disk while the readers
    // see each; the first step written after them (a failure, the finished
    // step of a cycle that moved items) writes the log as the readers saw
    // it, in one page.
    void cyclesAtRestThenAWrittenStep()
    {
        Store store;
        SyncLog log = store.cycleLog();
        qint64 at = 10;
        for (int cycle = 0; cycle < 3; ++cycle) {
            for (const SyncStatus step :
                 {SyncStatus::pulling, SyncStatus::readyToPush, SyncStatus::pushing}) {
                log.status = step;
                log.timestamp = at + 5;
                QVERIFY(testsupport::waitFor(store.logs.update(log)).success);
            }
            log.status = SyncStatus::finished;
            QVERIFY(testsupport::waitFor(store.logs.finishAtRest(log)).success);
            at += 5;
            SyncLog next;
            next.user = User{.id = ann};
            next.lastPulledAt = at;
            next.timestamp = 0;
            log = *testsupport::waitFor(store.logs.openNext(log, next)).data;
            const SyncLog read = *testsupport::waitFor(store.logs.getLastByUser(ann)).data;
            QCOMPARE(read.lastPulledAt, at);
            QCOMPARE(read.status, SyncStatus::readyToPull);
            store.clock.advanceMs(1000);
        }
        QCOMPARE(store.frames(), 0);
        QCOMPARE(store.foundAfterAKill(ann)->lastPulledAt, 10);

        log.status = SyncStatus::error;
        log.message = QStringLiteral("pull error");
        QVERIFY(testsupport::waitFor(store.logs.update(log)).success);
        QCOMPARE(store.frames(), 1);
        const SyncLog seen = *testsupport::waitFor(store.logs.getLastByUser(ann)).data;
        QCOMPARE(seen.lastPulledAt, at);
        QCOMPARE(store.foundAfterAKill(ann), seen);
    }

    // A finished first sync is told by the store as its readers see it.
    void theFirstSyncIsToldAsTheStepsAreKnown()
    {
        Store store;
        SyncLog first = store.add(QString(), ann, 0, SyncStatus::readyToPull);
        first.status = SyncStatus::pulling;
        QVERIFY(testsupport::waitFor(store.logs.update(first)).success);
        QVERIFY(!testsupport::waitFor(store.logs.checkHasFirstSynced(ann)).success);
        first.status = SyncStatus::finished;
        QVERIFY(testsupport::waitFor(store.logs.update(first)).success);
        QVERIFY(testsupport::waitFor(store.logs.checkHasFirstSynced(ann)).success);
    }

    void deletes()
    {
        Store store;
        const QString a = store.add(QString(), ann, 1, SyncStatus::finished).id;
        const QString b = store.add(QString(), ann, 2, SyncStatus::finished).id;
        const QString c = store.add(QString(), ann, 3, SyncStatus::finished).id;
        QVERIFY(testsupport::waitFor(store.logs.delete_(a)).success);
        QVERIFY(!testsupport::waitFor(store.logs.delete_(a)).success);
        // One of the two is gone already: not all were removed.
        QVERIFY(!testsupport::waitFor(store.logs.deleteAll({a, b})).success);
        QVERIFY(testsupport::waitFor(store.logs.deleteAll({c})).success);
        QVERIFY(testsupport::waitFor(store.logs.getListByUser(ann)).data->isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSyncReposity)
#include "tst_sync_reposity.moc"
