// The scheduled sync, the first sync and the stop over the real repositories
// and log store: what they send, what they store, what they report, and that
// no reply, however late, repeated or malformed, loses a word.
#include "domain/usecases/sync/sync_fixture.h"
#include "support/log_frames.h"

#include <QRegularExpression>
#include <QTest>

using testsupport::echoOf;
using testsupport::Gate;
using testsupport::jsonOf;
using testsupport::malformed;
using testsupport::NotebookSeed;
using testsupport::PageSeed;
using testsupport::pulledReply;
using testsupport::pushedReply;
using testsupport::refusedReply;
using testsupport::StorySeed;
using testsupport::SyncFixture;

Q_DECLARE_METATYPE(SyncStatus)

namespace {

const QString ann = QStringLiteral("ann");
const QString bob = QStringLiteral("bob");

using Statuses = QList<SyncStatus>;

Page serverPage(const QString& id, const QString& content, PageType type = PageType::page,
                const QString& author = ann)
{
    return Page{.title = QStringLiteral("Title ") + id,
                .type = type,
                .id = id,
                .author = User{.id = author},
                .story = Story{.id = QStringLiteral("s")},
                .content = content};
}

Page storedPage(SyncFixture& s, const QString& id)
{
    return s.f.page(id)->toEntity();
}

QStringList idsOf(const QList<Page>& pages)
{
    return testsupport::idsOf(pages);
}

// The user types into a stored page, as the writing screen saves it.
void edit(SyncFixture& s, const QString& id, const QString& content)
{
    Page page = storedPage(s, id);
    page.content = content;
    page.syncStatus = SyncItemStatus::updated;
    QVERIFY(testsupport::waitFor(s.f.pages.update(page)).success);
}

QStringList versionTexts(SyncFixture& s, const QString& id)
{
    QStringList out;
    const DataResponse<QList<PageVersion>> versions =
        testsupport::waitFor(s.f.pages.getVersionList(id));
    for (const PageVersion& v : *versions.data)
        out << v.content;
    return out;
}

// What an engine tells its listeners: a new engine in the place of one that
// went, as the next window's is, must hear nothing of the old one's steps.
struct Heard {
    QList<SyncStatus> statuses;
    QList<SyncAppliedPages> applied;

    template <typename Engine> void listenTo(Engine& engine)
    {
        engine.status().listen([this](const SyncEvent& e) { statuses << e.status; });
        auto onApplied = [this](const SyncAppliedPages& p) {
            if (!p.isEmpty())
                applied << p;
        };
        engine.appliedPages().listen(onApplied);
        engine.appliedItems().listen(onApplied);
    }
};

// One whole cycle from a tick that finds the log finished: the next log is
// opened, the next tick pulls, the pull reply makes the engine push.
void nextCycle(SyncFixture& s, qint64 pulledAt)
{
    s.scheduler.tick(2);
    s.channel.pulled(pulledReply(pulledAt));
}

// Where a start after a kill first pulls from: an engine whose log store
// over the same file knows only what the file holds, started and ticked
// once, so that it pulls whichever step the file kept. None unless it
// started and pulled once.
std::optional<qint64> firstPullAfterAKill(SyncFixture& s)
{
    testsupport::FakeChannel restarted{s.f.local, s.f.clock};
    testsupport::FakeScheduler ticks;
    ScheduleSyncUseCase engine{restarted,
                               s.f.notebooks,
                               s.f.stories,
                               s.f.pages,
                               s.profiles,
                               ticks,
                               []() -> QCoro::Task<bool> { co_return true; }};
    const DataResponse<SyncTask> started = testsupport::waitFor(engine.call(
        {.userId = ann, .schemaVersion = QStringLiteral("1.0.0"), .type = SyncType::autoSync}));
    ticks.tick();
    if (!started.success || restarted.pulls.size() != 1)
        return std::nullopt;
    return restarted.pulls[0].lastPulledAt;
}

} // namespace

class TestSyncUseCases : public QObject {
    Q_OBJECT

  private slots:
    // Pull, push and finish, each stored before it is sent, with the server's
    // time stamps carried from reply to request; the finished log makes way
    // for the next.
    void cycle()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(PageSeed{.id = "open", .story = "s", .content = "before"});
        const SyncTask task = s.start(ann);
        QVERIFY(task.socket && task.task);
        QCOMPARE(s.scheduler.jobs.size(), size_t(1));
        QCOMPARE(s.scheduler.jobs[0]->expression, QStringLiteral("*/5 * * * * *"));

        QCOMPARE(s.channel.pulls.size(), 1);
        QCOMPARE(s.channel.pulls[0].lastPulledAt, 100);
        QCOMPARE(s.channel.pulls[0].schemaVersion, QStringLiteral("1.0.0"));
        QCOMPARE(s.channel.pulls[0].userId, ann);
        QCOMPARE(s.channel.pulls[0].storedStatus, SyncStatus::pulling);
        QCOMPARE(s.scheduleStatuses(), (Statuses{SyncStatus::readyToPull, SyncStatus::pulling}));

        s.channel.pulled(pulledReply(200));
        QCOMPARE(s.channel.pushes.size(), 1);
        QCOMPARE(s.channel.pushes[0].lastPulledAt, 200);
        QCOMPARE(s.channel.pushes[0].userId, ann);
        QCOMPARE(s.channel.pushes[0].storedStatus, SyncStatus::pushing);
        QCOMPARE(s.channel.current(ann)->timestamp, 200);

        // Another device's change comes with the acknowledgement.
        SyncChangeMap delta;
        delta.pages.updated = {jsonOf(serverPage("open", "after"))};
        s.channel.pushed(pushedReply(300, SyncChangeMap{}, delta, QStringLiteral("1.0.1")));
        const SyncLog finished = *s.channel.current(ann);
        QCOMPARE(finished.status, SyncStatus::finished);
        QCOMPARE(finished.timestamp, 300);
        QCOMPARE(finished.currentSchemaVersion, QStringLiteral("1.0.1"));
        QCOMPARE(finished.lastSyncedSchemaVersion, QStringLiteral("1.0.0"));
        QCOMPARE(finished.lastPulledAt, 100);
        QCOMPARE(storedPage(s, "open").content, QStringLiteral("after"));
        QCOMPARE(s.applied.size(), 1);
        QCOMPARE(s.applied[0].pageIds, QStringList{"open"});
        QCOMPARE(s.applied[0].keptAsVersion, QStringList());
        QCOMPARE(s.scheduleStatuses(),
                 (Statuses{SyncStatus::readyToPull, SyncStatus::pulling, SyncStatus::readyToPush,
                           SyncStatus::pushing, SyncStatus::finished}));

        s.scheduler.tick();
        const QList<SyncLog> logs = s.channel.logsOf(ann);
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs[0].status, SyncStatus::readyToPull);
        QCOMPARE(logs[0].lastPulledAt, 300);
        QCOMPARE(logs[0].lastSyncedSchemaVersion, QStringLiteral("1.0.1"));
        QCOMPARE(logs[0].currentSchemaVersion, QStringLiteral("1.0.0"));
        QCOMPARE(s.channel.pulls.size(), 1);
        s.scheduler.tick();
        QCOMPARE(s.channel.pulls.size(), 2);
        QCOMPARE(s.channel.pulls[1].lastPulledAt, 300);
    }

    // A window at rest: cycles whose pull brings nothing, whose push carries
    // nothing and whose acknowledgement brings nothing back commit nothing
    // to the store, however the account words its empty answer. Each next
    // pull still asks from the time the cycle before ended with; a start
    // after a kill, which finds only what the file holds, pulls from no
    // later time than the account gave.
    void cyclesAtRestCommitNothing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("empty lists") << QStringLiteral("empty lists");
        QTest::newRow("no lists") << QStringLiteral("no lists");
        QTest::newRow("the push refused") << QStringLiteral("refused");
    }
    void cyclesAtRestCommitNothing()
    {
        QFETCH(QString, answer);
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(PageSeed{.id = "p",
                          .story = "s",
                          .content = QStringLiteral("灯塔守护者\n🌊 the tide, the tide")});
        const QString file = s.f.db->path();
        QVERIFY(testsupport::framesSinceLastLook(file) >= 0);
        s.start(ann);
        qint64 given = 100;
        for (int cycle = 0; cycle < 4; ++cycle) {
            if (cycle > 0)
                s.scheduler.tick(2);
            QCOMPARE(s.channel.pulls.size(), cycle + 1);
            QCOMPARE(s.channel.pulls.last().lastPulledAt, given);
            s.channel.pulled(pulledReply(given + 1));
            QCOMPARE(s.channel.pushes.size(), cycle + 1);
            QCOMPARE(s.channel.pushes.last().lastPulledAt, given + 1);
            QVERIFY(s.channel.pushes.last().pages.isEmpty());
            ++given;
            if (answer == u"refused") {
                s.channel.pushed(refusedReply());
            } else {
                ++given;
                s.channel.pushed(answer == u"no lists"
                                     ? pushedReply(given)
                                     : pushedReply(given, SyncChangeMap{}, SyncChangeMap{}));
            }
            QCOMPARE(s.channel.current(ann)->status, SyncStatus::finished);
            QCOMPARE(s.channel.current(ann)->timestamp, given);
        }
        s.scheduler.tick(2);
        QCOMPARE(s.channel.pulls.last().lastPulledAt, given);
        QCOMPARE(testsupport::framesSinceLastLook(file), 0);
        QCOMPARE(s.scheduleStatuses().count(SyncStatus::finished), 4);
        QCOMPARE(s.scheduleStatuses().count(SyncStatus::error), 0);

        // Killed now.
        const std::optional<qint64> pulledFrom = firstPullAfterAKill(s);
        QVERIFY(pulledFrom);
        QVERIFY(*pulledFrom >= 100);
        QVERIFY(*pulledFrom <= given);
        QCOMPARE(storedPage(s, "p").content, QStringLiteral("灯塔守护者\n🌊 the tide, the tide"));
    }

    // A cycle that moves items after cycles at rest is stored as any other:
    // a start after a kill then pulls from the time it ended with.
    void aCycleThatMovesItemsAfterCyclesAtRestIsStored_data()
    {
        QTest::addColumn<QString>("moved");
        QTest::newRow("a page pulled") << QStringLiteral("pulled");
        QTest::newRow("a page pushed") << QStringLiteral("pushed");
        QTest::newRow("a page with the acknowledgement") << QStringLiteral("delta");
    }
    void aCycleThatMovesItemsAfterCyclesAtRestIsStored()
    {
        QFETCH(QString, moved);
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(PageSeed{.id = "p", .story = "s", .content = QStringLiteral("潮水 rose")});
        const QString file = s.f.db->path();
        s.start(ann);
        s.channel.pulled(pulledReply(200));
        s.channel.pushed(pushedReply(300, SyncChangeMap{}, SyncChangeMap{}));
        nextCycle(s, 400);
        s.channel.pushed(pushedReply(500, SyncChangeMap{}, SyncChangeMap{}));
        QVERIFY(testsupport::framesSinceLastLook(file) >= 0);

        const QString text = QStringLiteral("潮水 rose, and fell 🌙\nthen rose");
        SyncChangeMap change;
        change.pages.updated = {jsonOf(serverPage("p", text))};
        if (moved == u"pushed")
            edit(s, "p", text);
        s.scheduler.tick(2);
        QCOMPARE(s.channel.pulls.last().lastPulledAt, 500);
        s.channel.pulled(pulledReply(600, moved == u"pulled" ? change : SyncChangeMap{}));
        QCOMPARE(s.channel.pushes.last().pages.updated.size(),
                 qsizetype(moved == u"pushed" ? 1 : 0));
        s.channel.pushed(
            pushedReply(700, moved == u"pushed" ? echoOf(s.channel.pushes.last()) : SyncChangeMap{},
                        moved == u"delta" ? change : SyncChangeMap{}));
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::finished);
        QCOMPARE(storedPage(s, "p").content, text);
        QCOMPARE(storedPage(s, "p").syncStatus, SyncItemStatus::synced);
        QVERIFY(testsupport::framesSinceLastLook(file) > 0);

        QCOMPARE(firstPullAfterAKill(s), std::optional<qint64>(700));
    }

    // New local items are pushed, marked synced when acknowledged, and not
    // pushed again; nor is an acknowledged deletion, whose page stays in the
    // recycle bin as it was.
    void acknowledgedItemsAreNotPushedAgain()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(NotebookSeed{.id = "n", .title = "Notebook", .sync = SyncItemStatus::created});
        s.f.seed(StorySeed{
            .id = "s", .notebook = "n", .title = "Story", .sync = SyncItemStatus::created});
        s.f.seed(PageSeed{.id = "p",
                          .story = "s",
                          .title = "Page",
                          .content = "new text",
                          .sync = SyncItemStatus::created});
        s.f.seed(
            PageSeed{.id = "gone", .story = "s", .status = -1, .sync = SyncItemStatus::deleted});
        s.start(ann);
        s.channel.pulled(pulledReply(200));
        QCOMPARE(s.channel.pushes.size(), 1);
        const testsupport::SentPush first = s.channel.pushes[0];
        QCOMPARE(idsOf(first.pages.created), QStringList{"p"});
        QCOMPARE(first.pages.created[0].content, QStringLiteral("new text"));
        QCOMPARE(first.pages.deletedIds, QStringList{"gone"});
        QCOMPARE(first.stories.created.size(), 1);
        QCOMPARE(first.notebooks.created.size(), 1);

        const std::optional<DateTime> binned = s.f.page("gone")->updated;
        s.channel.pushed(pushedReply(300, echoOf(first)));
        QCOMPARE(s.f.page("p")->syncStatus, SyncItemStatus::synced);
        QCOMPARE(s.f.page("p")->content, QStringLiteral("new text"));
        QCOMPARE(s.f.story("s")->syncStatus, SyncItemStatus::synced);
        QCOMPARE(s.f.notebook("n")->syncStatus, SyncItemStatus::synced);
        QCOMPARE(s.f.page("gone")->status, -1);
        QCOMPARE(s.f.page("gone")->updated, binned);

        nextCycle(s, 400);
        QCOMPARE(s.channel.pushes.size(), 2);
        QVERIFY(s.channel.pushes[1].pages.created.isEmpty());
        QVERIFY(s.channel.pushes[1].pages.updated.isEmpty());
        QVERIFY(s.channel.pushes[1].stories.created.isEmpty());
        QVERIFY(s.channel.pushes[1].notebooks.created.isEmpty());
        QVERIFY(s.channel.pushes[1].pages.deletedIds.isEmpty());
        QCOMPARE(s.channel.pushes[1].lastPulledAt, 400);
    }

    // Between a push and its acknowledgement the writer goes on: the newer
    // text stays, stays changed and goes with the next push. An echo that
    // does not hold what was pushed marks nothing, and a deletion undone in
    // that window is not redone.
    void editDuringAcknowledgement()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(StorySeed{.id = "s"});
        s.f.seed(PageSeed{.id = "p", .story = "s", .content = "v0"});
        s.f.seed(PageSeed{.id = "q", .story = "s", .content = "q0"});
        s.f.seed(
            PageSeed{.id = "bin", .story = "s", .status = -1, .sync = SyncItemStatus::deleted});
        edit(s, "p", "v1");
        edit(s, "q", "q1");
        s.start(ann);
        s.channel.pulled(pulledReply(200));
        const testsupport::SentPush push = s.channel.pushes.at(0);
        QCOMPARE(idsOf(push.pages.updated), (QStringList{"p", "q"}));

        edit(s, "p", "v2");
        QVERIFY(testsupport::waitFor(s.f.pages.restore("bin")).success);
        SyncChangeMap echo = echoOf(push);
        // The server says it applied other text for q than was pushed.
        echo.pages.updated[1] = jsonOf(serverPage("q", "something else"));
        s.channel.pushed(pushedReply(300, echo));

        QCOMPARE(s.f.page("p")->content, QStringLiteral("v2"));
        QCOMPARE(s.f.page("p")->syncStatus, SyncItemStatus::updated);
        QCOMPARE(s.f.page("q")->content, QStringLiteral("q1"));
        QCOMPARE(s.f.page("q")->syncStatus, SyncItemStatus::updated);
        QCOMPARE(s.f.page("bin")->status, 0);
        QCOMPARE(s.f.page("bin")->syncStatus, SyncItemStatus::updated);
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::finished);

        nextCycle(s, 400);
        const testsupport::SentPush next = s.channel.pushes.at(1);
        QCOMPARE(idsOf(next.pages.updated), (QStringList{"p", "q", "bin"}));
        QCOMPARE(next.pages.updated[0].content, QStringLiteral("v2"));
        s.channel.pushed(pushedReply(500, echoOf(next)));
        QCOMPARE(s.f.page("p")->syncStatus, SyncItemStatus::synced);
        QCOMPARE(s.f.page("p")->content, QStringLiteral("v2"));
    }

    void aPushWhoseReplyIsLostComesBack_data()
    {
        QTest::addColumn<bool>("startedAgain");
        QTest::addColumn<bool>("editedSince");
        QTest::addColumn<bool>("changedElsewhere");
        QTest::newRow("log freed, edited since") << false << true << false;
        QTest::newRow("log freed, unchanged since") << false << false << false;
        QTest::newRow("started again, edited since") << true << true << false;
        QTest::newRow("started again, unchanged since") << true << false << false;
        QTest::newRow("log freed, edited since, changed elsewhere after the push")
            << false << true << true;
        QTest::newRow("started again, edited since, changed elsewhere after the push")
            << true << true << true;
    }

    // A push reaches the account but its reply never comes: the log is freed
    // after its busy ticks, or the schedule starts again. The next pull
    // brings this machine's own push back. That is its acknowledgement, not
    // another machine's change: what was written here since stays, stays
    // changed and goes with the next push, with no version kept and nothing
    // told; what is unchanged since is synced. A change made elsewhere after
    // the push still wins over the unsent text, which is kept and told.
    void aPushWhoseReplyIsLostComesBack()
    {
        QFETCH(bool, startedAgain);
        QFETCH(bool, editedSince);
        QFETCH(bool, changedElsewhere);
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(StorySeed{.id = "s", .title = "Story"});
        s.f.seed(PageSeed{.id = "p", .story = "s", .title = "Page", .content = "v0"});
        s.f.seed(PageSeed{.id = "new",
                          .story = "s",
                          .title = "New",
                          .content = "n1",
                          .sync = SyncItemStatus::created});
        edit(s, "p", "v0 v1");
        Story renamed = s.f.story("s")->toEntity();
        renamed.title = QStringLiteral("Story renamed");
        renamed.syncStatus = SyncItemStatus::updated;
        QVERIFY(testsupport::waitFor(s.f.stories.update(renamed)).success);
        s.start(ann);
        s.channel.pulled(pulledReply(200));
        const testsupport::SentPush lost = s.channel.pushes.at(0);
        QCOMPARE(idsOf(lost.pages.updated), QStringList{"p"});
        QCOMPARE(idsOf(lost.pages.created), QStringList{"new"});
        QCOMPARE(lost.stories.updated.size(), 1);

        if (editedSince) {
            edit(s, "p", "v0 v1 v2");
            edit(s, "new", "n1 n2");
            renamed.title = QStringLiteral("Story renamed again");
            QVERIFY(testsupport::waitFor(s.f.stories.update(renamed)).success);
        }
        const qsizetype versions = versionTexts(s, "p").size();
        if (startedAgain) {
            s.start(ann);
        } else {
            s.scheduler.tick(ScheduleSyncUseCase::kBusyTickLimit);
            QCOMPARE(s.channel.current(ann)->status, SyncStatus::readyToPull);
            s.scheduler.tick();
        }
        QCOMPARE(s.channel.pulls.size(), 2);
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::pulling);

        // What the account holds: the lost push, as the service echoes it,
        // or another machine's change of the page made after it.
        SyncChangeMap changes = echoOf(lost);
        if (changedElsewhere)
            changes.pages.updated = {jsonOf(serverPage("p", "v0 v1 elsewhere"))};
        s.applied.clear();
        s.channel.pulled(pulledReply(250, changes));

        const QString pageText = changedElsewhere ? QStringLiteral("v0 v1 elsewhere")
                                 : editedSince    ? QStringLiteral("v0 v1 v2")
                                                  : QStringLiteral("v0 v1");
        QCOMPARE(s.f.page("p")->content, pageText);
        QCOMPARE(s.f.page("new")->content,
                 editedSince ? QStringLiteral("n1 n2") : QStringLiteral("n1"));
        QCOMPARE(s.f.story("s")->title, editedSince ? QStringLiteral("Story renamed again")
                                                    : QStringLiteral("Story renamed"));
        const SyncItemStatus changed = SyncItemStatus::updated;
        // Another machine's text took the place of the unsent one: the page
        // holds the account's copy.
        QCOMPARE(s.f.page("p")->syncStatus,
                 editedSince && !changedElsewhere ? changed : SyncItemStatus::synced);
        QCOMPARE(s.f.page("new")->syncStatus,
                 editedSince ? SyncItemStatus::created : SyncItemStatus::synced);
        QCOMPARE(s.f.story("s")->syncStatus, editedSince ? changed : SyncItemStatus::synced);
        const QList<ReplacedPage> untold =
            *testsupport::waitFor(s.f.pages.getUntoldReplacements(ann)).data;
        if (changedElsewhere) {
            QCOMPARE(s.applied.size(), 1);
            QCOMPARE(s.applied[0].keptAsVersion, QStringList{"p"});
            QVERIFY(versionTexts(s, "p").contains(QStringLiteral("v0 v1 v2")));
            QCOMPARE(untold.size(), 1);
        } else {
            QCOMPARE(s.applied.size(), 0);
            QCOMPARE(versionTexts(s, "p").size(), versions);
            QCOMPARE(untold.size(), 0);
        }

        // The next push carries what the account does not hold yet, and its
        // reply acknowledges it.
        const testsupport::SentPush next = s.channel.pushes.at(1);
        if (editedSince) {
            QCOMPARE(idsOf(next.pages.updated),
                     changedElsewhere ? QStringList() : QStringList{"p"});
            if (!changedElsewhere)
                QCOMPARE(next.pages.updated[0].content, pageText);
            QCOMPARE(idsOf(next.pages.created), QStringList{"new"});
            QCOMPARE(next.pages.created[0].content, QStringLiteral("n1 n2"));
            QCOMPARE(next.stories.updated.size(), 1);
            QCOMPARE(next.stories.updated[0].title, QStringLiteral("Story renamed again"));
        } else {
            QVERIFY(next.pages.updated.isEmpty() && next.pages.created.isEmpty());
            QVERIFY(next.stories.updated.isEmpty());
        }
        s.channel.pushed(pushedReply(300, echoOf(next)));
        QCOMPARE(s.f.page("p")->syncStatus, SyncItemStatus::synced);
        QCOMPARE(s.f.page("new")->syncStatus, SyncItemStatus::synced);
        QCOMPARE(s.f.page("p")->content, pageText);
    }

    // Two pushes in a row whose replies never come, the second of which never
    // reached the account: each pull brings back the text of the first, and
    // neither takes what was typed after it. Only a reply taken ends that:
    // the text of a push whose reply came back is another machine's when it
    // comes again after a change elsewhere.
    void lostRepliesOneAfterAnother()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(StorySeed{.id = "s"});
        s.f.seed(PageSeed{.id = "p", .story = "s", .title = "Page", .content = "v0"});
        edit(s, "p", "v1");
        s.start(ann);
        s.channel.pulled(pulledReply(200));
        const SyncChangeMap first = echoOf(s.channel.pushes.at(0));
        const qsizetype versions = versionTexts(s, "p").size();
        const auto freeTheLog = [&s] { s.scheduler.tick(ScheduleSyncUseCase::kBusyTickLimit + 1); };
        for (const char* typed : {"v2", "v3"}) {
            edit(s, "p", QString::fromLatin1(typed));
            freeTheLog();
            s.channel.pulled(pulledReply(250, first));
            QCOMPARE(s.f.page("p")->content, QString::fromLatin1(typed));
            QCOMPARE(s.f.page("p")->syncStatus, SyncItemStatus::updated);
            QCOMPARE(s.channel.pushes.last().pages.updated.at(0).content,
                     QString::fromLatin1(typed));
        }
        QCOMPARE(s.channel.pushes.size(), 3);
        QCOMPARE(versionTexts(s, "p").size(), versions);

        s.channel.pushed(pushedReply(300, echoOf(s.channel.pushes.last())));
        QCOMPARE(s.f.page("p")->syncStatus, SyncItemStatus::synced);
        s.scheduler.tick(2);
        SyncChangeMap elsewhere;
        elsewhere.pages.updated = {jsonOf(serverPage("p", "elsewhere"))};
        s.channel.pulled(pulledReply(400, elsewhere));
        QCOMPARE(s.f.page("p")->content, QStringLiteral("elsewhere"));
        s.channel.pushed(pushedReply(450, echoOf(s.channel.pushes.last())));
        s.scheduler.tick(2);
        s.channel.pulled(pulledReply(500, first));
        QCOMPARE(s.f.page("p")->content, QStringLiteral("v1"));
    }

    // The pushes of v1 and then of v2 lose their replies; a pull brings v2
    // back, its acknowledgement. When v1 comes after that, another machine
    // sent back the text a pull gave it: the account holds v1, and so does
    // this machine, with v2 kept as a version.
    void anOlderPushSentBackIsAnotherMachines()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(StorySeed{.id = "s"});
        s.f.seed(PageSeed{.id = "p", .story = "s", .title = "Page", .content = "v0"});
        edit(s, "p", "v1");
        s.start(ann);
        s.channel.pulled(pulledReply(200));
        const SyncChangeMap first = echoOf(s.channel.pushes.at(0));
        edit(s, "p", "v2");
        s.scheduler.tick(ScheduleSyncUseCase::kBusyTickLimit + 1);
        s.channel.pulled(pulledReply(250, first));
        const SyncChangeMap second = echoOf(s.channel.pushes.at(1));
        QCOMPARE(second.pages.updated.size(), 1);
        s.scheduler.tick(ScheduleSyncUseCase::kBusyTickLimit + 1);
        s.channel.pulled(pulledReply(260, second));
        QCOMPARE(s.f.page("p")->syncStatus, SyncItemStatus::synced);
        s.channel.pushed(pushedReply(300, echoOf(s.channel.pushes.at(2))));

        s.scheduler.tick(2);
        s.channel.pulled(pulledReply(400, first));
        QCOMPARE(s.f.page("p")->content, QStringLiteral("v1"));
        QVERIFY(versionTexts(s, "p").contains(QStringLiteral("v2")));
    }

    void aDeletionWhoseReplyIsLostComesBack_data()
    {
        QTest::addColumn<bool>("restoredSince");
        QTest::newRow("still in the recycle bin") << false;
        QTest::newRow("restored since") << true;
    }

    // A deletion pushed whose reply never came, then brought back by the
    // next pull: it is acknowledged, never pushed again, and a restore made
    // here since stays and goes with the next push.
    void aDeletionWhoseReplyIsLostComesBack()
    {
        QFETCH(bool, restoredSince);
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(StorySeed{.id = "s"});
        s.f.seed(PageSeed{.id = "p", .story = "s", .content = "words"});
        QVERIFY(testsupport::waitFor(s.f.pages.delete_("p", true)).success);
        s.start(ann);
        s.channel.pulled(pulledReply(200));
        QCOMPARE(s.channel.pushes.at(0).pages.deletedIds, QStringList{"p"});
        if (restoredSince)
            QVERIFY(testsupport::waitFor(s.f.pages.restore("p")).success);

        s.scheduler.tick(ScheduleSyncUseCase::kBusyTickLimit + 1);
        QCOMPARE(s.channel.pulls.size(), 2);
        SyncChangeMap changes;
        changes.pages.deleted = {QStringLiteral("p")};
        s.channel.pulled(pulledReply(250, changes));

        QCOMPARE(s.f.page("p")->status, restoredSince ? 0 : -1);
        QCOMPARE(s.f.page("p")->content, QStringLiteral("words"));
        QCOMPARE(s.f.page("p")->syncStatus,
                 restoredSince ? SyncItemStatus::updated : SyncItemStatus::synced);
        QVERIFY(s.appliedItems.isEmpty() || s.appliedItems.last().keptInRecycleBin.isEmpty());
        const testsupport::SentPush next = s.channel.pushes.at(1);
        QVERIFY(next.pages.deletedIds.isEmpty());
        QCOMPARE(idsOf(next.pages.updated), restoredSince ? QStringList{"p"} : QStringList());
    }

    // The server's version wins over unsent local text, which is kept as a
    // version first; the screen hears which pages changed and which lost
    // unsent text to the versions.
    void pullOverUnsentText()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(PageSeed{.id = "p", .story = "s", .content = "synced text"});
        s.f.seed(PageSeed{.id = "q", .story = "s", .content = "old"});
        edit(s, "p", "unsent");
        // Within the snapshot interval: this text is in no version yet.
        edit(s, "p", "unsent words");
        QVERIFY(!versionTexts(s, "p").contains(QStringLiteral("unsent words")));
        s.start(ann);
        SyncChangeMap changes;
        changes.pages.updated = {jsonOf(serverPage("p", "server words")),
                                 jsonOf(serverPage("q", "new"))};
        changes.pages.created = {jsonOf(serverPage("r", "from elsewhere"))};
        changes.pages.deleted = {QStringLiteral("q"), QStringLiteral("unknown")};
        s.channel.pulled(pulledReply(200, changes));

        QCOMPARE(s.f.page("p")->content, QStringLiteral("server words"));
        QCOMPARE(s.f.page("p")->syncStatus, SyncItemStatus::synced);
        QVERIFY(versionTexts(s, "p").contains(QStringLiteral("unsent words")));
        QCOMPARE(s.f.page("q")->content, QStringLiteral("new"));
        QCOMPARE(s.f.page("q")->status, -1);
        QCOMPARE(s.f.page("r")->content, QStringLiteral("from elsewhere"));
        QCOMPARE(s.f.page("r")->syncStatus, SyncItemStatus::synced);
        QVERIFY(!s.f.page("unknown"));

        QCOMPARE(s.applied.size(), 1);
        QCOMPARE(s.applied[0].pageIds, (QStringList{"r", "p", "q"}));
        QCOMPARE(s.applied[0].keptAsVersion, QStringList{"p"});
        // The page holds what the account holds: the push sends it nothing
        // back, neither the account's own text nor its deletion.
        QVERIFY(s.channel.pushes.at(0).pages.updated.isEmpty());
        QVERIFY(s.channel.pushes.at(0).pages.deletedIds.isEmpty());
    }

    void aReplacedUnsentChangeIsNotPushedBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("inDelta");
        for (const char* kind : {"page text", "page title", "story", "notebook"}) {
            QTest::addRow("%s, pulled", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, with the acknowledgement", kind)
                << QString::fromLatin1(kind) << true;
        }
    }

    // Another machine's change replaces one not sent from here: the item
    // holds the account's copy and is synced, so the push does not send that
    // copy back over what the other machine writes next. What is typed here
    // after the pull is changed again and goes with the next push.
    void aReplacedUnsentChangeIsNotPushedBack()
    {
        QFETCH(QString, kind);
        QFETCH(bool, inDelta);
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(NotebookSeed{.id = "n", .title = "Harbour"});
        s.f.seed(StorySeed{.id = "s", .notebook = "n", .title = "The Lighthouse"});
        s.f.seed(PageSeed{.id = "p", .story = "s", .title = "Title p", .content = "灯塔 at dawn"});

        SyncChangeMap elsewhere;
        const auto changeHere = [&] {
            if (kind.startsWith(u"page")) {
                Page page = storedPage(s, "p");
                if (kind == u"page text")
                    page.content =
                        QStringLiteral("灯塔 at dawn, the keeper 🕯️ wrote\nunsent");
                else
                    page.title = QStringLiteral("The keeper's night");
                page.syncStatus = SyncItemStatus::updated;
                QVERIFY(testsupport::waitFor(s.f.pages.update(page)).success);
                elsewhere.pages.updated = {
                    jsonOf(serverPage("p", QStringLiteral("灯塔 at dusk\nthe keeper slept")))};
            } else if (kind == u"story") {
                Story story = s.f.story("s")->toEntity();
                story.title = QStringLiteral("The Lighthouse Keeper");
                story.syncStatus = SyncItemStatus::updated;
                QVERIFY(testsupport::waitFor(s.f.stories.update(story)).success);
                story.title = QStringLiteral("The Lighthouse Keeper's Daughter");
                elsewhere.stories.updated = {jsonOf(story)};
            } else {
                Notebook notebook = s.f.notebook("n")->toEntity();
                notebook.title = QStringLiteral("Harbour Stories");
                notebook.syncStatus = SyncItemStatus::updated;
                QVERIFY(testsupport::waitFor(s.f.notebooks.update(notebook)).success);
                notebook.title = QStringLiteral("Harbour Tales");
                elsewhere.notebooks.updated = {jsonOf(notebook)};
            }
        };

        if (inDelta) {
            // Changed here while the push was on its way, without it; another
            // machine's change comes with the reply.
            s.start(ann);
            s.channel.pulled(pulledReply(200));
            changeHere();
            s.channel.pushed(pushedReply(300, SyncChangeMap{}, elsewhere));
            nextCycle(s, 400);
        } else {
            changeHere();
            s.start(ann);
            s.channel.pulled(pulledReply(200, elsewhere));
        }
        const testsupport::SentPush after = s.channel.pushes.last();
        QVERIFY(after.pages.updated.isEmpty());
        QVERIFY(after.stories.updated.isEmpty());
        QVERIFY(after.notebooks.updated.isEmpty());
        QCOMPARE(s.f.page("p")->syncStatus, SyncItemStatus::synced);
        QCOMPARE(s.f.story("s")->syncStatus, SyncItemStatus::synced);
        QCOMPARE(s.f.notebook("n")->syncStatus, SyncItemStatus::synced);
        if (kind == u"page text") {
            QCOMPARE(s.f.page("p")->content, QStringLiteral("灯塔 at dusk\nthe keeper slept"));
            QVERIFY(versionTexts(s, "p").contains(
                QStringLiteral("灯塔 at dawn, the keeper 🕯️ wrote\nunsent")));
        }

        // Typed after the pull: changed again, and sent.
        edit(s, "p", QStringLiteral("灯塔 at dusk\nthe keeper slept, then woke"));
        s.channel.pushed(pushedReply(500, echoOf(after)));
        nextCycle(s, 600);
        QCOMPARE(idsOf(s.channel.pushes.last().pages.updated), QStringList{"p"});
        QCOMPARE(s.channel.pushes.last().pages.updated[0].content,
                 QStringLiteral("灯塔 at dusk\nthe keeper slept, then woke"));
    }

    // A change here that the incoming one leaves in place (a page out of a
    // group that went, as a restore puts it) is still the account's to
    // take: the item stays changed and goes with the next push.
    void anUnsentPlaceTheIncomingChangeLeavesIsPushed()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(StorySeed{.id = "s"});
        s.f.seed(PageSeed{.id = "p",
                          .story = "s",
                          .title = "Title p",
                          .content = "at sea",
                          .sync = SyncItemStatus::updated});
        Page theirs = serverPage("p", QStringLiteral("at sea, the gulls"));
        theirs.parent = Page{.id = QStringLiteral("gone-group")};
        SyncChangeMap elsewhere;
        elsewhere.pages.updated = {jsonOf(theirs)};
        s.start(ann);
        s.channel.pulled(pulledReply(200, elsewhere));
        QCOMPARE(s.f.page("p")->content, QStringLiteral("at sea, the gulls"));
        QCOMPARE(s.f.page("p")->syncStatus, SyncItemStatus::updated);
        QCOMPARE(idsOf(s.channel.pushes.last().pages.updated), QStringList{"p"});
    }

    void deletionsArePushedOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("pushed");
        QTest::newRow("into the recycle bin here") << "binned" << 1;
        QTest::newRow("for good here") << "removed" << 1;
        QTest::newRow("page deleted elsewhere") << "page elsewhere" << 0;
        QTest::newRow("story deleted elsewhere") << "story elsewhere" << 0;
    }

    // A deletion goes to the account until it acknowledges it, and one that
    // came from the account never goes back; over four cycles whose replies
    // echo every deletion pushed, as the service does, nothing is pushed
    // twice and the recycle bin's time of deletion stays.
    void deletionsArePushedOnce()
    {
        QFETCH(QString, how);
        QFETCH(int, pushed);
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(StorySeed{.id = "s"});
        s.f.seed(PageSeed{.id = "p", .story = "s", .content = "words"});
        s.f.seed(PageSeed{.id = "keep", .story = "s", .content = "stays"});
        if (how == u"binned")
            QVERIFY(testsupport::waitFor(s.f.pages.delete_("p", true)).success);
        else if (how == u"removed")
            QVERIFY(testsupport::waitFor(s.f.stories.delete_("s", false)).success);
        s.start(ann);
        SyncChangeMap changes;
        if (how == u"page elsewhere")
            changes.pages.deleted = {QStringLiteral("p")};
        if (how == u"story elsewhere") {
            changes.stories.deleted = {QStringLiteral("s")};
            changes.pages.deleted = {QStringLiteral("p"), QStringLiteral("keep")};
        }
        s.channel.pulled(pulledReply(200, changes));
        std::optional<DateTime> binned;
        if (s.f.page("p"))
            binned = s.f.page("p")->updated;

        int pushes = 0;
        for (int cycle = 0; cycle < 4; ++cycle) {
            if (cycle > 0)
                nextCycle(s, 200 + 100 * cycle);
            QCOMPARE(s.channel.pushes.size(), cycle + 1);
            const testsupport::SentPush push = s.channel.pushes.last();
            if (push.pages.deletedIds.contains(QStringLiteral("p")))
                ++pushes;
            QVERIFY(!push.stories.deletedIds.contains(QStringLiteral("s")) || cycle == 0);
            s.channel.pushed(pushedReply(250 + 100 * cycle, echoOf(push)));
        }
        QCOMPARE(pushes, pushed);
        if (s.f.page("p")) {
            QCOMPARE(s.f.page("p")->status, -1);
            QCOMPARE(s.f.page("p")->updated, binned);
        }
        // Where the story went, here or elsewhere, its pages went with it for
        // good, and none of them is in the recycle bin.
        const bool storyGone = how == u"removed" || how == u"story elsewhere";
        QCOMPARE(bool(s.f.story("s")), !storyGone);
        QCOMPARE(bool(s.f.page("p")), !storyGone);
        QCOMPARE(testsupport::waitFor(s.f.pages.getRestorePageList({.userId = ann})).data->total,
                 storyGone ? 0 : 1);
    }

    // A pulled change of an item this machine does not hold is the account's
    // live item: stored, unless its deletion here is still on its way.
    void updatedItemsMissingHereAreStored()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(StorySeed{.id = "s"});
        s.f.seed(PageSeed{.id = "removed", .story = "s", .content = "deleted here"});
        QVERIFY(testsupport::waitFor(s.f.pages.delete_("removed", false)).success);
        s.start(ann);
        SyncChangeMap changes;
        changes.pages.updated = {jsonOf(serverPage("removed", "edited elsewhere")),
                                 jsonOf(serverPage("back", "restored elsewhere"))};
        s.channel.pulled(pulledReply(200, changes));
        QVERIFY(!s.f.page("removed"));
        QCOMPARE(s.f.page("back")->content, QStringLiteral("restored elsewhere"));
        QCOMPARE(s.f.page("back")->syncStatus, SyncItemStatus::synced);
        QVERIFY(s.appliedItems.at(0).pageIds.contains(QStringLiteral("back")));
        QCOMPARE(s.channel.pushes.at(0).pages.deletedIds, QStringList{"removed"});
        QVERIFY(s.channel.pushes.at(0).pages.created.isEmpty());
    }

    // A story deleted elsewhere while a page of it holds text not sent from
    // here: that page stays in the recycle bin with its text, is named for
    // the writer, is never pushed, and its restore brings it back with its
    // story, to be sent again.
    void storyDeletedElsewhereKeepsUnsentText()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(StorySeed{.id = "s", .title = "Story"});
        s.f.seed(PageSeed{.id = "p", .story = "s", .content = "sent"});
        s.f.seed(PageSeed{.id = "sent", .story = "s", .content = "sent too"});
        edit(s, "p", "sent and then words typed here");
        s.start(ann);
        SyncChangeMap changes;
        changes.stories.deleted = {QStringLiteral("s")};
        changes.pages.deleted = {QStringLiteral("p"), QStringLiteral("sent")};
        s.channel.pulled(pulledReply(200, changes));

        QVERIFY(!s.f.page("sent"));
        QCOMPARE(s.f.page("p")->status, -1);
        QCOMPARE(s.f.page("p")->content, QStringLiteral("sent and then words typed here"));
        QCOMPARE(s.appliedItems.size(), 1);
        QCOMPARE(s.appliedItems.at(0).keptInRecycleBin, QStringList{"p"});
        QVERIFY(s.appliedItems.at(0).storyIds.contains(QStringLiteral("s")));
        const testsupport::SentPush push = s.channel.pushes.at(0);
        QVERIFY(push.pages.updated.isEmpty() && push.pages.deletedIds.isEmpty());
        QVERIFY(push.stories.updated.isEmpty() && push.stories.deletedIds.isEmpty());
        s.channel.pushed(pushedReply(300, echoOf(push)));

        QVERIFY(testsupport::waitFor(s.f.pages.restore("p")).success);
        QCOMPARE(idsOf(*testsupport::waitFor(s.f.pages.getListByStory({.storyId = "s"})).data),
                 QStringList{"p"});
        nextCycle(s, 400);
        const testsupport::SentPush next = s.channel.pushes.at(1);
        QCOMPARE(idsOf(next.pages.updated), QStringList{"p"});
        QCOMPARE(next.stories.updated.size(), 1);
        QCOMPARE(next.pages.updated[0].content, QStringLiteral("sent and then words typed here"));
    }

    // The trees and lists hear where they show something else: the stories
    // whose rows came, went or were renamed, and the notebooks that changed
    // or whose stories did. A page whose text alone changed moves no row.
    void repliesNameTheStoriesAndNotebooksTheyChange()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(NotebookSeed{.id = "n", .title = "Notebook"});
        s.f.seed(NotebookSeed{.id = "quiet", .title = "Quiet"});
        s.f.seed(StorySeed{.id = "s", .notebook = "n", .title = "Story"});
        s.f.seed(StorySeed{.id = "t", .notebook = "quiet", .title = "Other"});
        s.f.seed(StorySeed{.id = "u", .notebook = "quiet", .title = "Untouched"});
        s.f.seed(PageSeed{.id = "renamed", .story = "s", .title = "Old", .content = "a"});
        s.f.seed(PageSeed{.id = "text", .story = "u", .title = "Title text", .content = "b"});
        s.f.seed(PageSeed{.id = "gone", .story = "t", .title = "Gone", .content = "c"});
        s.start(ann);

        SyncChangeMap changes;
        changes.notebooks.created = {
            jsonOf(Notebook{.author = User{.id = ann}, .title = "New notebook", .id = "fresh"})};
        changes.stories.updated = {jsonOf(Story{.title = "Story",
                                                .id = "s",
                                                .author = User{.id = ann},
                                                .notebook = Notebook{.id = "n"}})};
        Page renamed = serverPage("renamed", "a");
        renamed.title = QStringLiteral("New");
        Page text = serverPage("text", "new text");
        text.story = Story{.id = QStringLiteral("u")};
        Page added = serverPage("added", "d");
        added.story = Story{.id = QStringLiteral("t")};
        changes.pages.created = {jsonOf(added)};
        changes.pages.updated = {jsonOf(renamed), jsonOf(text)};
        changes.pages.deleted = {QStringLiteral("gone")};
        s.channel.pulled(pulledReply(200, changes));

        QCOMPARE(s.f.page("renamed")->title, QStringLiteral("New"));
        QCOMPARE(s.appliedItems.size(), 1);
        const SyncAppliedPages items = s.appliedItems.at(0);
        QCOMPARE(items.pageIds, (QStringList{"added", "renamed", "text", "gone"}));
        // "s" itself is unchanged, and "u" only holds a page with new text.
        QCOMPARE(items.storyIds, (QStringList{"t", "s"}));
        QCOMPARE(items.notebookIds, QStringList{"fresh"});
        // The screen heard the same pages.
        QCOMPARE(s.applied.size(), 1);
        QCOMPARE(s.applied.at(0).pageIds, items.pageIds);

        // An acknowledgement that changes nothing announces nothing.
        s.channel.pushed(pushedReply(300, SyncChangeMap{}, SyncChangeMap{}));
        QCOMPARE(s.appliedItems.size(), 1);
    }

    // A reply applied in slices, one item each, the loop handed back between
    // them: an edit typed meanwhile is stored before the next slice (so a
    // page that comes later keeps it as a version), an edit typed over a page
    // already applied stays, and busy ticks meanwhile leave the log alone.
    void anEditTypedBetweenSlicesIsNeverLost()
    {
        SyncFixture s;
        s.schedule.setSliceTime(0);
        Gate gate;
        s.schedule.setWait([&gate](int ms) -> QCoro::Task<void> {
            if (ms == 0)
                co_await gate.pass();
        });
        // The editor's pending edit, stored by the flush before each slice.
        std::optional<std::pair<QString, QString>> typed;
        s.schedule.setBeforeSyncStep([&]() -> QCoro::Task<void> {
            if (const auto edit = std::exchange(typed, std::nullopt))
                ::edit(s, edit->first, edit->second);
            co_return;
        });
        s.channel.seedCurrent(ann, 100);
        s.f.seed(PageSeed{.id = "p1", .story = "s", .content = "one"});
        s.f.seed(PageSeed{.id = "p2", .story = "s", .content = "two"});
        s.start(ann);
        SyncChangeMap changes;
        changes.pages.updated = {jsonOf(serverPage("p1", "server one")),
                                 jsonOf(serverPage("p2", "server two"))};
        gate.closed = true;
        s.channel.pulled(pulledReply(200, changes));

        // The first slice is stored and announced; the second waits.
        QCOMPARE(gate.waiting(), size_t(1));
        QCOMPARE(s.f.page("p1")->content, QStringLiteral("server one"));
        QCOMPARE(s.f.page("p2")->content, QStringLiteral("two"));
        QCOMPARE(s.applied.size(), 1);
        QCOMPARE(s.applied[0].pageIds, QStringList{"p1"});
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::pulling);
        s.scheduler.tick(ScheduleSyncUseCase::kBusyTickLimit + 1);
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::pulling);
        QCOMPARE(s.channel.pulls.size(), 1);

        typed = {QStringLiteral("p2"), QStringLiteral("typed on two")};
        gate.open();
        QCOMPARE(s.f.page("p2")->content, QStringLiteral("server two"));
        QCOMPARE(s.f.page("p2")->syncStatus, SyncItemStatus::synced);
        QVERIFY(versionTexts(s, "p2").contains(QStringLiteral("typed on two")));
        QCOMPARE(s.applied.size(), 2);
        QCOMPARE(s.applied[1].keptAsVersion, QStringList{"p2"});
        QCOMPARE(s.appliedItems.size(), 1);
        QCOMPARE(s.appliedItems[0].pageIds, (QStringList{"p1", "p2"}));

        // The reply is applied whole before the log moves on; the push
        // carries neither page: both hold the account's text.
        QCOMPARE(s.channel.pushes.size(), 1);
        QCOMPARE(idsOf(s.channel.pushes[0].pages.updated), QStringList());

        // Typed over the already reloaded page between two slices of the
        // acknowledgement's changes from elsewhere: stored, and pushed next.
        SyncChangeMap delta;
        delta.pages.updated = {jsonOf(serverPage("p1", "server one again")),
                               jsonOf(serverPage("p3", "unknown"))};
        gate.closed = true;
        s.channel.pushed(pushedReply(300, SyncChangeMap{}, delta));
        QCOMPARE(s.f.page("p1")->content, QStringLiteral("server one again"));
        typed = {QStringLiteral("p1"), QStringLiteral("server one again, and more")};
        gate.open();
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::finished);
        QCOMPARE(s.f.page("p1")->content, QStringLiteral("server one again, and more"));
        QCOMPARE(s.f.page("p1")->syncStatus, SyncItemStatus::updated);
    }

    // A stop while a reply is being applied: the rest of it is left alone
    // (the next schedule pulls it again), and no error is stored.
    void aStopDuringTheApplyLeavesTheRest()
    {
        SyncFixture s;
        s.schedule.setSliceTime(0);
        Gate gate;
        s.schedule.setWait([&gate](int ms) -> QCoro::Task<void> {
            if (ms == 0)
                co_await gate.pass();
        });
        s.channel.seedCurrent(ann, 100);
        s.f.seed(PageSeed{.id = "p1", .story = "s", .content = "one"});
        s.f.seed(PageSeed{.id = "p2", .story = "s", .content = "two"});
        const SyncTask task = s.start(ann);
        SyncChangeMap changes;
        changes.pages.updated = {jsonOf(serverPage("p1", "server one")),
                                 jsonOf(serverPage("p2", "server two"))};
        gate.closed = true;
        s.channel.pulled(pulledReply(200, changes));
        QCOMPARE(gate.waiting(), size_t(1));
        QVERIFY(
            testsupport::waitFor(s.stop.call({.task = task.task, .socket = task.socket})).success);
        gate.open();
        QCOMPARE(s.f.page("p1")->content, QStringLiteral("server one"));
        QCOMPARE(s.f.page("p2")->content, QStringLiteral("two"));
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::pulling);
        QVERIFY(!s.scheduleStatuses().contains(SyncStatus::error));
        QVERIFY(!s.scheduleStatuses().contains(SyncStatus::readyToPush));
        QCOMPARE(s.channel.pushes.size(), 0);
    }

    // The engine goes (with its window, at the end of the run) while one of
    // its steps waits: the step ends when it resumes, and neither touches the
    // engine nor sends or stores anything more. The engine's next one is
    // made in the same place and must not hear of it.
    void aScheduleStepResumingAfterItsEngineWent_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("the start's read of the profile") << QStringLiteral("profile");
        QTest::newRow("the wait after the acknowledgement") << QStringLiteral("acknowledged");
        QTest::newRow("a slice's wait in the account's changes") << QStringLiteral("slice");
    }
    void aScheduleStepResumingAfterItsEngineWent()
    {
        QFETCH(QString, step);
        SyncFixture s;
        Gate waits;
        std::optional<ScheduleSyncUseCase> engine;
        const auto make = [&] {
            engine.emplace(s.channel, s.f.notebooks, s.f.stories, s.f.pages, s.profiles,
                           s.scheduler, []() -> QCoro::Task<bool> { co_return true; });
            engine->setWait([&waits](int) -> QCoro::Task<void> { co_await waits.pass(); });
            engine->setSliceTime(step == QLatin1String("slice") ? 0 : syncsteps::Slices::kWhole);
        };
        make();
        const SyncParams params{
            .userId = ann, .schemaVersion = QStringLiteral("1.0.0"), .type = SyncType::autoSync};
        std::optional<QCoro::Task<DataResponse<SyncTask>>> starting;
        if (step == QLatin1String("profile")) {
            // No log yet: the start reads the profile to mark it unsynced.
            s.profiles.gate.closed = true;
            starting.emplace(engine->call(params));
            QCOMPARE(s.profiles.gate.waiting(), size_t(1));
        } else {
            s.channel.seedCurrent(ann, 100);
            s.f.seed(PageSeed{.id = "p1", .story = "s", .content = "one"});
            s.f.seed(PageSeed{.id = "p2", .story = "s", .content = "two"});
            QVERIFY(testsupport::waitFor(engine->call(params)).success);
            s.channel.pulled(pulledReply(200));
            QCOMPARE(s.channel.pushes.size(), 1);
            SyncChangeMap delta;
            delta.pages.updated = {jsonOf(serverPage("p1", "server one")),
                                   jsonOf(serverPage("p2", "server two"))};
            waits.closed = true;
            s.channel.pushed(pushedReply(300, SyncChangeMap{}, delta));
            QCOMPARE(waits.waiting(), size_t(1));
        }
        const std::optional<SyncLog> log = s.channel.current(ann);
        const qsizetype pulls = s.channel.pulls.size();
        const qsizetype pushes = s.channel.pushes.size();

        engine.reset();
        make();
        Heard heard;
        heard.listenTo(*engine);
        s.profiles.gate.open();
        waits.open();
        if (starting)
            QVERIFY(!testsupport::waitFor(std::move(*starting)).success);

        QCOMPARE(heard.statuses, Statuses{SyncStatus::readyToPull});
        QCOMPARE(heard.applied.size(), 0);
        QCOMPARE(s.profiles.saves, 0);
        QCOMPARE(s.channel.pulls.size(), pulls);
        QCOMPARE(s.channel.pushes.size(), pushes);
        QCOMPARE(s.channel.current(ann).has_value(), log.has_value());
        if (log)
            QCOMPARE(s.channel.current(ann)->status, log->status);
        if (step == QLatin1String("slice"))
            QCOMPARE(s.f.page("p2")->content, QStringLiteral("two"));
    }

    // As above for the first sync, whose download waits for the profile
    // after its logs are stored: the next start finds them, and the profile
    // learns from them that the first sync is done.
    void aFirstSyncResumingAfterItsEngineWent()
    {
        SyncFixture s;
        std::optional<FirstSyncUseCase> engine;
        const auto make = [&] {
            engine.emplace(s.f.notebooks, s.f.stories, s.f.pages, s.channel, s.profiles);
            engine->setWait([](int) -> QCoro::Task<void> { co_return; });
            engine->setSliceTime(syncsteps::Slices::kWhole);
        };
        make();
        QVERIFY(testsupport::waitFor(
                    engine->call({.userId = ann, .schemaVersion = QStringLiteral("1.0.0")}))
                    .success);
        QCOMPARE(s.channel.pulls.size(), 1);
        SyncChangeMap download;
        download.pages.created = {jsonOf(serverPage("p1", "one", PageType::group))};
        s.profiles.gate.closed = true;
        s.channel.pulled(pulledReply(200, download));
        QCOMPARE(s.profiles.gate.waiting(), size_t(1));
        QCOMPARE(s.f.page("p1")->content, QStringLiteral("one"));
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::readyToPull);

        engine.reset();
        make();
        Heard heard;
        heard.listenTo(*engine);
        s.profiles.gate.open();

        QCOMPARE(heard.statuses, Statuses{SyncStatus::readyToPull});
        QCOMPARE(heard.applied.size(), 0);
        QCOMPARE(s.profiles.saves, 0);
        QCOMPARE(s.channel.current(ann)->lastPulledAt, 200);
    }

    // A refused push finishes the cycle on its own time stamp; the same
    // changes go with the next push.
    void refusedPushIsPushedAgain()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(
            PageSeed{.id = "p", .story = "s", .content = "text", .sync = SyncItemStatus::created});
        s.start(ann);
        s.channel.pulled(pulledReply(200));
        s.channel.pushed(refusedReply());
        const SyncLog log = *s.channel.current(ann);
        QCOMPARE(log.status, SyncStatus::finished);
        QCOMPARE(log.timestamp, 200);
        QCOMPARE(log.currentSchemaVersion, QStringLiteral("1.0.0"));
        QCOMPARE(s.f.page("p")->syncStatus, SyncItemStatus::created);

        nextCycle(s, 250);
        QCOMPARE(s.channel.pulls.at(1).lastPulledAt, 200);
        QCOMPARE(idsOf(s.channel.pushes.at(1).pages.created), QStringList{"p"});
    }

    // A reply that never comes: the fifth busy tick makes the log ready, and
    // the next tick pulls again from where it stood. A reply that comes after
    // that is dropped.
    void busyTicks_data()
    {
        QTest::addColumn<bool>("stuckPushing");
        QTest::newRow("pulling") << false;
        QTest::newRow("pushing") << true;
    }
    void busyTicks()
    {
        QFETCH(bool, stuckPushing);
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.start(ann);
        if (stuckPushing)
            s.channel.pulled(pulledReply(200));
        const SyncStatus busy = stuckPushing ? SyncStatus::pushing : SyncStatus::pulling;
        s.scheduler.tick(4);
        QCOMPARE(s.channel.current(ann)->status, busy);
        QCOMPARE(s.channel.pulls.size(), 1);
        s.scheduler.tick();
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::readyToPull);

        if (stuckPushing)
            s.channel.pushed(pushedReply(300));
        else
            s.channel.pulled(pulledReply(200));
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::readyToPull);
        QCOMPARE(s.channel.pushes.size(), stuckPushing ? 1 : 0);

        s.scheduler.tick();
        QCOMPARE(s.channel.pulls.size(), 2);
        QCOMPARE(s.channel.pulls[1].lastPulledAt, 100);
        // A handled reply starts the count again.
        s.channel.pulled(pulledReply(210));
        s.scheduler.tick(4);
        s.channel.pushed(pushedReply(310));
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::finished);
        QCOMPARE(s.channel.current(ann)->timestamp, 310);
    }

    // "pulled" is taken only while the log is pulling and "pushed" only while
    // it is pushing, once each: late and repeated replies are dropped.
    void lateAndRepeatedReplies()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(
            PageSeed{.id = "p", .story = "s", .content = "mine", .sync = SyncItemStatus::created});
        s.start(ann);
        s.channel.pulled(pulledReply(200));
        s.channel.pulled(pulledReply(200));
        QCOMPARE(s.channel.pushes.size(), 1);
        SyncChangeMap late;
        late.pages.updated = {jsonOf(serverPage("p", "stale"))};
        s.channel.pulled(pulledReply(150, late));
        QCOMPARE(s.f.page("p")->content, QStringLiteral("mine"));
        QCOMPARE(s.channel.current(ann)->timestamp, 200);

        const SyncChangeMap echo = echoOf(s.channel.pushes[0]);
        s.channel.pushed(pushedReply(300, echo));
        s.channel.pushed(pushedReply(300, echo));
        QCOMPARE(s.scheduleStatuses().count(SyncStatus::finished), 1);
        QCOMPARE(s.scheduleStatuses().count(SyncStatus::pushing), 1);
        QCOMPARE(s.channel.current(ann)->timestamp, 300);

        // The next cycle's pull is answered once.
        s.scheduler.tick(2);
        s.channel.pulled(pulledReply(400));
        s.channel.pulled(pulledReply(400));
        QCOMPARE(s.channel.pushes.size(), 2);
    }

    // A reply that cannot be read fails its step: the log keeps the step's
    // message, the stream tells the failure, and the cycle starts again.
    void malformedReplies_data()
    {
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<QString>("message");
        QTest::newRow("pulled") << false << "onPulled error";
        QTest::newRow("pushed") << true << "onPushed error";
    }
    void malformedReplies()
    {
        QFETCH(bool, pushed);
        QFETCH(QString, message);
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.start(ann);
        if (pushed) {
            s.channel.pulled(pulledReply(200));
            s.channel.pushed(malformed<SyncPushedPayload>("\"changesApplied\" is not a boolean"));
        } else {
            s.channel.pulled(malformed<SyncPulledPayload>("\"timestamp\" is not an integer"));
        }
        SyncLog log = *s.channel.current(ann);
        QCOMPARE(log.status, SyncStatus::error);
        QCOMPARE(log.message, message);
        const SyncEvent last = s.scheduleEvents.last();
        QCOMPARE(last.status, SyncStatus::error);
        QVERIFY(last.failure && last.failure->error);
        QCOMPARE(last.failure->message, QString());
        QCOMPARE(last.failure->errorCode, qint64(0));
        QCOMPARE(last.failure->errorType, ErrorType::common);

        s.scheduler.tick();
        log = *s.channel.current(ann);
        QCOMPARE(log.status, SyncStatus::readyToPull);
        QCOMPARE(log.message, message);
        s.scheduler.tick();
        QCOMPARE(s.channel.pulls.size(), 2);
        QCOMPARE(s.channel.pulls[1].lastPulledAt, 100);
    }

    // One item that cannot be read is skipped; the rest of the reply is
    // applied and the cycle goes on.
    void malformedItemIsSkipped()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.start(ann);
        SyncChangeMap changes;
        changes.pages.created = {jsonOf(serverPage("a", "first")), QByteArray("{not json"),
                                 QByteArray("[1]"), QByteArray(R"({"_id": 5})"),
                                 jsonOf(serverPage("b", "second"))};
        changes.stories.created = {QByteArray(R"({"_id": "st", "title": ["no"]})")};
        s.channel.pulled(pulledReply(200, changes));
        QCOMPARE(s.f.page("a")->content, QStringLiteral("first"));
        QCOMPARE(s.f.page("b")->content, QStringLiteral("second"));
        QCOMPARE(s.f.db->pages().count(), 2);
        QCOMPARE(s.f.db->stories().count(), 0);
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::pushing);
    }

    void itemWithoutIdIsSkipped_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QByteArray>("item");
        const QByteArray noId = R"({"title":"no id","content":"x","type":3})";
        const QByteArray emptyId = R"({"_id":"","title":"empty id","content":"x","type":3})";
        const QByteArray nullId = R"({"_id":null,"title":"null id"})";
        for (const char* collection : {"pages", "stories", "notebooks"}) {
            QTest::addRow("pulled %s created, no id", collection)
                << "schedule" << collection << "created" << noId;
            QTest::addRow("pulled %s created, empty id", collection)
                << "schedule" << collection << "created" << emptyId;
            QTest::addRow("pulled %s updated, empty id", collection)
                << "schedule" << collection << "updated" << emptyId;
            QTest::addRow("acknowledgement's delta %s, no id", collection)
                << "delta" << collection << "created" << noId;
            QTest::addRow("first sync %s, no id", collection)
                << "firstSync" << collection << "created" << noId;
            QTest::addRow("first sync %s, null id", collection)
                << "firstSync" << collection << "created" << nullId;
        }
    }

    // An item without an id names nothing the account holds: it is skipped
    // with an info line, never stored under an id made up here, and the rest
    // of the reply is applied.
    void itemWithoutIdIsSkipped()
    {
        QFETCH(QString, engine);
        QFETCH(QString, collection);
        QFETCH(QString, list);
        QFETCH(QByteArray, item);
        SyncFixture s;
        s.f.seed(PageSeed{.id = "p", .story = "s", .content = "before"});
        SyncChangeMap changes;
        SyncChangeSet& set = collection == u"pages"     ? changes.pages
                             : collection == u"stories" ? changes.stories
                                                        : changes.notebooks;
        (list == u"created" ? set.created : set.updated) << item;
        changes.pages.updated << jsonOf(serverPage("p", "after"));
        const qint64 before =
            s.f.db->pages().count() + s.f.db->stories().count() + s.f.db->notebooks().count();
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression(QStringLiteral("skipped: an item without an id")));
        if (engine == u"firstSync") {
            changes.pages.created << changes.pages.updated;
            changes.pages.updated.clear();
            QVERIFY(testsupport::waitFor(
                        s.firstSync.call({.userId = ann, .schemaVersion = QStringLiteral("1.0.0")}))
                        .success);
            s.channel.pulled(pulledReply(500, changes));
            QCOMPARE(s.firstSyncStatuses().last(), SyncStatus::firstSyncFinished);
        } else {
            s.channel.seedCurrent(ann, 100);
            s.start(ann);
            if (engine == u"delta") {
                s.channel.pulled(pulledReply(200));
                s.channel.pushed(pushedReply(300, SyncChangeMap{}, changes));
                QCOMPARE(s.channel.current(ann)->status, SyncStatus::finished);
            } else {
                s.channel.pulled(pulledReply(200, changes));
                QCOMPARE(s.channel.current(ann)->status, SyncStatus::pushing);
            }
        }
        QCOMPARE(s.f.db->pages().count() + s.f.db->stories().count() + s.f.db->notebooks().count(),
                 before);
        QCOMPARE(s.f.page("p")->content, QStringLiteral("after"));
    }

    // The writing screen's flush is awaited before a reply is applied and
    // before the local changes for a push are read, so that a pending save
    // reaches the store first (and its text, overtaken by the server's, is
    // kept as a version).
    void beforeSyncStepIsAwaited()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.f.seed(PageSeed{.id = "p", .story = "s", .content = "saved"});
        testsupport::Gate gate;
        gate.closed = true;
        int flushes = 0;
        std::optional<QString> pendingSave = QStringLiteral("typed, not saved yet");
        s.schedule.setBeforeSyncStep([&]() -> QCoro::Task<void> {
            co_await gate.pass();
            ++flushes;
            if (pendingSave) {
                Page page = storedPage(s, "p");
                page.content = *std::exchange(pendingSave, std::nullopt);
                page.syncStatus = SyncItemStatus::updated;
                co_await s.f.pages.update(page);
            }
        });
        s.start(ann);
        SyncChangeMap changes;
        changes.pages.updated = {jsonOf(serverPage("p", "server"))};
        s.channel.pulled(pulledReply(200, changes));
        QCOMPARE(s.f.page("p")->content, QStringLiteral("saved"));
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::pulling);

        gate.open();
        QCOMPARE(flushes, 2);
        QCOMPARE(s.f.page("p")->content, QStringLiteral("server"));
        QVERIFY(versionTexts(s, "p").contains(QStringLiteral("typed, not saved yet")));
        QCOMPARE(s.applied.at(0).keptAsVersion, QStringList{"p"});
        QCOMPARE(s.channel.pushes.size(), 1);
        QCOMPARE(idsOf(s.channel.pushes[0].pages.updated), QStringList());
        QCOMPARE(s.f.page("p")->syncStatus, SyncItemStatus::synced);

        gate.closed = true;
        s.channel.pushed(pushedReply(300, echoOf(s.channel.pushes[0])));
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::pushing);
        gate.open();
        QCOMPARE(flushes, 3);
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::finished);
        QCOMPARE(s.f.page("p")->syncStatus, SyncItemStatus::synced);
    }

    // The download of the whole account: pages of type page on demand,
    // everything else synced; only "created" counts. The user's earlier logs
    // give way to the finished first log and the first scheduled one.
    void firstSync()
    {
        SyncFixture s;
        for (qint64 at : {0, 10, 20})
            s.channel.seedCurrent(ann, at, SyncStatus::finished);
        s.f.seed(PageSeed{.id = "kept", .story = "s", .content = "here"});
        s.profiles.stored.user = User{.id = ann};

        const auto started = testsupport::waitFor(
            s.firstSync.call({.userId = ann, .schemaVersion = QStringLiteral("1.0.0")}));
        QVERIFY(started.success);
        QCOMPARE(s.channel.pulls.size(), 1);
        QCOMPARE(s.channel.pulls[0].lastPulledAt, 0);
        QCOMPARE(s.channel.pulls[0].storedStatus, SyncStatus::pulling);
        QCOMPARE(s.firstSyncStatuses(), (Statuses{SyncStatus::readyToPull, SyncStatus::pulling}));

        SyncChangeMap download;
        download.notebooks.created = {
            jsonOf(Notebook{.author = User{.id = ann}, .title = "Nb", .id = "nb"})};
        download.stories.created = {jsonOf(Story{.title = "St",
                                                 .id = "st",
                                                 .author = User{.id = ann},
                                                 .notebook = Notebook{.id = "nb"}})};
        download.pages.created = {jsonOf(serverPage("group", "", PageType::group)),
                                  jsonOf(serverPage("page", "words"))};
        download.pages.updated = {jsonOf(serverPage("elsewhere", "x"))};
        download.pages.deleted = {QStringLiteral("kept")};
        s.channel.pulled(pulledReply(500, download, QStringLiteral("1.0.1")));

        QCOMPARE(s.f.notebook("nb")->syncStatus, SyncItemStatus::synced);
        QCOMPARE(s.f.story("st")->syncStatus, SyncItemStatus::synced);
        QCOMPARE(s.f.page("group")->syncStatus, SyncItemStatus::synced);
        QCOMPARE(s.f.page("page")->syncStatus, SyncItemStatus::onDemand);
        QCOMPARE(s.f.page("page")->content, QStringLiteral("words"));
        QVERIFY(!s.f.page("elsewhere"));
        QCOMPARE(s.f.page("kept")->status, 0);

        const QList<SyncLog> logs = s.channel.logsOf(ann);
        QCOMPARE(logs.size(), 2);
        const SyncLog& first = logs[0].lastPulledAt == 0 ? logs[0] : logs[1];
        const SyncLog& next = logs[0].lastPulledAt == 0 ? logs[1] : logs[0];
        QCOMPARE(first.status, SyncStatus::finished);
        QCOMPARE(first.timestamp, 500);
        QCOMPARE(first.currentSchemaVersion, QStringLiteral("1.0.1"));
        QCOMPARE(first.lastSyncedSchemaVersion, QStringLiteral("1.0.0"));
        QCOMPARE(next.status, SyncStatus::readyToPull);
        QCOMPARE(next.lastPulledAt, 500);
        QCOMPARE(next.currentSchemaVersion, QStringLiteral("1.0.1"));
        QCOMPARE(next.lastSyncedSchemaVersion, QStringLiteral("1.0.0"));
        QCOMPARE(next.enableSchemaVersion, QStringLiteral("0.0.0"));
        QVERIFY(testsupport::waitFor(s.channel.checkHasFirstSynced(ann)).success);
        QVERIFY(s.profiles.stored.hasFirstSynced);
        QVERIFY(s.channel.socket().disposed);
        QCOMPARE(s.firstSyncStatuses().last(), SyncStatus::firstSyncFinished);
        QCOMPARE(s.applied.size(), 1);
        QCOMPARE(s.applied[0].pageIds, (QStringList{"group", "page"}));

        // The scheduled sync carries on from the server's time stamp.
        s.start(ann);
        QCOMPARE(s.channel.pulls.last().lastPulledAt, 500);
    }

    // A first sync over local items takes the server's version through the
    // same step as a pull: unsent text is kept as a version first.
    void firstSyncOverUnsentText()
    {
        SyncFixture s;
        s.f.seed(PageSeed{
            .id = "p", .story = "s", .content = "typed offline", .sync = SyncItemStatus::created});
        testsupport::waitFor(
            s.firstSync.call({.userId = ann, .schemaVersion = QStringLiteral("1.0.0")}));
        SyncChangeMap download;
        download.pages.created = {jsonOf(serverPage("p", "the account's"))};
        s.channel.pulled(pulledReply(500, download));
        QCOMPARE(s.f.page("p")->content, QStringLiteral("the account's"));
        QCOMPARE(s.f.page("p")->syncStatus, SyncItemStatus::onDemand);
        QVERIFY(versionTexts(s, "p").contains(QStringLiteral("typed offline")));
        QCOMPARE(s.applied.at(0).keptAsVersion, QStringList{"p"});
    }

    // A failed first sync can be started again in the same run, and another
    // account's first sync reports on the same stream.
    void firstSyncFailsAndRetries()
    {
        SyncFixture s;
        const SyncParams annParams{.userId = ann, .schemaVersion = QStringLiteral("1.0.0")};
        QVERIFY(testsupport::waitFor(s.firstSync.call(annParams)).success);
        s.channel.pulled(malformed<SyncPulledPayload>("\"changes\" is missing"));
        QCOMPARE(s.firstSyncEvents.last().status, SyncStatus::error);
        QVERIFY(s.firstSyncEvents.last().failure);
        QCOMPARE(s.channel.logsOf(ann).size(), 1);
        QCOMPARE(s.channel.logsOf(ann)[0].status, SyncStatus::error);
        QCOMPARE(s.channel.logsOf(ann)[0].message, QStringLiteral("onPulled error"));
        QVERIFY(!s.channel.socket().disposed);
        QVERIFY(!testsupport::waitFor(s.channel.checkHasFirstSynced(ann)).success);

        QVERIFY(testsupport::waitFor(s.firstSync.call(annParams)).success);
        QCOMPARE(s.channel.connections.size(), 2);
        QCOMPARE(s.channel.logsOf(ann).size(), 1);
        // A reply to the first attempt, however it comes, is not this one's.
        auto earlier = s.channel.connections[0].onPulled;
        earlier(pulledReply(400));
        QCOMPARE(s.channel.logsOf(ann)[0].status, SyncStatus::pulling);

        SyncChangeMap download;
        download.pages.created = {jsonOf(serverPage("p", "text"))};
        s.channel.pulled(pulledReply(500, download));
        QCOMPARE(s.firstSyncStatuses().count(SyncStatus::firstSyncFinished), 1);
        QCOMPARE(s.channel.logsOf(ann).size(), 2);
        // One reply per attempt.
        auto current = s.channel.connections[1].onPulled;
        current(pulledReply(600));
        QCOMPARE(s.channel.logsOf(ann).size(), 2);
        QCOMPARE(s.firstSyncStatuses().count(SyncStatus::firstSyncFinished), 1);

        QVERIFY(testsupport::waitFor(s.firstSync.call({.userId = bob, .schemaVersion = "1.0.0"}))
                    .success);
        QCOMPARE(s.channel.pulls.last().userId, bob);
        s.channel.pulled(pulledReply(700));
        QCOMPARE(s.firstSyncStatuses().count(SyncStatus::firstSyncFinished), 2);
        QVERIFY(testsupport::waitFor(s.channel.checkHasFirstSynced(bob)).success);
        QCOMPARE(s.channel.current(bob)->lastPulledAt, 700);
    }

    // A service that keeps the connection but never answers the pull: the
    // attempt fails once its time is up (the screen then offers it again), a
    // reply that still comes is dropped, and the next attempt stores the
    // download.
    void firstSyncPullTimesOut()
    {
        SyncFixture s;
        const SyncParams params{.userId = ann, .schemaVersion = QStringLiteral("1.0.0")};
        s.firstSync.setPullTimeout(0);
        QVERIFY(testsupport::waitFor(s.firstSync.call(params)).success);
        QTRY_COMPARE(s.firstSyncStatuses().count(SyncStatus::error), 1);
        QCOMPARE(s.firstSyncStatuses().last(), SyncStatus::error);
        QCOMPARE(s.channel.logsOf(ann).size(), 1);
        QCOMPARE(s.channel.logsOf(ann)[0].status, SyncStatus::error);
        QCOMPARE(s.channel.logsOf(ann)[0].message, QStringLiteral("pull timeout"));
        SyncChangeMap download;
        download.pages.created = {jsonOf(serverPage("p", "text"))};
        s.channel.pulled(pulledReply(500, download));
        QVERIFY(!s.f.page("p"));
        QCOMPARE(s.firstSyncStatuses().count(SyncStatus::firstSyncFinished), 0);

        s.firstSync.setPullTimeout(FirstSyncUseCase::kPullTimeoutMs);
        QVERIFY(testsupport::waitFor(s.firstSync.call(params)).success);
        s.channel.pulled(pulledReply(600, download));
        QCOMPARE(s.firstSyncStatuses().last(), SyncStatus::firstSyncFinished);
        QVERIFY(s.f.page("p"));
        QTest::qWait(0);
        QCOMPARE(s.firstSyncStatuses().count(SyncStatus::error), 1);
    }

    // The connection lost while the first sync waits for its reply: the
    // reply went with it, so the attempt fails (once) and a reply that still
    // comes is dropped; a disconnect after the download changes nothing.
    void firstSyncFailsWhenItsConnectionGoes()
    {
        SyncFixture s;
        const SyncParams params{.userId = ann, .schemaVersion = QStringLiteral("1.0.0")};
        QVERIFY(testsupport::waitFor(s.firstSync.call(params)).success);
        s.channel.socket().disconnect();
        QCOMPARE(s.firstSyncStatuses().count(SyncStatus::error), 1);
        QCOMPARE(s.channel.logsOf(ann)[0].status, SyncStatus::error);
        s.channel.socket().disconnect();
        s.channel.pulled(pulledReply(500));
        QCOMPARE(s.firstSyncStatuses().count(SyncStatus::error), 1);
        QCOMPARE(s.firstSyncStatuses().count(SyncStatus::firstSyncFinished), 0);

        QVERIFY(testsupport::waitFor(s.firstSync.call(params)).success);
        s.channel.pulled(pulledReply(600));
        QCOMPARE(s.firstSyncStatuses().count(SyncStatus::firstSyncFinished), 1);
        s.channel.connections.last().socket->disconnect();
        QCOMPARE(s.firstSyncStatuses().count(SyncStatus::error), 1);
        QCOMPARE(s.channel.current(ann)->lastPulledAt, 600);
    }

    // A first sync started again while the earlier one still waits to apply
    // its reply: the earlier reply is dropped, the new attempt goes on.
    void firstSyncRetriedWhileApplying()
    {
        SyncFixture s;
        testsupport::Gate gate;
        gate.closed = true;
        s.firstSync.setBeforeSyncStep([&]() -> QCoro::Task<void> { co_await gate.pass(); });
        const SyncParams params{.userId = ann, .schemaVersion = QStringLiteral("1.0.0")};
        testsupport::waitFor(s.firstSync.call(params));
        SyncChangeMap download;
        download.pages.created = {jsonOf(serverPage("early", "text"))};
        s.channel.pulled(pulledReply(500, download));
        testsupport::waitFor(s.firstSync.call(params));
        gate.open();
        QVERIFY(!s.f.page("early"));
        QCOMPARE(s.firstSyncStatuses().count(SyncStatus::firstSyncFinished), 0);
        const QList<SyncLog> logs = s.channel.logsOf(ann);
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs[0].status, SyncStatus::pulling);

        s.channel.pulled(pulledReply(600));
        QCOMPARE(s.firstSyncStatuses().count(SyncStatus::firstSyncFinished), 1);
        QCOMPARE(s.channel.current(ann)->lastPulledAt, 600);
    }

    // The stop cancels the job and disposes of the socket: no pull follows,
    // even from a step still under way. The log is never marked stopped: a
    // busy one is ready again and the next start carries on from it.
    void stop()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        const SyncTask task = s.start(ann);
        QCOMPARE(s.channel.pulls.size(), 1);
        QVERIFY(
            testsupport::waitFor(s.stop.call({.task = task.task, .socket = task.socket})).success);
        QCOMPARE(s.scheduler.active(), 0);
        QVERIFY(s.channel.socket().disposed);
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::pulling);

        s.scheduler.tick(10);
        auto cancelledTick = s.scheduler.jobs[0]->onTick;
        cancelledTick();
        auto replyHandler = s.channel.connections[0].onPulled;
        replyHandler(pulledReply(200));
        QCOMPARE(s.channel.pulls.size(), 1);
        QCOMPARE(s.channel.pushes.size(), 0);
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::pulling);

        QVERIFY(testsupport::waitFor(s.stop.call({.userId = ann})).success);
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::readyToPull);

        s.start(ann);
        QCOMPARE(s.channel.pulls.size(), 2);
        QCOMPARE(s.channel.pulls[1].lastPulledAt, 100);
    }

    // A start finds the log as the last schedule left it: busy with replies
    // that went with the old socket, stopped or failed. It pulls at once.
    void startResumesTheLog_data()
    {
        QTest::addColumn<SyncStatus>("status");
        QTest::newRow("pulling") << SyncStatus::pulling;
        QTest::newRow("readyToPush") << SyncStatus::readyToPush;
        QTest::newRow("pushing") << SyncStatus::pushing;
        QTest::newRow("stopped") << SyncStatus::stopped;
        QTest::newRow("error") << SyncStatus::error;
    }
    void startResumesTheLog()
    {
        QFETCH(SyncStatus, status);
        SyncFixture s;
        s.channel.seedCurrent(ann, 100, status);
        s.start(ann);
        QCOMPARE(s.channel.pulls.size(), 1);
        QCOMPARE(s.channel.pulls[0].lastPulledAt, 100);
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::pulling);
    }

    // A second start replaces the first: one job ticks, one socket lives,
    // and the first socket's replies are not taken.
    void secondStartReplacesTheFirst()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        const SyncTask first = s.start(ann);
        const SyncTask second = s.start(ann);
        QCOMPARE(s.scheduler.active(), 1);
        QVERIFY(std::static_pointer_cast<testsupport::FakeSocket>(first.socket)->disposed);
        QVERIFY(!std::static_pointer_cast<testsupport::FakeSocket>(second.socket)->disposed);
        QCOMPARE(s.channel.pulls.size(), 2);
        auto earlier = s.channel.connections[0].onPulled;
        earlier(pulledReply(200));
        QCOMPARE(s.channel.pushes.size(), 0);
        s.channel.pulled(pulledReply(200));
        QCOMPARE(s.channel.pushes.size(), 1);
    }

    // Two starts that connect at once: the later one runs, the earlier one
    // gives up.
    void startsThatOverlap()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.channel.connectGate.closed = true;
        const SyncParams params{.userId = ann, .schemaVersion = QStringLiteral("1.0.0")};
        QCoro::Task<DataResponse<SyncTask>> earlier = s.schedule.call(params);
        QCoro::Task<DataResponse<SyncTask>> later = s.schedule.call(params);
        s.channel.connectGate.open();
        const DataResponse<SyncTask> earlierResult = testsupport::waitFor(std::move(earlier));
        const DataResponse<SyncTask> laterResult = testsupport::waitFor(std::move(later));
        QVERIFY(!earlierResult.success);
        QVERIFY(laterResult.success);
        QCOMPARE(s.scheduler.active(), 1);
        QCOMPARE(s.channel.pulls.size(), 1);
        s.channel.pulled(pulledReply(200));
        QCOMPARE(s.channel.pushes.size(), 1);
    }

    void callFailures()
    {
        SyncFixture s;
        const auto noUser = testsupport::waitFor(s.schedule.call({}));
        QVERIFY(!noUser.success);
        QCOMPARE(noUser.failure->message, QStringLiteral("用户校验失败"));
        const auto noUserFirst = testsupport::waitFor(s.firstSync.call({}));
        QVERIFY(!noUserFirst.success);
        QCOMPARE(noUserFirst.failure->message, QStringLiteral("用户校验失败"));
        QCOMPARE(s.scheduleStatuses(), Statuses{SyncStatus::readyToPull});
        QCOMPARE(s.firstSyncStatuses(), Statuses{SyncStatus::readyToPull});
        QVERIFY(s.channel.connections.isEmpty());

        // Only the first sync's own log: the first sync is still to be done.
        s.channel.seedCurrent(ann, 0, SyncStatus::finished);
        s.profiles.stored.hasFirstSynced = true;
        const auto required =
            testsupport::waitFor(s.schedule.call({.userId = ann, .schemaVersion = "1.0.0"}));
        QVERIFY(!required.success);
        QCOMPARE(required.failure->message, QStringLiteral("未完成初始化"));
        QCOMPARE(s.scheduleStatuses(),
                 (Statuses{SyncStatus::readyToPull, SyncStatus::firstSyncRequired}));
        QVERIFY(!s.profiles.stored.hasFirstSynced);
        QVERIFY(s.channel.connections.isEmpty());

        s.channel.seedCurrent(ann, 100);
        s.channel.connectFails = true;
        const auto refused =
            testsupport::waitFor(s.schedule.call({.userId = ann, .schemaVersion = "1.0.0"}));
        QVERIFY(!refused.success);
        QCOMPARE(refused.failure->message, QStringLiteral("connect fail"));
        QCOMPARE(s.scheduleStatuses().last(), SyncStatus::error);
        QCOMPARE(s.scheduler.active(), 0);
        const auto refusedFirst =
            testsupport::waitFor(s.firstSync.call({.userId = bob, .schemaVersion = "1"}));
        QCOMPARE(refusedFirst.failure->message, QStringLiteral("connect fail"));
        QCOMPARE(s.firstSyncStatuses().last(), SyncStatus::error);
    }

    // Offline ticks leave the log alone; the socket's connection errors
    // become error events; a tick without a current log ends the schedule.
    void ticksAndSocketEvents()
    {
        SyncFixture s;
        s.channel.seedCurrent(ann, 100);
        s.online = false;
        s.start(ann);
        QCOMPARE(s.scheduleStatuses(),
                 (Statuses{SyncStatus::readyToPull, SyncStatus::disconnected}));
        s.scheduler.tick();
        QCOMPARE(s.channel.current(ann)->status, SyncStatus::readyToPull);
        QCOMPARE(s.channel.pulls.size(), 0);

        s.channel.socket().connectError(QStringLiteral("xhr poll error"));
        s.channel.socket().connectTimeout();
        s.channel.socket().disconnect();
        QCOMPARE(s.scheduleStatuses().mid(3), (Statuses{SyncStatus::error, SyncStatus::error}));

        s.online = true;
        s.scheduler.tick();
        QCOMPARE(s.channel.pulls.size(), 1);
        testsupport::waitFor(s.channel.deleteAll({s.channel.current(ann)->id}));
        s.scheduler.tick();
        QCOMPARE(s.scheduleStatuses().last(), SyncStatus::error);
        QCOMPARE(s.scheduler.active(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSyncUseCases)
#include "tst_sync_usecases.moc"
