#pragma once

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

QString text(const QSqlQuery& q, int column);
std::optional<QString> optionalText(const QSqlQuery& q, int column);
qint64 integer(const QSqlQuery& q, int column);
// For the properties the records hold as int: the null marker is the
// smallest int, so a record lacking the property never reads as 0.
int integer32(const QSqlQuery& q, int column);
std::optional<qint64> optionalInteger(const QSqlQuery& q, int column);
bool boolean(const QSqlQuery& q, int column);
// Stored as microseconds since the epoch; read back in local time.
std::optional<DateTime> date(const QSqlQuery& q, int column);
QStringList textList(const QSqlQuery& q, int column);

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

// "?, ?, ?" for n values, for IN lists built from a count, never from values.
QString placeholders(qsizetype count);

} // namespace sql
