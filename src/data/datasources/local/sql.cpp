#include "data/datasources/local/sql.h"

#include "domain/core/errors.h"

#include <QJsonArray>

#include <QJsonDocument>
#include <QSqlError>
#include <algorithm>

namespace sql {

namespace {

[[noreturn]] void fail(const QSqlError& error)
{
    // The driver's text names the statement's failure (e.g. a unique index);
    // bound values are not part of it.
    throw DatabaseError(error.text());
}

} // namespace

QSqlQuery prepare(const QSqlDatabase& db, const QString& statement)
{
    QSqlQuery q(db);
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

void execDirect(const QSqlDatabase& db, const QString& statement)
{
    QSqlQuery q(db);
    if (!q.exec(statement))
        fail(q.lastError());
}

QString text(const QSqlQuery& q, int column)
{
    return q.value(column).toString();
}

std::optional<QString> optionalText(const QSqlQuery& q, int column)
{
    const QVariant v = q.value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

qint64 integer(const QSqlQuery& q, int column)
{
    const QVariant v = q.value(column);
    return v.isNull() ? kNullMarker : v.toLongLong();
}

int integer32(const QSqlQuery& q, int column)
{
    const QVariant v = q.value(column);
    if (v.isNull())
        return kNullMarker32;
    return static_cast<int>(std::clamp<qint64>(v.toLongLong(), std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

std::optional<qint64> optionalInteger(const QSqlQuery& q, int column)
{
    const QVariant v = q.value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

bool boolean(const QSqlQuery& q, int column)
{
    const QVariant v = q.value(column);
    return !v.isNull() && v.toLongLong() == 1;
}

std::optional<DateTime> date(const QSqlQuery& q, int column)
{
    const QVariant v = q.value(column);
    if (v.isNull())
        return std::nullopt;
    return DateTime::fromMicrosecondsSinceEpoch(v.toLongLong(), false);
}

QStringList textList(const QSqlQuery& q, int column)
{
    const QVariant v = q.value(column);
    if (v.isNull())
        return {};
    const QString text = v.toString();
    // Most pages have no children: skip the JSON parser for them.
    if (text == u"[]")
        return {};
    QStringList list;
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const auto& item : array)
        list << item.toString();
    return list;
}

QVariant dateValue(const std::optional<DateTime>& date)
{
    if (!date)
        return QVariant(QMetaType::fromType<qlonglong>());
    return QVariant::fromValue<qlonglong>(date->microsecondsSinceEpoch());
}

QVariant optionalTextValue(const std::optional<QString>& text)
{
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
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

QString placeholders(qsizetype count)
{
    QString out;
    out.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i)
        out += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return out;
}

} // namespace sql
