#include "data/datasources/local/local_database.h"

#include "core/object_id.h"
#include "domain/core/errors.h"

#include <QDir>
#include <QSqlError>

namespace {

// 64 KiB pages keep a 1 MB page text in a short overflow chain (16 pages, not
// 256), and a save is rewritten on every keystroke; the cache (in KiB) holds a
// few such texts.
constexpr int kPageSize = 65536;
constexpr int kCacheKiB = 64 * 1024;

QVariant pragmaValue(const QSqlDatabase& db, const QString& pragma)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA ") + pragma) || !q.next())
        throw DatabaseError(QStringLiteral("cannot read the local database (%1): %2")
                                .arg(pragma, q.lastError().text()));
    return q.value(0);
}

// Refuses a file this program must not touch, before anything is written to
// it: a damaged file (writing could spread the damage, and the file is what a
// recovery would start from) and one of a newer schema than this program's.
void checkBeforeUse(const QSqlDatabase& db, const QString& path)
{
    const auto damaged = [&](const QString& finding) {
        return DatabaseError(
            QStringLiteral("the local database %1 is damaged (%2); it was left as it is")
                .arg(path, finding));
    };
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA quick_check")))
        throw damaged(q.lastError().text());
    while (q.next()) {
        const QString finding = q.value(0).toString();
        if (finding != u"ok")
            throw damaged(finding);
    }
    // A check that broke off half-way (an unreadable page) found damage too.
    if (q.lastError().isValid())
        throw damaged(q.lastError().text());
    const qint64 version = pragmaValue(db, QStringLiteral("user_version")).toLongLong();
    if (version > LocalDatabase::kSchemaVersion)
        throw DatabaseError(QStringLiteral("the local database %1 has schema version %2, newer "
                                           "than this program's %3: it was written by a newer "
                                           "Penmoor, and was left as it is")
                                .arg(path)
                                .arg(version)
                                .arg(LocalDatabase::kSchemaVersion));
}

bool isEmpty(const QSqlDatabase& db)
{
    return pragmaValue(db, QStringLiteral("page_count")).toLongLong() == 0;
}

// Sets the page size of a file made with another one. A page size takes
// effect only through a VACUUM, and never in WAL mode; the VACUUM rewrites
// every row into the new pages.
void convertPageSize(const QSqlDatabase& db)
{
    if (pragmaValue(db, QStringLiteral("page_size")).toInt() == kPageSize)
        return;
    sql::execDirect(db, QStringLiteral("PRAGMA journal_mode = DELETE"));
    sql::execDirect(db, QStringLiteral("PRAGMA page_size = %1").arg(kPageSize));
    sql::execDirect(db, QStringLiteral("VACUUM"));
}

void createSchema(const QSqlDatabase& db)
{
    sql::execDirect(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        UserCollection::createSchema(db);
        NotebookCollection::createSchema(db);
        StoryCollection::createSchema(db);
        PageCollection::createSchema(db);
        SyncLogCollection::createSchema(db);
        PageVersionCollection::createSchema(db);
        // Written only when it changes: the same value written again would
        // still commit (and sync) a page on every start.
        if (pragmaValue(db, QStringLiteral("user_version")).toInt() !=
            LocalDatabase::kSchemaVersion)
            sql::execDirect(
                db, QStringLiteral("PRAGMA user_version = %1").arg(LocalDatabase::kSchemaVersion));
        sql::execDirect(db, QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void prepareFile(const QSqlDatabase& db, const QString& path)
{
    checkBeforeUse(db, path);
    if (isEmpty(db)) {
        // Texts are QStrings, UTF-16: stored as such, they are read and
        // written without transcoding (and CJK text takes two bytes a
        // character, not three). Both take effect only before the first table.
        sql::execDirect(db, QStringLiteral("PRAGMA encoding = 'UTF-16le'"));
        sql::execDirect(db, QStringLiteral("PRAGMA page_size = %1").arg(kPageSize));
    } else {
        convertPageSize(db);
    }
    // WAL keeps readers off the writer's way; FULL syncs every commit, so a
    // committed edit survives even a power cut.
    sql::execDirect(db, QStringLiteral("PRAGMA journal_mode = WAL"));
    sql::execDirect(db, QStringLiteral("PRAGMA synchronous = FULL"));
    sql::execDirect(db, QStringLiteral("PRAGMA busy_timeout = 5000"));
    sql::execDirect(db, QStringLiteral("PRAGMA cache_size = -%1").arg(kCacheKiB));
    // An older schema is upgraded here: its tables gain the columns they lack.
    createSchema(db);
}

} // namespace

std::unique_ptr<LocalDatabase> LocalDatabase::open(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("cannot create the data folder %1").arg(folder));
    const QString path = QDir(folder).filePath(QString::fromLatin1(kFileName));
    const QString connection = QStringLiteral("penmoor-") + ObjectId::generate();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    const auto drop = [&] {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    };
    if (!db.open()) {
        const QString error = db.lastError().text();
        drop();
        throw DatabaseError(QStringLiteral("cannot open the local database: %1").arg(error));
    }
    try {
        prepareFile(db, path);
        sqlite3* raw = sql::handleOf(db, path);
        return std::unique_ptr<LocalDatabase>(new LocalDatabase(db, raw, path));
    } catch (...) {
        drop();
        throw;
    }
}

LocalDatabase::LocalDatabase(QSqlDatabase db, sqlite3* raw, QString path)
    : _db(db), _path(std::move(path)), _connection(db.connectionName()), _users(db, raw),
      _notebooks(db, raw), _stories(db, raw), _pages(db, raw), _syncLogs(db, raw),
      _pageVersions(db, raw)
{
}

LocalDatabase::~LocalDatabase()
{
    // The collections hold prepared statements on the connection; they go
    // before it is closed.
    _users.releaseStatements();
    _notebooks.releaseStatements();
    _stories.releaseStatements();
    _pages.releaseStatements();
    _syncLogs.releaseStatements();
    _pageVersions.releaseStatements();
    _db.close();
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_connection);
}

LocalDatabase::Transaction::Transaction(LocalDatabase& db) : _db(db), _outer(db._depth == 0)
{
    if (_outer)
        sql::execDirect(_db._db, QStringLiteral("BEGIN IMMEDIATE"));
    ++_db._depth;
}

void LocalDatabase::Transaction::commit()
{
    if (_outer)
        sql::execDirect(_db._db, QStringLiteral("COMMIT"));
    _done = true;
}

LocalDatabase::Transaction::~Transaction()
{
    --_db._depth;
    if (_outer && !_done)
        QSqlQuery(_db._db).exec(QStringLiteral("ROLLBACK"));
}
