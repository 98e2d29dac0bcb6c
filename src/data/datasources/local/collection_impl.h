/*
 * Builds the SQL for one model from its Schema and moves records between model objects and SQLite
 * rows. Reads go through select, selectOnly, selectIds or selectInteger, which take a reader
 * cached by statement text; writes use the writer put keeps or the statements cached by query.
 * Either way beforeStatement runs first, told true for a write and false for a read. createSchema
 * has to run before the rest, which name the table and columns it makes.
 */
#pragma once

// The member definitions of Collection; included once per collection, by the
// file that instantiates it.

#include "data/datasources/local/collection.h"

#include <algorithm>
#include <limits>

template <typename Model> QString Collection<Model>::table()
{
    static const QString name = QString::fromLatin1(Schema::table);
    return name;
}

// Puts localKey at column 0 and the fields after it in Schema::fields order, the layout readRow
// counts on.
template <typename Model> QString Collection<Model>::selectList()
{
    static const QString list = [] {
        QString out = QStringLiteral("\"localKey\"");
        for (const Field<Model>& f : Schema::fields)
            out += QStringLiteral(", \"%1\"").arg(QLatin1String(f.name));
        return out;
    }();
    return list;
}

// Takes only rows selected with selectList: the first field is read from column 1, the third from
// column 3.
template <typename Model> Model Collection<Model>::readRow(const sql::Row& row)
{
    Model m;
    m.localKey = sql::integer(row, 0);
    int column = 1;
    for (const Field<Model>& f : Schema::fields)
        f.read(row, column++, m);
    return m;
}

// Can run again on an existing table: it only adds what is missing and leaves columns that Schema
// no longer lists.
template <typename Model> void Collection<Model>::createSchema(const QSqlDatabase& db)
{
    const QString name = table();
    sql::execDirect(db, QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" "
                                       "(\"localKey\" INTEGER PRIMARY KEY AUTOINCREMENT)")
                            .arg(name));
    // A table made under an earlier schema gains the properties it lacks; its
    // records read them as null.
    QStringList existing;
    {
        // The inner block destroys this query before the ALTER TABLE statements run. Column 1 of
        // table_info is the column's name.
        QSqlQuery info(db);
        if (info.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name)))
            while (info.next())
                existing << info.value(1).toString();
    }
    for (const Field<Model>& c : Schema::fields) {
        if (!existing.contains(QLatin1String(c.name)))
            sql::execDirect(db, QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" %3")
                                    .arg(name, QLatin1String(c.name), QLatin1String(c.type)));
    }
    // Indexes come after the columns, since one may cover a column added just above. They run on
    // every call, so each statement must accept an index that already exists.
    for (const char* index : Schema::indexes)
        sql::execDirect(db, QString::fromLatin1(index));
}

// The cache key is the whole statement text, so values belong in bindings: a value spliced into
// the text would add another reader for each value.
template <typename Model> sql::Reader& Collection<Model>::reader(const QString& statement) const
{
    beforeStatement(false);
    auto it = _readers.find(statement);
    if (it == _readers.end())
        it = _readers.insert(statement, std::make_shared<sql::Reader>(_raw, statement));
    return **it;
}

// The reference points into _statements itself, so be done with it before another call can insert
// there.
template <typename Model> QSqlQuery& Collection<Model>::query(const QString& statement) const
{
    beforeStatement(true);
    auto it = _statements.find(statement);
    if (it == _statements.end())
        it = _statements.insert(statement, sql::prepare(_db, statement));
    return *it;
}

// Inserts a model without a localKey and stores the new key in it; one whose key is already in the
// table overwrites that row's fields. With fields id and name, the statement lists three columns
// and three placeholders, and its update part sets id and name but not localKey.
template <typename Model> qint64 Collection<Model>::put(Model& model)
{
    static const QString statement = [] {
        QString names = QStringLiteral("\"localKey\"");
        QString updates;
        for (const Field<Model>& c : Schema::fields) {
            names += QStringLiteral(", \"%1\"").arg(QLatin1String(c.name));
            if (!updates.isEmpty())
                updates += QStringLiteral(", ");
            updates += QStringLiteral("\"%1\" = excluded.\"%1\"").arg(QLatin1String(c.name));
        }
        return QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3) "
                              "ON CONFLICT(\"localKey\") DO UPDATE SET %4")
            .arg(table(), names,
                 sql::placeholders(static_cast<qsizetype>(Schema::fields.size()) + 1), updates);
    }();
    beforeStatement(true);
    if (!_put)
        _put = std::make_unique<sql::Writer>(_raw, statement);
    sql::Binder values = _put->start();
    // Bindings are positional: the key first, then the fields in the order the statement names
    // them.
    values.optionalInteger(model.localKey);
    for (const Field<Model>& f : Schema::fields)
        f.bind(values, model);
    _put->run();
    // A model that came with a key keeps it, because an update inserts no row whose id could be
    // read back.
    if (!model.localKey)
        model.localKey = _put->lastInsertId();
    return *model.localKey;
}

template <typename Model> std::optional<Model> Collection<Model>::getById(const QString& id) const
{
    return selectFirst(QStringLiteral("WHERE \"id\" = ?"), {id});
}

// Entry i answers ids[i]: an unknown id leaves nullopt in its place, and a repeated id is looked
// up again.
template <typename Model>
QList<std::optional<Model>> Collection<Model>::getAllById(const QStringList& ids) const
{
    QList<std::optional<Model>> out;
    out.reserve(ids.size());
    for (const QString& id : ids)
        out.append(getById(id));
    return out;
}

template <typename Model> bool Collection<Model>::deleteById(const QString& id)
{
    static const QString statement =
        QStringLiteral("DELETE FROM \"%1\" WHERE \"id\" = ?").arg(table());
    QSqlQuery& q = query(statement);
    sql::bind(q, id);
    sql::exec(q);
    // The count is taken before finish, which resets the cached statement for its next use.
    const bool deleted = q.numRowsAffected() > 0;
    q.finish();
    return deleted;
}

// A repeated id counts once, as its row is gone the second time: a, a, b with both stored gives 2.
template <typename Model> int Collection<Model>::deleteAllById(const QStringList& ids)
{
    int deleted = 0;
    for (const QString& id : ids)
        deleted += deleteById(id) ? 1 : 0;
    return deleted;
}

template <typename Model> qint64 Collection<Model>::count() const
{
    return selectCount(QString());
}

template <typename Model>
QList<Model> Collection<Model>::select(const QString& tail, const QVariantList& values) const
{
    // Declared before the run, so it is destroyed after it, once the reader is no longer in use.
    const ReadEnd end(*this);
    sql::Reader::Run r(
        reader(QStringLiteral("SELECT %1 FROM \"%2\" %3").arg(selectList(), table(), tail)),
        values);
    QList<Model> out;
    while (r.next())
        out.append(readRow(r.row()));
    return out;
}

// Members outside the given fields keep their defaults. Passing such a model to put would
// overwrite the stored values of those fields, since put writes them all.
template <typename Model>
QList<Model> Collection<Model>::selectOnly(std::span<const Field<Model>> fields,
                                           const QString& tail, const QVariantList& values) const
{
    const ReadEnd end(*this);
    QString list = QStringLiteral("\"localKey\"");
    for (const Field<Model>& f : fields)
        list += QStringLiteral(", \"%1\"").arg(QLatin1String(f.name));
    sql::Reader::Run r(reader(QStringLiteral("SELECT %1 FROM \"%2\" %3").arg(list, table(), tail)),
                       values);
    QList<Model> out;
    while (r.next()) {
        Model m;
        m.localKey = sql::integer(r.row(), 0);
        int column = 1;
        for (const Field<Model>& f : fields)
            f.read(r.row(), column++, m);
        out.append(std::move(m));
    }
    return out;
}

// The tail must not have a LIMIT of its own, and needs an ORDER BY if it matters which match comes
// back.
template <typename Model>
std::optional<Model> Collection<Model>::selectFirst(const QString& tail,
                                                    const QVariantList& values) const
{
    QList<Model> rows = select(tail + QStringLiteral(" LIMIT 1"), values);
    if (rows.isEmpty())
        return std::nullopt;
    return std::move(rows.first());
}

template <typename Model>
QStringList Collection<Model>::selectIds(const QString& tail, const QVariantList& values) const
{
    const ReadEnd end(*this);
    sql::Reader::Run r(reader(QStringLiteral("SELECT \"id\" FROM \"%1\" %2").arg(table(), tail)),
                       values);
    QStringList out;
    while (r.next())
        out.append(sql::text(r.row(), 0));
    return out;
}

template <typename Model>
qint64 Collection<Model>::selectCount(const QString& tail, const QVariantList& values) const
{
    return selectInteger(QStringLiteral("COUNT(*)"), tail, values);
}

template <typename Model>
qint64 Collection<Model>::selectInteger(const QString& expression, const QString& tail,
                                        const QVariantList& values) const
{
    const ReadEnd end(*this);
    sql::Reader::Run r(
        reader(QStringLiteral("SELECT %1 FROM \"%2\" %3").arg(expression, table(), tail)), values);
    return r.next() ? sql::integer(r.row(), 0) : 0;
}

// Gives the next free place after the largest order: 4 gives 5, -3 gives 0, and the largest int
// stays as it is.
template <typename Model>
int Collection<Model>::selectOrderAfter(const QString& tail, const QVariantList& values) const
{
    constexpr qint64 kLast = std::numeric_limits<int>::max();
    const qint64 largest = selectInteger(QStringLiteral(R"(MAX("order"))"), tail, values);
    // Tested before adding 1, so neither the sum nor the cast to int can overflow.
    if (largest >= kLast)
        return static_cast<int>(kLast);
    return static_cast<int>(std::max<qint64>(largest + 1, 0));
}
