#pragma once

#include "data/datasources/local/field.h"
#include "data/datasources/local/sql.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>
#include <span>

// What a collection knows of its model: the table, its fields (one table of
// columns with their binding and reading), and its indexes. The key column
// "localKey" comes first in every row and is not listed.
template <typename Model> struct CollectionSchema;

// One collection of the local database: a table keyed by an auto-incremented
// integer with a unique index on "id". Reads outside a write transaction see
// the last committed state; writes belong inside LocalDatabase::write().
template <typename Model> class Collection {
  public:
    using Schema = CollectionSchema<Model>;

    Collection(QSqlDatabase db, sqlite3* raw) : _db(std::move(db)), _raw(raw) {}
    virtual ~Collection() = default;

    static void createSchema(const QSqlDatabase& db);

    // Adds the record when it has no key, replaces the record with its key
    // otherwise; stores the key into the model and answers it. A record whose
    // id another record holds is refused (DatabaseError) and nothing changes.
    qint64 put(Model& model);

    virtual std::optional<Model> getById(const QString& id) const;
    // One entry per id, in the order of the list; none where no record has it.
    QList<std::optional<Model>> getAllById(const QStringList& ids) const;
    bool deleteById(const QString& id);
    // The number of records deleted.
    int deleteAllById(const QStringList& ids);
    qint64 count() const;

    // Drops the prepared statements, before the connection closes.
    void releaseStatements()
    {
        _statements.clear();
        _readers.clear();
        _put.reset();
        _db = QSqlDatabase();
        _raw = nullptr;
    }

  protected:
    // Runs before every statement on the table, `writes` when it may change
    // records.
    virtual void beforeStatement(bool writes) const { (void)writes; }
    // Runs after every read of the table, once its statement is reset.
    virtual void afterRead() const {}
    // Calls afterRead() when it goes: made before a read's statement runs.
    class ReadEnd {
      public:
        explicit ReadEnd(const Collection& c) : _c(c) {}
        ~ReadEnd() { _c.afterRead(); }
        ReadEnd(const ReadEnd&) = delete;
        ReadEnd& operator=(const ReadEnd&) = delete;

      private:
        const Collection& _c;
    };

    // `tail` is a constant text: "WHERE ... ORDER BY ... LIMIT ? OFFSET ?".
    QList<Model> select(const QString& tail, const QVariantList& values = {}) const;
    // As select, reading only `fields`: the other properties keep the
    // model's defaults, and their columns are not read at all.
    QList<Model> selectOnly(std::span<const Field<Model>> fields, const QString& tail,
                            const QVariantList& values = {}) const;
    std::optional<Model> selectFirst(const QString& tail, const QVariantList& values = {}) const;
    QStringList selectIds(const QString& tail, const QVariantList& values = {}) const;
    qint64 selectCount(const QString& tail, const QVariantList& values = {}) const;
    // The integer that one constant `expression` ("MAX(...)", say) gives
    // over the rows of `tail`; sql::kNullMarker when it gives null.
    qint64 selectInteger(const QString& expression, const QString& tail,
                         const QVariantList& values = {}) const;
    // For a table with an "order" column: the order that sorts after every
    // row of `tail`, one more than their largest; 0 when there is none, or
    // when all of them lie below 0. The largest order itself when no int
    // lies above it: the later record still sorts last among equal orders.
    int selectOrderAfter(const QString& tail, const QVariantList& values = {}) const;

    QSqlQuery& query(const QString& statement) const;
    sql::Reader& reader(const QString& statement) const;
    static QString selectList();
    static QString table();
    // A model from a row of selectList().
    static Model readRow(const sql::Row& row);

  private:
    QSqlDatabase _db;
    sqlite3* _raw;
    mutable QHash<QString, QSqlQuery> _statements;
    mutable QHash<QString, std::shared_ptr<sql::Reader>> _readers;
    std::unique_ptr<sql::Writer> _put;
};

// A collection of the records that sync with the account (notebooks, stories,
// pages): each has an author and a sync status.
template <typename Model> class SyncedCollection : public Collection<Model> {
  public:
    using Collection<Model>::Collection;

    // The author's records of any status whose sync status is the given one,
    // in the order they were first stored: a push must send a group before
    // the sub-pages that name it.
    virtual QList<Model> withSyncStatus(const QString& authorId, SyncItemStatus status) const
    {
        return this->select(syncStatusTail(), {authorId, enumIndex(status)});
    }
    // The tail of that read: each collection has an index that leads with
    // the author and the sync status, so that it reads only what it returns.
    static QString syncStatusTail()
    {
        return QStringLiteral(R"(WHERE "author" = ? AND "syncStatus" = ? ORDER BY "localKey")");
    }
};
