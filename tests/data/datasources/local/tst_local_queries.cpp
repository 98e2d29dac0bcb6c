/*
 * Checks the query methods of a LocalDatabase against a real database in a temporary directory,
 * with expected ids and counts worked out by hand from a small fixed set of records. The page
 * tests share one database that is filled once before they run, and they just read it, so the
 * fixture's rows decide their results. Tests that need other records, or that drop an index or
 * delete, open a database of their own. Several tests are table-driven: Qt Test calls the function
 * with the _data suffix first, then runs the test once per row it added.
 */
#include "data/datasources/local/local_database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One fixture page in plain literals, so the table below stays readable; initTestCase turns each
// row into a PageModel. Changing a row can shift the expected lists of several tests at once.
struct PageRow {
    const char* id;
    const char* author;
    const char* story;
    // Empty for a page at the top level of its story, otherwise the id of the group that holds it.
    const char* parent;
    // 0 is a live page, -1 one in the recycle bin.
    int status;
    // 0 is a page with text, 1 a group that can hold children.
    int type;
    // Position among siblings; lower comes first, whatever the order of storing.
    int order;
    int updatedMinute; // minutes after 10:00
    const char* title;
    const char* content;
    SyncItemStatus sync;
};

// A small library: two authors, two stories, a group with children, pages in
// the recycle bin, and keywords that a LIKE pattern would misread.
const PageRow kPages[] = {
    {"a1", "ann", "s1", "", 0, 0, 2, 5, "Chapter One", "It was 100% true", SyncItemStatus::synced},
    {"a2", "ann", "s1", "", 0, 1, 0, 9, "Group", "", SyncItemStatus::updated},
    {"a3", "ann", "s1", "a2", 0, 0, 1, 7, "Child B", "snake_case here", SyncItemStatus::created},
    {"a4", "ann", "s1", "a2", 0, 0, 0, 3, "Child A", "chapter one", SyncItemStatus::synced},
    {"a5", "ann", "s1", "a2", -1, 0, 2, 11, "Binned child", "x", SyncItemStatus::deleted},
    {"a6", "ann", "s2", "", -1, 0, 0, 12, "Binned", "Chapter", SyncItemStatus::deleted},
    {"a7", "ann", "s2", "", -1, 1, 1, 13, "Binned group", "", SyncItemStatus::deleted},
    {"a8", "ann", "s2", "", 0, 0, 1, 1, "Old", "plain", SyncItemStatus::onDemand},
    {"b1", "bob", "s3", "", 0, 0, 0, 20, "Chapter One", "bob's", SyncItemStatus::created},
};

// Reduces pages to their ids in the order given, so one comparison checks both which records came
// back and how they were sorted.
QStringList ids(const QList<PageModel>& pages)
{
    QStringList out;
    for (const auto& p : pages)
        out << p.id;
    return out;
}

} // namespace

// The slots share _db, filled by initTestCase before the first test and released by
// cleanupTestCase after the last. A new test that writes should open its own database, as
// storiesOfNotebooks does, or later tests will see its records.
class TestLocalQueries : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    // Declared after _dir so that it is destroyed before it: the directory is removed from disk
    // when _dir goes.
    std::unique_ptr<LocalDatabase> _db;

  private slots:
    void initTestCase()
    {
        _db = LocalDatabase::open(_dir.path());
        // Fixed start time, so sorting by change time depends on the rows' minutes and not on the
        // clock.
        const auto base = DateTime::parse(u"2024-05-01T10:00:00Z");
        _db->write([&] {
            for (const PageRow& r : kPages) {
                PageModel p;
                p.id = QString::fromUtf8(r.id);
                p.author = UserModelConverter::fromStored(QString::fromUtf8(r.author));
                p.story = StoryModelConverter::fromStored(QString::fromUtf8(r.story));
                p.parent = PageModelConverter::fromStored(QString::fromUtf8(r.parent));
                p.status = r.status;
                p.type = r.type;
                p.order = r.order;
                // Minutes become microseconds; the LL suffix makes the product 64-bit. For a1,
                // minute 5 adds 300,000,000 and gives 10:05.
                p.updated = DateTime::fromMicrosecondsSinceEpoch(base->microsecondsSinceEpoch() +
                                                                 r.updatedMinute * 60'000'000LL);
                p.title = QString::fromUtf8(r.title);
                p.content = QString::fromUtf8(r.content);
                p.syncStatus = r.sync;
                _db->pages().put(p);
            }
        });
    }

    void cleanupTestCase() { _db.reset(); }

    void pageTree()
    {
        // a2 (order 0) comes before a1 (order 2), though a1 was stored first. The children of a2
        // are left out.
        QCOMPARE(ids(_db->pages().topLevelOfStory(u"s1"_qs)), QStringList({"a2", "a1"}));
        // After the live siblings: the binned child a5 (order 2) is no sibling.
        QCOMPARE(_db->pages().orderAfterSiblings(u"s1"_qs, QString()), 3);
        QCOMPARE(_db->pages().orderAfterSiblings(u"s1"_qs, u"a2"_qs), 2);
        // The live a8 has order 1, so the next free one is 2. A story with no pages, or a parent
        // with no children, starts at 0, as the next two checks show.
        QCOMPARE(_db->pages().orderAfterSiblings(u"s2"_qs, QString()), 2);
        QCOMPARE(_db->pages().orderAfterSiblings(u"none"_qs, QString()), 0);
        QCOMPARE(_db->pages().orderAfterSiblings(u"s1"_qs, u"a4"_qs), 0);
        // Live children sorted by order: a4 (0), then a3 (1).
        QCOMPARE(ids(_db->pages().childrenOf(u"a2"_qs)), QStringList({"a4", "a3"}));
        // Unlike childrenOf, this includes the binned a5, and the ids are not sorted by order: a3
        // comes before a4.
        QCOMPARE(_db->pages().childIdsOf(u"a2"_qs), QStringList({"a3", "a4", "a5"}));
        // Takes live and binned pages as well as groups, from both stories.
        QCOMPARE(_db->pages().idsInStories({u"s2"_qs, u"s3"_qs}),
                 QStringList({"a6", "a7", "a8", "b1"}));
        // Nested pages count as pages of the story, while the group a2 and the binned a5 do not.
        QCOMPARE(ids(_db->pages().livePagesOfStory(u"s1"_qs)), QStringList({"a1", "a3", "a4"}));
    }

    void recycleBinPaging_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");
        // Newest change first; groups are not listed.
        QTest::newRow("all") << 0 << 10 << QStringList({"a6", "a5"});
        QTest::newRow("first") << 0 << 1 << QStringList({"a6"});
        QTest::newRow("second") << 1 << 1 << QStringList({"a5"});
        QTest::newRow("past the end") << 5 << 10 << QStringList();
    }

    void recycleBinPaging()
    {
        QFETCH(int, offset);
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(_db->pages().recycleBin(u"ann"_qs, offset, limit)), expected);
        // The count covers the whole bin whatever the offset and limit, so it stays 2 even for the
        // row past the end. The binned group a7 is not counted.
        QCOMPARE(_db->pages().countRecycleBin(u"ann"_qs), 2);
    }

    void recycleBinIdsTakeEveryType()
    {
        // Here the group a7 is included, which recycleBin and countRecycleBin leave out.
        QCOMPARE(_db->pages().recycleBinIds(u"ann"_qs), QStringList({"a5", "a6", "a7"}));
        QVERIFY(_db->pages().recycleBinIds(u"bob"_qs).isEmpty());
    }

    void recentPages()
    {
        // The group a2 changed later (minute 9) than a3 (minute 7) but is passed over, as are the
        // binned pages with later minutes still.
        QCOMPARE(_db->pages().mostRecent(u"ann"_qs)->id, u"a3"_qs);
        QCOMPARE(ids(_db->pages().recent(u"ann"_qs)), QStringList({"a3", "a1", "a4", "a8"}));
        // An author without pages gives an empty result, which callers must test before
        // dereferencing.
        QVERIFY(!_db->pages().mostRecent(u"nobody"_qs));
    }

    void search_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("expected");
        // a4 has "chapter one" in lower case and so doesn't match; a6 has "Chapter" but is binned,
        // and b1 belongs to bob.
        QTest::newRow("title, case-sensitive") << "Chapter" << QStringList({"a1"});
        QTest::newRow("content, lower case") << "chapter" << QStringList({"a4"});
        QTest::newRow("percent is a letter") << "100%" << QStringList({"a1"});
        // As a LIKE wildcard this would match every live page of ann; taken literally, it is found
        // just in a1's "100% true".
        QTest::newRow("lone percent") << "%" << QStringList({"a1"});
        QTest::newRow("underscore is a letter") << "_" << QStringList({"a3"});
        QTest::newRow("no match") << "zebra" << QStringList();
        QTest::newRow("binned pages excluded") << "Binned" << QStringList();
    }

    void search()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, expected);
        const auto found = _db->pages().search(u"ann"_qs, keyword, 0, 100);
        QCOMPARE(ids(found.rows), expected);
        // The limit of 100 exceeds the number of matches, so the rows and the total must agree
        // here. The next test covers the case where they differ.
        QCOMPARE(found.total, expected.size());
    }

    void searchPagesAndCountsAllMatches_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");
        // "e" is in three live pages of type page of ann: a1, a3 and a4, in
        // the order they were stored.
        QTest::newRow("the first page") << 0 << 2 << QStringList({"a1", "a3"});
        QTest::newRow("the page holds two of them") << 1 << 2 << QStringList({"a3", "a4"});
        QTest::newRow("past the end") << 3 << 2 << QStringList();
        // A negative limit means no limit, while a limit of 0 returns no rows, so the two can't be
        // swapped.
        QTest::newRow("no limit takes the rest") << 1 << -1 << QStringList({"a3", "a4"});
        QTest::newRow("a negative offset is none") << -4 << 1 << QStringList({"a1"});
        QTest::newRow("a limit of none") << 0 << 0 << QStringList();
    }

    void searchPagesAndCountsAllMatches()
    {
        QFETCH(int, offset);
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        const auto found = _db->pages().search(u"ann"_qs, u"e"_qs, offset, limit);
        QCOMPARE(ids(found.rows), expected);
        // The total counts matches before offset and limit apply, so it is 3 even when the page of
        // rows is empty.
        QCOMPARE(found.total, 3);
    }

    void syncLists()
    {
        QCOMPARE(ids(_db->pages().withSyncStatus(u"ann"_qs, SyncItemStatus::deleted)),
                 QStringList({"a5", "a6", "a7"}));
        // b1 is also marked created but belongs to bob.
        QCOMPARE(ids(_db->pages().withSyncStatus(u"ann"_qs, SyncItemStatus::created)),
                 QStringList({"a3"}));
    }

    // The push's lists, read at every sync tick, go through an index that
    // leads with the author and the sync status: they read the records they
    // return, not every record of the author (a page's with its text), and
    // need no sort. A file made before the index was there takes it at its
    // next open.
    void syncListsReadOnlyTheRecordsTheyReturn_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("index");
        QTest::newRow("pages") << u"Page"_qs << SyncedCollection<PageModel>::syncStatusTail()
                               << u"Page_sync"_qs;
        QTest::newRow("pages, one known here")
            << u"Page"_qs << PageCollection::syncStatusOfOthersTail() << u"Page_sync"_qs;
        QTest::newRow("stories") << u"Story"_qs << SyncedCollection<StoryModel>::syncStatusTail()
                                 << u"Story_sync"_qs;
        QTest::newRow("notebooks")
            << u"Notebook"_qs << SyncedCollection<NotebookModel>::syncStatusTail()
            << u"Notebook_sync"_qs;
    }
    void syncListsReadOnlyTheRecordsTheyReturn()
    {
        QFETCH(QString, table);
        QFETCH(QString, tail);
        QFETCH(QString, index);
        QTemporaryDir dir;
        // The temporary database object is gone at the end of this statement; the file it made
        // stays, and its path is kept for the raw connections below.
        const QString path = LocalDatabase::open(dir.path())->path();
        {
            // An earlier file, without the index.
            QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"older"_qs);
            raw.setDatabaseName(path);
            QVERIFY(raw.open());
            QVERIFY(QSqlQuery(raw).exec(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(index)));
        }
        // Qt wants a connection removed after the last QSqlDatabase and QSqlQuery using it are
        // destroyed, which is why the raw handle lives in an inner block.
        QSqlDatabase::removeDatabase(u"older"_qs);
        // This second open has to bring back the index dropped above; without it the plan below
        // would not name it.
        auto db = LocalDatabase::open(dir.path());
        QStringList plan;
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"plan"_qs);
            raw.setDatabaseName(path);
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            // Each placeholder becomes an empty string literal so the statement can be planned
            // without binding values. The plan still prints equality terms as "=?".
            QVERIFY(q.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM \"%1\" %2")
                               .arg(table, QString(tail).replace(u'?', u"''"_qs))));
            while (q.next())
                plan << q.value(3).toString();
        }
        QSqlDatabase::removeDatabase(u"plan"_qs);
        // A separate sort would add a second row to the plan, so a single row shows that the index
        // also supplies the order.
        QCOMPARE(plan.size(), 1);
        QVERIFY2(plan.first().contains(
                     QStringLiteral("USING INDEX %1 (author=? AND syncStatus=?)").arg(index)),
                 qPrintable(plan.join(u'\n')));
    }

    void getManyKeepsTheOrderOfTheList()
    {
        const auto found = _db->pages().getAllById({u"a3"_qs, u"missing"_qs, u"a1"_qs});
        QCOMPARE(found.size(), 3);
        QCOMPARE(found[0]->id, u"a3"_qs);
        // An id that isn't stored leaves an empty entry in its place, so results can be matched to
        // the requested ids by position.
        QVERIFY(!found[1]);
        QCOMPARE(found[2]->id, u"a1"_qs);
    }

    void storiesOfNotebooks()
    {
        QTemporaryDir dir;
        auto db = LocalDatabase::open(dir.path());
        // Stores one story. With no notebook given, the field stays unset, which puts the story in
        // its author's default notebook. The change time grows with order: order 3 is 3000
        // microseconds after the epoch.
        const auto story = [&](const char* id, const char* author, std::optional<QString> nb,
                               int status, int order) {
            StoryModel s;
            s.id = QString::fromUtf8(id);
            s.author = UserModelConverter::fromStored(QString::fromUtf8(author));
            if (nb)
                s.notebook = NotebookModelConverter::fromStored(*nb);
            s.status = status;
            s.order = order;
            s.updated = DateTime::fromMicrosecondsSinceEpoch(order * 1000LL);
            db->stories().put(s);
        };
        db->write([&] {
            story("s1", "ann", u"nb"_qs, 0, 1);
            story("s2", "ann", u"nb"_qs, 0, 0);
            story("s3", "ann", u"nb"_qs, -1, 2);
            story("d1", "ann", std::nullopt, 0, 3);
            story("d2", "bob", std::nullopt, 0, 0);
        });
        QCOMPARE(ids(QList<PageModel>()), QStringList());
        QStringList storyIds;
        for (const auto& s : db->stories().liveOfNotebook(u"nb"_qs))
            storyIds << s.id;
        QCOMPARE(storyIds, QStringList({"s2", "s1"}));
        storyIds.clear();
        for (const auto& s : db->stories().liveOfDefaultNotebook(u"ann"_qs))
            storyIds << s.id;
        QCOMPARE(storyIds, QStringList({"d1"}));
        // The binned s3 has order 2 but is ignored, so the result is one past s1's order 1.
        QCOMPARE(db->stories().orderAfterLiveInNotebook(u"nb"_qs), 2);
        QCOMPARE(db->stories().orderAfterLiveInNotebook(QString()), 4); // after every author's
        QCOMPARE(db->stories().orderAfterLiveInNotebook(u"empty"_qs), 0);
        // Includes the binned s3, which liveOfNotebook leaves out.
        QCOMPARE(db->stories().idsOfNotebook(u"nb"_qs), QStringList({"s1", "s2", "s3"}));
        QCOMPARE(db->stories().mostRecent(u"ann"_qs)->id, u"d1"_qs);
    }

    void syncLogsAndVersions()
    {
        QTemporaryDir dir;
        auto db = LocalDatabase::open(dir.path());
        const auto log = [&](const char* id, qint64 pulled, SyncStatus status, int minute) {
            SyncLogModel l;
            l.id = QString::fromUtf8(id);
            l.user = UserModelConverter::fromStored(u"ann"_qs);
            l.lastPulledAt = pulled;
            l.status = enumIndex(status);
            l.created = DateTime::fromMicrosecondsSinceEpoch(minute * 60'000'000LL);
            db->syncLogs().put(l);
        };
        // Stores one version of a page; the minute sets its creation time independently of the
        // order of storing.
        const auto version = [&](const char* id, const char* page, int minute) {
            PageVersionModel v;
            v.id = QString::fromUtf8(id);
            v.pageId = QString::fromUtf8(page);
            v.created = DateTime::fromMicrosecondsSinceEpoch(minute * 60'000'000LL);
            db->pageVersions().put(v);
        };
        db->write([&] {
            log("first", 0, SyncStatus::pulling, 1);
            log("c1", 100, SyncStatus::finished, 2);
            log("c2", 200, SyncStatus::readyToPull, 3);
            // In the order made; the clock was set back before the second.
            version("v1", "p", 10);
            version("v2", "p", 0);
            version("v3", "p", 5);
            version("other", "P", 20);
        });
        QCOMPARE(db->syncLogs().currentOfUser(u"ann"_qs)->id, u"c2"_qs);
        // The earliest log is still pulling, so the answer is no, although the later c1 is
        // finished.
        QVERIFY(!db->syncLogs().finishedFirstSyncOfUser(u"ann"_qs));
        QCOMPARE(db->syncLogs().ofUser(u"ann"_qs).size(), 3);

        QStringList listed;
        for (const auto& v : db->pageVersions().ofPage(u"p"_qs))
            listed << v.id;
        // Last stored comes first. Sorting by creation time would give v1 (10), v3 (5), v2 (0)
        // instead. The version of page "P" is absent because page ids are compared with case.
        QCOMPARE(listed, QStringList({"v3", "v2", "v1"}));
        QCOMPARE(db->pageVersions().newestOfPage(u"p"_qs)->id, u"v3"_qs);
        QCOMPARE(db->pageVersions().idsOfPageOldestFirst(u"p"_qs), QStringList({"v1", "v2", "v3"}));
        // Returns how many records were really deleted: v1 counts, the unknown id is skipped
        // without failing.
        QCOMPARE(db->pageVersions().deleteAllById({u"v1"_qs, u"nope"_qs}), 1);
    }
};

// Runs the class with a core application and no GUI. The moc output is included after it because a
// Q_OBJECT class defined in a .cpp file needs its generated code in the same file, below the class
// definition.
QTEST_GUILESS_MAIN(TestLocalQueries)
#include "tst_local_queries.moc"
