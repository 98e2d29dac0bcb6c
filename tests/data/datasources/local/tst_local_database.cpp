#include "data/datasources/local/key_value_store.h"
#include "data/datasources/local/local_database.h"
#include "domain/core/errors.h"
#include "support/early_database_files.h"
#include "support/refusing_vfs.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// The stored forms: what a record reads back as, the null rules, the unique
// ids and the all-or-nothing write transactions.
class TestLocalDatabase : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<LocalDatabase> _db;

    void rawExec(const QString& statement)
    {
        QSqlQuery q(QSqlDatabase::database(connection()));
        QVERIFY2(q.exec(statement), qPrintable(statement));
    }
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Pages `from` to `to` of 3,000 characters each, in one write.
    void putPages(int from, int to)
    {
        _db->write([&] {
            for (int i = from; i < to; ++i) {
                PageModel p;
                p.id = QStringLiteral("p%1").arg(i);
                p.content = pageText(i);
                _db->pages().put(p);
            }
        });
    }
    static QString pageText(int i) { return QString(3000, QChar(u'a' + i % 26)); }
    // Writes a file of an older schema in `dir` with these statements, as
    // an older Penmoor left it.
    static bool writeOlderFile(const QTemporaryDir& dir, const QStringList& statements)
    {
        bool done = true;
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"raw"_qs);
            raw.setDatabaseName(dir.filePath(QString::fromLatin1(LocalDatabase::kFileName)));
            done = raw.open();
            QSqlQuery q(raw);
            for (const QString& statement : statements)
                done = done && q.exec(statement);
            q.finish();
            raw.close();
        }
        QSqlDatabase::removeDatabase(u"raw"_qs);
        return done;
    }
    QString connection() const
    {
        for (const QString& name : QSqlDatabase::connectionNames())
            if (QSqlDatabase::database(name, false).databaseName() == _db->path())
                return name;
        return {};
    }

  private slots:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        _db = LocalDatabase::open(_dir->path());
    }
    void cleanup()
    {
        _db.reset();
        _dir.reset();
    }

    void pageWithoutReferencesReadsBackWithEmptyOnes()
    {
        PageModel page;
        page.id = u"p1"_qs;
        page.title = u"Title"_qs;
        _db->write([&] { _db->pages().put(page); });
        QVERIFY(page.localKey);

        const auto back = _db->pages().getById(u"p1"_qs);
        QVERIFY(back);
        QCOMPARE(back->localKey, page.localKey);
        QVERIFY(back->author && back->author->id.isEmpty());
        QVERIFY(back->story && back->story->id.isEmpty());
        QVERIFY(back->parent && back->parent->id.isEmpty());
        QVERIFY(back->children && back->children->isEmpty());
        QVERIFY(!back->created && !back->updated && !back->published);
        QCOMPARE(back->order, -1);
        QCOMPARE(back->syncStatus, SyncItemStatus::created);
    }

    void pageReferencesAndDatesRoundTrip()
    {
        PageModel page;
        page.id = u"p"_qs;
        page.children = QList<PageModel>{PageModelConverter::fromStored(u"b"_qs),
                                         PageModelConverter::fromStored(u"a"_qs)};
        page.parent = PageModelConverter::fromStored(u"up"_qs);
        page.author = UserModelConverter::fromStored(u"u"_qs);
        page.story = StoryModelConverter::fromStored(u"s"_qs);
        page.created = DateTime::parse(u"2024-07-01T12:00:00.123456Z");
        page.isPublished = true;
        page.syncStatus = SyncItemStatus::onDemand;
        page.content = u"日本語 and \U0001F600"_qs;
        _db->write([&] { _db->pages().put(page); });

        const auto back = *_db->pages().getById(u"p"_qs);
        QCOMPARE(back.children->size(), 2);
        QCOMPARE(back.children->at(0).id, u"b"_qs);
        QCOMPARE(back.children->at(1).id, u"a"_qs);
        QCOMPARE(back.parent->id, u"up"_qs);
        QCOMPARE(back.author->id, u"u"_qs);
        QCOMPARE(back.story->id, u"s"_qs);
        // The same instant, in local time, microseconds kept.
        QVERIFY(!back.created->isUtc());
        QCOMPARE(back.created->microsecondsSinceEpoch(), page.created->microsecondsSinceEpoch());
        QCOMPARE(back.created->toIso8601String(), u"2024-07-01T08:00:00.123456"_qs);
        QVERIFY(back.isPublished);
        QCOMPARE(back.syncStatus, SyncItemStatus::onDemand);
        QCOMPARE(back.content, page.content);
        QCOMPARE(back.toEntity().parent->id, u"up"_qs);
    }

    // A page's text is stored as its own UTF-16 units, unchanged, whether a
    // whole record is put or an edit stores its content: Chinese, text from
    // outside the BMP, a lone line break, and a long text.
    void textsAreStoredAsTheirUnits_data()
    {
        QTest::addColumn<bool>("asEdit");
        QTest::addColumn<QString>("text");
        const QString mixed = u"窗外下着雨 rain \U0001F600\U00020000 \n\t end"_qs;
        for (const bool edit : {false, true}) {
            const char* how = edit ? "edit" : "put";
            QTest::addRow("%s, mixed", how) << edit << mixed;
            QTest::addRow("%s, a line break", how) << edit << u"\n"_qs;
            QTest::addRow("%s, long", how) << edit << mixed.repeated(40'000);
        }
    }
    void textsAreStoredAsTheirUnits()
    {
        QFETCH(bool, asEdit);
        QFETCH(QString, text);
        PageModel page;
        page.id = u"p"_qs;
        page.content = asEdit ? u"before"_qs : text;
        _db->write([&] { _db->pages().put(page); });
        if (asEdit) {
            page.content = text;
            QVERIFY(_db->write([&] { return _db->pages().storeEdit(page); }));
        }
        QSqlQuery q(QSqlDatabase::database(connection()));
        QVERIFY(q.exec(u"PRAGMA encoding"_qs) && q.next());
        QCOMPARE(q.value(0).toString(), u"UTF-16le"_qs);
        QVERIFY(q.exec(uR"(SELECT CAST("content" AS BLOB) FROM "Page" WHERE "id" = 'p')"_qs) &&
                q.next());
        const QByteArray units(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        QCOMPARE(q.value(0).toByteArray(), units);
        q.finish();
        QCOMPARE(_db->pages().getById(u"p"_qs)->content, text);
    }

    void putReplacesTheRecordWithItsKey()
    {
        PageModel page;
        page.id = u"p"_qs;
        _db->write([&] { _db->pages().put(page); });
        auto stored = *_db->pages().getById(u"p"_qs);
        stored.title = u"changed"_qs;
        _db->write([&] { _db->pages().put(stored); });
        QCOMPARE(_db->pages().count(), 1);
        QCOMPARE(_db->pages().getById(u"p"_qs)->title, u"changed"_qs);
    }

    void secondRecordWithTakenIdIsRefused()
    {
        PageModel first;
        first.id = u"same"_qs;
        first.title = u"first"_qs;
        _db->write([&] { _db->pages().put(first); });
        PageModel second;
        second.id = u"same"_qs;
        second.title = u"second"_qs;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, _db->write([&] { _db->pages().put(second); }));
        QCOMPARE(_db->pages().count(), 1);
        QCOMPARE(_db->pages().getById(u"same"_qs)->title, u"first"_qs);
        // The ids compare case-sensitively.
        PageModel upper;
        upper.id = u"SAME"_qs;
        _db->write([&] { _db->pages().put(upper); });
        QCOMPARE(_db->pages().count(), 2);
    }

    void usersAreUniqueByEmailAndName()
    {
        UserModel a;
        a.id = u"a"_qs;
        a.username = u"ann"_qs;
        a.token = u"secret-token"_qs;
        _db->write([&] { _db->users().put(a); });
        QCOMPARE(_db->users().getById(u"a"_qs)->token, QString());

        UserModel b;
        b.id = u"b"_qs;
        b.username = u"bob"_qs; // e-mail empty, like a's
        QVERIFY_THROWS_EXCEPTION(DatabaseError, _db->write([&] { _db->users().put(b); }));
        QVERIFY(!_db->users().getById(u"b"_qs));
    }

    void failedTransactionStoresNothing()
    {
        QVERIFY_THROWS_EXCEPTION(RangeError, _db->write([&] {
            for (int i = 0; i < 3; ++i) {
                PageModel p;
                p.id = QString::number(i);
                _db->pages().put(p);
            }
            throw RangeError(u"stop"_qs);
        }));
        QCOMPARE(_db->pages().count(), 0);
        // The database takes writes again afterwards.
        PageModel p;
        p.id = u"after"_qs;
        _db->write([&] { _db->pages().put(p); });
        QCOMPARE(_db->pages().count(), 1);
    }

    // The sync engine's bookkeeping commits without waiting for the disk;
    // every other write, after it as well as after one that failed, waits
    // for it, so that a committed save survives a power cut.
    void bookkeepingLeavesTheNextWriteFullySynced_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("committed") << false;
        QTest::newRow("thrown") << true;
    }
    void bookkeepingLeavesTheNextWriteFullySynced()
    {
        QFETCH(bool, fails);
        // The level the store's own connection commits with: 2 FULL, 1 NORMAL.
        const auto level = [&] {
            for (const QString& name : QSqlDatabase::connectionNames()) {
                QSqlDatabase connection = QSqlDatabase::database(name, false);
                if (name.startsWith(u"penmoor-") && connection.databaseName() == _db->path()) {
                    QSqlQuery q(connection);
                    return q.exec(u"PRAGMA synchronous"_qs) && q.next() ? q.value(0).toInt() : -1;
                }
            }
            return -1;
        };
        QCOMPARE(level(), 2);
        SyncLogModel log;
        log.id = u"l"_qs;
        const auto bookkeeping = [&] {
            _db->write(
                [&] {
                    QCOMPARE(level(), 1);
                    _db->syncLogs().put(log);
                    // A write inside joins it.
                    _db->write([&] { QCOMPARE(level(), 1); });
                    if (fails)
                        throw RangeError(u"stop"_qs);
                },
                LocalDatabase::Durability::bookkeeping);
        };
        if (fails)
            QVERIFY_THROWS_EXCEPTION(RangeError, bookkeeping());
        else
            bookkeeping();
        QCOMPARE(_db->syncLogs().count(), fails ? 0 : 1);
        QCOMPARE(level(), 2);
        PageModel p;
        p.id = u"after"_qs;
        _db->write([&] {
            QCOMPARE(level(), 2);
            _db->pages().put(p);
        });
        QCOMPARE(level(), 2);
    }

    void nullRulesOfNotebooksStoriesAndLogs()
    {
        NotebookModel n;
        n.id = u"n"_qs;
        n.style = std::nullopt;
        StoryModel s;
        s.id = u"s"_qs;
        SyncLogModel l;
        l.id = u"l"_qs;
        l.status = enumIndex(SyncStatus::pulling);
        _db->write([&] {
            _db->notebooks().put(n);
            _db->stories().put(s);
            _db->syncLogs().put(l);
        });
        const auto nb = *_db->notebooks().getById(u"n"_qs);
        QVERIFY(!nb.style);
        QVERIFY(!nb.emojiIcon);
        QVERIFY(nb.author && nb.author->id.isEmpty());
        const auto st = *_db->stories().getById(u"s"_qs);
        QVERIFY(st.notebook && st.notebook->id.isEmpty());
        QVERIFY(!st.toEntity().pages);
        const auto log = *_db->syncLogs().getById(u"l"_qs);
        QVERIFY(!log.message);
        QVERIFY(!log.timestamp);
        QCOMPARE(log.toEntity().status, SyncStatus::pulling);
    }

    void propertiesMissingFromOlderRecords()
    {
        // A record as an older schema wrote it: only its key and id.
        rawExec(u"INSERT INTO \"Page\" (\"id\", \"syncStatus\") VALUES ('old', 3)"_qs);
        const auto page = *_db->pages().getById(u"old"_qs);
        QCOMPARE(page.title, QString());
        QCOMPARE(page.content, QString());
        QCOMPARE(page.order, sql::kNullMarker32);
        QVERIFY(!page.isPublished);
        QVERIFY(page.children->isEmpty());
    }

    // A table that gained the sync status holds null there: the record reads
    // as a record without the member does, and stays readable.
    void nullSyncStatusReadsAsTheDefault_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("page") << u"Page"_qs;
        QTest::newRow("notebook") << u"Notebook"_qs;
        QTest::newRow("story") << u"Story"_qs;
    }

    void nullSyncStatusReadsAsTheDefault()
    {
        QFETCH(QString, table);
        rawExec(QStringLiteral("INSERT INTO \"%1\" (\"id\", \"title\") VALUES ('nostatus', 'kept')")
                    .arg(table));
        if (table == u"Page") {
            const auto page = _db->pages().getById(u"nostatus"_qs);
            QVERIFY(page);
            QCOMPARE(page->title, u"kept"_qs);
            QCOMPARE(page->syncStatus, SyncItemStatus::created);
        } else if (table == u"Notebook") {
            const auto notebook = _db->notebooks().getById(u"nostatus"_qs);
            QVERIFY(notebook);
            QCOMPARE(notebook->syncStatus, SyncItemStatus::created);
        } else {
            const auto story = _db->stories().getById(u"nostatus"_qs);
            QVERIFY(story);
            QCOMPARE(story->syncStatus, SyncItemStatus::created);
        }
    }

    void storedEnumOutOfRangeFailsTheRead_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("table");
        QTest::newRow("page sync status 5")
            << "INSERT INTO \"Page\" (\"id\", \"syncStatus\") VALUES ('x', 5)"
            << "Page";
        QTest::newRow("notebook sync status -1")
            << "INSERT INTO \"Notebook\" (\"id\", \"syncStatus\") VALUES ('x', -1)"
            << "Notebook";
        QTest::newRow("sync log status 11")
            << "INSERT INTO \"SyncLog\" (\"id\", \"status\") VALUES ('x', 11)"
            << "SyncLog";
        QTest::newRow("page type 4")
            << "INSERT INTO \"Page\" (\"id\", \"syncStatus\", \"type\") VALUES ('x', 0, 4)"
            << "PageType";
    }

    void storedEnumOutOfRangeFailsTheRead()
    {
        QFETCH(QString, statement);
        QFETCH(QString, table);
        rawExec(statement);
        if (table == u"Page")
            QVERIFY_THROWS_EXCEPTION(RangeError, _db->pages().getById(u"x"_qs));
        else if (table == u"Notebook")
            QVERIFY_THROWS_EXCEPTION(RangeError, _db->notebooks().getById(u"x"_qs));
        else if (table == u"SyncLog")
            QVERIFY_THROWS_EXCEPTION(RangeError, _db->syncLogs().getById(u"x"_qs)->toEntity());
        else
            QVERIFY_THROWS_EXCEPTION(RangeError, _db->pages().getById(u"x"_qs)->toEntity());
    }

    void olderTableGainsNewColumns()
    {
        _db.reset();
        QTemporaryDir dir;
        QVERIFY(writeOlderFile(
            dir, {u"CREATE TABLE \"Notebook\" (\"localKey\" INTEGER PRIMARY KEY "
                  "AUTOINCREMENT, \"id\" TEXT, \"title\" TEXT, \"syncStatus\" INTEGER)"_qs,
                  u"INSERT INTO \"Notebook\" (\"id\", \"title\", \"syncStatus\") "
                  "VALUES ('n', 'kept', 3)"_qs}));
        auto db = LocalDatabase::open(dir.path());
        const auto n = *db->notebooks().getById(u"n"_qs);
        QCOMPARE(n.title, u"kept"_qs);
        QVERIFY(!n.style);
        QCOMPARE(n.status, sql::kNullMarker32);
    }

    // A new file is made in UTF-16, also when its first open was stopped
    // after the file was switched to WAL and before its tables were made; a
    // file of an early build keeps the UTF-8 it was made in. Each stores and
    // reads every unit of a text outside the BMP, put whole or saved as an
    // edit of a long page.
    void theFileKeepsOrGetsItsEncoding_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("no file") << u"nothing"_qs << u"UTF-16le"_qs;
        QTest::newRow("first open stopped before the tables")
            << u"stopped first open"_qs << u"UTF-16le"_qs;
        QTest::newRow("made in UTF-8 by an early build") << u"UTF-8 file"_qs << u"UTF-8"_qs;
    }
    void theFileKeepsOrGetsItsEncoding()
    {
        QFETCH(QString, left);
        QFETCH(QString, encoding);
        _db.reset();
        QTemporaryDir dir;
        if (left == u"stopped first open")
            QVERIFY(testsupport::makeFileOfAStoppedFirstOpen(dir.path()));
        else if (left == u"UTF-8 file")
            QVERIFY(testsupport::makeUtf8File(dir.path()));
        const QString shortText = u"雨 \U0001F600\U00020000 end"_qs;
        const QString longText = QString(40'000, u'a') + u"\U0001F600b"_qs;
        const QString edited = QString(40'000, u'a') + u"\U0001F601\U00020001b"_qs;
        _db = LocalDatabase::open(dir.path());
        QSqlQuery q(QSqlDatabase::database(connection()));
        QVERIFY(q.exec(u"PRAGMA encoding"_qs) && q.next());
        QCOMPARE(q.value(0).toString(), encoding);
        q.finish();
        PageModel page;
        page.id = u"short"_qs;
        page.content = shortText;
        PageModel longPage;
        longPage.id = u"long"_qs;
        longPage.content = longText;
        _db->write([&] {
            _db->pages().put(page);
            _db->pages().put(longPage);
        });
        longPage = *_db->pages().getById(u"long"_qs);
        longPage.content = edited;
        QVERIFY(_db->write([&] { return _db->pages().storeEdit(longPage); }));
        _db.reset();
        _db = LocalDatabase::open(dir.path());
        QCOMPARE(_db->pages().getById(u"short"_qs)->content, shortText);
        QCOMPARE(_db->pages().getById(u"long"_qs)->content, edited);
        _db.reset();
    }

    // A file this program must not use is refused and left byte for byte as
    // it was: a newer schema, a file cut short inside a page, no database.
    void unusableFileIsRefusedAndLeftAsItIs_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("error");
        QTest::newRow("newer schema") << u"newer"_qs << u"newer"_qs;
        QTest::newRow("cut inside the last page") << u"cut 0.5"_qs << u"damaged"_qs;
        QTest::newRow("cut inside a middle page") << u"cut 2.5"_qs << u"damaged"_qs;
        // Short by less than its header says, where SQLite would read zeros
        // in place of the missing tail and every check passes.
        QTest::newRow("1,000 bytes short") << u"short 1000"_qs << u"damaged"_qs;
        QTest::newRow("one byte short") << u"short 1"_qs << u"damaged"_qs;
        QTest::newRow("one page short") << u"short 65536"_qs << u"damaged"_qs;
        QTest::newRow("not a database") << u"garbage"_qs << u"damaged"_qs;
    }

    void unusableFileIsRefusedAndLeftAsItIs()
    {
        QFETCH(QString, damage);
        QFETCH(QString, error);
        const QString path = _db->path();
        // 200 pages of 3,000 characters: a file of several database pages.
        putPages(0, 200);
        if (damage == u"newer")
            rawExec(
                QStringLiteral("PRAGMA user_version = %1").arg(LocalDatabase::kSchemaVersion + 1));
        _db.reset();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (damage.startsWith(u"cut ")) {
                const double pages = damage.mid(4).toDouble();
                QVERIFY(file.resize(file.size() - qint64(65536 * pages)));
            } else if (damage.startsWith(u"short ")) {
                QVERIFY(file.resize(file.size() - damage.mid(6).toLongLong()));
            } else if (damage == u"garbage") {
                QVERIFY(file.resize(0));
                file.write(QByteArray(70000, 'x'));
            }
        }
        const QByteArray before = readAll(path);
        try {
            _db = LocalDatabase::open(_dir->path());
            QFAIL("the file was opened");
        } catch (const DatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
        }
        QCOMPARE(readAll(path), before);
        _db.reset();
    }

    // Every save of a short page writes whole pages into the log: hundreds
    // of them leave a log of a bounded size, not one growing with the saves.
    void theLogStaysBoundedOverManySaves()
    {
        putPages(0, 1);
        const QString log = _db->path() + u"-wal"_qs;
        qint64 largest = 0;
        for (int i = 0; i < 400; ++i) {
            rawExec(
                QStringLiteral("UPDATE \"Page\" SET \"content\" = 'edit %1' WHERE \"id\" = 'p0'")
                    .arg(i));
            largest = std::max(largest, QFileInfo(log).size());
        }
        QVERIFY2(largest <= 20 * 1024 * 1024, qPrintable(QString::number(largest)));
    }

    // A disk with no room keeps even a read of the file from starting (the
    // log's index beside it cannot grow): the open says the file cannot be
    // written, never that it is damaged (which tells the writer to move it
    // away), and leaves it as it was; with room again it opens whole.
    void aFullDiskIsNoDamage_data()
    {
        QTest::addColumn<bool>("checkedInFull");
        QTest::newRow("closed cleanly") << false;
        QTest::newRow("read in full") << true;
    }
    void aFullDiskIsNoDamage()
    {
        QFETCH(bool, checkedInFull);
        using testsupport::RefusingVfs;
        const QString path = _db->path();
        putPages(0, 20);
        _db.reset();
        if (checkedInFull)
            QVERIFY(QFile::remove(path + u"-closed"_qs));
        const QByteArray before = readAll(path);
        RefusingVfs& disk = RefusingVfs::install();
        disk.setMode(RefusingVfs::Mode::full);
        try {
            _db = LocalDatabase::open(_dir->path());
            disk.setMode(RefusingVfs::Mode::pass);
            QFAIL("the file was opened on a full disk");
        } catch (const LocalDatabaseError& e) {
            disk.setMode(RefusingVfs::Mode::pass);
            QCOMPARE(e.cause(), LocalDatabaseError::Cause::unwritable);
        }
        QCOMPARE(readAll(path), before);
        _db = LocalDatabase::open(_dir->path());
        QCOMPARE(_db->pages().count(), 20);
    }

    // A program that ends without closing leaves its last commits in the
    // write-ahead log: the file may then be shorter than the database, and
    // is whole as long as the log holds the pages it lacks. A page missing
    // from both is damage.
    void logHoldsPagesTheFileLacks_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("every page in the file or the log") << false;
        QTest::newRow("pages missing from both") << true;
    }
    void logHoldsPagesTheFileLacks()
    {
        QFETCH(bool, cut);
        const QString path = _db->path();
        putPages(0, 200);
        if (cut) {
            // Checkpointed into the file on close; then one row changes, so
            // the log holds only that row's page.
            _db.reset();
            _db = LocalDatabase::open(_dir->path());
            rawExec(u"UPDATE \"Page\" SET \"title\" = 'changed' WHERE \"id\" = 'p0'"_qs);
        } else {
            putPages(200, 260);
        }
        QSqlQuery pages(QSqlDatabase::database(connection()));
        QVERIFY(pages.exec(u"PRAGMA page_count"_qs) && pages.next());
        const qint64 databaseBytes = pages.value(0).toLongLong() * 65536;
        pages.finish();

        // What a crash leaves: the file and its log as they are now.
        QTemporaryDir copy;
        const QString target = copy.filePath(QString::fromLatin1(LocalDatabase::kFileName));
        QVERIFY(QFile::copy(path, target));
        QVERIFY(QFile::copy(path + u"-wal"_qs, target + u"-wal"_qs));
        if (cut) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(file.size() - 3 * 65536));
        } else {
            QVERIFY2(QFileInfo(target).size() < databaseBytes, "the log extends the file");
        }
        const QByteArray file = readAll(target);
        const QByteArray log = readAll(target + u"-wal"_qs);
        try {
            auto reopened = LocalDatabase::open(copy.path());
            QVERIFY2(!cut, "the cut file was opened");
            QCOMPARE(reopened->pages().count(), 260);
            for (int i = 0; i < 260; ++i)
                QCOMPARE(reopened->pages().getById(QStringLiteral("p%1").arg(i))->content,
                         pageText(i));
        } catch (const DatabaseError& e) {
            QVERIFY2(cut, e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains(u"damaged"), e.what());
            QCOMPARE(readAll(target), file);
            QCOMPARE(readAll(target + u"-wal"_qs), log);
        }
    }

    // A file of the first schema: 4 KiB pages, tables lacking later columns.
    // The open reads the whole file for damage unless the file is just as
    // the last clean close left it: after a run that ended without closing,
    // a write by another program, or bytes changed with the file's size
    // kept and its time set back, where the damage lies inside a page that
    // only the full check reads.
    void theFullCheckRunsUnlessTheFileIsAsLastClosed_data()
    {
        QTest::addColumn<QString>("since");
        QTest::newRow("closed cleanly") << u"nothing"_qs;
        QTest::newRow("ended without closing") << u"crash"_qs;
        QTest::newRow("written by another program") << u"written"_qs;
        QTest::newRow("pages overwritten, size and time kept") << u"damaged"_qs;
    }
    void theFullCheckRunsUnlessTheFileIsAsLastClosed()
    {
        QFETCH(QString, since);
        const QString path = _db->path();
        putPages(0, 200);
        _db.reset();
        _db = LocalDatabase::open(_dir->path());
        QVERIFY(!_db->wasCheckedInFull());
        QString folder = _dir->path();
        QTemporaryDir copy;
        if (since == u"crash") {
            // What the open run leaves when it ends now: its file and log.
            rawExec(u"UPDATE \"Page\" SET \"title\" = 'changed' WHERE \"id\" = 'p0'"_qs);
            const QString target = copy.filePath(QString::fromLatin1(LocalDatabase::kFileName));
            QVERIFY(QFile::copy(path, target));
            QVERIFY(QFile::copy(path + u"-wal"_qs, target + u"-wal"_qs));
            folder = copy.path();
        }
        _db.reset();
        if (since == u"written") {
            QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"other"_qs);
            raw.setDatabaseName(path);
            QVERIFY(raw.open());
            QVERIFY(
                QSqlQuery(raw).exec(u"UPDATE \"Page\" SET \"title\" = 'x' WHERE \"id\" = 'p1'"_qs));
            raw.close();
            raw = QSqlDatabase();
            QSqlDatabase::removeDatabase(u"other"_qs);
        } else if (since == u"damaged") {
            QFile file(path);
            const QDateTime modified = QFileInfo(path).lastModified();
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 size = file.size();
            // The headers of the pages past the schema's: not a b-tree page.
            for (qint64 page = 2; (page + 1) * 65536 <= size; ++page) {
                QVERIFY(file.seek(page * 65536));
                file.write(QByteArray(16, '\xff'));
            }
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
            file.close();
            QCOMPARE(QFileInfo(path).size(), size);
            const QByteArray before = readAll(path);
            try {
                _db = LocalDatabase::open(folder);
                QFAIL("the damaged file was opened");
            } catch (const DatabaseError& e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains(u"damaged"), e.what());
            }
            QCOMPARE(readAll(path), before);
            return;
        }
        _db = LocalDatabase::open(folder);
        QCOMPARE(_db->wasCheckedInFull(), since != u"nothing");
        QCOMPARE(_db->pages().count(), 200);
        QCOMPARE(_db->pages().getById(u"p7"_qs)->content, pageText(7));
    }

    // A file of the schema before the lasting mark: the versions that wait
    // for the writer to be told hold replaced unsent text, and the version
    // limit passes over them from now on; the others go oldest first.
    void anOlderFileMarksItsUntoldVersionsForGood()
    {
        _db.reset();
        QTemporaryDir dir;
        QVERIFY(writeOlderFile(
            dir, {u"CREATE TABLE \"PageVersion\" (\"localKey\" INTEGER PRIMARY KEY "
                  "AUTOINCREMENT, \"content\" TEXT, \"created\" INTEGER, \"id\" TEXT, "
                  "\"pageId\" TEXT, \"title\" TEXT, \"untoldReplacement\" INTEGER, "
                  "\"updated\" INTEGER)"_qs,
                  u"INSERT INTO \"PageVersion\" (\"id\", \"pageId\", \"content\", "
                  "\"untoldReplacement\") VALUES ('unsent', 'p', '未发送的字', 1), "
                  "('told', 'p', 'a', 0), ('newer', 'p', 'b', NULL)"_qs,
                  u"PRAGMA user_version = 5"_qs}));
        auto db = LocalDatabase::open(dir.path());
        QCOMPARE(db->pageVersions().untoldReplacements().size(), 1);
        QCOMPARE(db->write([&] { return db->pageVersions().dropOldestOfPage(u"p"_qs, 3); }), 2);
        const auto left = db->pageVersions().ofPage(u"p"_qs);
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().content, u"未发送的字"_qs);
        QVERIFY(left.first().replacedUnsent && left.first().untoldReplacement);
        // Told now, it stays marked.
        db->write([&] { db->pageVersions().markTold({u"unsent"_qs}); });
        QCOMPARE(db->write([&] { return db->pageVersions().dropOldestOfPage(u"p"_qs, 1); }), 0);
        QVERIFY(db->pageVersions().untoldReplacements().isEmpty());
    }

    // A file of an older schema takes the tables and columns it lacks and
    // keeps its page size: the 4 KiB of the first builds, or the 64 KiB that
    // builds since made and converted to, which writes more per commit but
    // would take a rewrite of the whole file to change.
    void olderSchemaIsUpgradedKeepingEveryRow_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::newRow("4 KiB pages") << 4096;
        QTest::newRow("64 KiB pages") << 65536;
    }
    void olderSchemaIsUpgradedKeepingEveryRow()
    {
        QFETCH(int, pageSize);
        _db.reset();
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(LocalDatabase::kFileName));
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"raw"_qs);
            raw.setDatabaseName(path);
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            QVERIFY(q.exec(QStringLiteral("PRAGMA page_size = %1").arg(pageSize)));
            QVERIFY(q.exec(u"PRAGMA journal_mode = WAL"_qs));
            QVERIFY(q.exec(u"CREATE TABLE \"Page\" (\"localKey\" INTEGER PRIMARY KEY "
                           "AUTOINCREMENT, \"id\" TEXT, \"title\" TEXT, \"content\" TEXT, "
                           "\"syncStatus\" INTEGER)"_qs));
            QVERIFY(q.exec(u"PRAGMA user_version = 1"_qs));
            QVERIFY(raw.transaction());
            for (int i = 0; i < 300; ++i) {
                QVERIFY(q.prepare(u"INSERT INTO \"Page\" (\"id\", \"title\", \"content\", "
                                  "\"syncStatus\") VALUES (?, ?, ?, 3)"_qs));
                q.addBindValue(QStringLiteral("p%1").arg(i));
                q.addBindValue(QStringLiteral("title %1").arg(i));
                q.addBindValue(QString(5000, QChar(u'a' + i % 26)));
                QVERIFY(q.exec());
            }
            QVERIFY(raw.commit());
            q.finish();
            raw.close();
        }
        QSqlDatabase::removeDatabase(u"raw"_qs);

        auto db = LocalDatabase::open(dir.path());
        QCOMPARE(db->pages().count(), 300);
        // The tables the older schema lacks are there, empty.
        QCOMPARE(db->removedItems().count(), 0);
        db->write([&] { db->removedItems().keep(u"Page"_qs, u"p1"_qs, u"ann"_qs); });
        QCOMPARE(db->removedItems().idsOf(u"Page"_qs, u"ann"_qs), QStringList{u"p1"_qs});
        QCOMPARE(db->sentItems().count(), 0);
        db->write([&] { db->sentItems().keep(u"Page"_qs, u"p1"_qs, u"ab:cd"_qs); });
        QCOMPARE(db->sentItems().copiesOf(u"Page"_qs, u"p1"_qs), u"ab:cd"_qs);
        for (int i = 0; i < 300; ++i) {
            const auto page = db->pages().getById(QStringLiteral("p%1").arg(i));
            QVERIFY(page);
            QCOMPARE(page->title, QStringLiteral("title %1").arg(i));
            QCOMPARE(page->content, QString(5000, QChar(u'a' + i % 26)));
            QCOMPARE(page->syncStatus, SyncItemStatus::synced);
        }
        db.reset();
        // Its own pages, this schema.
        QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"check"_qs);
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        QVERIFY(q.exec(u"PRAGMA page_size"_qs) && q.next());
        QCOMPARE(q.value(0).toInt(), pageSize);
        QVERIFY(q.exec(u"PRAGMA user_version"_qs) && q.next());
        QCOMPARE(q.value(0).toInt(), LocalDatabase::kSchemaVersion);
        QVERIFY(q.exec(u"PRAGMA journal_mode"_qs) && q.next());
        QCOMPARE(q.value(0).toString(), u"wal"_qs);
        q.finish();
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"check"_qs);
    }

    void keyValueStoreReadsItsWrites()
    {
        KeyValueStore store(_dir->path());
        QVERIFY(!store.read(u"profile"_qs));
        store.write(u"profile"_qs, u"{\"a\":1}"_qs);
        QCOMPARE(store.read(u"profile"_qs), std::optional<QString>(u"{\"a\":1}"_qs));
        // A second store over the same folder sees it: it is on disk.
        KeyValueStore again(_dir->path());
        QCOMPARE(again.read(u"profile"_qs), std::optional<QString>(u"{\"a\":1}"_qs));
    }
};

QTEST_GUILESS_MAIN(TestLocalDatabase)
#include "tst_local_database.moc"
