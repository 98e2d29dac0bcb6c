/*
 * Sets up stored state for repository tests and lets them check the result beneath the
 * repositories. A seed struct is turned into a model, stamped with the clock's time and written to
 * its table directly, so seeding passes through no repository. The repositories then work on that
 * same database through the shared local data source, and take the same dialog and clock. The
 * lookups at the end read the tables directly too, so a test sees what was really stored.
 */
#pragma once

// A fresh database in a temporary folder with the three writing-item
// repositories over it, a fixed clock, a save dialog that the test answers,
// and short ways to store the records that a test starts from.

#include "data/datasources/local/local_data_source.h"
#include "data/datasources/local/local_database.h"
#include "data/reposities/notebook_reposity_impl.h"
#include "data/reposities/page_reposity_impl.h"
#include "data/reposities/story_reposity_impl.h"
#include "platform/dialogs/save_file_dialog.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"

#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace testsupport {

// Each call overwrites the recorded arguments, so after several calls they describe the latest
// one, while the counter covers them all.
class FakeSaveDialog final : public SaveFileDialog {
  public:
    // The path to answer; none cancels.
    std::optional<QString> answer;
    bool fails = false;
    int calls = 0;
    QList<FileTypeGroup> groups;
    QString suggestedName;

    QCoro::Task<std::optional<QString>> getSavePath(QList<FileTypeGroup> g, QString name) override
    {
        // Recording comes before the failure check, so a call that fails is still counted. The
        // exception is thrown inside a coroutine, so it is kept in the task and reaches whoever
        // awaits it.
        ++calls;
        groups = g;
        suggestedName = name;
        if (fails)
            throw std::runtime_error("the dialog failed");
        co_return answer;
    }
};

// The ids of a list of entities, in order.
template <typename T> QStringList idsOf(const QList<T>& items)
{
    QStringList out;
    for (const T& item : items)
        out << item.id;
    return out;
}

// The seeds are plain aggregates, so a test names just the fields it cares about. The seed type
// must be spelled out in the call, since it selects the overload.
struct PageSeed {
    QString id;
    QString story;
    QString parent;
    int status = 0;
    int type = 0;
    int order = 0;
    QString author = QStringLiteral("ann");
    QString title;
    QString content;
    SyncItemStatus sync = SyncItemStatus::synced;
};

struct StorySeed {
    QString id;
    QString notebook;
    int status = 0;
    int order = 0;
    QString author = QStringLiteral("ann");
    QString title;
    SyncItemStatus sync = SyncItemStatus::synced;
};

struct NotebookSeed {
    QString id;
    int status = 0;
    QString author = QStringLiteral("ann");
    QString title;
    SyncItemStatus sync = SyncItemStatus::synced;
};

class ReposityFixture {
  public:
    // Members are built in declaration order and destroyed in reverse: the folder must exist
    // before the database opens in it and must outlive it.
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db = LocalDatabase::open(dir.path());
    LocalDataSource local{*db};
    ManualClock clock;
    FakeSaveDialog dialog;
    // Pages come first because stories are built on them, and notebooks on stories.
    PageReposityImpl pages{local, nullptr, &dialog, clock};
    StoryReposityImpl stories{local, pages, &dialog, clock};
    NotebookReposityImpl notebooks{local, stories, &dialog, clock};

    // Each seed is stored at the clock's time, which then moves on a second,
    // so that "newest first" follows the order of seeding.
    PageModel seed(const PageSeed& s)
    {
        PageModel m;
        m.id = s.id;
        m.story = StoryModelConverter::fromStored(s.story);
        m.parent = PageModelConverter::fromStored(s.parent);
        m.status = s.status;
        m.type = s.type;
        m.order = s.order;
        m.author = UserModelConverter::fromStored(s.author);
        m.title = s.title;
        m.content = s.content;
        m.syncStatus = s.sync;
        // Stamping precedes the write so that the stored record and the returned model carry the
        // same times.
        stamp(m);
        db->write([&] { db->pages().put(m); });
        return m;
    }
    StoryModel seed(const StorySeed& s)
    {
        StoryModel m;
        m.id = s.id;
        m.notebook = NotebookModelConverter::fromStored(s.notebook);
        m.status = s.status;
        m.order = s.order;
        m.author = UserModelConverter::fromStored(s.author);
        m.title = s.title;
        m.syncStatus = s.sync;
        stamp(m);
        db->write([&] { db->stories().put(m); });
        return m;
    }
    NotebookModel seed(const NotebookSeed& s)
    {
        NotebookModel m;
        m.id = s.id;
        m.status = s.status;
        m.author = UserModelConverter::fromStored(s.author);
        m.title = s.title;
        m.syncStatus = s.sync;
        stamp(m);
        db->write([&] { db->notebooks().put(m); });
        return m;
    }

    std::optional<PageModel> page(const QString& id) { return db->pages().getById(id); }
    std::optional<StoryModel> story(const QString& id) { return db->stories().getById(id); }
    std::optional<NotebookModel> notebook(const QString& id) { return db->notebooks().getById(id); }

  private:
    // Both times are read before the clock moves, so they are equal. Three seeds starting at time
    // T get T, T+1000 ms and T+2000 ms, whatever mix of kinds they are.
    template <typename Model> void stamp(Model& m)
    {
        m.created = clock.now();
        m.updated = clock.now();
        clock.advanceMs(1000);
    }
};

} // namespace testsupport
