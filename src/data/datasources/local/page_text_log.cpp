#include "data/datasources/local/page_text_log.h"

#include "core/utils/logger.h"
#include "domain/core/errors.h"
#include "domain/core/store_refusal.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace pagetext {

namespace {

// Compared a block at a time: memcmp runs at the memory's speed, and a save
// compares a text of millions of units.
constexpr qsizetype kBlock = 512;

qsizetype commonPrefix(const QChar* a, const QChar* b, qsizetype n)
{
    qsizetype i = 0;
    while (i + kBlock <= n && std::memcmp(a + i, b + i, kBlock * sizeof(QChar)) == 0)
        i += kBlock;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// The units that `a` and `b` share at their ends, of the last `n` of each.
qsizetype commonSuffix(const QChar* aEnd, const QChar* bEnd, qsizetype n)
{
    qsizetype i = 0;
    while (i + kBlock <= n &&
           std::memcmp(aEnd - i - kBlock, bEnd - i - kBlock, kBlock * sizeof(QChar)) == 0)
        i += kBlock;
    while (i < n && aEnd[-i - 1] == bEnd[-i - 1])
        ++i;
    return i;
}

} // namespace

Difference differenceOf(const QString& before, const QString& after)
{
    if (before.isSharedWith(after))
        return {before.size(), 0, 0};
    const qsizetype shorter = std::min(before.size(), after.size());
    const qsizetype prefix = commonPrefix(before.constData(), after.constData(), shorter);
    const qsizetype suffix = commonSuffix(before.constData() + before.size(),
                                          after.constData() + after.size(), shorter - prefix);
    return {prefix, before.size() - prefix - suffix, after.size() - prefix - suffix};
}

} // namespace pagetext

namespace {

// Makes what runs until release() one step: a failure on the way takes back
// all of it, inside the open transaction as well as outside any.
class Savepoint {
  public:
    explicit Savepoint(sqlite3* raw) : _raw(raw) { sql::execRaw(_raw, "SAVEPOINT pageText"); }
    ~Savepoint()
    {
        if (_released)
            return;
        sqlite3_exec(_raw, "ROLLBACK TO pageText", nullptr, nullptr, nullptr);
        sqlite3_exec(_raw, "RELEASE pageText", nullptr, nullptr, nullptr);
    }
    void release()
    {
        sql::execRaw(_raw, "RELEASE pageText");
        _released = true;
    }

  private:
    sqlite3* _raw;
    bool _released = false;
};

void bindProperties(sql::Binder& b, const PageTextLog::Save& save)
{
    b.integer(save.status);
    b.text(save.title);
    b.date(save.updated);
    b.integer(enumIndex(save.syncStatus));
}

} // namespace

PageTextLog::~PageTextLog() = default;

void PageTextLog::createSchema(const QSqlDatabase& db)
{
    // Without AUTOINCREMENT: the row ids only order the edits of a page, and
    // a settled table starts again at 1 without a sequence row to write.
    sql::execDirect(db,
                    QStringLiteral(R"(CREATE TABLE IF NOT EXISTS "PageTextEdit" ()"
                                   R"("localKey" INTEGER PRIMARY KEY, "page" INTEGER NOT NULL, )"
                                   R"("at" INTEGER NOT NULL, "removed" INTEGER NOT NULL, )"
                                   R"("inserted" TEXT NOT NULL, "status" INTEGER, "title" TEXT, )"
                                   R"("updated" INTEGER, "syncStatus" INTEGER))"));
}

bool PageTextLog::inTransaction() const
{
    return sqlite3_get_autocommit(_raw) == 0;
}

sql::Writer& PageTextLog::writer(std::unique_ptr<sql::Writer>& slot, const char* statement)
{
    if (!slot)
        slot = std::make_unique<sql::Writer>(_raw, QString::fromLatin1(statement));
    return *slot;
}

sql::Reader& PageTextLog::reader(std::unique_ptr<sql::Reader>& slot, const char* statement)
{
    if (!slot)
        slot = std::make_unique<sql::Reader>(_raw, QString::fromLatin1(statement));
    return *slot;
}

bool PageTextLog::store(const Save& save)
{
    if (tryAppend(save))
        return true;
    // The edits in the table are this page's: the whole text replaces them.
    const bool replacesEdits = _now.known && _now.known->stored.localKey == save.localKey;
    if (!replacesEdits)
        settle();
    const bool alone = !inTransaction();
    bool stored = false;
    {
        Savepoint step(_raw);
        stored = writeWhole(save);
        if (stored && _now.unsettled)
            writer(_clear, R"(DELETE FROM "PageTextEdit")").run();
        step.release();
    }
    if (stored) {
        _now.unsettled = false;
        _now.known.reset();
        if (save.content.size() >= kLongText)
            _now.known = Known{.stored = save};
    }
    if (alone)
        committedAlone();
    return stored;
}

bool PageTextLog::tryAppend(const Save& save)
{
    if (!inTransaction() || !_now.known || _now.known->stored.localKey != save.localKey ||
        save.content.size() < kLongText)
        return false;
    Known& known = *_now.known;
    const pagetext::Difference d = pagetext::differenceOf(known.stored.content, save.content);
    if (known.edits >= kMaxEdits ||
        known.editedUnits + d.removed + d.inserted > save.content.size() / 4)
        return false;
    {
        sql::Reader::Run r(reader(_exists, R"(SELECT 1 FROM "Page" WHERE "localKey" = ?)"),
                           {save.localKey});
        if (!r.next())
            return false;
    }
    sql::Writer& append = writer(
        _append, R"(INSERT INTO "PageTextEdit" ("page", "at", "removed", "inserted", "status", )"
                 R"("title", "updated", "syncStatus") VALUES (?, ?, ?, ?, ?, ?, ?, ?))");
    sql::Binder b = append.start();
    b.integer(save.localKey);
    b.integer(d.at);
    b.integer(d.removed);
    b.text(QString(save.content.constData() + d.at, d.inserted));
    bindProperties(b, save);
    append.run();
    known.stored = save;
    ++known.edits;
    known.editedUnits += d.removed + d.inserted;
    _now.unsettled = true;
    return true;
}

bool PageTextLog::writeWhole(const Save& save)
{
    sql::Writer& whole = writer(_whole, R"(UPDATE "Page" SET "content" = ?, "status" = ?, )"
                                        R"("title" = ?, "updated" = ?, "syncStatus" = ? )"
                                        R"(WHERE "localKey" = ?)");
    sql::Binder b = whole.start();
    b.lastingText(save.content);
    bindProperties(b, save);
    b.integer(save.localKey);
    whole.run();
    return whole.changes() > 0;
}

void PageTextLog::settle()
{
    if (!_now.unsettled)
        return;
    if (!_now.known) {
        // Only this connection writes the table: one look tells whether a
        // program stopped before its edits were settled.
        sql::Reader::Run r(reader(_any, R"(SELECT EXISTS (SELECT 1 FROM "PageTextEdit"))"), {});
        if (r.next() && sql::integer(r.row(), 0) == 0) {
            _now.unsettled = false;
            if (!inTransaction())
                committedAlone();
            return;
        }
    }
    const bool alone = !inTransaction();
    {
        Savepoint step(_raw);
        if (_now.known) {
            // The table holds the known page's edits only, and the known
            // state is what they add up to.
            writeWhole(_now.known->stored);
        } else {
            settleFromTable();
        }
        writer(_clear, R"(DELETE FROM "PageTextEdit")").run();
        step.release();
    }
    _now.unsettled = false;
    if (_now.known) {
        _now.known->edits = 0;
        _now.known->editedUnits = 0;
    }
    if (alone)
        committedAlone();
}

void PageTextLog::settleFromTable()
{
    QList<qint64> pages;
    {
        sql::Reader::Run r(
            reader(_pages, R"(SELECT DISTINCT "page" FROM "PageTextEdit" ORDER BY "page")"), {});
        while (r.next())
            pages.append(sql::integer(r.row(), 0));
    }
    for (const qint64 page : pages) {
        Save save{.localKey = page};
        {
            sql::Reader::Run r(
                reader(_record, R"(SELECT "content" FROM "Page" WHERE "localKey" = ?)"), {page});
            if (!r.next())
                continue;
            save.content = sql::text(r.row(), 0);
        }
        bool clamped = false;
        {
            sql::Reader::Run r(reader(_edits, R"(SELECT "at", "removed", "inserted", "status", )"
                                              R"("title", "updated", "syncStatus" )"
                                              R"(FROM "PageTextEdit" WHERE "page" = ? )"
                                              R"(ORDER BY "localKey")"),
                               {page});
            while (r.next()) {
                const sql::Row row = r.row();
                // Every edit was made against the text before it; one that
                // does not fit (a damaged file) still keeps its words.
                const qint64 size = save.content.size();
                const qint64 at = std::clamp<qint64>(sql::integer(row, 0), 0, size);
                const qint64 removed = std::clamp<qint64>(sql::integer(row, 1), 0, size - at);
                clamped = clamped || at != sql::integer(row, 0) || removed != sql::integer(row, 1);
                save.content.replace(at, removed, sql::text(row, 2));
                save.status = sql::integer32(row, 3);
                save.title = sql::text(row, 4);
                save.updated = sql::date(row, 5);
                try {
                    save.syncStatus = enumFromIndex<SyncItemStatus>(sql::integer(row, 6));
                } catch (const RangeError&) {
                    // Sent again rather than left out of every push.
                    save.syncStatus = SyncItemStatus::updated;
                    clamped = true;
                }
            }
        }
        if (clamped)
            Logger::error(
                QStringLiteral("local database: settling a page's edits"),
                QStringLiteral("an edit of a page's text did not fit the text before it"));
        writeWhole(save);
    }
}

void PageTextLog::beginRead()
{
    if (_reading || !_now.unsettled)
        return;
    // Inside a write transaction the edits go into the records with it: a
    // step taken back there would still leave the pages it wrote to be
    // written again by the commit.
    if (inTransaction()) {
        settle();
        return;
    }
    if (!_now.known) {
        // A stopped program's edits go into their records once, for good;
        // a full disk leaves them where they are.
        try {
            settle();
        } catch (const StoreRefusalError&) {
        }
        if (!_now.unsettled)
            return;
    }
    // A transaction of its own, taken back whole after the read: it needs no
    // journal, and nothing of it reaches the file.
    sql::execRaw(_raw, "BEGIN");
    _reading = true;
    try {
        if (_now.known)
            writeWhole(_now.known->stored);
        else
            settleFromTable();
    } catch (...) {
        endRead();
        throw;
    }
}

void PageTextLog::endRead()
{
    if (!_reading)
        return;
    _reading = false;
    sqlite3_exec(_raw, "ROLLBACK", nullptr, nullptr, nullptr);
}

const PageTextLog::Save* PageTextLog::edited() const
{
    return _now.unsettled && _now.known ? &_now.known->stored : nullptr;
}

std::optional<bool> PageTextLog::markSyncedIfStored(qint64 localKey, const QString& content)
{
    if (!inTransaction() || _reading || !_now.known || _now.known->stored.localKey != localKey)
        return std::nullopt;
    if (content != _now.known->stored.content)
        return false;
    if (_now.known->stored.syncStatus == SyncItemStatus::synced)
        return true;
    // As an edit that changes no text: the record is rewritten whole only
    // when the edits reach their bound.
    Save synced = _now.known->stored;
    synced.syncStatus = SyncItemStatus::synced;
    return store(synced);
}

void PageTextLog::learn(const Save& read)
{
    if (_now.unsettled || read.content.size() < kLongText)
        return;
    _now.known = Known{.stored = read};
    if (!inTransaction())
        committedAlone();
}

void PageTextLog::markedSynced(qint64 localKey)
{
    if (!_now.known || _now.known->stored.localKey != localKey)
        return;
    _now.known->stored.syncStatus = SyncItemStatus::synced;
    if (!inTransaction())
        committedAlone();
}

void PageTextLog::forget()
{
    _now.known.reset();
    if (!inTransaction())
        committedAlone();
}

std::optional<SyncItemStatus> PageTextLog::syncStatusOf(qint64 localKey) const
{
    if (_now.unsettled && _now.known && _now.known->stored.localKey == localKey)
        return _now.known->stored.syncStatus;
    return std::nullopt;
}

void PageTextLog::transactionEnded(bool committed)
{
    if (committed)
        _committed = _now;
    else
        _now = _committed;
}

void PageTextLog::committedAlone()
{
    _committed = _now;
}

void PageTextLog::releaseStatements()
{
    _append.reset();
    _whole.reset();
    _clear.reset();
    _any.reset();
    _exists.reset();
    _pages.reset();
    _record.reset();
    _edits.reset();
}
