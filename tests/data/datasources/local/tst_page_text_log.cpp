#include "data/datasources/local/local_database.h"
#include "data/datasources/local/page_text_log.h"
#include "domain/core/errors.h"
#include "domain/core/store_refusal.h"
#include "support/early_database_files.h"
#include "support/refusing_vfs.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

Q_DECLARE_METATYPE(pagetext::Difference)

namespace {

// A writer's long page: paragraphs of one letter each, 100,000 units.
QString longText()
{
    QString text;
    for (int p = 0; text.size() < 100'000; ++p)
        text += QString(199, QChar(u'a' + p % 26)) + u'\n';
    return text;
}

// The last units of a text, as "0061 D83D DE01 0062".
QString lastUnits(const QString& text, qsizetype count)
{
    QStringList units;
    for (const QChar unit : QStringView(text).last(std::min(count, text.size())))
        units << QStringLiteral("%1").arg(unit.unicode(), 4, 16, QChar(u'0')).toUpper();
    return units.join(u' ');
}

QStringList* criticalLines = nullptr;

void keepCritical(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg && criticalLines)
        criticalLines->append(text);
}

// The critical lines logged while it lives.
struct CriticalLines {
    QStringList lines;
    QtMessageHandler previous;
    CriticalLines() : previous(qInstallMessageHandler(keepCritical)) { criticalLines = &lines; }
    ~CriticalLines()
    {
        criticalLines = nullptr;
        qInstallMessageHandler(previous);
    }
};

QString applied(const QString& before, const QString& after, const pagetext::Difference& d)
{
    return QString(before).replace(d.at, d.removed, after.mid(d.at, d.inserted));
}

} // namespace

// The saves of a long page kept as edits to its record: what every reader
// sees, what a transaction that fails takes back, and what the next start
// finds after a program stopped with edits in the table.
class TestPageTextLog : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<LocalDatabase> _db;
    qint64 _clock = 1'800'000'000'000'000;

    static constexpr const char* kInspector = "inspector";

    // A second connection, as another program would read the file: only
    // what is committed, and nothing settled on the way.
    QSqlDatabase inspector()
    {
        if (!QSqlDatabase::contains(QString::fromLatin1(kInspector))) {
            QSqlDatabase raw =
                QSqlDatabase::addDatabase(u"QSQLITE"_qs, QString::fromLatin1(kInspector));
            raw.setDatabaseName(path());
            raw.open();
        }
        return QSqlDatabase::database(QString::fromLatin1(kInspector));
    }
    QVariant inspect(const QString& statement)
    {
        QSqlQuery q(inspector());
        if (!q.exec(statement) || !q.next())
            return {};
        return q.value(0);
    }
    qint64 storedEdits()
    {
        return inspect(u"SELECT COUNT(*) FROM \"PageTextEdit\""_qs).toLongLong();
    }
    QString recordText()
    {
        return inspect(u"SELECT \"content\" FROM \"Page\" WHERE \"id\" = 'long'"_qs).toString();
    }
    QString path() const
    {
        return QDir(_dir->path()).filePath(QString::fromLatin1(LocalDatabase::kFileName));
    }
    void closeInspector()
    {
        QSqlDatabase::database(QString::fromLatin1(kInspector), false).close();
        QSqlDatabase::removeDatabase(QString::fromLatin1(kInspector));
    }

    // The page "long", synced, with `text`; read once, as opening it does.
    void putLongPage(const QString& text)
    {
        PageModel page;
        page.id = u"long"_qs;
        page.title = u"Chapter"_qs;
        page.author = UserModel{.id = u"ann"_qs};
        page.story = StoryModel{.id = u"tales"_qs};
        page.content = text;
        page.syncStatus = SyncItemStatus::synced;
        _db->write([&] { _db->pages().put(page); });
        QVERIFY(_db->pages().getById(u"long"_qs));
    }
    // What the page repository does for a save of the open page.
    PageModel save(const QString& text, const QString& title = u"Chapter"_qs)
    {
        PageModel edit;
        _db->write([&] {
            const auto target = _db->pages().editTargetOf(u"long"_qs);
            if (!target)
                throw DatabaseError(u"no page"_qs);
            edit.localKey = target->localKey;
            edit.id = u"long"_qs;
            edit.content = text;
            edit.title = title;
            edit.updated = DateTime::fromMicrosecondsSinceEpoch(++_clock, true);
            edit.syncStatus = SyncItemStatus::updated;
            if (!_db->pages().storeEdit(edit))
                throw DatabaseError(u"not stored"_qs);
        });
        return edit;
    }
    void reopen()
    {
        closeInspector();
        _db.reset();
        _db = LocalDatabase::open(_dir->path());
    }
    // What a program stopped now leaves (its file and its log as they are),
    // opened by the next start.
    void restartAfterAStop()
    {
        closeInspector();
        auto left = std::make_unique<QTemporaryDir>();
        for (const QString& suffix : {QString(), u"-wal"_qs})
            QVERIFY(QFile::copy(
                path() + suffix,
                QDir(left->path()).filePath(QString::fromLatin1(LocalDatabase::kFileName)) +
                    suffix));
        _db.reset();
        _dir = std::move(left);
        _db = LocalDatabase::open(_dir->path());
    }

    // Adds an edit whose fields are the given SQL expressions, as a damaged
    // file may hold them: the table loses its column types first.
    bool addDamagedEdit(const QString& page, const QString& at, const QString& removed,
                        const QString& inserted, const QString& status, const QString& title)
    {
        QSqlQuery q(inspector());
        for (const QString& statement : {
                 uR"(ALTER TABLE "PageTextEdit" RENAME TO "Sound")"_qs,
                 uR"(CREATE TABLE "PageTextEdit" ("localKey" INTEGER PRIMARY KEY, "page",
                     "at", "removed", "inserted", "status", "title", "updated",
                     "syncStatus"))"_qs,
                 uR"(INSERT INTO "PageTextEdit" SELECT * FROM "Sound")"_qs,
                 uR"(DROP TABLE "Sound")"_qs,
                 uR"(INSERT INTO "PageTextEdit" ("page", "at", "removed", "inserted",
                     "status", "title", "updated", "syncStatus")
                     VALUES (%1, %2, %3, %4, %5, %6, 1, 3))"_qs.arg(page, at, removed, inserted,
                                                                    status, title),
             })
            if (!q.exec(statement)) {
                qWarning() << statement << q.lastError().text();
                return false;
            }
        return true;
    }

  private slots:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        _db = LocalDatabase::open(_dir->path());
    }
    void cleanup()
    {
        closeInspector();
        _db.reset();
        _dir.reset();
    }

    void differences_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<pagetext::Difference>("expected");
        const QString text = longText();
        QTest::newRow("the same") << text << QString(text)
                                  << pagetext::Difference{text.size(), 0, 0};
        QTest::newRow("typed at the end")
            << text << text + u"and"_qs << pagetext::Difference{text.size(), 0, 3};
        QTest::newRow("typed at the start")
            << text << u"So "_qs + text << pagetext::Difference{0, 0, 3};
        QTest::newRow("a letter among the same letters")
            << u"baaaab"_qs << u"baaaaab"_qs << pagetext::Difference{5, 0, 1};
        for (const qsizetype at : {511, 512, 513, 1536, 20000}) {
            QTest::addRow("replaced at %lld", (long long)at)
                << text << QString(text).replace(at, 2, u"XYZ"_qs)
                << pagetext::Difference{at, 2, 3};
            QTest::addRow("deleted at %lld", (long long)at)
                << text << QString(text).remove(at, 300) << pagetext::Difference{at, 300, 0};
        }
        // A character outside the BMP replaced by one that shares a unit
        // with it: the range takes both units of the pair, so that the edit
        // stores a whole character. Around the block edges, from the start
        // and from the end.
        const struct {
            const char* name;
            QString from;
            QString to;
        } pairs[] = {
            {"an emoji by one sharing its high surrogate", u"\U0001F600"_qs, u"\U0001F601"_qs},
            {"an emoji by one sharing its low surrogate", u"\U0001F600"_qs, u"\U0001F400"_qs},
            {"a CJK Extension B character by one sharing its high surrogate", u"\U00020000"_qs,
             u"\U00020001"_qs},
        };
        for (const auto& pair : pairs) {
            for (const qsizetype at : {510, 511, 512, 1023, 20000}) {
                QTest::addRow("%s at %lld", pair.name, (long long)at)
                    << QString(text).insert(at, pair.from) << QString(text).insert(at, pair.to)
                    << pagetext::Difference{at, 2, 2};
            }
            for (const qsizetype fromEnd : {510, 511, 512, 513}) {
                const qsizetype at = text.size() - fromEnd;
                QTest::addRow("%s %lld units before the end", pair.name, (long long)fromEnd)
                    << QString(text).insert(at, pair.from) << QString(text).insert(at, pair.to)
                    << pagetext::Difference{at, 2, 2};
            }
        }
        // Shared units on both sides: each edge moves out of its pair.
        QTest::newRow("an emoji typed between two sharing its high surrogate")
            << u"\U0001F600\U0001F601"_qs << u"\U0001F600\U0001F600\U0001F601"_qs
            << pagetext::Difference{2, 0, 2};
        QTest::newRow("from nothing") << QString() << u"words"_qs << pagetext::Difference{0, 0, 5};
        QTest::newRow("to nothing") << u"words"_qs << QString() << pagetext::Difference{0, 5, 0};
    }
    void differences()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(pagetext::Difference, expected);
        const pagetext::Difference d = pagetext::differenceOf(before, after);
        QCOMPARE(d.at, expected.at);
        QCOMPARE(d.removed, expected.removed);
        QCOMPARE(d.inserted, expected.inserted);
        QCOMPARE(applied(before, after, d), after);
        const auto whole = [](QStringView units) {
            return units.isEmpty() ||
                   (!units.front().isLowSurrogate() && !units.back().isHighSurrogate());
        };
        QVERIFY(whole(QStringView(after).mid(d.at, d.inserted)));
        QVERIFY(whole(QStringView(before).mid(d.at, d.removed)));
    }

    // An emoji replaced by one that shares its high surrogate, saved as an
    // edit, reads back after a restart with every unit as typed, also from
    // a file that an early build made in UTF-8 (where half a pair would be
    // stored as U+FFFD).
    void aCharacterOutsideTheBmpSurvivesARestart_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::newRow("UTF-16 file") << false;
        QTest::newRow("UTF-8 file") << true;
    }
    void aCharacterOutsideTheBmpSurvivesARestart()
    {
        QFETCH(bool, utf8);
        if (utf8) {
            _db.reset();
            _dir = std::make_unique<QTemporaryDir>();
            QVERIFY(testsupport::makeUtf8File(_dir->path()));
            _db = LocalDatabase::open(_dir->path());
            QCOMPARE(inspect(u"PRAGMA encoding"_qs).toString(), u"UTF-8"_qs);
        }
        const QString text = QString(40'000, u'a') + u"\U0001F600b"_qs;
        putLongPage(text);
        save(text);
        const QString changed = QString(40'000, u'a') + u"\U0001F601b"_qs;
        save(changed);
        QCOMPARE(storedEdits(), 2);
        restartAfterAStop();
        QCOMPARE(lastUnits(_db->pages().getById(u"long"_qs)->content, 4),
                 u"0061 D83D DE01 0062"_qs);
        QCOMPARE(recordText(), changed);
    }

    // Saves of a long page leave its record as it was and add one small
    // edit each; a read gives the last save without writing it into the
    // record, and a clean close does: the file left holds whole records, and
    // the next start finds no edit.
    void savesOfALongPageAreEditsUntilClosed()
    {
        const QString text = longText();
        putLongPage(text);
        const QString first = text + u"It was"_qs;
        const QString second = QString(first).insert(1000, u"[a note]"_qs);
        save(first);
        save(second);
        const PageModel last = save(QString(second).remove(20, 50), u"Chapter one"_qs);
        QCOMPARE(recordText(), text);
        QCOMPARE(storedEdits(), 3);

        const auto read = _db->pages().getById(u"long"_qs);
        QVERIFY(read);
        QCOMPARE(read->content, last.content);
        QCOMPARE(read->title, u"Chapter one"_qs);
        QCOMPARE(read->updated->microsecondsSinceEpoch(), last.updated->microsecondsSinceEpoch());
        QCOMPARE(read->syncStatus, SyncItemStatus::updated);
        QCOMPARE(storedEdits(), 3);
        QCOMPARE(recordText(), text);

        closeInspector();
        _db.reset();
        QCOMPARE(storedEdits(), 0);
        QCOMPARE(recordText(), last.content);
        QCOMPARE(inspect(u"SELECT \"title\" FROM \"Page\" WHERE \"id\" = 'long'"_qs).toString(),
                 u"Chapter one"_qs);
        QCOMPARE(inspect(u"SELECT \"updated\" FROM \"Page\" WHERE \"id\" = 'long'"_qs).toLongLong(),
                 last.updated->microsecondsSinceEpoch());
    }

    // Every other statement on the pages sees the last save, whatever it
    // asks of them: the words typed, the changed sync status, the new time.
    void everyOtherStatementSeesTheLastSave_data()
    {
        QTest::addColumn<QString>("reader");
        for (const char* reader :
             {"search", "push list", "recent pages", "export", "tree", "without its text",
              "acknowledgement", "stale acknowledgement", "pull", "deletion", "restarted"})
            QTest::newRow(reader) << QString::fromLatin1(reader);
    }
    void everyOtherStatementSeesTheLastSave()
    {
        QFETCH(QString, reader);
        // Neither a read nor an acknowledgement writes the page's record: the
        // edits are applied for the read and taken back after it.
        bool recordKept = true;
        PageModel other;
        other.id = u"other"_qs;
        other.author = UserModel{.id = u"ann"_qs};
        other.content = u"a short page"_qs;
        other.updated = DateTime::fromMicrosecondsSinceEpoch(_clock, true);
        _db->write([&] { _db->pages().put(other); });
        const QString text = longText();
        putLongPage(text);
        save(text + u"zebra"_qs);
        const PageModel last = save(text + u"zebra crossing"_qs);
        QCOMPARE(storedEdits(), 2);

        QString expected = last.content;
        if (reader == u"search") {
            const auto found = _db->pages().search(u"ann"_qs, u"crossing"_qs, 0, 10);
            QCOMPARE(found.total, 1);
            QCOMPARE(found.rows.first().content, last.content);
        } else if (reader == u"push list") {
            const auto pushed = _db->pages().withSyncStatus(u"ann"_qs, SyncItemStatus::updated);
            QCOMPARE(pushed.size(), 1);
            QCOMPARE(pushed.first().content, last.content);
            QVERIFY(_db->pages().withSyncStatus(u"ann"_qs, SyncItemStatus::synced).isEmpty());
        } else if (reader == u"recent pages") {
            // Its record still has no time; the saves came after the other
            // page's.
            const auto recent = _db->pages().recent(u"ann"_qs);
            QCOMPARE(recent.size(), 2);
            QCOMPARE(recent.first().id, u"long"_qs);
            QCOMPARE(recent.first().updated->microsecondsSinceEpoch(),
                     last.updated->microsecondsSinceEpoch());
        } else if (reader == u"export") {
            const auto pages = _db->pages().livePagesOfStory(u"tales"_qs);
            QCOMPARE(pages.size(), 1);
            QCOMPARE(pages.first().content, last.content);
        } else if (reader == u"tree") {
            const auto tree = _db->pages().treeOfStory(u"tales"_qs);
            QCOMPARE(tree.size(), 1);
            QCOMPARE(tree.first().syncStatus, SyncItemStatus::updated);
        } else if (reader == u"without its text") {
            const auto page = _db->pages().withoutContent(u"long"_qs);
            QCOMPARE(page->syncStatus, SyncItemStatus::updated);
            QCOMPARE(page->updated->microsecondsSinceEpoch(),
                     last.updated->microsecondsSinceEpoch());
        } else if (reader == u"acknowledgement" || reader == u"stale acknowledgement") {
            const bool stale = reader == u"stale acknowledgement";
            const QString pushed = stale ? text + u"zebra"_qs : last.content;
            const bool marked = _db->write(
                [&] { return _db->pages().markSyncedIfContentIs(*last.localKey, pushed); });
            QCOMPARE(marked, !stale);
            QCOMPARE(_db->pages().withSyncStatus(u"ann"_qs, SyncItemStatus::synced).size(),
                     stale ? 0 : 1);
            QCOMPARE(storedEdits(), stale ? 2 : 3);
            // The next save is still an edit of the acknowledged text.
            const PageModel after = save(last.content + u"."_qs);
            QCOMPARE(storedEdits(), stale ? 3 : 4);
            expected = after.content;
            QCOMPARE(_db->pages().getById(u"long"_qs)->syncStatus, SyncItemStatus::updated);
        } else if (reader == u"pull") {
            // Another machine's text replaces the record whole: the edits
            // made before it do not come back over it, and the next save is
            // stored against the pulled text.
            PageModel pulled = *_db->pages().withoutContent(u"long"_qs);
            pulled.content = u"Elsewhere, "_qs + text;
            pulled.syncStatus = SyncItemStatus::synced;
            _db->write([&] { _db->pages().put(pulled); });
            recordKept = false;
            QCOMPARE(storedEdits(), 0);
            save(pulled.content + u"!"_qs);
            save(pulled.content + u"!?"_qs);
            QCOMPARE(storedEdits(), 1);
            expected = pulled.content + u"!?"_qs;
            restartAfterAStop();
        } else if (reader == u"deletion") {
            QVERIFY(_db->write([&] { return _db->pages().deleteById(u"long"_qs); }));
            QCOMPARE(storedEdits(), 0);
            reopen();
            QVERIFY(!_db->pages().getById(u"long"_qs));
            return;
        } else if (reader == u"restarted") {
            restartAfterAStop();
            QCOMPARE(storedEdits(), 2);
        }
        const auto read = _db->pages().getById(u"long"_qs);
        QVERIFY(read);
        QCOMPARE(read->content.size(), expected.size());
        QCOMPARE(read->content, expected);
        if (recordKept && reader != u"restarted")
            QCOMPARE(recordText(), text);
    }

    // The push's lists hold the long page as its last read or save left it,
    // in the order the pages were stored and only under its author, with the
    // very text that save holds: reading it back from the record would copy
    // the whole text, twice.
    void thePushSharesTheKnownText()
    {
        const auto put = [&](const char* id, const char* author) {
            PageModel page;
            page.id = QString::fromLatin1(id);
            page.author = UserModel{.id = QString::fromLatin1(author)};
            page.content = u"a short page"_qs;
            page.syncStatus = SyncItemStatus::updated;
            _db->write([&] { _db->pages().put(page); });
        };
        const auto ids = [](const QList<PageModel>& pages) {
            QStringList out;
            for (const PageModel& page : pages)
                out << page.id;
            return out;
        };
        put("before", "ann");
        const QString text = longText();
        putLongPage(text);
        put("after", "ann");
        put("bob's", "bob");
        const auto read = _db->pages().getById(u"long"_qs);

        auto synced = _db->pages().withSyncStatus(u"ann"_qs, SyncItemStatus::synced);
        QCOMPARE(ids(synced), QStringList{u"long"_qs});
        QVERIFY(synced.first().content.isSharedWith(read->content));
        QCOMPARE(synced.first().story->id, u"tales"_qs);
        QCOMPARE(ids(_db->pages().withSyncStatus(u"ann"_qs, SyncItemStatus::updated)),
                 (QStringList{u"before"_qs, u"after"_qs}));

        const PageModel last = save(text + u"zebra"_qs, u"Chapter one"_qs);
        const auto pushed = _db->pages().withSyncStatus(u"ann"_qs, SyncItemStatus::updated);
        QCOMPARE(ids(pushed), (QStringList{u"before"_qs, u"long"_qs, u"after"_qs}));
        QVERIFY(pushed.at(1).content.isSharedWith(last.content));
        QCOMPARE(pushed.at(1).title, u"Chapter one"_qs);
        QCOMPARE(pushed.at(1).updated->microsecondsSinceEpoch(),
                 last.updated->microsecondsSinceEpoch());
        QCOMPARE(pushed.at(1).story->id, u"tales"_qs);
        QVERIFY(_db->pages().withSyncStatus(u"ann"_qs, SyncItemStatus::synced).isEmpty());
        QCOMPARE(ids(_db->pages().withSyncStatus(u"bob"_qs, SyncItemStatus::updated)),
                 QStringList{u"bob's"_qs});
        QCOMPARE(recordText(), text);

        QVERIFY(_db->write([&] {
            return _db->pages().markSyncedIfContentIs(*last.localKey, pushed.at(1).content);
        }));
        synced = _db->pages().withSyncStatus(u"ann"_qs, SyncItemStatus::synced);
        QCOMPARE(ids(synced), QStringList{u"long"_qs});
        QCOMPARE(synced.first().content, last.content);
    }

    // A sync cycle after a save of a long page (the push's read of the
    // changed pages, then the acknowledgement that marks the page synced)
    // writes the change only: a page or two of the log, never the page's
    // record, which alone takes five.
    void aSyncCycleWritesOnlyWhatChanged()
    {
        const QString text = longText();
        putLongPage(text);
        const PageModel last = save(text + u"zebra"_qs);
        QSqlQuery emptied(inspector());
        QVERIFY(emptied.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_qs));
        emptied.finish();

        const auto pushed = _db->pages().withSyncStatus(u"ann"_qs, SyncItemStatus::updated);
        QCOMPARE(pushed.size(), 1);
        QVERIFY(_db->write([&] {
            return _db->pages().withoutContent(u"long"_qs) &&
                   _db->pages().markSyncedIfContentIs(*last.localKey, pushed.first().content);
        }));
        QCOMPARE(_db->pages().getById(u"long"_qs)->syncStatus, SyncItemStatus::synced);

        QSqlQuery frames(inspector());
        QVERIFY(frames.exec(u"PRAGMA wal_checkpoint(PASSIVE)"_qs) && frames.next());
        QVERIFY2(frames.value(1).toInt() <= 2, qPrintable(frames.value(1).toString()));
    }

    // A save of a short page, a writer's 10 KB or a note of a line, writes
    // what changed too: one page of the log, where its record would take its
    // pages and one of each index of a changed property.
    void aSaveOfAShortPageWritesOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("10 KB") << QString(10'000, u'k');
        QTest::newRow("a line of CJK and emoji") << u"夜里的河 🌊 flows"_qs;
    }
    void aSaveOfAShortPageWritesOnlyWhatChanged()
    {
        QFETCH(QString, text);
        putLongPage(text);
        QSqlQuery emptied(inspector());
        QVERIFY(emptied.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_qs));
        emptied.finish();
        const PageModel last = save(text + u"x"_qs);
        QSqlQuery frames(inspector());
        QVERIFY(frames.exec(u"PRAGMA wal_checkpoint(PASSIVE)"_qs) && frames.next());
        QCOMPARE(frames.value(1).toInt(), 1);
        frames.finish();
        QCOMPARE(recordText(), text);
        QCOMPARE(_db->pages().getById(u"long"_qs)->content, last.content);
        restartAfterAStop();
        QCOMPARE(_db->pages().getById(u"long"_qs)->content, last.content);
    }

    // A save whose transaction fails is taken back with it, here too: the
    // next save is an edit of the text the store still holds, not of the
    // refused one. Read after a new start, which applies the stored edits
    // one by one, the text is the last stored save's.
    void aFailedSaveIsTakenBack_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("thrown in its transaction") << false;
        QTest::newRow("disk full at the commit") << true;
    }
    void aFailedSaveIsTakenBack()
    {
        QFETCH(bool, diskFull);
        using testsupport::RefusingVfs;
        RefusingVfs& disk = RefusingVfs::install();
        reopen();
        const QString text = longText();
        putLongPage(text);
        const QString stored = text + u"kept"_qs;
        save(stored);
        const QString refused = QString(stored).insert(100, u"refused"_qs);
        try {
            if (diskFull) {
                disk.setMode(RefusingVfs::Mode::full);
                save(refused);
            } else {
                _db->write([&] {
                    const auto target = _db->pages().editTargetOf(u"long"_qs);
                    PageModel edit;
                    edit.localKey = target->localKey;
                    edit.content = refused;
                    edit.syncStatus = SyncItemStatus::updated;
                    QVERIFY(_db->pages().storeEdit(edit));
                    throw std::runtime_error("the version could not be kept");
                });
            }
            disk.setMode(RefusingVfs::Mode::pass);
            QFAIL("the save was stored");
        } catch (const std::exception&) {
            disk.setMode(RefusingVfs::Mode::pass);
        }
        const QString last = QString(stored).insert(30000, u"typed after"_qs);
        save(last);
        restartAfterAStop();
        QCOMPARE(storedEdits(), 2);
        QCOMPARE(_db->pages().getById(u"long"_qs)->content, last);
    }

    // A start that finds a stopped program's edits on a disk that then fills
    // up: the edits cannot be written into the record, yet every read gives
    // the last save (a writer can still export the page); only the writes
    // are refused, as a full disk, and once there is room again they go on.
    void aFullDiskLeavesTheEditsReadable()
    {
        using testsupport::RefusingVfs;
        RefusingVfs& disk = RefusingVfs::install();
        reopen();
        const QString text = longText();
        putLongPage(text);
        save(text + u"zebra"_qs);
        const PageModel last = save(text + u"zebra crossing"_qs, u"Chapter one"_qs);
        restartAfterAStop();
        QCOMPARE(storedEdits(), 2);

        disk.setMode(RefusingVfs::Mode::full);
        const auto pass = qScopeGuard([&] { disk.setMode(RefusingVfs::Mode::pass); });
        for (int round = 0; round < 2; ++round) {
            const auto tree = _db->pages().treeOfStory(u"tales"_qs);
            QCOMPARE(tree.size(), 1);
            QCOMPARE(tree.first().title, u"Chapter one"_qs);
            QCOMPARE(tree.first().syncStatus, SyncItemStatus::updated);
            const auto opened = _db->pages().getById(u"long"_qs);
            QVERIFY(opened);
            QCOMPARE(opened->content, last.content);
            const auto found = _db->pages().search(u"ann"_qs, u"crossing"_qs, 0, 10);
            QCOMPARE(found.total, 1);
            QCOMPARE(found.rows.first().content, last.content);
            const auto exported = _db->pages().livePagesOfStory(u"tales"_qs);
            QCOMPARE(exported.size(), 1);
            QCOMPARE(exported.first().content, last.content);
        }
        try {
            save(last.content + u"!"_qs);
            QFAIL("a save was stored on a full disk");
        } catch (const StoreRefusalError& e) {
            QCOMPARE(e.reason(), StoreRefusalError::Reason::diskFull);
        }
        QCOMPARE(_db->pages().getById(u"long"_qs)->content, last.content);

        disk.setMode(RefusingVfs::Mode::pass);
        save(last.content + u"!"_qs);
        reopen();
        QCOMPARE(storedEdits(), 0);
        QCOMPARE(recordText(), last.content + u"!"_qs);
    }

    // The edits are brought into the record once there are many of them or
    // they change much of the text: the table stays small however long the
    // writer types without anything else reading the page.
    void theEditsStayBounded()
    {
        const QString text = longText();
        putLongPage(text);
        QString typed = text;
        qint64 most = 0;
        for (int i = 0; i < PageTextLog::kMaxEdits + 20; ++i) {
            typed += u"word "_qs;
            save(typed);
            most = std::max(most, storedEdits());
        }
        QCOMPARE(most, PageTextLog::kMaxEdits);
        QVERIFY(storedEdits() < 30);
        // A pasted chapter goes into the record whole at once.
        typed += text;
        save(typed);
        QCOMPARE(storedEdits(), 0);
        QCOMPARE(recordText(), typed);
    }

    // Edits a stopped program left are settled by the next start's first
    // statement on the pages; one that does not fit the text before it and
    // names no sync status (a damaged file) still keeps its words, and the
    // page is sent again.
    void editsLeftBehindAreSettled_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("as stored") << false;
        QTest::newRow("an edit out of the text") << true;
    }
    void editsLeftBehindAreSettled()
    {
        QFETCH(bool, damaged);
        const QString text = longText();
        putLongPage(text);
        save(text + u"one"_qs);
        save(text + u"one two"_qs);
        QString expected = text + u"one two"_qs;
        if (damaged) {
            QSqlQuery q(inspector());
            QVERIFY(q.exec(
                uR"(INSERT INTO "PageTextEdit" ("page", "at", "removed", "inserted", "status",
                    "title", "updated", "syncStatus")
                    SELECT "localKey", 99999999, 5, ' three', 0, 'Chapter', 1, 9 FROM "Page"
                    WHERE "id" = 'long')"_qs));
            expected += u" three"_qs;
        }
        restartAfterAStop();
        QCOMPARE(_db->pages().count(), 1);
        QCOMPARE(storedEdits(), 0);
        QCOMPARE(recordText(), expected);
        const auto read = _db->pages().getById(u"long"_qs);
        QCOMPARE(read->content, expected);
        QCOMPARE(read->syncStatus, SyncItemStatus::updated);
    }

    // An edit row whose fields do not fit, as a damaged file holds it (the
    // table without its types and rules): its words are inserted where it
    // says, or at the end, when they can be read; nothing is cut; the page
    // keeps the properties it had before it, and the row is logged once.
    // Each row would cut the last save's " one" if it were trusted.
    void aDamagedEditKeepsEveryWord_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("words");
        const QString page = uR"((SELECT "localKey" FROM "Page" WHERE "id" = 'long'))"_qs;
        const QString at = QString::number(longText().size());
        // The properties of the row are not the page's (7, "Renamed").
        QTest::newRow("its text a blob of UTF-8") << page << at << u"4"_qs << u"X'20E99BA8'"_qs
                                                  << u"7"_qs << u"'Renamed'"_qs << u" 雨"_qs;
        QTest::newRow("its text a blob of UTF-16") << page << at << u"4"_qs << u"X'2000E896'"_qs
                                                   << u"7"_qs << u"'Renamed'"_qs << u" 雨"_qs;
        QTest::newRow("its text an integer")
            << page << at << u"4"_qs << u"1984"_qs << u"7"_qs << u"'Renamed'"_qs << u"1984"_qs;
        QTest::newRow("its text NULL")
            << page << at << u"4"_qs << u"NULL"_qs << u"7"_qs << u"'Renamed'"_qs << QString();
        QTest::newRow("its page NULL") << u"NULL"_qs << at << u"4"_qs << u"' three'"_qs << u"7"_qs
                                       << u"'Renamed'"_qs << u" three"_qs;
        QTest::newRow("its status NULL") << page << at << u"4"_qs << u"' three'"_qs << u"NULL"_qs
                                         << u"'Renamed'"_qs << u" three"_qs;
        QTest::newRow("its title NULL")
            << page << at << u"4"_qs << u"' three'"_qs << u"7"_qs << u"NULL"_qs << u" three"_qs;
        QTest::newRow("a huge removed count")
            << page << at << u"9223372036854775807"_qs << u"' three'"_qs << u"7"_qs
            << u"'Renamed'"_qs << u" three"_qs;
        QTest::newRow("its place past the end")
            << page << u"99999999"_qs << u"4"_qs << u"' three'"_qs << u"7"_qs << u"'Renamed'"_qs
            << u" three"_qs;
    }
    void aDamagedEditKeepsEveryWord()
    {
        QFETCH(QString, page);
        QFETCH(QString, at);
        QFETCH(QString, removed);
        QFETCH(QString, inserted);
        QFETCH(QString, status);
        QFETCH(QString, title);
        QFETCH(QString, words);
        const QString text = longText();
        putLongPage(text);
        const PageModel last = save(text + u" one"_qs);
        QString expected = text + u" one"_qs;
        expected.insert(at.toLongLong() <= text.size() ? text.size() : expected.size(), words);
        QVERIFY(addDamagedEdit(page, at, removed, inserted, status, title));
        QCOMPARE(storedEdits(), 2);
        CriticalLines logged;
        restartAfterAStop();
        const auto read = _db->pages().getById(u"long"_qs);
        QVERIFY(read);
        QCOMPARE(read->content.size(), expected.size());
        QCOMPARE(read->content, expected);
        QCOMPARE(read->status, 0);
        QCOMPARE(read->title, u"Chapter"_qs);
        QCOMPARE(read->updated->microsecondsSinceEpoch(), last.updated->microsecondsSinceEpoch());
        QCOMPARE(read->syncStatus, SyncItemStatus::updated);
        QCOMPARE(storedEdits(), 0);
        QCOMPARE(logged.lines.filter(u"did not fit"_qs).size(), 1);
        reopen();
        QCOMPARE(_db->pages().getById(u"long"_qs)->content, expected);
        QCOMPARE(logged.lines.filter(u"did not fit"_qs).size(), 1);
    }

    // A full disk keeps a damaged edit in the table, applied again at every
    // read: its words are there each time, and it is told once.
    void aDamagedEditOnAFullDiskIsToldOnce()
    {
        using testsupport::RefusingVfs;
        RefusingVfs& disk = RefusingVfs::install();
        reopen();
        const QString text = longText();
        putLongPage(text);
        save(text + u" one"_qs);
        QVERIFY(addDamagedEdit(uR"((SELECT "localKey" FROM "Page" WHERE "id" = 'long'))"_qs,
                               QString::number(text.size()), u"4"_qs, u"1984"_qs, u"7"_qs,
                               u"NULL"_qs));
        CriticalLines logged;
        restartAfterAStop();
        disk.setMode(RefusingVfs::Mode::full);
        const auto pass = qScopeGuard([&] { disk.setMode(RefusingVfs::Mode::pass); });
        for (int read = 0; read < 3; ++read)
            QCOMPARE(_db->pages().getById(u"long"_qs)->content, text + u"1984 one"_qs);
        QCOMPARE(storedEdits(), 2);
        QCOMPARE(logged.lines.filter(u"did not fit"_qs).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPageTextLog)
#include "tst_page_text_log.moc"
