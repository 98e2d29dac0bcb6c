#include "data/datasources/local/page_text_log.h"

#include "core/utils/logger.h"
#include "domain/core/errors.h"
#include "domain/core/store_refusal.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <limits>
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
    qsizetype prefix = commonPrefix(before.constData(), after.constData(), shorter);
    // Neither edge may fall inside a surrogate pair: an edit that held half
    // of one would not be text, and a file in UTF-8 stores a lone surrogate
    // as U+FFFD, another character. The units at either edge are the same in
    // both texts, so one look at the shared unit tells for both.
    if (prefix > 0 && before.at(prefix - 1).isHighSurrogate())
        --prefix;
    qsizetype suffix = commonSuffix(before.constData() + before.size(),
                                    after.constData() + after.size(), shorter - prefix);
    if (suffix > 0 && before.at(before.size() - suffix).isLowSurrogate())
        --suffix;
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
        _now.known = Known{.stored = save};
    }
    if (alone)
        committedAlone();
    return stored;
}

bool PageTextLog::tryAppend(const Save& save)
{
    if (!inTransaction() || !_now.known || _now.known->stored.localKey != save.localKey)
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

namespace {

// Whether no surrogate in `text` stands alone.
bool isWholeText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

// The words of an edit's text that is not stored as text (a damaged row), when
// they can be read: a number's digits; a blob's bytes as UTF-8, or else as
// UTF-16 in this file's order. NULL, or bytes that are neither, hold none.
QString wordsOf(const sql::Row& row, int column)
{
    sqlite3_stmt* statement = row.statement();
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sql::text(row, column);
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        const QByteArray bytes =
            QByteArray::fromRawData(data, sqlite3_column_bytes(statement, column));
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString asUtf8 = utf8.decode(bytes);
        // UTF-16 bytes of Latin text are valid UTF-8 too, with a NUL every
        // other byte: a writer's text has none.
        if (!utf8.hasError() && !asUtf8.contains(QChar(0)))
            return asUtf8;
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        const QString asUtf16 = utf16.decode(bytes);
        if (bytes.size() % 2 == 0 && !utf16.hasError() && isWholeText(asUtf16))
            return asUtf16;
        return {};
    }
    default:
        return {};
    }
}

bool isType(const sql::Row& row, int column, int type)
{
    return sqlite3_column_type(row.statement(), column) == type;
}

} // namespace

QMap<qint64, QList<qint64>> PageTextLog::editsByPage()
{
    // Only one page has edits at a time, and they follow each other: an edit
    // whose page is not named (a damaged row) is that page's, the one of
    // the edit before it (or after it, when it comes first).
    struct Row {
        qint64 edit = 0;
        std::optional<qint64> page;
    };
    QList<Row> rows;
    {
        sql::Reader::Run r(
            reader(_pages, R"(SELECT "localKey", "page" FROM "PageTextEdit" ORDER BY "localKey")"),
            {});
        while (r.next()) {
            const sql::Row row = r.row();
            rows.append({sql::integer(row, 0), isType(row, 1, SQLITE_INTEGER)
                                                   ? std::optional(sql::integer(row, 1))
                                                   : std::nullopt});
        }
    }
    const auto named =
        std::find_if(rows.cbegin(), rows.cend(), [](const Row& row) { return row.page; });
    std::optional<qint64> last = named != rows.cend() ? named->page : std::nullopt;
    QMap<qint64, QList<qint64>> byPage;
    for (const Row& row : rows) {
        if (row.page)
            last = row.page;
        if (!last) {
            Logger::error(QStringLiteral("local database: settling a page's edits: edit %1 "
                                         "names no page, and no other edit does")
                              .arg(row.edit),
                          QStringLiteral("an edit of a page's text names no page"));
            continue;
        }
        byPage[*last].append(row.edit);
    }
    return byPage;
}

std::optional<PageTextLog::Save> PageTextLog::withEdits(qint64 page, const QList<qint64>& edits)
{
    Save save{.localKey = page};
    {
        sql::Reader::Run r(reader(_record, R"(SELECT "content", "status", "title", "updated", )"
                                           R"("syncStatus" FROM "Page" WHERE "localKey" = ?)"),
                           {page});
        if (!r.next()) {
            Logger::error(QStringLiteral("local database: settling a page's edits: %1 edits of "
                                         "page %2, which is not in the store, were dropped")
                              .arg(edits.size())
                              .arg(page),
                          QStringLiteral("the edits of a page's text name no page"));
            return std::nullopt;
        }
        const sql::Row row = r.row();
        save.content = sql::text(row, 0);
        save.status = sql::integer32(row, 1);
        save.title = sql::text(row, 2);
        save.updated = sql::date(row, 3);
        if (!sql::isNull(row, 4)) {
            try {
                save.syncStatus = enumFromIndex<SyncItemStatus>(sql::integer(row, 4));
            } catch (const RangeError&) {
                save.syncStatus = SyncItemStatus::updated;
            }
        }
    }
    for (const qint64 edit : edits) {
        sql::Reader::Run r(reader(_edits, R"(SELECT "at", "removed", "inserted", "status", )"
                                          R"("title", "updated", "syncStatus", )"
                                          R"(typeof("page") = 'integer' )"
                                          R"(FROM "PageTextEdit" WHERE "localKey" = ?)"),
                           {edit});
        if (!r.next())
            continue;
        const sql::Row row = r.row();
        // Every edit was made against the text before it. One whose fields
        // do not fit (a damaged file) is not trusted beyond its words: they
        // go in where it says, or at the end, and nothing is cut; the page
        // keeps the properties it had, and is sent again.
        const qint64 size = save.content.size();
        QStringList unfit;
        const qint64 at = sql::integer(row, 0);
        const qint64 removed = sql::integer(row, 1);
        const bool atFits = isType(row, 0, SQLITE_INTEGER) && at >= 0 && at <= size;
        if (!atFits)
            unfit << QStringLiteral("its place");
        else if (!isType(row, 1, SQLITE_INTEGER) || removed < 0 || removed > size - at)
            unfit << QStringLiteral("its removed count");
        if (!isType(row, 2, SQLITE_TEXT))
            unfit << QStringLiteral("its text");
        const qint64 status = sql::integer(row, 3);
        if (!isType(row, 3, SQLITE_INTEGER) || status < std::numeric_limits<int>::min() ||
            status > std::numeric_limits<int>::max())
            unfit << QStringLiteral("its status");
        if (!isType(row, 4, SQLITE_TEXT))
            unfit << QStringLiteral("its title");
        if (!sql::isNull(row, 5) && !isType(row, 5, SQLITE_INTEGER))
            unfit << QStringLiteral("its time");
        std::optional<SyncItemStatus> syncStatus;
        try {
            if (isType(row, 6, SQLITE_INTEGER))
                syncStatus = enumFromIndex<SyncItemStatus>(sql::integer(row, 6));
        } catch (const RangeError&) {
        }
        if (!syncStatus)
            unfit << QStringLiteral("its sync status");
        if (sql::integer(row, 7) == 0)
            unfit << QStringLiteral("its page");

        if (unfit.isEmpty()) {
            save.content.replace(at, removed, sql::text(row, 2));
            save.status = int(status);
            save.title = sql::text(row, 4);
            save.updated = sql::date(row, 5);
            save.syncStatus = *syncStatus;
            continue;
        }
        const QString words = isType(row, 2, SQLITE_TEXT) ? sql::text(row, 2) : wordsOf(row, 2);
        save.content.insert(atFits ? at : size, words);
        if (save.syncStatus == SyncItemStatus::synced)
            save.syncStatus = SyncItemStatus::updated;
        const QString line =
            QStringLiteral("local database: settling a page's edits: edit %1 of page %2 did not "
                           "fit (%3); its %4 units were kept and nothing was cut")
                .arg(edit)
                .arg(page)
                .arg(unfit.join(QStringLiteral(", ")))
                .arg(words.size());
        // A full disk applies the edits again at every read: each is told
        // once, and only the first goes out as a report.
        if (_toldUnfit.contains(edit))
            continue;
        if (_toldUnfit.isEmpty())
            Logger::error(
                line, QStringLiteral("an edit of a page's text did not fit the text before it"));
        else
            Logger::errorWithoutReport(line);
        _toldUnfit.insert(edit);
    }
    return save;
}

void PageTextLog::settleFromTable()
{
    const QMap<qint64, QList<qint64>> byPage = editsByPage();
    for (auto it = byPage.begin(); it != byPage.end(); ++it)
        if (const auto save = withEdits(it.key(), it.value()))
            writeWhole(*save);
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
    // A push's read shares the known text: no compare then.
    if (!content.isSharedWith(_now.known->stored.content) && content != _now.known->stored.content)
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
    if (_now.unsettled)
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
