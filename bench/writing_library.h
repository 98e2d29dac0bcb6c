/*
 * Fills a database in a temporary folder with generated rows and builds repositories, use cases
 * and blocs over it, so that a benchmark can drive the same classes as the program. Library joins
 * the two halves: one base opens the database, the other builds the holders on it, and the
 * constructor then writes the rows and opens a second, plain sqlite3 connection to the same file.
 * BareUpdate prepares its statement on a connection like that one. Work in the holders is
 * asynchronous, so settle and run turn the event loop until it is over.
 */
#pragma once

// A library of 10,000 pages with a 1 MB page "big" in story s0 of notebook
// "nb" (10 stories of 100 top-level pages shown), both writing state holders
// over it, and the bare sqlite3 update of the big page's row as a baseline.

#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/writing_bloc.h"
#include "data/datasources/local/local_data_source.h"
#include "data/datasources/local/local_database.h"
#include "data/reposities/notebook_reposity_impl.h"
#include "data/reposities/page_reposity_impl.h"
#include "data/reposities/story_reposity_impl.h"
#include "store_page_size.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

namespace benchsupport {

// The first 1,000 (kStories * kPagesPerStory) go to the stories of "nb"; the other 9,000 hang on a
// story id "x" that gets no row. The page "big" comes on top of these.
constexpr int kPages = 10000;
constexpr int kStories = 10;        // in the notebook shown
constexpr int kPagesPerStory = 100; // top-level pages in each
constexpr qsizetype kBigPage = 1000000;

// Polls without sleeping, so the end of the last handler is seen with little delay, at the price
// of a busy core. A handler that never ends keeps this loop going for good.
template <typename Holder> void settle(const Holder& holder)
{
    while (holder.runningHandlers() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Blocks the caller in a nested event loop until the task has its result, so other queued events
// are also handled meanwhile.
template <typename T> T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// The state holders of the writing screen over one open database; `Pages`
// is the page repository they use.
template <typename Pages = PageReposityImpl> struct WritingHolders {
    explicit WritingHolders(LocalDatabase& database) : local(database) {}

    // Members are built in the order they are declared, and each initializer below names only
    // members above it. Keep pages before stories, stories before notebooks, and the repositories
    // before the use cases.
    LocalDataSource local;
    // The null arguments stand where Bootstrap passes the web API and the save dialog, so neither
    // exists here.
    Pages pages{local, nullptr, nullptr};
    StoryReposityImpl stories{local, pages, nullptr};
    NotebookReposityImpl notebooks{local, stories, nullptr};

    GetRecentPageUseCase recent{pages, stories};
    GetWritingItemUseCase get{notebooks, stories, pages};
    UpdateWritingItemUseCase update{notebooks, stories, pages};
    GetRecentPageListUseCase recentList{pages};
    FetchPageUseCase fetch{pages};
    GetPageVersionListUseCase versions{pages};
    ExportPageUseCase exportPage{pages};
    RestorePageUseCase restore{pages};
    GetRestorePageListUseCase restoreList{pages};
    ClearRestorePageListUseCase clear{pages};
    UploadPageUseCase upload{pages};
    KeepPageVersionUseCase keepVersion{pages};
    GetPageListByParentUseCase byParent{pages};
    GetStoryListByNotebookUseCase storyList{stories};
    GetPageListByStoryUseCase byStory{pages};
    DeleteWritingItemUseCase remove{notebooks, stories, pages};
    CreateWritingItemUseCase create{notebooks, stories, pages};
    GetNotebookListByUserUseCase notebookList{notebooks};
    ExportStoryUseCase exportStory{stories};
    ExportNotebookUseCase exportNotebook{notebooks};
    GetOnDemandPageListUseCase onDemand{pages, stories};

    // The empty last argument is the callback that Bootstrap uses to show a failure notice.
    WritingBloc writing{recent,     get,     update,      recentList, fetch,  versions, keepVersion,
                        exportPage, restore, restoreList, clear,      upload, {}};
    // The last argument names the signed-in user; "ann" is also the author given to the generated
    // stories and pages.
    PageTreeBloc tree{byParent,
                      storyList,
                      byStory,
                      get,
                      remove,
                      create,
                      update,
                      notebookList,
                      exportPage,
                      exportStory,
                      exportNotebook,
                      onDemand,
                      [] { return QStringLiteral("ann"); }};
};

// A base of its own, so that the open database exists before WritingHolders takes a reference to
// it. The folder is declared first: it has to be there for the open, and it is removed only after
// the database has gone.
struct LibraryFiles {
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db = openStore(dir.path());
};

struct Library : LibraryFiles, WritingHolders<> {
    sqlite3* raw = nullptr;

    Library() : WritingHolders(*db)
    {
        const QString text = QString(2048, u'a');
        db->write([&] {
            NotebookModel notebook;
            notebook.id = "nb";
            db->notebooks().put(notebook);
            for (int s = 0; s < kStories; ++s) {
                StoryModel story;
                story.id = QStringLiteral("s%1").arg(s);
                story.notebook = NotebookModelConverter::fromStored("nb");
                story.author = UserModelConverter::fromStored("ann");
                story.order = s;
                db->stories().put(story);
            }
            for (int i = 0; i < kPages; ++i) {
                PageModel p;
                p.id = QStringLiteral("p%1").arg(i);
                p.author = UserModelConverter::fromStored("ann");
                // For example, page 250 goes to "s2" and page 999 to "s9", while page 1000 is the
                // first to get "x".
                const bool shown = i < kStories * kPagesPerStory;
                p.story = StoryModelConverter::fromStored(
                    shown ? QStringLiteral("s%1").arg(i / kPagesPerStory) : QStringLiteral("x"));
                p.order = i;
                p.title = QStringLiteral("Page %1").arg(i);
                p.content = text;
                p.syncStatus = SyncItemStatus::synced;
                db->pages().put(p);
            }
            PageModel big;
            big.id = "big";
            big.author = UserModelConverter::fromStored("ann");
            big.story = StoryModelConverter::fromStored("s0");
            big.content = QString(kBigPage, u'b');
            big.syncStatus = SyncItemStatus::synced;
            db->pages().put(big);
        });
        // Opened after the write has returned, so the rows are there. Without the create flag, a
        // missing file is not made anew.
        sqlite3_open_v2(db->path().toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    }
    // Runs before the bases are destroyed, so this connection closes while the folder still
    // exists. A BareUpdate on it has to be gone by then: sqlite3_close refuses to close while a
    // prepared statement is left.
    ~Library() { sqlite3_close(raw); }
};

// The bare update of the open page's row: its content, title and time.
struct BareUpdate {
    sqlite3* db;
    sqlite3_stmt* statement = nullptr;
    explicit BareUpdate(sqlite3* d) : db(d)
    {
        // Prepared once, so repeated calls do not pay for parsing. The three marks are bound as 1
        // content, 2 title and 3 time.
        sqlite3_prepare_v2(db,
                           R"(UPDATE "Page" SET "content" = ?, "title" = ?, "updated" = ?,
                              "syncStatus" = 1 WHERE "id" = 'big')",
                           -1, &statement, nullptr);
    }
    ~BareUpdate() { sqlite3_finalize(statement); }
    int operator()(const QByteArray& content, qint64 now)
    {
        // SQLITE_STATIC makes sqlite keep the pointer and copy nothing; the caller's bytes live
        // until the step inside this call is done.
        sqlite3_bind_text(statement, 1, content.constData(), int(content.size()), SQLITE_STATIC);
        return step(now);
    }
    // The text as the store binds it: UTF-16, no transcoding.
    int operator()(const QString& content, qint64 now)
    {
        // The length is in bytes, two for each UTF-16 unit: 1,000,000 units give 2,000,000.
        sqlite3_bind_text16(statement, 1, content.utf16(), int(content.size() * 2), SQLITE_STATIC);
        return step(now);
    }
    // Content must be bound first. BEGIN and COMMIT put the commit inside the measured call, and
    // the reset before COMMIT ends the statement and readies it for the next call. The answer is
    // the code of the step alone, SQLITE_DONE when the update ran.
    int step(qint64 now)
    {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_text(statement, 2, "Big", -1, SQLITE_STATIC);
        sqlite3_bind_int64(statement, 3, now);
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return rc;
    }
};

} // namespace benchsupport
