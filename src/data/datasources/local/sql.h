#pragma once

struct sqlite3;
struct sqlite3_stmt;

#include "core/date_time.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <limits>
#include <optional>

// Small helpers over Qt SQL. Statements are constant texts; every value is
// bound, never spliced into the text. A failed statement throws DatabaseError.
namespace sql {

// What a record stored under an earlier schema reads for an integer property
// it lacks.
constexpr qint64 kNullMarker = std::numeric_limits<qint64>::min();
constexpr int kNullMarker32 = std::numeric_limits<int>::min();

QSqlQuery prepare(const QSqlDatabase& db, const QString& statement);
void exec(QSqlQuery& query);
void execDirect(const QSqlDatabase& db, const QString& statement);
// As execDirect, on the connection's own handle (a constant text, no values).
void execRaw(sqlite3* db, const char* statement);

// One row of a read statement.
class Row {
  public:
    explicit Row(sqlite3_stmt* statement) : _statement(statement) {}
    sqlite3_stmt* statement() const { return _statement; }

  private:
    sqlite3_stmt* _statement;
};

bool isNull(const Row& row, int column);
QString text(const Row& row, int column);
std::optional<QString> optionalText(const Row& row, int column);
qint64 integer(const Row& row, int column);
// For the properties the records hold as int: the null marker is the
// smallest int, so a record lacking the property never reads as 0.
int integer32(const Row& row, int column);
std::optional<qint64> optionalInteger(const Row& row, int column);
bool boolean(const Row& row, int column);
// Stored as microseconds since the epoch; read back in local time.
std::optional<DateTime> date(const Row& row, int column);
QStringList textList(const Row& row, int column);

// A prepared read statement on the connection's own handle. Reads go past Qt
// SQL, which builds a record of every column's field on each run; so do the
// puts of whole records (Writer below), while the transactions and the other
// writes stay with Qt SQL. All use one connection, so they see the open
// transaction.
class Reader {
  public:
    Reader(sqlite3* db, const QString& statement);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Resets the statement and binds the values in order.
    void bind(const QVariantList& values);
    // Steps to the next row; false after the last. A DatabaseError on failure.
    bool next();
    Row row() const { return Row(_statement); }
    void reset();

    // Resets the reader when it goes, also when a row fails to read, so that
    // no statement is left holding its snapshot.
    class Run {
      public:
        Run(Reader& reader, const QVariantList& values) : _reader(reader) { reader.bind(values); }
        ~Run() { _reader.reset(); }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
        bool next() { return _reader.next(); }
        Row row() const { return _reader.row(); }

      private:
        Reader& _reader;
    };

  private:
    sqlite3* _db;
    sqlite3_stmt* _statement = nullptr;
};

// Binds the values of one run of a write statement, in order. An empty text
// is bound as the empty text, never as SQL null (see bind below).
class Binder {
  public:
    explicit Binder(sqlite3* db, sqlite3_stmt* statement) : _db(db), _statement(statement) {}

    void text(const QString& text);
    // A text that stays unchanged until the run ends (a property of the
    // record being put): SQLite reads it where it is, without a copy.
    void lastingText(const QString& text);
    void integer(qint64 value);
    void null();
    void date(const std::optional<DateTime>& date);
    void optionalText(const std::optional<QString>& text);
    void optionalInteger(const std::optional<qint64>& value);

  private:
    void check(int rc);
    void bindText(const QString& text, void (*lifetime)(void*));

    sqlite3* _db;
    sqlite3_stmt* _statement;
    int _next = 1;
};

inline void bind(Binder& b, const QString& text)
{
    b.text(text);
}
inline void bind(Binder& b, qint64 value)
{
    b.integer(value);
}
inline void bind(Binder& b, int value)
{
    b.integer(value);
}

// A prepared write statement on the connection's own handle, reused for
// every run: the values go straight to SQLite, without a QVariant each.
class Writer {
  public:
    Writer(sqlite3* db, const QString& statement);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Resets the statement for a new run.
    Binder start();
    // Runs it to its end; a DatabaseError on failure.
    void run();
    qint64 lastInsertId() const;
    // The records the last run changed.
    int changes() const;

  private:
    sqlite3* _db;
    sqlite3_stmt* _statement = nullptr;
};

// The SQLite handle under a Qt SQL connection to `path`; a DatabaseError when
// it is not the library this program links.
sqlite3* handleOf(const QSqlDatabase& db, const QString& path);

QVariant dateValue(const std::optional<DateTime>& date);
QVariant optionalTextValue(const std::optional<QString>& text);
QVariant optionalIntegerValue(const std::optional<qint64>& value);
QVariant textListValue(const QStringList& list);

// Binds the next value. An empty text is bound as the empty text, never as
// SQL null: a null QString would otherwise become NULL and slip past the
// unique indexes and the tests for "".
inline void bind(QSqlQuery& q, const QString& text)
{
    q.addBindValue(text.isNull() ? QString(u""_qs) : text);
}
inline void bind(QSqlQuery& q, const QVariant& value)
{
    if (value.typeId() == QMetaType::QString && !value.isNull() && value.toString().isNull())
        q.addBindValue(QString(u""_qs));
    else
        q.addBindValue(value);
}
inline void bind(QSqlQuery& q, qint64 value)
{
    q.addBindValue(QVariant::fromValue<qlonglong>(value));
}
inline void bind(QSqlQuery& q, int value)
{
    q.addBindValue(value);
}

// Ends a write and lets go of the values bound to it: a cached statement
// would otherwise keep the last text it wrote (a page's whole text) until
// its next use. SQLite holds the bound texts without a copy, so this comes
// after the statement ran; its next run binds every value again.
void release(QSqlQuery& q);

// "?, ?, ?" for n values, for IN lists built from a count, never from values.
QString placeholders(qsizetype count);

} // namespace sql
