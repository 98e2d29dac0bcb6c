// The whole sync stack, from the use cases down to the websocket, against
// the stand-in service's sync server: what reaches the account, what comes
// back, and that no reply, however late, repeated, broken or cut, loses a
// word on either of two machines.
#include "domain/usecases/sync/live_sync_stack.h"
#include "domain/usecases/sync/sync_fixture.h"
#include "domain/usecases/sync/sync_steps.h"
#include "support/stand_in_service.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using testsupport::LiveSyncStack;
using testsupport::StandInService;

Q_DECLARE_METATYPE(SyncStatus)

namespace {

const QString demoId = QStringLiteral("5f0c2a1b3d4e5f6a7b8c9");
QString demo(const char* tail)
{
    return demoId + QString::fromLatin1(tail);
}
const QString notebookId = demo("d10");
const QString storyId = demo("d20");
const QString arrivalId = demo("d30");
const QString groupId = demo("d31");
const QString stormId = demo("d32");
const QString morningId = demo("d33");

QJsonObject bodyOf(const QJsonValue& record)
{
    return QJsonDocument::fromJson(record.toObject()[QStringLiteral("body")].toString().toUtf8())
        .object();
}

// The change map a recorded push carried.
QJsonObject changesOf(const QJsonValue& push)
{
    return QJsonDocument::fromJson(bodyOf(push)[QStringLiteral("changes")].toString().toUtf8())
        .object();
}

QStringList pageIds(const QJsonValue& push, const char* key)
{
    QStringList ids;
    const QJsonArray items =
        changesOf(push)[QStringLiteral("pages")].toObject()[QString::fromLatin1(key)].toArray();
    for (const QJsonValue& item : items)
        ids << item.toObject()[QStringLiteral("_id")].toString();
    return ids;
}

QString pushedContent(const QJsonValue& push, const QString& id)
{
    const QJsonObject pages = changesOf(push)[QStringLiteral("pages")].toObject();
    for (const char* key : {"created", "updated"})
        for (const QJsonValue& item : pages[QString::fromLatin1(key)].toArray())
            if (item.toObject()[QStringLiteral("_id")].toString() == id)
                return item.toObject()[QStringLiteral("content")].toString();
    return {};
}

qint64 stampOf(const QJsonValue& record, const char* key)
{
    return bodyOf(record)[QString::fromLatin1(key)].toInteger();
}

// What a power cut leaves of the sync log right after a cycle finished: the
// step that finished it commits without waiting for the disk, so the file
// holds the cycle's log as it began, ready to pull from where it did.
bool takeTheLogBackOneStep(const QString& folder)
{
    const QString name = QStringLiteral("power-cut");
    bool done = false;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        raw.setDatabaseName(QDir(folder).filePath(QString::fromLatin1(LocalDatabase::kFileName)));
        QSqlQuery q(raw);
        done =
            raw.open() &&
            q.exec(QStringLiteral(R"(UPDATE "SyncLog" SET "status" = %1, "timestamp" = 0 )"
                                  R"(WHERE "localKey" = (SELECT MAX("localKey") FROM "SyncLog") )"
                                  R"(AND "status" = %2)")
                       .arg(static_cast<int>(SyncStatus::readyToPull))
                       .arg(static_cast<int>(SyncStatus::finished))) &&
            q.numRowsAffected() == 1;
        q.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}

// The sync test host: one machine in a process of its own, driven line by line.
class HostMachine {
  public:
    HostMachine(const StandInService& service, const QString& folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PENMOOR_API_BASE"), service.apiBase().toString());
        env.insert(QStringLiteral("PENMOOR_SIGNING_KEY"), service.signingKey());
        _process.setProcessEnvironment(env);
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start(QStringLiteral(PENMOOR_SYNC_TEST_HOST), {folder});
    }
    ~HostMachine()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.closeWriteChannel();
            if (!_process.waitForFinished(10000))
                kill();
        }
    }

    bool started() { return _process.waitForStarted(10000); }
    // Started on a new folder, signed in, first synced and a first cycle of
    // the schedule finished.
    bool firstRun()
    {
        return started() && ask("signin") == "ok" && ask("firstsync") == "ok" &&
               ask("start") == "ok" && waitForStatus("finished", 0);
    }
    // Sends a command and answers its reply line (status lines are kept).
    QByteArray ask(const QByteArray& command)
    {
        _process.write(command + '\n');
        const qsizetype replies = _replies.size();
        if (!waitUntil([&] { return _replies.size() > replies; }))
            return {};
        return _replies.last();
    }
    int seen(const QByteArray& status)
    {
        read();
        return int(_statuses.count(status));
    }
    bool waitForStatus(const QByteArray& status, int seenBefore)
    {
        return waitUntil([&] { return _statuses.count(status) > seenBefore; });
    }
    // The stored page: its sync status and text.
    std::pair<QString, QString> page(const QString& id)
    {
        const QList<QByteArray> words = ask("page " + id.toLatin1()).split(' ');
        return {QString::fromLatin1(words.value(1)),
                QString::fromUtf8(QByteArray::fromBase64(words.value(2)))};
    }
    // The stored page's status: 0 live, -1 in the recycle bin.
    int status(const QString& id)
    {
        return ask("page " + id.toLatin1()).split(' ').value(3).toInt();
    }
    bool edit(const QString& id, const QString& text)
    {
        return ask("edit " + id.toLatin1() + ' ' + text.toUtf8().toBase64()) == "ok";
    }
    void kill()
    {
        _process.kill();
        _process.waitForFinished(10000);
    }

  private:
    void read()
    {
        _buffer += _process.readAllStandardOutput();
        qsizetype end;
        while ((end = _buffer.indexOf('\n')) >= 0) {
            const QByteArray line = _buffer.left(end);
            _buffer.remove(0, end + 1);
            if (line.startsWith("status "))
                _statuses << line.mid(7);
            else
                _replies << line;
        }
    }
    template <typename F> bool waitUntil(F done)
    {
        return QTest::qWaitFor(
                   [&] {
                       read();
                       return done() || _process.state() == QProcess::NotRunning;
                   },
                   20000) &&
               done();
    }

    QProcess _process;
    QByteArray _buffer;
    QList<QByteArray> _replies;
    QList<QByteArray> _statuses;
};

} // namespace

class TestSyncAgainstService : public QObject {
    Q_OBJECT

    StandInService _service;
    std::unique_ptr<QTemporaryDir> _dir;
    int _stacks = 0;

    std::unique_ptr<LiveSyncStack> stack()
    {
        return std::make_unique<LiveSyncStack>(
            _dir->path() + QStringLiteral("/machine%1").arg(++_stacks), _service.appSettings());
    }

    QJsonArray sync(const QString& path) const { return _service.requests("sync", path); }
    // The client's events in the order the service took them.
    QStringList sent() const
    {
        QStringList paths;
        for (const QJsonValue& r : _service.requests("sync")) {
            const QJsonObject record = r.toObject();
            const QString path = record["path"].toString();
            if (path == u"pull" || path == u"push")
                paths << path;
        }
        return paths;
    }
    bool waitForRecords(const QString& path, qsizetype count) const
    {
        return QTest::qWaitFor([&] { return sync(path).size() >= count; }, 20000);
    }

    // Signed in as demo, first synced and the schedule's first cycle finished.
    std::unique_ptr<LiveSyncStack> running()
    {
        auto s = stack();
        if (!s->signIn(StandInService::demoUsername(), StandInService::demoPassword()) ||
            !s->runFirstSync() || !s->startSchedule() || !s->waitForStatus(SyncStatus::finished, 0))
            return nullptr;
        return s;
    }

    // From a finished log, ticks the machine into its next pull, whose push
    // then waits behind `network`, as if held back in the network: true
    // once it waits.
    static bool pullAndHoldThePush(LiveSyncStack& s, testsupport::Gate& network)
    {
        network.closed = true;
        s.schedule.setWait([&network](int ms) -> QCoro::Task<void> {
            if (ms == ScheduleSyncUseCase::kStepWaitMs)
                co_await network.pass();
        });
        const int readyToPush = s.seen(SyncStatus::readyToPush);
        s.scheduler.tick(2);
        return s.waitForStatus(SyncStatus::readyToPush, readyToPush) &&
               QTest::qWaitFor([&] { return network.waiting() == 1; }, 20000);
    }
    // Lets the held push go; the engine's waits take no time again.
    static void releaseThePush(LiveSyncStack& s, testsupport::Gate& network)
    {
        network.open();
        s.schedule.setWait([](int) -> QCoro::Task<void> { co_return; });
    }

    // The account's text of a page; empty when it holds no such page.
    QString accountText(const QString& pageId) const
    {
        for (const QJsonValue& value : _service.state().value(QStringLiteral("pages")).toArray())
            if (value.toObject().value(QStringLiteral("_id")).toString() == pageId)
                return value.toObject().value(QStringLiteral("content")).toString();
        return {};
    }

    Page newPage(LiveSyncStack& s, const QString& content)
    {
        Page page;
        page.title = QStringLiteral("A new page");
        page.author = User{.id = s.userId};
        page.story = Story{.id = storyId};
        page.content = content;
        page.syncStatus = SyncItemStatus::created;
        return *testsupport::waitFor(s.pages.create(page)).data;
    }

  private slots:
    void initTestCase()
    {
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _dir = std::make_unique<QTemporaryDir>();
    }
    void init() { QVERIFY(_service.reset()); }

    // The whole account in one pull: every item synced but the pages of
    // type page, which wait to be opened; the first log finished at the
    // reply's time and the next one starting from it.
    void firstSyncOfTheDemoContent()
    {
        auto s = stack();
        QVERIFY(s->signIn(StandInService::demoUsername(), StandInService::demoPassword()));
        QVERIFY(s->runFirstSync());

        const QJsonArray pulls = sync("pull");
        QCOMPARE(pulls.size(), 1);
        QCOMPARE(stampOf(pulls[0], "lastPulledAt"), 0);
        const qint64 stamp = stampOf(sync("pulled")[0], "timestamp");
        QVERIFY(stamp > 0);

        const auto notebook = testsupport::waitFor(s->notebooks.get(notebookId)).data;
        QVERIFY(notebook);
        QCOMPARE(notebook->title, QStringLiteral("Harbour Stories"));
        QCOMPARE(notebook->syncStatus, SyncItemStatus::synced);
        const auto story = testsupport::waitFor(s->stories.get(storyId)).data;
        QVERIFY(story);
        QCOMPARE(story->syncStatus, SyncItemStatus::synced);
        QCOMPARE(s->page(groupId)->type, PageType::group);
        QCOMPARE(s->page(groupId)->syncStatus, SyncItemStatus::synced);
        for (const QString& id : {arrivalId, stormId, morningId}) {
            QCOMPARE(s->page(id)->syncStatus, SyncItemStatus::onDemand);
            QCOMPARE(s->page(id)->content, QString());
        }
        // Opening a page fetches its text.
        QVERIFY(testsupport::waitFor(s->fetchPage.call(stormId)).success);
        QVERIFY(!s->page(stormId)->content.isEmpty());
        QCOMPARE(s->page(stormId)->syncStatus, SyncItemStatus::synced);

        const QList<SyncLog> logs = s->logs();
        QCOMPARE(logs.size(), 2);
        QCOMPARE(logs[0].status, SyncStatus::finished);
        QCOMPARE(logs[0].lastPulledAt, 0);
        QCOMPARE(logs[0].timestamp, stamp);
        QCOMPARE(logs[1].status, SyncStatus::readyToPull);
        QCOMPARE(logs[1].lastPulledAt, stamp);
        QVERIFY(testsupport::waitFor(s->profiles.getProfile()).data->hasFirstSynced);
        QCOMPARE(s->firstSyncEvents.count(SyncStatus::firstSyncFinished), 1);
    }

    // Pull, push, finish: each request carries the time of the reply before.
    void cycleCarriesTheTimestampsOn()
    {
        auto s = running();
        QVERIFY(s);
        const qint64 firstStamp = stampOf(sync("pulled")[0], "timestamp");
        QCOMPARE(sent(), (QStringList{"pull", "pull", "push"}));
        QCOMPARE(stampOf(sync("pull")[1], "lastPulledAt"), firstStamp);
        const qint64 pulledStamp = stampOf(sync("pulled")[1], "timestamp");
        QCOMPARE(stampOf(sync("push")[0], "lastPulledAt"), pulledStamp);
        const qint64 pushedStamp = stampOf(sync("pushed")[0], "timestamp");
        QCOMPARE(s->currentLog()->status, SyncStatus::finished);
        QCOMPARE(s->currentLog()->timestamp, pushedStamp);
        QCOMPARE(s->scheduleEvents, (QList<SyncStatus>{SyncStatus::readyToPull, SyncStatus::pulling,
                                                       SyncStatus::readyToPush, SyncStatus::pushing,
                                                       SyncStatus::finished}));

        QVERIFY(s->cycle());
        QCOMPARE(stampOf(sync("pull")[2], "lastPulledAt"), pushedStamp);
        // The first sync's own log stays; each finished cycle makes way for the next.
        const QList<SyncLog> logs = s->logs();
        QCOMPARE(logs.size(), 2);
        QCOMPARE(logs[0].lastPulledAt, 0);
        QCOMPARE(s->currentLog()->lastPulledAt, pushedStamp);
        QCOMPARE(s->currentLog()->timestamp, stampOf(sync("pushed")[1], "timestamp"));
    }

    // A page written here reaches the account once: acknowledged, it is
    // synced and the next push leaves it out.
    void newPageIsPushedOnce()
    {
        auto s = running();
        QVERIFY(s);
        const Page page = newPage(*s, QStringLiteral("Written on this machine."));
        QVERIFY(s->cycle());
        QCOMPARE(pageIds(sync("push").last(), "created"), QStringList{page.id});
        QCOMPARE(s->page(page.id)->syncStatus, SyncItemStatus::synced);
        QCOMPARE(_service.state()["pages"].toArray().size() > 0, true);

        QVERIFY(s->cycle());
        QCOMPARE(pageIds(sync("push").last(), "created"), QStringList());
        QCOMPARE(pageIds(sync("push").last(), "updated"), QStringList());

        // Another machine finds it with its text.
        auto other = stack();
        QVERIFY(other->signIn(StandInService::demoUsername(), StandInService::demoPassword()));
        QVERIFY(other->runFirstSync());
        QVERIFY(testsupport::waitFor(other->fetchPage.call(page.id)).success);
        QCOMPARE(other->page(page.id)->content, QStringLiteral("Written on this machine."));
    }

    // Text typed while the acknowledgement is on its way is kept, stays
    // changed and goes with the next push; on a long page too, whose later
    // saves are stored as what changed.
    void editDuringTheAcknowledgement_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("short page") << QString();
        QTest::newRow("long page") << QString(40'000, u'w') + u'\n';
    }
    void editDuringTheAcknowledgement()
    {
        QFETCH(QString, before);
        auto s = running();
        QVERIFY(s);
        const QString pushed = before + QStringLiteral("pushed text");
        const QString typed = before + QStringLiteral("pushed text, and more typed since");
        QVERIFY(s->edit(stormId, pushed));
        // The acknowledgement is held until the connection's next reply.
        QVERIFY(_service.switchSyncReply("reorder", {{"event", "pushed"}}));
        const qsizetype pushes = sync("push").size();
        const int finished = s->seen(SyncStatus::finished);
        s->scheduler.tick();
        s->scheduler.tick();
        QVERIFY(waitForRecords("pushed", pushes + 1));
        QCOMPARE(pushedContent(sync("push").last(), stormId), pushed);
        QCOMPARE(s->currentLog()->status, SyncStatus::pushing);

        QVERIFY(s->edit(stormId, typed));
        // A pull of its own lets the held acknowledgement through.
        s->api.sync.pull(0, QStringLiteral("1.0.0"), s->userId);
        QVERIFY(s->waitForStatus(SyncStatus::finished, finished));
        QCOMPARE(s->page(stormId)->content, typed);
        QCOMPARE(s->page(stormId)->syncStatus, SyncItemStatus::updated);

        QVERIFY(s->cycle());
        QCOMPARE(pushedContent(sync("push").last(), stormId), typed);
        QCOMPARE(s->page(stormId)->syncStatus, SyncItemStatus::synced);
    }

    // A change made elsewhere over text not sent yet: the account's text
    // wins and the local one is kept as a version.
    void pullOverUnsentText()
    {
        auto s = running();
        QVERIFY(s);
        QVERIFY(s->edit(morningId, QStringLiteral("typed here, not sent")));
        QVERIFY(!_service
                     .editAsOtherDevice("pages", "update",
                                        {{"_id", morningId}, {"content", "written elsewhere"}})
                     .isEmpty());
        QVERIFY(s->cycle());
        QCOMPARE(s->page(morningId)->content, QStringLiteral("written elsewhere"));
        QVERIFY(s->versionTexts(morningId).contains(QStringLiteral("typed here, not sent")));
    }

    void refusedPushIsPushedAgain()
    {
        auto s = running();
        QVERIFY(s);
        const Page page = newPage(*s, QStringLiteral("refused once"));
        QVERIFY(_service.switchSyncReply("refuse"));
        QVERIFY(s->cycle());
        QCOMPARE(pageIds(sync("push").last(), "created"), QStringList{page.id});
        QCOMPARE(s->page(page.id)->syncStatus, SyncItemStatus::created);

        QVERIFY(s->cycle());
        QCOMPARE(pageIds(sync("push").last(), "created"), QStringList{page.id});
        QCOMPARE(s->page(page.id)->syncStatus, SyncItemStatus::synced);
    }

    // A pull whose reply never comes: five busy ticks free the log, and the
    // same pull goes again.
    void busyTicksThenTheSamePullAgain()
    {
        auto s = running();
        QVERIFY(s);
        s->scheduler.tick(); // the next log
        QVERIFY(_service.switchSyncReply("drop", {{"event", "pulled"}}));
        const qsizetype pulls = sync("pull").size();
        const int finished = s->seen(SyncStatus::finished);
        s->scheduler.tick();
        QVERIFY(waitForRecords("pulled", pulls + 1));
        for (int i = 0; i < ScheduleSyncUseCase::kBusyTickLimit; ++i) {
            QCOMPARE(s->currentLog()->status, SyncStatus::pulling);
            s->scheduler.tick();
        }
        QCOMPARE(s->currentLog()->status, SyncStatus::readyToPull);
        s->scheduler.tick();
        QVERIFY(s->waitForStatus(SyncStatus::finished, finished));
        const QJsonArray all = sync("pull");
        QCOMPARE(all.size(), pulls + 2);
        QCOMPARE(stampOf(all[pulls + 1], "lastPulledAt"), stampOf(all[pulls], "lastPulledAt"));
        QCOMPARE(sent().mid(sent().size() - 3), (QStringList{"pull", "pull", "push"}));
    }

    // A reply held back until after the next one, and an acknowledgement
    // sent twice: one push, one acknowledgement taken.
    void lateAndRepeatedRepliesGiveOnePush()
    {
        auto s = running();
        QVERIFY(s);
        const Page page = newPage(*s, QStringLiteral("pushed once"));
        s->scheduler.tick();
        QVERIFY(_service.switchSyncReply("reorder", {{"event", "pulled"}}));
        QVERIFY(_service.switchSyncReply("duplicate", {{"event", "pushed"}}));
        const qsizetype pulls = sync("pull").size();
        const int finished = s->seen(SyncStatus::finished);
        s->scheduler.tick();
        QVERIFY(waitForRecords("pulled", pulls + 1));
        for (int i = 0; i < ScheduleSyncUseCase::kBusyTickLimit + 1; ++i)
            s->scheduler.tick();
        QVERIFY(s->waitForStatus(SyncStatus::finished, finished));
        // Both replies and both acknowledgements have come once the next
        // cycle has finished.
        QVERIFY(s->cycle());
        QCOMPARE(sent().mid(sent().size() - 5),
                 (QStringList{"pull", "pull", "push", "pull", "push"}));
        QCOMPARE(pageIds(sync("push")[sync("push").size() - 2], "created"), QStringList{page.id});
        QCOMPARE(pageIds(sync("push").last(), "created"), QStringList());
        QCOMPARE(s->page(page.id)->syncStatus, SyncItemStatus::synced);
        QCOMPARE(s->seen(SyncStatus::finished), finished + 2);
    }

    void malformedReplies_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("fails");
        for (const char* shape :
             {"notObject", "missingChanges", "fractionalTimestamp", "createdNotArray"})
            QTest::addRow("pulled %s", shape) << "pulled" << shape << true;
        for (const char* shape :
             {"notObject", "fractionalTimestamp", "createdNotArray", "missingChangesApplied"})
            QTest::addRow("pushed %s", shape) << "pushed" << shape << true;
        QTest::addRow("pulled textTimestamp") << "pulled"
                                              << "textTimestamp" << false;
        QTest::addRow("pushed textTimestamp") << "pushed"
                                              << "textTimestamp" << false;
        QTest::addRow("pulled badItem") << "pulled"
                                        << "badItem" << false;
    }

    // A broken reply leaves the log in error without a word lost; the next
    // ticks carry on. A timestamp in text is read as the number, and one bad
    // item does not hold back the others.
    void malformedReplies()
    {
        QFETCH(QString, event);
        QFETCH(QString, shape);
        QFETCH(bool, fails);
        auto s = running();
        QVERIFY(s);
        const Page page = newPage(*s, QStringLiteral("kept through a broken reply"));
        QVERIFY(!_service
                     .editAsOtherDevice("pages", "create",
                                        {{"_id", demo("e01")},
                                         {"title", "From elsewhere"},
                                         {"story", storyId},
                                         {"content", "made elsewhere"}})
                     .isEmpty());
        const qint64 lastPulledAt = s->currentLog()->timestamp.value_or(0);
        QVERIFY(_service.switchSyncReply("malformed", {{"shape", shape}, {"event", event}}));
        const int errors = s->seen(SyncStatus::error);
        const int finished = s->seen(SyncStatus::finished);
        s->scheduler.tick();
        s->scheduler.tick();
        if (fails) {
            QVERIFY(s->waitForStatus(SyncStatus::error, errors));
            QCOMPARE(s->currentLog()->status, SyncStatus::error);
            QCOMPARE(s->currentLog()->lastPulledAt, lastPulledAt);
            QCOMPARE(s->page(page.id)->content, QStringLiteral("kept through a broken reply"));
            s->scheduler.tick(); // ready again
            QCOMPARE(s->currentLog()->status, SyncStatus::readyToPull);
            s->scheduler.tick();
        }
        QVERIFY(s->waitForStatus(SyncStatus::finished, finished));
        QCOMPARE(s->seen(SyncStatus::error), fails ? errors + 1 : errors);
        if (shape == u"textTimestamp" && event == u"pushed")
            QCOMPARE(s->currentLog()->timestamp, stampOf(sync("pushed").last(), "timestamp"));
        QCOMPARE(s->page(page.id)->syncStatus, SyncItemStatus::synced);
        QVERIFY(s->page(demo("e01")));
        QVERIFY(s->cycle());
        QCOMPARE(s->page(page.id)->syncStatus, SyncItemStatus::synced);
        QCOMPARE(pageIds(sync("push").last(), "created"), QStringList());
    }

    // A first sync whose reply is broken, whose connection is closed before
    // the reply, or whose reply never comes, fails; the next one in the same
    // run stores everything.
    void firstSyncFailsAndIsRetried()
    {
        auto s = stack();
        QVERIFY(s->signIn(StandInService::demoUsername(), StandInService::demoPassword()));
        QVERIFY(
            _service.switchSyncReply("malformed", {{"shape", "notObject"}, {"event", "pulled"}}));
        QVERIFY(!s->runFirstSync());
        QCOMPARE(s->firstSyncEvents.count(SyncStatus::error), 1);
        QVERIFY(!s->page(arrivalId));
        QVERIFY(!testsupport::waitFor(s->profiles.getProfile()).data->hasFirstSynced);

        // The connection closed instead of the reply: a failure too, not a
        // wait for ever.
        QVERIFY(_service.switchSyncReply("cut", {{"event", "pulled"}}));
        QVERIFY(!s->runFirstSync());
        QCOMPARE(s->firstSyncEvents.count(SyncStatus::error), 2);
        QVERIFY(!s->page(arrivalId));

        // The connection kept, its pings answered, the reply never sent: the
        // pull's time-out fails it.
        QVERIFY(_service.switchSyncReply("drop", {{"event", "pulled"}}));
        s->firstSync.setPullTimeout(50);
        QVERIFY(!s->runFirstSync());
        QCOMPARE(s->firstSyncEvents.count(SyncStatus::error), 3);
        QVERIFY(!s->page(arrivalId));
        QCOMPARE(s->logs().size(), 1);
        QCOMPARE(s->logs()[0].message, QStringLiteral("pull timeout"));
        s->firstSync.setPullTimeout(FirstSyncUseCase::kPullTimeoutMs);
        // On a loaded machine the time-out can come before the service read
        // the pull, whose switch would then drop the next one.
        QVERIFY(_service.clearSyncSwitches());

        QVERIFY(s->runFirstSync());
        QVERIFY(s->page(arrivalId));
        QCOMPARE(s->logs().size(), 2);
        QVERIFY(s->startSchedule());
        QVERIFY(s->waitForStatus(SyncStatus::finished, 0));
    }

    // Another account signs in on the same machine in the same run: its
    // first sync is reported on the same stream and stores its own content.
    void secondAccountFirstSyncInTheSameRun()
    {
        QVERIFY(
            _service.control("POST", "accounts", {{"username", "ivy"}, {"password", "ivy-writes"}})
                .ok());
        QVERIFY(!_service
                     .editAsOtherDevice("notebooks", "create",
                                        {{"_id", demo("f01")}, {"title", "Ivy's notebook"}}, "ivy")
                     .isEmpty());
        auto s = stack();
        QVERIFY(s->signIn(StandInService::demoUsername(), StandInService::demoPassword()));
        QVERIFY(s->runFirstSync());
        QVERIFY(s->startSchedule());
        QVERIFY(s->waitForStatus(SyncStatus::finished, 0));
        QVERIFY(s->stopSchedule());
        const QString demoUser = s->userId;

        QVERIFY(s->signIn("ivy", "ivy-writes"));
        QVERIFY(s->userId != demoUser);
        QVERIFY(s->runFirstSync());
        QCOMPARE(s->firstSyncEvents.count(SyncStatus::firstSyncFinished), 2);
        QCOMPARE(testsupport::waitFor(s->notebooks.get(demo("f01"))).data->title,
                 QStringLiteral("Ivy's notebook"));
        QCOMPARE(s->logs().size(), 2);
        QVERIFY(s->startSchedule());
        QVERIFY(s->waitForStatus(SyncStatus::finished, 1));
        QCOMPARE(bodyOf(sync("pull").last())["userId"].toString(), s->userId);
    }

    // After the stop, and a sign-out, the ticks that still come send
    // nothing: the socket is gone.
    void stopAndSignOut()
    {
        auto s = running();
        QVERIFY(s);
        QVERIFY(s->stopSchedule());
        QVERIFY(QTest::qWaitFor([&] { return _service.syncConnections().isEmpty(); }, 20000));
        QCOMPARE(s->scheduler.active(), 0);
        QVERIFY(testsupport::waitFor(s->users.logout()).success);
        const qsizetype pulls = sync("pull").size();
        for (int i = 0; i < 3; ++i)
            s->scheduler.tick();
        s->api.sync.pull(0, QStringLiteral("1.0.0"), s->userId);
        QTest::qWait(0);
        QCOMPARE(sync("pull").size(), pulls);
        QVERIFY(_service.syncConnections().isEmpty());
        QCOMPARE(s->currentLog()->status, SyncStatus::finished);
    }

    // Two machines of one account write different pages and the same page
    // before either syncs: afterwards both hold every text, the page written
    // on both holds the text that reached the account first, and the other
    // text is in the versions of the machine that wrote it. A text written
    // later over the synced one wins on both.
    void twoMachinesOfOneAccount()
    {
        auto a = running();
        QVERIFY(a);
        auto b = running();
        QVERIFY(b);
        QVERIFY(a->edit(stormId, QStringLiteral("the storm, as A wrote it")));
        QVERIFY(b->edit(morningId, QStringLiteral("the morning, as B wrote it")));
        QVERIFY(a->edit(arrivalId, QStringLiteral("arrival by A")));
        QVERIFY(b->edit(arrivalId, QStringLiteral("arrival by B")));

        QVERIFY(a->cycle());
        QVERIFY(b->cycle());
        QVERIFY(a->cycle());
        QVERIFY(b->cycle());

        for (LiveSyncStack* s : {a.get(), b.get()}) {
            QCOMPARE(s->page(stormId)->content, QStringLiteral("the storm, as A wrote it"));
            QCOMPARE(s->page(morningId)->content, QStringLiteral("the morning, as B wrote it"));
            QCOMPARE(s->page(arrivalId)->content, QStringLiteral("arrival by A"));
            for (const QString& id : {stormId, morningId, arrivalId})
                QVERIFY(!syncsteps::isUnsent(s->page(id)->syncStatus));
        }
        QVERIFY(b->versionTexts(arrivalId).contains(QStringLiteral("arrival by B")));

        // Written over on a machine that holds the other's text: the later
        // text wins on both.
        QVERIFY(b->edit(arrivalId, QStringLiteral("arrival by B, over A's")));
        QVERIFY(b->cycle());
        QVERIFY(a->cycle());
        for (LiveSyncStack* s : {a.get(), b.get()})
            QCOMPARE(s->page(arrivalId)->content, QStringLiteral("arrival by B, over A's"));
    }
    void lostUpdate_data()
    {
        QTest::addColumn<bool>("aLast");
        QTest::addColumn<QString>("before");
        const QString longPage = QString(40'000, u'w') + u'\n';
        QTest::newRow("A's push held back, B's first") << true << QString();
        QTest::newRow("B's push held back, A's first") << false << QString();
        QTest::newRow("long page, A's push held back") << true << longPage;
        QTest::newRow("long page, B's push held back") << false << longPage;
    }

    // One synced page written on both machines: the late machine pulls, its
    // push is held back in the network while the early machine's push
    // reaches the account, then it lands and the account takes it over the
    // early text. At its next pull the early machine takes the account's
    // text and keeps its own, which the account no longer holds, as a
    // version: no text vanishes from every machine.
    void lostUpdate()
    {
        QFETCH(bool, aLast);
        QFETCH(QString, before);
        auto a = running();
        QVERIFY(a);
        auto b = running();
        QVERIFY(b);
        LiveSyncStack& late = aLast ? *a : *b;
        LiveSyncStack& early = aLast ? *b : *a;
        const QString lateText = before + QStringLiteral("the storm, as the late machine wrote it");
        const QString earlyText =
            before + QStringLiteral("eight words the early machine typed and sent first");
        // Two saves each: a long page's second is stored as what changed.
        QVERIFY(late.edit(stormId, before + QStringLiteral("the storm")));
        QVERIFY(late.edit(stormId, lateText));
        QVERIFY(early.edit(stormId, before + QStringLiteral("eight words")));
        QVERIFY(early.edit(stormId, earlyText));

        // The late machine's push waits after its pull.
        testsupport::Gate network;
        const int lateFinished = late.seen(SyncStatus::finished);
        QVERIFY(pullAndHoldThePush(late, network));

        QVERIFY(early.cycle());
        QCOMPARE(early.page(stormId)->content, earlyText);
        QCOMPARE(early.page(stormId)->syncStatus, SyncItemStatus::synced);

        const qsizetype pushes = sync("push").size();
        releaseThePush(late, network);
        QVERIFY(waitForRecords("pushed", pushes + 1));
        QCOMPARE(pushedContent(sync("push").last(), stormId), lateText);
        QVERIFY(late.waitForStatus(SyncStatus::finished, lateFinished));

        QVERIFY(early.cycle());
        QCOMPARE(early.page(stormId)->content, lateText);
        QVERIFY(early.versionTexts(stormId).contains(earlyText));
        QVERIFY(late.cycle());
        QCOMPARE(late.page(stormId)->content, lateText);
    }

    void anotherMachinesWordsAfterAPullOverUnsentTextStay_data()
    {
        QTest::addColumn<bool>("beforeThePush");
        QTest::newRow("the other machine writes before this one's push") << true;
        QTest::newRow("the other machine writes after this one's push") << false;
    }

    // A comes back online with words not sent; B's words reached the
    // account first. A's pull takes B's text (A's words go to its History,
    // told) and A's page then holds the account's copy: A's push does not
    // send it back, so B's next words, written in the gap before that push
    // or after it, stay on the account and on B's screen, with nothing of
    // B's moved to B's History.
    void anotherMachinesWordsAfterAPullOverUnsentTextStay()
    {
        QFETCH(bool, beforeThePush);
        auto a = running();
        QVERIFY(a);
        auto b = running();
        QVERIFY(b);
        const QString aText =
            QStringLiteral("A typed these ten words while the ferry was gone 渡船");
        const QString bText = QStringLiteral("B typed eight words, the ferry came back 🛳️");
        const QString bLater =
            bText + QStringLiteral("\nand then B wrote on, the keeper's lamp 灯");
        a->online = false;
        QVERIFY(a->edit(morningId, aText));
        QVERIFY(b->edit(morningId, bText));
        QVERIFY(b->cycle());

        // A is back: its push waits after its pull.
        a->online = true;
        testsupport::Gate network;
        const int aFinished = a->seen(SyncStatus::finished);
        QVERIFY(pullAndHoldThePush(*a, network));
        QCOMPARE(a->page(morningId)->content, bText);
        QVERIFY(a->versionTexts(morningId).contains(aText));
        QCOMPARE(a->page(morningId)->syncStatus, SyncItemStatus::synced);

        const auto bWritesOn = [&] {
            QVERIFY(b->edit(morningId, bLater));
            QVERIFY(b->cycle());
        };
        if (beforeThePush)
            bWritesOn();
        const qsizetype pushes = sync("push").size();
        releaseThePush(*a, network);
        QVERIFY(waitForRecords("pushed", pushes + 1));
        QVERIFY(a->waitForStatus(SyncStatus::finished, aFinished));
        QCOMPARE(pushedContent(sync("push").last(), morningId), QString());
        if (!beforeThePush)
            bWritesOn();

        QVERIFY(a->cycle());
        QVERIFY(b->cycle());
        QVERIFY(a->cycle());
        QCOMPARE(accountText(morningId), bLater);
        for (LiveSyncStack* s : {a.get(), b.get()}) {
            QCOMPARE(s->page(morningId)->content, bLater);
            QCOMPARE(s->page(morningId)->syncStatus, SyncItemStatus::synced);
        }
        const DataResponse<QList<ReplacedPage>> bTold =
            testsupport::waitFor(b->pages.getUntoldReplacements(b->userId));
        QVERIFY(bTold.data && bTold.data->isEmpty());
        const DataResponse<QList<ReplacedPage>> aTold =
            testsupport::waitFor(a->pages.getUntoldReplacements(a->userId));
        QVERIFY(aTold.data && aTold.data->size() == 1);
    }

    // A story deleted from the page tree goes for good with its pages, and
    // pages taken out of the recycle bin go for good before their deletion
    // was pushed: the next cycle still deletes them all on the account, the
    // other machine's tree loses them at its next cycle, and the kept ids go
    // once the account has acknowledged them.
    void deletedForGoodReachesTheAccount()
    {
        auto a = running();
        QVERIFY(a);
        auto b = running();
        QVERIFY(b);
        const Story story =
            *testsupport::waitFor(a->stories.create(Story{.title = QStringLiteral("Doomed"),
                                                          .author = User{.id = a->userId},
                                                          .notebook = Notebook{.id = notebookId}}))
                 .data;
        Page page;
        page.title = QStringLiteral("In the doomed story");
        page.author = User{.id = a->userId};
        page.story = story;
        page.content = QStringLiteral("words of a story deleted later");
        const Page doomed = *testsupport::waitFor(a->pages.create(page)).data;
        QVERIFY(a->cycle());
        QVERIFY(b->cycle());
        QVERIFY(b->page(doomed.id));
        QVERIFY(testsupport::waitFor(b->stories.get(story.id)).data);

        QVERIFY(testsupport::waitFor(a->stories.delete_(story.id, false)).success);
        QVERIFY(testsupport::waitFor(a->pages.delete_(morningId, true)).success);
        const QStringList binned =
            testsupport::waitFor(a->pages.getRestorePageList({.userId = a->userId})).data->binIds;
        QVERIFY(testsupport::waitFor(a->pages.clearRestorePageList(a->userId, binned)).success);
        QVERIFY(!a->page(morningId));
        QVERIFY(a->cycle());

        const QJsonObject changes = _service.state()[QStringLiteral("changes")].toObject();
        for (const QString& key :
             {QStringLiteral("stories/") + story.id, QStringLiteral("pages/") + doomed.id,
              QStringLiteral("pages/") + morningId})
            QVERIFY2(changes[key].toObject()[QStringLiteral("deletedAt")].toInteger() > 0,
                     qPrintable(key));
        QCOMPARE(a->database->removedItems().count(), 0);
        QVERIFY(a->cycle());
        for (const char* collection : {"stories", "pages"})
            QVERIFY(changesOf(sync("push").last())[QString::fromLatin1(collection)]
                        .toObject()[QStringLiteral("deleted")]
                        .toArray()
                        .isEmpty());

        QVERIFY(b->cycle());
        const auto stories = testsupport::waitFor(b->stories.getListByNotebook(notebookId))
                                 .data.value_or(QList<Story>());
        for (const Story& s : stories)
            QVERIFY(s.id != story.id);
        QStringList tree;
        const QList<PageBranch> branches =
            *testsupport::waitFor(b->pages.getTreeByStory({.storyId = storyId})).data;
        for (const PageBranch& branch : branches) {
            tree << branch.page.id;
            for (const Page& child : branch.children)
                tree << child.id;
        }
        QVERIFY(!tree.isEmpty());
        QVERIFY(!tree.contains(morningId));
        QVERIFY(
            testsupport::waitFor(b->pages.getTreeByStory({.storyId = story.id})).data->isEmpty());
    }

    void storyDeletedOnTheOtherMachine_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("nothing unsent on A") << "clean";
        QTest::newRow("A's unsent text, B's deletion on the account first") << "deletion first";
        QTest::newRow("A's text on the account first, then B's deletion") << "text first";
    }

    // B deletes a story from its tree (for good, with its pages) while A
    // holds it. Over the cycles after, each deletion reaches the account
    // once, from B; A sends none back and its recycle bin holds what B's
    // does, but for a page with text A had not sent, which stays in A's bin
    // with its text, and whose restore puts it back on both machines.
    void storyDeletedOnTheOtherMachine()
    {
        QFETCH(QString, order);
        auto a = running();
        QVERIFY(a);
        auto b = running();
        QVERIFY(b);
        const Story story =
            *testsupport::waitFor(a->stories.create(Story{.title = QStringLiteral("Doomed"),
                                                          .author = User{.id = a->userId},
                                                          .notebook = Notebook{.id = notebookId}}))
                 .data;
        Page page;
        page.author = User{.id = a->userId};
        page.story = story;
        page.title = QStringLiteral("Typed on");
        page.content = QStringLiteral("first words");
        const Page typed = *testsupport::waitFor(a->pages.create(page)).data;
        page.title = QStringLiteral("Plain");
        page.content = QStringLiteral("plain words");
        const Page plain = *testsupport::waitFor(a->pages.create(page)).data;
        QVERIFY(a->cycle());
        QVERIFY(b->cycle());
        QVERIFY(b->page(typed.id) && b->page(plain.id));

        const QString moreWords = QStringLiteral("first words and more, typed on A");
        if (order != u"clean")
            QVERIFY(a->edit(typed.id, moreWords));
        if (order == u"text first")
            QVERIFY(a->cycle());
        QVERIFY(testsupport::waitFor(b->stories.delete_(story.id, false)).success);
        QVERIFY(b->cycle());
        for (int i = 0; i < 3; ++i) {
            QVERIFY(a->cycle());
            QVERIFY(b->cycle());
        }

        const auto deletions = [&](const char* collection, const QString& id) {
            int count = 0;
            for (const QJsonValue& push : sync("push"))
                if (changesOf(push)[QString::fromLatin1(collection)]
                        .toObject()[QStringLiteral("deleted")]
                        .toArray()
                        .contains(id))
                    ++count;
            return count;
        };
        QCOMPARE(deletions("stories", story.id), 1);
        QCOMPARE(deletions("pages", typed.id), 1);
        QCOMPARE(deletions("pages", plain.id), 1);
        const QJsonObject changes = _service.state()[QStringLiteral("changes")].toObject();
        QVERIFY(changes[QStringLiteral("stories/") + story.id]
                    .toObject()[QStringLiteral("deletedAt")]
                    .toInteger() > 0);

        const auto bin = [](LiveSyncStack& s) {
            QStringList ids;
            const auto listed =
                testsupport::waitFor(s.pages.getRestorePageList({.userId = s.userId, .limit = 10}));
            for (const Page& p : listed.data->items)
                ids << p.id;
            return ids;
        };
        QCOMPARE(bin(*b), QStringList());
        QVERIFY(!a->page(plain.id));
        QVERIFY(
            testsupport::waitFor(a->pages.getTreeByStory({.storyId = story.id})).data->isEmpty());
        if (order != u"deletion first") {
            QCOMPARE(bin(*a), QStringList());
            QVERIFY(!a->page(typed.id));
            return;
        }
        QCOMPARE(bin(*a), QStringList{typed.id});
        QCOMPARE(a->page(typed.id)->content, moreWords);

        // Taken out of the bin, it is in A's tree again and goes to the
        // account once, with its story.
        const qsizetype pushes = sync("push").size();
        QVERIFY(testsupport::waitFor(a->pages.restore(typed.id)).success);
        QVERIFY(a->cycle());
        QVERIFY(a->cycle());
        QCOMPARE(pushedContent(sync("push").at(pushes), typed.id), moreWords);
        QVERIFY(pushedContent(sync("push").last(), typed.id).isEmpty());
        const QList<PageBranch> tree =
            *testsupport::waitFor(a->pages.getTreeByStory({.storyId = story.id})).data;
        QCOMPARE(tree.size(), 1);
        QCOMPARE(tree.first().page.id, typed.id);
        QCOMPARE(bin(*a), QStringList());
        // B, which deleted them, has them back from the account.
        QVERIFY(b->cycle());
        QVERIFY(testsupport::waitFor(b->stories.get(story.id)).data);
        QCOMPARE(b->page(typed.id)->content, moreWords);
        QCOMPARE(b->page(typed.id)->status, 0);
        QVERIFY(!b->page(plain.id));
    }

    void cutConnection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("instead of the pulled") << "pulled";
        QTest::newRow("instead of the pushed") << "pushed";
        QTest::newRow("between cycles") << "between";
    }

    // The service closes the connection: the cycle it cut short is given
    // up after the busy ticks, and a later tick's pull reaches the account
    // again; nothing typed meanwhile is lost.
    void cutConnection()
    {
        QFETCH(QString, how);
        auto s = running();
        QVERIFY(s);
        const Page page = newPage(*s, QStringLiteral("typed before the cut"));
        s->scheduler.tick(); // the next log
        const auto closed = [&] {
            return QTest::qWaitFor([&] { return _service.syncConnections().isEmpty(); }, 20000);
        };
        const int finished = s->seen(SyncStatus::finished);
        if (how == u"between") {
            QVERIFY(_service.cutSyncConnections() >= 1);
            QVERIFY(closed());
            s->scheduler.tick();
        } else {
            QVERIFY(_service.switchSyncReply("cut", {{"event", how}}));
            s->scheduler.tick();
            QVERIFY(closed());
        }
        for (int i = 0; i < ScheduleSyncUseCase::kBusyTickLimit + 1 &&
                        s->seen(SyncStatus::finished) == finished;
             ++i) {
            s->scheduler.tick();
            QTest::qWait(0);
        }
        QVERIFY(s->waitForStatus(SyncStatus::finished, finished));
        QCOMPARE(s->page(page.id)->syncStatus, SyncItemStatus::synced);
        QVERIFY(s->cycle());
    }

    // The service renews the sign-in over the channel and ends the old one:
    // the cycles go on, the web API takes the new token, and so does the
    // channel when the service closes it afterwards.
    void renewedTokenOverTheChannel()
    {
        auto s = running();
        QVERIFY(s);
        const QString before = testsupport::waitFor(s->api.sync._getToken());
        const QStringList tokens = _service.updateAccessToken(StandInService::demoUsername(), true);
        QCOMPARE(tokens.size(), 1);
        QVERIFY(QTest::qWaitFor(
            [&] { return testsupport::waitFor(s->api.sync._getToken()) == tokens[0]; }, 20000));
        QVERIFY(tokens[0] != before);
        QVERIFY(s->cycle());
        QVERIFY(testsupport::waitFor(s->fetchPage.call(arrivalId)).success);

        QVERIFY(_service.cutSyncConnections() >= 1);
        QVERIFY(QTest::qWaitFor([&] { return _service.syncConnections().isEmpty(); }, 20000));
        const Page page = newPage(*s, QStringLiteral("after the renewal"));
        QVERIFY(s->cycle());
        QCOMPARE(s->page(page.id)->syncStatus, SyncItemStatus::synced);
    }

    void killedMidCycleAndStartedAgain_data()
    {
        QTest::addColumn<bool>("samePage");
        QTest::addColumn<bool>("powerCut");
        QTest::newRow("another page typed, killed before the reply") << false << false;
        QTest::newRow("the same page typed, killed before the reply") << true << false;
        QTest::newRow("the same page typed, power cut after the reply") << true << true;
    }

    // The program stopped after it sent a push, with text typed in between:
    // killed before the acknowledgement came, or the power cut after it was
    // taken, before the step that took it reached the disk (the log is back
    // where the cycle began). Started again on the same folder it loses
    // nothing that was stored; its next pull brings the push back, which is
    // its own and takes nothing typed since (no version, nothing told); and
    // its next cycle brings every text to the account.
    void killedMidCycleAndStartedAgain()
    {
        QFETCH(bool, samePage);
        QFETCH(bool, powerCut);
        const QString folder =
            _dir->path() + QStringLiteral("/killed-%1").arg(QTest::currentDataTag());
        const QString pushedText = QStringLiteral("stored and pushed before the kill 灯塔");
        const QString laterText =
            samePage ? pushedText + QStringLiteral(", then typed on ✍️\nand on")
                     : QStringLiteral("typed after the push, before the kill");
        const QString laterId = samePage ? stormId : morningId;
        {
            HostMachine machine(_service, folder);
            QVERIFY(machine.firstRun());
            QVERIFY(machine.edit(stormId, pushedText));

            // Killed: the acknowledgement never comes, the program is
            // mid-cycle. A power cut: the acknowledgement is taken, but what
            // its step wrote of the log did not reach the disk.
            if (!powerCut)
                QVERIFY(_service.switchSyncReply("drop", {{"event", "pushed"}}));
            const int finished = machine.seen("finished");
            const qsizetype pushes = sync("push").size();
            QCOMPARE(machine.ask("tick"), "ok");
            QCOMPARE(machine.ask("tick"), "ok");
            QVERIFY(waitForRecords("pushed", pushes + 1));
            QCOMPARE(pushedContent(sync("push").last(), stormId), pushedText);
            QVERIFY(machine.edit(laterId, laterText));
            if (powerCut)
                QVERIFY(machine.waitForStatus("finished", finished));
            machine.kill();
        }
        if (powerCut)
            QVERIFY(takeTheLogBackOneStep(folder));
        HostMachine machine(_service, folder);
        QVERIFY(machine.started());
        QCOMPARE(machine.page(laterId).second, laterText);
        QCOMPARE(machine.ask("signin"), "ok");
        QCOMPARE(machine.ask("start"), "ok");
        QVERIFY(machine.waitForStatus("finished", 0));
        QCOMPARE(machine.ask("told"), "told 0");
        QCOMPARE(pushedContent(sync("push").last(), laterId), laterText);
        QCOMPARE(machine.page(laterId), std::make_pair(QStringLiteral("synced"), laterText));
        if (!samePage)
            QCOMPARE(machine.page(stormId), std::make_pair(QStringLiteral("synced"), pushedText));
        QCOMPARE(machine.ask("tick"), "ok");
        QCOMPARE(machine.ask("tick"), "ok");
        QVERIFY(machine.waitForStatus("finished", 1));
        QCOMPARE(machine.page(laterId).second, laterText);

        // The account holds every text.
        auto other = stack();
        QVERIFY(other->signIn(StandInService::demoUsername(), StandInService::demoPassword()));
        QVERIFY(other->runFirstSync());
        QList<std::pair<QString, QString>> texts{{laterId, laterText}};
        if (!samePage)
            texts.append({stormId, pushedText});
        for (const auto& [id, text] : texts) {
            QVERIFY(testsupport::waitFor(other->fetchPage.call(id)).success);
            QCOMPARE(other->page(id)->content, text);
        }
    }

    // A page deleted here, its deletion pushed, the reply never taken, and
    // the page restored meanwhile; the program is killed. After a start the
    // pull brings the deletion back: it is this machine's own, and the
    // restore stays, here and then on the account.
    void aRestoreDuringTheDeletionsPushSurvivesAKill()
    {
        const QString folder = _dir->path() + QStringLiteral("/restored");
        {
            HostMachine machine(_service, folder);
            QVERIFY(machine.firstRun());
            QCOMPARE(machine.ask("delete " + stormId.toLatin1()), "ok");
            QVERIFY(_service.switchSyncReply("drop", {{"event", "pushed"}}));
            const qsizetype pushes = sync("push").size();
            QCOMPARE(machine.ask("tick"), "ok");
            QCOMPARE(machine.ask("tick"), "ok");
            QVERIFY(waitForRecords("pushed", pushes + 1));
            QCOMPARE(machine.ask("restore " + stormId.toLatin1()), "ok");
            QCOMPARE(machine.status(stormId), 0);
            machine.kill();
        }
        HostMachine machine(_service, folder);
        QVERIFY(machine.started());
        QCOMPARE(machine.ask("signin"), "ok");
        QCOMPARE(machine.ask("start"), "ok");
        QVERIFY(machine.waitForStatus("finished", 0));
        QCOMPARE(machine.status(stormId), 0);
        QCOMPARE(machine.ask("tick"), "ok");
        QCOMPARE(machine.ask("tick"), "ok");
        QVERIFY(machine.waitForStatus("finished", 1));
        QCOMPARE(machine.status(stormId), 0);
        QCOMPARE(machine.page(stormId).first, QStringLiteral("synced"));

        auto other = stack();
        QVERIFY(other->signIn(StandInService::demoUsername(), StandInService::demoPassword()));
        QVERIFY(other->runFirstSync());
        QCOMPARE(other->page(stormId)->status, 0);
    }
};

QTEST_GUILESS_MAIN(TestSyncAgainstService)
#include "tst_sync_against_service.moc"
