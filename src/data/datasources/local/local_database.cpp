#include "data/datasources/local/local_database.h"

#include "core/object_id.h"
#include "core/utils/logger.h"
#include "domain/core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <set>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// A commit writes every page of the file it changed whole, into the log and
// again into the file at the next checkpoint: the page size is what a change
// of a few bytes costs. With 64 KiB pages a key typed into a short page wrote
// some 570 KB, and a sync cycle that changed nothing more than 1 MB. A page's
// saves are differences (page_text_log.h), so its text's overflow chain (2,500
// pages of 4 KiB for 5 million characters) is written only when they are
// brought into its record. A file made with other pages keeps them: 64 KiB
// ones of earlier builds would take a VACUUM that rewrites the whole file in
// rollback-journal mode, with room for two more copies of it on the disk and
// no other program on it, which a start does not risk. The cache (in KiB)
// holds the text of a long page: each whole write puts the text into fresh
// pages, so a cache that held a few texts filled with old copies while the
// writer typed, and the memory grew with it.
constexpr int kNewPageSize = 4096;
constexpr int kCacheKiB = 16 * 1024;
constexpr int kLogBytes = 16 * 1024 * 1024;

LocalDatabaseError damagedError(const QString& path, const QString& finding)
{
    return LocalDatabaseError(
        LocalDatabaseError::Cause::damaged, path,
        QStringLiteral("the local database %1 is damaged (%2); it was left as it is")
            .arg(path, finding));
}

LocalDatabaseError unwritable(const QString& path, const QString& reason)
{
    return LocalDatabaseError(
        LocalDatabaseError::Cause::unwritable, path,
        QStringLiteral("cannot open the local database %1 for writing: %2").arg(path, reason));
}

quint32 bigEndian32(const uchar* bytes)
{
    return qFromBigEndian<quint32>(bytes);
}

// What the write-ahead log beside the file supplies: the pages its committed
// frames hold, and the database's size in pages after its last commit.
struct WalPages {
    std::set<quint32> pages;
    std::optional<quint32> databasePages;
};

// Reads the log the way SQLite's recovery does: a header with a known magic
// number and a matching checksum, then frames of the header's salt whose
// running checksums hold; the frames after the last commit frame, and all
// from the first broken one on, do not count. A log SQLite would ignore
// supplies nothing.
WalPages readWal(const QString& path, quint32 pageSize)
{
    WalPages found;
    QFile wal(path + QStringLiteral("-wal"));
    if (!wal.open(QIODevice::ReadOnly))
        return found;
    const QByteArray header = wal.read(32);
    if (header.size() < 32)
        return found;
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    const quint32 magic = bigEndian32(h);
    if ((magic & 0xFFFFFFFEu) != 0x377F0682u || bigEndian32(h + 4) != 3007000u ||
        bigEndian32(h + 8) != pageSize)
        return found;
    // The checksum reads the data as 32-bit words of the byte order the
    // magic number names.
    const bool bigEndianSums = (magic & 1u) != 0;
    quint32 s0 = 0;
    quint32 s1 = 0;
    const auto sum = [&](const uchar* data, qsizetype size) {
        for (qsizetype i = 0; i + 8 <= size; i += 8) {
            const quint32 a = bigEndianSums ? qFromBigEndian<quint32>(data + i)
                                            : qFromLittleEndian<quint32>(data + i);
            const quint32 b = bigEndianSums ? qFromBigEndian<quint32>(data + i + 4)
                                            : qFromLittleEndian<quint32>(data + i + 4);
            s0 += a + s1;
            s1 += b + s0;
        }
    };
    sum(h, 24);
    if (s0 != bigEndian32(h + 24) || s1 != bigEndian32(h + 28))
        return found;
    const quint32 salt1 = bigEndian32(h + 16);
    const quint32 salt2 = bigEndian32(h + 20);

    std::set<quint32> pending;
    QByteArray frame(24 + qsizetype(pageSize), Qt::Uninitialized);
    while (wal.read(frame.data(), frame.size()) == frame.size()) {
        const auto* f = reinterpret_cast<const uchar*>(frame.constData());
        const quint32 page = bigEndian32(f);
        if (page == 0 || bigEndian32(f + 8) != salt1 || bigEndian32(f + 12) != salt2)
            break;
        sum(f, 8);
        sum(f + 24, pageSize);
        if (s0 != bigEndian32(f + 16) || s1 != bigEndian32(f + 20))
            break;
        pending.insert(page);
        if (const quint32 committedSize = bigEndian32(f + 4); committedSize != 0) {
            found.pages.merge(pending);
            pending.clear();
            found.databasePages = committedSize;
        }
    }
    return found;
}

// SQLite reads a page missing from the end of a file as zeros, and neither
// quick_check nor integrity_check notices when those zeros fall inside a
// page's text: a file cut short reads as good with part of a page's text
// gone. So the file must hold every page of the database that its log does
// not: pages 1 to the size after the log's last commit, or, with no commit in
// the log, to the size its header records (valid when the header's
// "version-valid-for" number equals its change counter). A longer file is
// no damage: SQLite ignores what lies past the database's size.
void checkSize(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return; // a new file, or one SQLite itself will refuse
    const qint64 fileSize = file.size();
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return; // empty (new), or no database: SQLite tells
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    const quint32 storedSize = qFromBigEndian<quint16>(h + 16);
    const quint32 pageSize = storedSize == 1 ? 65536u : storedSize;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return; // an unreadable header, which quick_check refuses
    const quint32 headerPages =
        bigEndian32(h + 24) == bigEndian32(h + 92) ? bigEndian32(h + 28) : 0;
    const WalPages wal = readWal(path, pageSize);
    const quint64 databasePages = wal.databasePages.value_or(headerPages);
    const quint64 filePages = quint64(fileSize) / pageSize;
    for (quint64 page = filePages + 1; page <= databasePages; ++page) {
        if (!wal.pages.contains(quint32(page)))
            throw damagedError(path, QStringLiteral("the file holds %1 bytes of %2 pages of %3 "
                                                    "bytes: it was cut short")
                                         .arg(fileSize)
                                         .arg(databasePages)
                                         .arg(pageSize));
    }
}

// The full check reads every page of the file, which at 50,000 pages is most
// of a start. It runs whenever the file may differ from what this program
// last left whole: a clean close leaves a stamp beside the file with the
// file's size, times and identity as the close left them (its log
// checkpointed and gone), and the next open takes the stamp away before
// anything is written. An open that finds no stamp (the last run ended
// without closing, or the stamp could not be written), a log beside the
// file, or the file changed in any way since (written, copied over, cut,
// its time set back: the status-change time moves with every one) checks
// the file in full.
QString closedStampPath(const QString& path)
{
    return path + QStringLiteral("-closed");
}

// The file's size, times and identity; empty when it cannot be read.
QByteArray fileStamp(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QByteArrayLiteral("penmoor closed 1 ") + QByteArray::number(qlonglong(st.st_size)) +
           ' ' + QByteArray::number(qulonglong(st.st_dev)) + ' ' +
           QByteArray::number(qulonglong(st.st_ino)) + ' ' +
           QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ' ' +
           QByteArray::number(qlonglong(st.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
#else
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return QByteArrayLiteral("penmoor closed 1 ") + QByteArray::number(info.size()) + ' ' +
           QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ' ' +
           QByteArray::number(
               info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch());
#endif
}

// Whether the file is the one the last clean close left. The stamp goes
// either way: whatever this run does to the file, the next open checks it in
// full unless this run too closes cleanly.
bool takeClosedStamp(const QString& path)
{
    const QString stampPath = closedStampPath(path);
    QFile stamp(stampPath);
    if (!stamp.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stored = stamp.read(512).trimmed();
    stamp.close();
    if (!QFile::remove(stampPath))
        return false; // a stamp that stays would vouch for a file it no longer knows
    return !stored.isEmpty() && !QFileInfo::exists(path + QStringLiteral("-wal")) &&
           stored == fileStamp(path);
}

// After the last connection closed: the log checkpointed into the file and
// removed, so the file alone holds the database.
void leaveClosedStamp(const QString& path)
{
    if (QFileInfo::exists(path + QStringLiteral("-wal")))
        return;
    const QByteArray stamp = fileStamp(path);
    if (stamp.isEmpty())
        return;
    QSaveFile out(closedStampPath(path));
    if (out.open(QIODevice::WriteOnly) && out.write(stamp + '\n') == stamp.size() + 1)
        out.commit();
}

QVariant pragmaValue(const QSqlDatabase& db, const QString& pragma)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA ") + pragma) || !q.next())
        throw DatabaseError(QStringLiteral("cannot read the local database (%1): %2")
                                .arg(pragma, q.lastError().text()));
    return q.value(0);
}

// Whether SQLite's last answer on the connection says the file itself is
// bad (or cannot be read), rather than that the disk has no room, the folder
// or file may not be written, or another program holds it locked: reading a
// file in WAL mode creates its log and index beside it, which a full disk
// refuses as well.
bool answerMeansDamage(sqlite3* raw)
{
    const int code = sqlite3_extended_errcode(raw);
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    case SQLITE_IOERR:
        return code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ;
    default:
        return false;
    }
}

// Refuses a file this program must not touch, before anything is written to
// it: a damaged file (writing could spread the damage, and the file is what a
// recovery would start from) and one of a newer schema than this program's.
void checkBeforeUse(const QSqlDatabase& db, const QString& path, bool inFull)
{
    sqlite3* raw = sql::handleOf(db, path);
    const auto refusal = [&](const QString& finding) {
        return answerMeansDamage(raw) ? damagedError(path, finding) : unwritable(path, finding);
    };
    QSqlQuery q(db);
    // Short of the full check, the schema is read: SQLite parses the first
    // page and every table's definition.
    if (!q.exec(inFull ? QStringLiteral("PRAGMA quick_check")
                       : QStringLiteral("SELECT count(*) FROM sqlite_master")))
        throw refusal(q.lastError().text());
    while (inFull && q.next()) {
        const QString finding = q.value(0).toString();
        if (finding != u"ok")
            throw damagedError(path, finding);
    }
    q.finish();
    // A check that broke off half-way (an unreadable page) found damage too.
    if (q.lastError().isValid())
        throw refusal(q.lastError().text());
    const qint64 version = pragmaValue(db, QStringLiteral("user_version")).toLongLong();
    if (version > LocalDatabase::kSchemaVersion)
        throw LocalDatabaseError(
            LocalDatabaseError::Cause::newer, path,
            QStringLiteral("the local database %1 has schema version %2, newer "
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

// Switching a new file to WAL writes its first page before any table is
// made, so a first open that stopped in between (a kill, a power cut) left a
// file that is not empty but still has no encoding of its own: the first
// table fixes it.
bool hasNoTable(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM sqlite_master)")) || !q.next())
        throw DatabaseError(
            QStringLiteral("cannot read the local database: %1").arg(q.lastError().text()));
    return q.value(0).toBool();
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
        RemovedItemCollection::createSchema(db);
        SentItemCollection::createSchema(db);
        const int stored = pragmaValue(db, QStringLiteral("user_version")).toInt();
        // The versions that still wait for the writer to be told are the
        // only ones an older file knows to hold replaced unsent text.
        if (stored < 6)
            sql::execDirect(db, QStringLiteral(R"(UPDATE "PageVersion" SET "replacedUnsent" = 1 )"
                                               R"(WHERE "untoldReplacement" = 1)"));
        // Written only when it changes: the same value written again would
        // still commit (and sync) a page on every start.
        if (stored != LocalDatabase::kSchemaVersion)
            sql::execDirect(
                db, QStringLiteral("PRAGMA user_version = %1").arg(LocalDatabase::kSchemaVersion));
        sql::execDirect(db, QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void prepareFile(const QSqlDatabase& db, const QString& path, bool checkInFull)
{
    checkBeforeUse(db, path, checkInFull);
    // Texts are QStrings, UTF-16: stored as such, they are read and written
    // without transcoding (and CJK text takes two bytes a character, not
    // three). It takes effect only before the first table; a file made in
    // UTF-8 by an early build stays so, and works as well.
    if (hasNoTable(db))
        sql::execDirect(db, QStringLiteral("PRAGMA encoding = 'UTF-16le'"));
    if (isEmpty(db))
        sql::execDirect(db, QStringLiteral("PRAGMA page_size = %1").arg(kNewPageSize));
    // WAL keeps readers off the writer's way; FULL syncs every commit, so a
    // committed edit survives even a power cut (the sync engine's bookkeeping
    // asks for less: LocalDatabase::Durability).
    sql::execDirect(db, QStringLiteral("PRAGMA journal_mode = WAL"));
    sql::execDirect(db, QStringLiteral("PRAGMA synchronous = FULL"));
    const int pageSize = pragmaValue(db, QStringLiteral("page_size")).toInt();
    sql::execDirect(db, QStringLiteral("PRAGMA busy_timeout = 5000"));
    // Debian's SQLite zeroes every freed page, which for a page's text (its
    // old overflow pages freed on every save) writes the text a second time
    // into the log. FAST still clears what is deleted inside the pages it
    // writes anyway, and a freed page's old text is overwritten when the
    // page is used again (the next save takes it).
    sql::execDirect(db, QStringLiteral("PRAGMA secure_delete = FAST"));
    // Left at SQLite's 1,000 pages, the log of a file of 64 KiB pages would
    // grow to 64 MiB beside a database of a few, and fill a nearly full disk
    // by itself. It is folded back into the file once it holds 16 MiB (a
    // whole write of a large page still fits between two folds; each fold
    // writes a page changed many times once) and cut back to that size after.
    sql::execDirect(
        db,
        QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(kLogBytes / std::max(pageSize, 512)));
    sql::execDirect(db, QStringLiteral("PRAGMA journal_size_limit = %1").arg(kLogBytes));
    sql::execDirect(db, QStringLiteral("PRAGMA cache_size = -%1").arg(kCacheKiB));
    // An older schema is upgraded here: its tables gain the columns they lack.
    createSchema(db);
}

} // namespace

std::unique_ptr<LocalDatabase> LocalDatabase::open(const QString& folder)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(kFileName));
    if (!QDir().mkpath(folder))
        throw LocalDatabaseError(LocalDatabaseError::Cause::unwritable, path,
                                 QStringLiteral("cannot create the data folder %1").arg(folder));
    // Before SQLite reads (or, closing, checkpoints into) the file.
    checkSize(path);
    const bool checkInFull = !takeClosedStamp(path);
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
        throw unwritable(path, error);
    }
    try {
        prepareFile(db, path, checkInFull);
        sqlite3* raw = sql::handleOf(db, path);
        auto opened = std::unique_ptr<LocalDatabase>(new LocalDatabase(db, raw, path));
        opened->_checkedInFull = checkInFull;
        return opened;
    } catch (const LocalDatabaseError&) {
        drop();
        throw;
    } catch (const DatabaseError& e) {
        // Everything past the checks writes: a read-only file or folder, a
        // full disk, a file another program holds locked.
        drop();
        throw unwritable(path, e.message());
    } catch (...) {
        drop();
        throw;
    }
}

LocalDatabase::LocalDatabase(QSqlDatabase db, sqlite3* raw, QString path)
    : _db(db), _path(std::move(path)), _connection(db.connectionName()), _users(db, raw),
      _notebooks(db, raw), _stories(db, raw), _pages(db, raw), _syncLogs(db, raw),
      _pageVersions(db, raw), _removedItems(db, raw), _sentItems(db, raw)
{
}

LocalDatabase::~LocalDatabase()
{
    // The file left holds whole records (a copy of it too), and the next
    // start has nothing to settle. A full disk leaves the edits to it.
    try {
        _pages.settle();
    } catch (const DatabaseError& e) {
        Logger::errorWithoutReport(
            QStringLiteral("local database: the last edits of a page stay to be settled: ") +
            e.message());
    }
    // The collections hold prepared statements on the connection; they go
    // before it is closed.
    _users.releaseStatements();
    _notebooks.releaseStatements();
    _stories.releaseStatements();
    _pages.releaseStatements();
    _syncLogs.releaseStatements();
    _pageVersions.releaseStatements();
    _removedItems.releaseStatements();
    _sentItems.releaseStatements();
    _db.close();
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_connection);
    leaveClosedStamp(_path);
}

LocalDatabase::Transaction::Transaction(LocalDatabase& db, Durability durability)
    : _db(db), _outer(db._depth == 0), _lighter(_outer && durability == Durability::bookkeeping)
{
    if (_outer) {
        // NORMAL in WAL mode syncs the log at a checkpoint, not at each
        // commit; the next FULL commit syncs everything before it. The level
        // may change only between transactions.
        if (_lighter)
            sql::execDirect(_db._db, QStringLiteral("PRAGMA synchronous = NORMAL"));
        try {
            sql::execDirect(_db._db, QStringLiteral("BEGIN IMMEDIATE"));
        } catch (...) {
            ended();
            throw;
        }
    }
    ++_db._depth;
}

void LocalDatabase::Transaction::ended()
{
    if (_lighter)
        QSqlQuery(_db._db).exec(QStringLiteral("PRAGMA synchronous = FULL"));
}

void LocalDatabase::Transaction::commit()
{
    if (_outer) {
        sql::execDirect(_db._db, QStringLiteral("COMMIT"));
        _db._pages.transactionEnded(true);
        ended();
    }
    _done = true;
}

LocalDatabase::Transaction::~Transaction()
{
    --_db._depth;
    if (_outer && !_done) {
        QSqlQuery(_db._db).exec(QStringLiteral("ROLLBACK"));
        _db._pages.transactionEnded(false);
        ended();
    }
}
