/*
 * Wraps SQLite access in two ways: helpers over Qt's QSqlQuery, and Reader, Writer and Binder,
 * which work directly on the handle that handleOf takes from the same Qt connection. Statement
 * failures from both ways meet in throwFor, which picks the exception type from the result code. A
 * Reader is bound, stepped and reset; a Writer is started, filled through its Binder and run.
 * Values are bound by position, so the order of the calls must match the placeholders.
 */
#include "data/datasources/local/sql.h"

#include "domain/core/errors.h"
#include "domain/core/store_refusal.h"

#include <QJsonArray>

#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDriver>
#include <QSqlError>

#include <algorithm>
#include <sqlite3.h>

namespace sql {

namespace {

// The error of a failed statement, by SQLite's result code.
[[noreturn]] void throwFor(int code, const QString& message)
{
    // Extended codes hold the primary code in their low byte: 1032 (SQLITE_READONLY_DBMOVED) &
    // 0xff is 8, SQLITE_READONLY. Without the mask, extended codes would all fall to the default
    // case.
    switch (code & 0xff) {
    case SQLITE_FULL:
        throw StoreRefusalError(StoreRefusalError::Reason::diskFull, message);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        throw StoreRefusalError(StoreRefusalError::Reason::notWritable, message);
    default:
        throw DatabaseError(message);
    }
}

[[noreturn]] void fail(const QSqlError& error)
{
    // The driver's text names the statement's failure (e.g. a unique index);
    // bound values are not part of it.
    bool isCode = false;
    const int code = error.nativeErrorCode().toInt(&isCode);
    // An error without a numeric code counts as the general SQLITE_ERROR and so becomes a
    // DatabaseError.
    throwFor(isCode ? code : SQLITE_ERROR, error.text());
}

// The connection's last failure.
[[noreturn]] void fail(sqlite3* db)
{
    throwFor(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

QSqlQuery prepare(const QSqlDatabase& db, const QString& statement)
{
    QSqlQuery q(db);
    // Spares Qt from caching the rows already passed; such a query can't step backwards.
    q.setForwardOnly(true);
    if (!q.prepare(statement))
        fail(q.lastError());
    return q;
}

void exec(QSqlQuery& query)
{
    if (!query.exec())
        fail(query.lastError());
}

void release(QSqlQuery& q)
{
    q.finish();
    const qsizetype bound = q.boundValues().size();
    // Positions count from 0 here, and an invalid QVariant in each place drops the query's share
    // of the old value.
    for (qsizetype i = 0; i < bound; ++i)
        q.bindValue(int(i), QVariant());
}

void execDirect(const QSqlDatabase& db, const QString& statement)
{
    QSqlQuery q(db);
    if (!q.exec(statement))
        fail(q.lastError());
}

bool isNull(const Row& row, int column)
{
    // Ask this before reading the column's value: SQLite leaves the type undefined once a read has
    // converted it.
    return sqlite3_column_type(row.statement(), column) == SQLITE_NULL;
}

QString text(const Row& row, int column)
{
    // Read as UTF-16, the database's own encoding: no transcoding.
    const void* data = sqlite3_column_text16(row.statement(), column);
    if (!data)
        return QString();
    // Asked after the text, so that it measures the UTF-16 form. It counts bytes, two to a code
    // unit: "abc" gives 6, hence 3 characters. The QString copies them, as SQLite's buffer lasts
    // only until the next step or reset.
    const int bytes = sqlite3_column_bytes16(row.statement(), column);
    return QString(static_cast<const QChar*>(data), bytes / 2);
}

std::optional<QString> optionalText(const Row& row, int column)
{
    if (isNull(row, column))
        return std::nullopt;
    return text(row, column);
}

qint64 integer(const Row& row, int column)
{
    if (isNull(row, column))
        return kNullMarker;
    return sqlite3_column_int64(row.statement(), column);
}

int integer32(const Row& row, int column)
{
    if (isNull(row, column))
        return kNullMarker32;
    // Clamps instead of letting the cast wrap: 3000000000 reads as 2147483647. Values below the
    // smallest int come out equal to kNullMarker32.
    return static_cast<int>(std::clamp<qint64>(sqlite3_column_int64(row.statement(), column),
                                               std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

std::optional<qint64> optionalInteger(const Row& row, int column)
{
    if (isNull(row, column))
        return std::nullopt;
    return sqlite3_column_int64(row.statement(), column);
}

bool boolean(const Row& row, int column)
{
    // Only a stored 1 is true; null and any other number read as false.
    return !isNull(row, column) && sqlite3_column_int64(row.statement(), column) == 1;
}

std::optional<DateTime> date(const Row& row, int column)
{
    if (isNull(row, column))
        return std::nullopt;
    return DateTime::fromMicrosecondsSinceEpoch(sqlite3_column_int64(row.statement(), column),
                                                false);
}

QStringList textList(const Row& row, int column)
{
    if (isNull(row, column))
        return {};
    const QString value = text(row, column);
    // Most pages have no children: skip the JSON parser for them.
    if (value == u"[]")
        return {};
    QStringList list;
    // A text that isn't a JSON array yields an empty list, and an item that isn't a string becomes
    // an empty text.
    const QJsonArray array = QJsonDocument::fromJson(value.toUtf8()).array();
    for (const auto& item : array)
        list << item.toString();
    return list;
}

Reader::Reader(sqlite3* db, const QString& statement) : _db(db)
{
    const QByteArray utf8 = statement.toUtf8();
    // When this throws, the destructor doesn't run, but nothing leaks: SQLite leaves the statement
    // null if it can't be prepared.
    if (sqlite3_prepare_v2(_db, utf8.constData(), static_cast<int>(utf8.size()), &_statement,
                           nullptr) != SQLITE_OK)
        fail(_db);
}

Reader::~Reader()
{
    sqlite3_finalize(_statement);
}

void Reader::bind(const QVariantList& values)
{
    // SQLite refuses to bind to a statement that is still being stepped, so the reset comes first.
    // Clearing makes a placeholder that gets no value this time null, instead of keeping the last
    // run's.
    sqlite3_reset(_statement);
    sqlite3_clear_bindings(_statement);
    int index = 1;
    for (const QVariant& v : values) {
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(_statement, index);
        } else if (v.typeId() == QMetaType::QString) {
            const QString text = v.toString();
            // The local text ends with this block, before the statement is stepped, so SQLite must
            // make its own copy. The length is in bytes, two to a code unit.
            rc = sqlite3_bind_text16(_statement, index, text.utf16(),
                                     static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
        } else {
            // Whatever is neither null nor a QString is bound as an integer; true becomes 1.
            rc = sqlite3_bind_int64(_statement, index, v.toLongLong());
        }
        if (rc != SQLITE_OK)
            fail(_db);
        ++index;
    }
}

bool Reader::next()
{
    const int rc = sqlite3_step(_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message belongs to the connection and later SQLite calls may replace it, so it is copied
    // before the reset.
    const QString error = QString::fromUtf8(sqlite3_errmsg(_db));
    sqlite3_reset(_statement);
    throwFor(rc, error);
}

void Reader::reset()
{
    sqlite3_reset(_statement);
}

void Binder::check(int rc)
{
    if (rc != SQLITE_OK)
        fail(_db);
}

void Binder::bindText(const QString& text, void (*lifetime)(void*))
{
    // An empty or null text is bound as "", never as NULL.
    static const char16_t empty[] = u"";
    // The substitute is static because lastingText has SQLite keep the pointer until the run is
    // over. A null pointer here would be bound as SQL null.
    const void* data = text.isEmpty() ? static_cast<const void*>(empty) : text.utf16();
    check(sqlite3_bind_text16(_statement, _next++, data, static_cast<int>(text.size() * 2),
                              lifetime));
}

void Binder::text(const QString& text)
{
    bindText(text, SQLITE_TRANSIENT);
}

void Binder::lastingText(const QString& text)
{
    bindText(text, SQLITE_STATIC);
}

void Binder::integer(qint64 value)
{
    check(sqlite3_bind_int64(_statement, _next++, value));
}

void Binder::null()
{
    // Null uses up a placeholder like any other value, so those bound after it stay in their
    // places.
    check(sqlite3_bind_null(_statement, _next++));
}

void Binder::date(const std::optional<DateTime>& date)
{
    if (date)
        integer(date->microsecondsSinceEpoch());
    else
        null();
}

void Binder::optionalText(const std::optional<QString>& text)
{
    // The parameter hides the method of the same name, hence this->.
    if (text)
        this->text(*text);
    else
        null();
}

void Binder::optionalInteger(const std::optional<qint64>& value)
{
    if (value)
        integer(*value);
    else
        null();
}

Writer::Writer(sqlite3* db, const QString& statement) : _db(db)
{
    const QByteArray utf8 = statement.toUtf8();
    // The flag tells SQLite that the statement will be kept and reused for long.
    if (sqlite3_prepare_v3(_db, utf8.constData(), static_cast<int>(utf8.size()),
                           SQLITE_PREPARE_PERSISTENT, &_statement, nullptr) != SQLITE_OK)
        fail(_db);
}

Writer::~Writer()
{
    sqlite3_finalize(_statement);
}

Binder Writer::start()
{
    sqlite3_reset(_statement);
    sqlite3_clear_bindings(_statement);
    // Each run gets a fresh Binder, which counts again from placeholder 1.
    return Binder(_db, _statement);
}

void Writer::run()
{
    const int rc = sqlite3_step(_statement);
    // A row is success too: a write with a RETURNING clause makes all its changes in the first
    // step.
    const bool failed = rc != SQLITE_DONE && rc != SQLITE_ROW;
    const QString error = failed ? QString::fromUtf8(sqlite3_errmsg(_db)) : QString();
    // Lets go of the bound copies at once: a page's text would otherwise stay
    // in memory until the next run.
    sqlite3_reset(_statement);
    sqlite3_clear_bindings(_statement);
    if (failed)
        throwFor(rc, error);
}

qint64 Writer::lastInsertId() const
{
    // This belongs to the connection, not to this statement: read it right after run(), before
    // another insert replaces it.
    return sqlite3_last_insert_rowid(_db);
}

int Writer::changes() const
{
    return sqlite3_changes(_db);
}

void execRaw(sqlite3* db, const char* statement)
{
    if (sqlite3_exec(db, statement, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db);
}

sqlite3* handleOf(const QSqlDatabase& db, const QString& path)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The cast below is valid only for a variant that really holds an sqlite3*, so its type name
    // is checked first.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("the SQL driver gives no SQLite handle"));
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData());
    // The driver must share this program's SQLite library: the handle then
    // knows the file it was opened on.
    const char* file = raw ? sqlite3_db_filename(raw, "main") : nullptr;
    // Canonical paths let a relative path or a symbolic link match the file it leads to.
    if (!file || QFileInfo(QString::fromUtf8(file)).canonicalFilePath() !=
                     QFileInfo(path).canonicalFilePath())
        throw DatabaseError(QStringLiteral("the SQL driver's SQLite handle is not usable here"));
    return raw;
}

QVariant dateValue(const std::optional<DateTime>& date)
{
    // A null that still carries its type; it is bound as SQL null, not as 0, which would be the
    // epoch.
    if (!date)
        return QVariant(QMetaType::fromType<qlonglong>());
    return QVariant::fromValue<qlonglong>(date->microsecondsSinceEpoch());
}

QVariant optionalTextValue(const std::optional<QString>& text)
{
    // Only a missing text becomes null; one that is present but empty is still bound as "".
    if (!text)
        return QVariant(QMetaType::fromType<QString>());
    return *text;
}

QVariant optionalIntegerValue(const std::optional<qint64>& value)
{
    if (!value)
        return QVariant(QMetaType::fromType<qlonglong>());
    return QVariant::fromValue<qlonglong>(*value);
}

QVariant textListValue(const QStringList& list)
{
    // The compact form writes an empty list as exactly "[]", the text that textList looks for to
    // skip parsing.
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

QString placeholders(qsizetype count)
{
    QString out;
    // Room for three characters each, enough for ", ?": a count of 3 gives "?, ?, ?", 7 of the 9
    // reserved. A count of 0 gives an empty text.
    out.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i)
        out += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return out;
}

} // namespace sql
