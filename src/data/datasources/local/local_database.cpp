#include "data/datasources/local/local_database.h"

#include "core/object_id.h"
#include "domain/core/errors.h"

#include <QDir>
#include <QSqlError>

namespace {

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
        sql::execDirect(
            db, QStringLiteral("PRAGMA user_version = %1").arg(LocalDatabase::kSchemaVersion));
        sql::execDirect(db, QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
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
    if (!db.open()) {
        const QString error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
        throw DatabaseError(QStringLiteral("cannot open the local database: %1").arg(error));
    }
    // Texts are QStrings, UTF-16: stored as such, they are read and written
    // without transcoding (and CJK text takes two bytes a character, not three).
    // Only a new database takes the encoding.
    sql::execDirect(db, QStringLiteral("PRAGMA encoding = 'UTF-16le'"));
    // WAL keeps readers off the writer's way; FULL syncs every commit, so a
    // committed edit survives even a power cut.
    sql::execDirect(db, QStringLiteral("PRAGMA journal_mode = WAL"));
    sql::execDirect(db, QStringLiteral("PRAGMA synchronous = FULL"));
    sql::execDirect(db, QStringLiteral("PRAGMA busy_timeout = 5000"));
    createSchema(db);
    sqlite3* raw = sql::handleOf(db, path);
    return std::unique_ptr<LocalDatabase>(new LocalDatabase(db, raw, path));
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
