#pragma once

#include "core/date_time.h"
#include "data/datasources/local/sql.h"
#include "domain/core/enums.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

// The saves of one page kept as differences to the text its record holds.
//
// SQLite writes a record whole, its overflow chain included, even when one
// column of it changes, and with it an entry in each index of a changed
// column: every save of a long page used to write the page's whole text (10 MB
// for a page of 5 million characters) into the log and the file, once a second
// while the writer types, and a save of a short one its record's pages and
// three index pages for a few letters. Here a save stores only what changed
// since the save before it: one row of the "PageTextEdit" table with the
// replaced range, the new text of that range and the page's other edited
// properties; the page's record is not written.
//
// The text the store holds for a page is its record's content with the
// page's edits applied in the order they were stored. Before any other
// statement reads or writes the "Page" table the edits are settled: the
// record takes the whole text (and the last edit's properties) and the edits
// go, in one transaction. So every other query of the table sees whole,
// current records. The edits are settled too once they grow past a bound, and
// at the first statement after the database opens, when a program that was
// stopped while they were there left them.
//
// Only one page has edits at a time: the page whose stored state is known
// here (the text of its last save). A save of another page settles them
// first. What is known follows the transactions: a rolled-back transaction
// takes back what it changed here too.
//
// Reads do not settle the known page's edits: a read of that page by its id
// takes the text and properties known here, and any other read of the table
// outside a write transaction runs while the edits are applied in a
// transaction that is taken back after it (in the connection's memory,
// nothing written to the file). So the sync cycle, which reads the pages to
// push and then marks them synced, writes only what changed. Edits a stopped program left are
// settled at the first read; when that cannot be written (a full disk), they too are applied for
// each read and taken back, and only the writes are refused. A clean close
// settles every edit.
class PageTextLog {
  public:
    // What a save writes of a page.
    struct Save {
        qint64 localKey = 0;
        QString content;
        int status = 0;
        QString title;
        std::optional<DateTime> updated;
        SyncItemStatus syncStatus = SyncItemStatus::created;
    };

    // The edits are settled after this many saves, or once the units they
    // replace and insert reach a quarter of the text (a paste of a chapter is
    // written whole at once, and so is most of a save of a page of a few
    // words).
    static constexpr int kMaxEdits = 256;

    explicit PageTextLog(sqlite3* raw) : _raw(raw) {}
    ~PageTextLog();
    PageTextLog(const PageTextLog&) = delete;
    PageTextLog& operator=(const PageTextLog&) = delete;

    static void createSchema(const QSqlDatabase& db);

    // Writes `save` into the store: as the difference to the page's stored
    // text when it can (inside a transaction, a text of the page whose stored
    // state is known here, the edits within their bounds), otherwise
    // into its record whole, settling the edits first. False when no record
    // has the key (nothing is written then).
    bool store(const Save& save);

    // Brings every edit into its record. Inside the open transaction, or in
    // one of its own when none is open. A DatabaseError when it cannot be
    // written (nothing changes then).
    void settle();
    // Around every other read of the table: between the two, the read sees
    // each record with its edits applied.
    void beginRead();
    void endRead();
    // The page that has edits, as the store holds it; null when no page's
    // edits are known here.
    const Save* edited() const;
    // The page whose stored state is known here, with edits or without;
    // null when none is.
    const Save* known() const { return _now.known ? &_now.known->stored : nullptr; }
    // Marks the known page synced when the store holds `content` for it,
    // with an edit that leaves the record's text as it is. None when the page
    // is not known here (the record must be compared).
    std::optional<bool> markSyncedIfStored(qint64 localKey, const QString& content);

    // The store holds `read` for its page, as a statement just read it whole:
    // the next save of the page can be a difference to it.
    void learn(const Save& read);
    // The record of `localKey` is now marked synced, everything else as it was.
    void markedSynced(qint64 localKey);
    // Another statement may have changed a record: what was known of the
    // stored page is dropped. Only after settle().
    void forget();
    // The sync status that the page of `localKey` has in the store, when its
    // edits hold a newer one than its record.
    std::optional<SyncItemStatus> syncStatusOf(qint64 localKey) const;

    // Whether edits may be in the table that this connection does not know
    // (a stopped program's, or a rolled-back transaction's).
    bool holdsUnknownEdits() const { return _now.unsettled && !_now.known; }

    // The open transaction ended.
    void transactionEnded(bool committed);
    void releaseStatements();

  private:
    struct Known {
        Save stored;
        int edits = 0;
        qint64 editedUnits = 0;
    };
    struct State {
        // Whether the table may hold edits; unknown (true) until looked at.
        bool unsettled = true;
        std::optional<Known> known;
    };

    bool inTransaction() const;
    bool tryAppend(const Save& save);
    void settleFromTable();
    // The edits in the table by page, each page's in the order stored.
    QMap<qint64, QList<qint64>> editsByPage();
    // The record of `page` with `edits` applied; none when it has no record.
    std::optional<Save> withEdits(qint64 page, const QList<qint64>& edits);
    void applyForRead();
    bool writeWhole(const Save& save);
    sql::Writer& writer(std::unique_ptr<sql::Writer>& slot, const char* statement);
    sql::Reader& reader(std::unique_ptr<sql::Reader>& slot, const char* statement);
    // What a statement outside any transaction committed.
    void committedAlone();

    sqlite3* _raw;
    // As this connection sees the store now, and as of the last commit.
    State _now;
    State _committed;
    // Set while a read sees the edits applied in a transaction of its own.
    bool _reading = false;
    // The edits that did not fit and were logged.
    QSet<qint64> _toldUnfit;
    std::unique_ptr<sql::Writer> _append;
    std::unique_ptr<sql::Writer> _whole;
    std::unique_ptr<sql::Writer> _clear;
    std::unique_ptr<sql::Reader> _any;
    std::unique_ptr<sql::Reader> _exists;
    std::unique_ptr<sql::Reader> _pages;
    std::unique_ptr<sql::Reader> _record;
    std::unique_ptr<sql::Reader> _edits;
};

namespace pagetext {

// The difference between two texts as one replaced range: `at`, the units
// `removed` from the old text there, and the units `inserted` from the new.
// Its edges never fall inside a surrogate pair: the range holds whole
// characters of both texts.
struct Difference {
    qsizetype at = 0;
    qsizetype removed = 0;
    qsizetype inserted = 0;
};
Difference differenceOf(const QString& before, const QString& after);

} // namespace pagetext
