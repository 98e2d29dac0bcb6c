#pragma once

#include "data/datasources/local/notebook_collection.h"
#include "data/datasources/local/page_collection.h"
#include "data/datasources/local/page_version_collection.h"
#include "data/datasources/local/removed_item_collection.h"
#include "data/datasources/local/sent_item_collection.h"
#include "data/datasources/local/story_collection.h"
#include "data/datasources/local/sync_log_collection.h"
#include "data/datasources/local/user_collection.h"
#include "domain/core/errors.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <type_traits>

// Why the local database could not be opened. The file is left as it is in
// every case; the path is the database file's (or, when the folder itself
// cannot be made, the folder's).
class LocalDatabaseError : public DatabaseError {
  public:
    enum class Cause { damaged, newer, unwritable };
    LocalDatabaseError(Cause cause, QString path, const QString& message)
        : DatabaseError(message), _cause(cause), _path(std::move(path))
    {
    }
    Cause cause() const { return _cause; }
    QString path() const { return _path; }

  private:
    Cause _cause;
    QString _path;
};

// The local database: one SQLite file in the data folder with the collections
// User, Notebook, Story, Page, SyncLog and PageVersion, the removed ids
// that a push still has to send, and the last saves of a page.
class LocalDatabase {
  public:
    // 1: the collections; 2: 64 KiB pages (an older file was converted once;
    // since, a file keeps the page size it has, and a new one takes 4 KiB);
    // 3: the ids of items removed for good until the account has them
    // deleted (an older file gains the empty table); 4: the saves of a long
    // page kept as differences to its record (the same); 5: a version kept
    // for what a pull replaced says whether the writer has been told (an
    // older file's versions gain the column, as told); 6: such a version is
    // marked for good as one the version limit passes over (an older file's
    // versions that wait to be told gain the mark; those told before are no
    // longer known); 7: what this machine last sent of each item, so that its
    // own copy coming back is known after a restart (an older file gains the
    // empty table).
    static constexpr int kSchemaVersion = 7;
    static constexpr const char* kFileName = "penmoor.sqlite";

    // Opens (creating when needed) the database in `folder`, upgrading a file of
    // an older schema. A LocalDatabaseError when it cannot be opened or
    // written, and for a damaged file (one cut short included) or one of a
    // newer schema, which are left untouched.
    static std::unique_ptr<LocalDatabase> open(const QString& folder);
    ~LocalDatabase();
    LocalDatabase(const LocalDatabase&) = delete;
    LocalDatabase& operator=(const LocalDatabase&) = delete;

    QString path() const { return _path; }
    // Whether the open read the whole file for damage: always, unless the
    // file is just as the last clean close left it.
    bool wasCheckedInFull() const { return _checkedInFull; }

    UserCollection& users() { return _users; }
    NotebookCollection& notebooks() { return _notebooks; }
    StoryCollection& stories() { return _stories; }
    PageCollection& pages() { return _pages; }
    SyncLogCollection& syncLogs() { return _syncLogs; }
    PageVersionCollection& pageVersions() { return _pageVersions; }
    RemovedItemCollection& removedItems() { return _removedItems; }
    SentItemCollection& sentItems() { return _sentItems; }

    // How far a committed write is kept. Either way a write is whole or not
    // there at all, through a kill or a power cut, and writes are kept in the
    // order they committed.
    enum class Durability {
        // Kept through a power cut once committed: whatever a writer made.
        full,
        // Kept through a kill; a power cut may take back the last of these
        // that committed since the last full write, as if the machine had
        // stopped before them: the sync engine's bookkeeping of its cycle,
        // which a start takes up again from an earlier step. Its commit does
        // not wait for the disk.
        bookkeeping,
    };

    // Runs `body` in one write transaction: its writes take effect together
    // when it returns and none of them when it throws (the exception goes on).
    // The body is synchronous: nothing may be awaited between begin and
    // commit. A write inside a write joins the outer transaction, and is kept
    // as far as that one is.
    template <typename Body>
    auto write(Body&& body, Durability durability = Durability::full) -> std::invoke_result_t<Body>
    {
        Transaction txn(*this, durability);
        if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
            body();
            txn.commit();
        } else {
            auto result = body();
            txn.commit();
            return result;
        }
    }

  private:
    class Transaction {
      public:
        Transaction(LocalDatabase& db, Durability durability);
        ~Transaction();
        void commit();

      private:
        // After the outer transaction: commits wait for the disk again.
        void ended();

        LocalDatabase& _db;
        bool _outer;
        bool _lighter;
        bool _done = false;
    };

    LocalDatabase(QSqlDatabase db, sqlite3* raw, QString path);

    QSqlDatabase _db;
    QString _path;
    QString _connection;
    int _depth = 0;
    bool _checkedInFull = true;
    UserCollection _users;
    NotebookCollection _notebooks;
    StoryCollection _stories;
    PageCollection _pages;
    SyncLogCollection _syncLogs;
    PageVersionCollection _pageVersions;
    RemovedItemCollection _removedItems;
    SentItemCollection _sentItems;
};
