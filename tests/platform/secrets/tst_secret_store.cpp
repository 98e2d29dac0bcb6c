/*
 * Runs one contract over several secret stores, then tests how a fallback store and a watched
 * store behave while their backend delays or refuses. A GatedStore stands in for the backend: its
 * failWith and holdGates decide whether an operation throws or waits, and openNewestGate lets the
 * latest waiting one go. The wrappers take ownership of that backend or share it, so the tests
 * keep a reference or a shared pointer to steer it and to look at what it stored. Operations are
 * started first and awaited later, and the gates must be opened in between, or a held task would
 * never become ready.
 */
#include "gated_store.h"
#include "platform/secrets/fallback_secret_store.h"
#include "platform/secrets/memory_secret_store.h"
#include "platform/secrets/watched_secret_store.h"
#include "secret_store_contract.h"
#include "support/task_wait.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

using StoreFactory = std::function<std::unique_ptr<SecretStore>()>;

// The entry that most tests here use. It matches the token entry of the lifecycle check run with
// an empty prefix, so contract() goes over the same entry twice.
const QString name = QStringLiteral("accessToken");

// Lets the stand-in's operations through, newest first, until every task has
// finished.
template <typename Tasks> bool settle(GatedStore& backend, const Tasks& tasks)
{
    // Each round opens at most one gate and then looks at the tasks, while qWaitFor runs the event
    // loop between rounds so that resumed operations can go on to their next step. A round that
    // finds no gate does no harm, as the result of openNewestGate is ignored. On a timeout the
    // answer is false.
    return QTest::qWaitFor([&] {
        backend.openNewestGate();
        for (const auto& task : tasks)
            if (!task.isReady())
                return false;
        return true;
    });
}

} // namespace

// Needed to carry the factory in a test table. It stands outside the unnamed namespace because the
// macro specialises a Qt template and has to be used at global scope.
Q_DECLARE_METATYPE(StoreFactory)

class TestSecretStore : public QObject {
    Q_OBJECT

  private slots:
    // The rows hold factories and not stores: the table is filled before the first row runs, and
    // each row must start with an empty store of its own.
    void contract_data()
    {
        QTest::addColumn<StoreFactory>("make");
        QTest::newRow("memory") << StoreFactory(
            [] { return std::make_unique<MemorySecretStore>(); });
        QTest::newRow("fallback over a working store") << StoreFactory(
            [] { return std::make_unique<FallbackSecretStore>(std::make_unique<GatedStore>()); });
        // The refusal is set before the fallback gets the backend, so the very first operation
        // meets it and the whole contract has to be kept from memory.
        QTest::newRow("fallback without a store") << StoreFactory([] {
            auto backend = std::make_unique<GatedStore>();
            backend->failWith = SecretStoreError::Kind::Unavailable;
            return std::make_unique<FallbackSecretStore>(std::move(backend));
        });
        QTest::newRow("watched") << StoreFactory([] {
            return std::make_unique<WatchedSecretStore>(std::make_shared<GatedStore>());
        });
    }

    void contract()
    {
        QFETCH(StoreFactory, make);
        auto store = make();
        // A failed QCOMPARE returns only from the helper it stands in. Without the check below,
        // the order test would run on entries that a broken lifecycle left behind.
        secretcontract::checkEntryLifecycle(*store, QString());
        if (QTest::currentTestFailed())
            return;
        secretcontract::checkOrderWithoutAwaiting(*store, name);
    }

    // Each row issues its operations at once and lets the backend finish them
    // newest first; the results must be those of issuing them one by one.
    void operationsKeepTheirOrder_data()
    {
        // An op is "read", "remove" or "write" with its secret after a space. "reads" lists the
        // expected results in the order of the reads, with an empty string where no entry was
        // there.
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("reads");
        // What the backend itself holds at the end, as against "remembered", which is what a last
        // read through the fallback returns. The two differ only when the store goes away.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<bool>("storeGoesAway");

        QTest::newRow("write, read") << QStringList{"write 1", "read"} << QStringList{"1"} << "1"
                                     << "1" << false;
        QTest::newRow("read, write") << QStringList{"read", "write 1"} << QStringList{""} << "1"
                                     << "1" << false;
        QTest::newRow("two quick writes")
            << QStringList{"write 1", "write 2"} << QStringList{} << "2"
            << "2" << false;
        QTest::newRow("two writes, read")
            << QStringList{"write 1", "write 2", "read"} << QStringList{"2"} << "2"
            << "2" << false;
        QTest::newRow("write, remove, read, write")
            << QStringList{"write 1", "remove", "read", "write 3"} << QStringList{""} << "3"
            << "3" << false;
        // The first write is held at its gate when the backend starts to refuse. None of the
        // secrets is stored, so "stored" is empty, yet the read must still give 2 and the fallback
        // must remember 2.
        QTest::newRow("store goes away under waiting writes")
            << QStringList{"write 1", "write 2", "read"} << QStringList{"2"} << ""
            << "2" << true;
    }

    void operationsKeepTheirOrder()
    {
        QFETCH(QStringList, ops);
        QFETCH(QStringList, reads);
        QFETCH(QString, stored);
        QFETCH(QString, remembered);
        QFETCH(bool, storeGoesAway);

        auto owned = std::make_unique<GatedStore>();
        // Taken before the move: the fallback owns the backend from then on, and the reference
        // stays good as long as that store lives.
        GatedStore& backend = *owned;
        backend.holdGates = true;
        FallbackSecretStore store(std::move(owned));

        std::vector<QCoro::Task<QString>> readTasks;
        std::vector<QCoro::Task<void>> otherTasks;
        for (const QString& op : ops) {
            if (op == QLatin1String("read"))
                readTasks.push_back(store.read(name));
            else if (op == QLatin1String("remove"))
                otherTasks.push_back(store.remove(name));
            else
                otherTasks.push_back(store.write(name, op.section(' ', 1)));
        }
        // Set after all operations were issued. The backend looks at failWith only once a gate has
        // opened, so operations already waiting are refused too.
        if (storeGoesAway)
            backend.failWith = SecretStoreError::Kind::Unavailable;

        // Settling the reads also opens gates of writes and removes, as a gate does not tell whose
        // it is. The second call finishes what no read depended on.
        QVERIFY(settle(backend, readTasks));
        QVERIFY(settle(backend, otherTasks));
        QStringList seen;
        for (auto& task : readTasks)
            seen << testsupport::waitFor(std::move(task));
        for (auto& task : otherTasks)
            testsupport::waitFor(std::move(task));

        QCOMPARE(seen, reads);
        QCOMPARE(backend.values.value(name), stored);
        // The last read has nobody to open a gate for it and would hang if gates were still held.
        backend.holdGates = false;
        QCOMPARE(testsupport::waitFor(store.read(name)), remembered);
        QCOMPARE(store.isPersistent(), !storeGoesAway);
    }

    void fallsBackToMemoryWhenThereIsNoStore_data()
    {
        // Whichever operation comes first has to discover the missing store, so each kind gets a
        // row.
        QTest::addColumn<QString>("firstOp");
        QTest::newRow("read") << "read";
        QTest::newRow("write") << "write";
        QTest::newRow("remove") << "remove";
    }

    void fallsBackToMemoryWhenThereIsNoStore()
    {
        QFETCH(QString, firstOp);
        auto owned = std::make_unique<GatedStore>();
        GatedStore& backend = *owned;
        backend.failWith = SecretStoreError::Kind::Unavailable;
        FallbackSecretStore store(std::move(owned));
        QSignalSpy lost(&store, &FallbackSecretStore::persistenceLost);
        // Building the fallback does not test the backend. It counts as persistent until an
        // operation has been refused.
        QVERIFY(store.isPersistent());

        if (firstOp == QLatin1String("read"))
            QCOMPARE(testsupport::waitFor(store.read(name)), QString());
        else if (firstOp == QLatin1String("write"))
            testsupport::waitFor(store.write(name, QStringLiteral("s3cret")));
        else
            testsupport::waitFor(store.remove(name));
        // One refusal gives one signal, and the operation itself still succeeds from the caller's
        // side.
        QCOMPARE(lost.count(), 1);
        QVERIFY(!store.isPersistent());

        testsupport::waitFor(store.write(name, QStringLiteral("s3cret")));
        QCOMPARE(testsupport::waitFor(store.read(name)), QStringLiteral("s3cret"));
        testsupport::waitFor(store.remove(name));
        QCOMPARE(testsupport::waitFor(store.read(name)), QString());

        // Once the user has been told that nothing is remembered, no secret
        // goes to a store that might after all keep it.
        QCOMPARE(backend.calls, 1);
        QCOMPARE(lost.count(), 1);
    }

    void otherFailuresReachTheCallerAndKeepTheStore()
    {
        auto owned = std::make_unique<GatedStore>();
        GatedStore& backend = *owned;
        backend.failWith = SecretStoreError::Kind::Failed;
        FallbackSecretStore store(std::move(owned));
        QSignalSpy lost(&store, &FallbackSecretStore::persistenceLost);

        // Only Unavailable leads to the memory store; Failed has to come through as an exception.
        // Should the write succeed, QFAIL ends the test.
        try {
            testsupport::waitFor(store.write(name, QStringLiteral("s3cret")));
            QFAIL("the write should have failed");
        } catch (const SecretStoreError& error) {
            QCOMPARE(error.kind(), SecretStoreError::Kind::Failed);
            QVERIFY(!error.message().contains(QLatin1String("s3cret")));
        }
        QVERIFY(store.isPersistent());
        QCOMPARE(lost.count(), 0);

        // With the refusal lifted, the same fallback must write to the backend again. Looking in
        // backend.values proves that the secret did not end up in memory.
        backend.failWith.reset();
        testsupport::waitFor(store.write(name, QStringLiteral("s3cret")));
        QCOMPARE(backend.values.value(name), QStringLiteral("s3cret"));
    }

    // A prompt of the system's keyring holds an operation until the user
    // answers it: the count says how many wait, up to their answer or failure.
    void watchedStoreCountsWhatWaitsForAnAnswer()
    {
        auto backend = std::make_shared<GatedStore>();
        backend->holdGates = true;
        WatchedSecretStore store(backend);
        QSignalSpy changes(&store, &WatchedSecretStore::pendingChanged);
        QCOMPARE(store.pending(), 0);

        std::vector<QCoro::Task<void>> tasks;
        tasks.push_back(store.write(name, QStringLiteral("s3cret")));
        tasks.push_back(store.write(QStringLiteral("password"), QStringLiteral("pw")));
        QCOMPARE(store.pending(), 2);
        QCOMPARE(changes.count(), 2);
        // The writes wait at gates 0 and 1, so this opens gate 1, the password's. One operation
        // stays pending, and tasks[0] is the one not ready.
        QVERIFY(backend->openNewestGate());
        QTRY_COMPARE(store.pending(), 1);
        QVERIFY(!tasks[0].isReady());

        // A refusal ends the wait too, and reaches the caller.
        backend->failWith = SecretStoreError::Kind::Failed;
        QVERIFY(backend->openNewestGate());
        QTRY_COMPARE(store.pending(), 0);
        QVERIFY_THROWS_EXCEPTION(SecretStoreError, testsupport::waitFor(std::move(tasks[0])));
        QCOMPARE(changes.last().value(0).toInt(), 0);
    }

    // The keyring may answer after the program let go of the store (a
    // sign-in window closed while its prompt was open): the answer lands
    // without touching the store that is gone.
    void anAnswerAfterTheWatchedStoreWentIsHarmless()
    {
        // Shared with the store, so the backend and its waiting operation live on when the store
        // is reset below.
        auto backend = std::make_shared<GatedStore>();
        backend->holdGates = true;
        auto store = std::make_unique<WatchedSecretStore>(backend);
        QCoro::Task<void> task = store->write(name, QStringLiteral("s3cret"));
        QCOMPARE(store->pending(), 1);
        store.reset();
        QVERIFY(backend->openNewestGate());
        QTRY_VERIFY(task.isReady());
        QCOMPARE(backend->values.value(name), QStringLiteral("s3cret"));
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secret_store.moc"
