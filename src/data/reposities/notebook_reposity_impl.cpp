/*
 * Keeps notebooks in the local store and exports one as a zip of Markdown pages. Edits by the user
 * and incoming ones share _applyEdit and differ in how the sync status is chosen. Deleting handles
 * the notebook first and then hands its stories to the story reposity. An export checks everything
 * it can before it asks for a path, then plans the archive from the stored pages and the texts
 * given in the options, and waits for it to be written.
 */
#include "data/reposities/notebook_reposity_impl.h"

#include "core/object_id.h"
#include "data/reposities/export_writer.h"
#include "data/reposities/model_lists.h"
#include "data/reposities/writing_reposity_support.h"
#include "platform/dialogs/save_file_dialog.h"

#include <stdexcept>

namespace {

const QString kNotebookIcon = QStringLiteral("\U0001F4D3");
const QString kDefaultStyle = QStringLiteral("mint");

} // namespace

// saveDialog may be null: everything but export_ works without it.
NotebookReposityImpl::NotebookReposityImpl(LocalDataSource& local, StoryReposity& stories,
                                           SaveFileDialog* saveDialog, const Clock& clock)
    : WritingReposityImpl(local, clock, "a notebook of the sync list"), _stories(stories),
      _saveDialog(saveDialog)
{
}

QCoro::Task<DataResponse<QList<Notebook>>> NotebookReposityImpl::getListByUser(QString userId)
{
    co_return DataResponse<QList<Notebook>>{
        .success = true, .data = toEntities(db().notebooks().liveOfAuthor(userId))};
}

NotebookModel NotebookReposityImpl::_prepareNew(const Notebook& notebook)
{
    // Read once, so that created and updated are equal in a new record; dates in the entity are
    // overwritten.
    const DateTime now = _clock.now();
    NotebookModel record = NotebookModel::fromEntity(notebook);
    // An id that the caller has set is kept.
    if (record.id.isEmpty())
        record.id = ObjectId::generate();
    if (!record.emojiIcon)
        record.emojiIcon = kNotebookIcon;
    record.created = now;
    record.updated = now;
    record.title = record.title.trimmed();
    return record;
}

// Changes the record in memory; storing it is up to the caller. Fields not assigned here, such as
// id and created, keep their stored values. A missing icon or style is replaced by the default, so
// an edit cannot clear either.
void NotebookReposityImpl::_applyEdit(NotebookModel& record, const Notebook& notebook,
                                      SyncItemStatus syncStatus)
{
    record.status = notebook.status;
    record.title = notebook.title.trimmed();
    record.emojiIcon = notebook.emojiIcon.value_or(kNotebookIcon);
    record.updated = _clock.now();
    record.style = notebook.style.value_or(kDefaultStyle);
    record.syncStatus = syncStatus;
}

QCoro::Task<DataResponse<Notebook>> NotebookReposityImpl::create(Notebook notebook)
{
    NotebookModel record = _prepareNew(notebook);
    db().write([&] { db().notebooks().put(record); });
    // Answers the record rather than the argument, so that the caller sees the generated id, the
    // dates and the trimmed title.
    co_return DataResponse<Notebook>{.success = true, .data = record.toEntity()};
}

QCoro::Task<DataResponse<bool>> NotebookReposityImpl::update(Notebook notebook)
{
    // Reading and putting share one write call, so the sync status is decided on the record that
    // is being replaced. An unknown id answers false and creates nothing.
    const bool stored = db().write([&] {
        auto record = db().notebooks().getById(notebook.id);
        if (!record)
            return false;
        // A notebook the account has not received yet stays created, so that
        // the next push still creates it there rather than updating nothing.
        const SyncItemStatus syncStatus = record->syncStatus == SyncItemStatus::created
                                              ? SyncItemStatus::created
                                              : notebook.syncStatus;
        _applyEdit(*record, notebook, syncStatus);
        return db().notebooks().put(*record) > 0;
    });
    co_return DataResponse<bool>{.success = stored};
}

QCoro::Task<DataResponse<bool>> NotebookReposityImpl::delete_(QString id, bool isSoftDelete)
{
    // An empty id counts as done, with the store untouched.
    if (id.isEmpty())
        co_return DataResponse<bool>{.success = true};
    // With nothing deleted the call fails here, before any story is touched.
    if (_deleteStored(QStringList(id), isSoftDelete).isEmpty())
        co_return DataResponse<bool>{.success = false};
    // The stories, then their pages, each in a transaction of their own.
    co_await _stories.deleteByNotebook(id, isSoftDelete);
    co_return DataResponse<bool>{.success = true};
}

QByteArray NotebookReposityImpl::_copyKey(const Notebook& notebook) const
{
    // Covers the four fields that _applyEdit takes over as content. The title is trimmed as it is
    // when stored, so " Trip " and "Trip" give one key; the dates and the sync status have no
    // influence on it.
    return sentcopies::digest({notebook.title.trimmed(), QString::number(notebook.status),
                               notebook.emojiIcon.value_or(QString()),
                               notebook.style.value_or(QString())});
}

void NotebookReposityImpl::_applyIncoming(NotebookModel& record, const Notebook& notebook)
{
    // Takes the incoming sync status as it is, whereas update holds a created notebook at created.
    _applyEdit(record, notebook, notebook.syncStatus);
}

QCoro::Task<DataResponse<bool>> NotebookReposityImpl::export_(QString notebookId, QString userId,
                                                              ExportOptions options)
{
    try {
        if (notebookId.isEmpty() && userId.isEmpty())
            co_return DataResponse<bool>{.success = false};
        // A notebook id wins over a user id. With "" and "u1" the stories of that user's default
        // notebook are exported, under the fixed name, as no notebook record is looked up.
        const QList<StoryModel> stories = notebookId.isEmpty()
                                              ? db().stories().liveOfDefaultNotebook(userId)
                                              : db().stories().liveOfNotebook(notebookId);
        if (stories.isEmpty())
            co_return DataResponse<bool>{.success = false};
        QString suggested = QStringLiteral("notebook_export.zip");
        if (!notebookId.isEmpty()) {
            const auto notebook = db().notebooks().getById(notebookId);
            if (!notebook)
                co_return DataResponse<bool>{.success = false};
            suggested = ExportWriter::suggestedName(notebook->title, QStringLiteral(".zip"));
        }
        QStringList storyIds;
        for (const StoryModel& story : stories)
            storyIds << story.id;
        // Asked before the dialog, so that nobody picks a path for an export that cannot be made.
        // addPages checks each page again, which covers one that changes while the dialog is open.
        if (auto refused = ExportWriter::refuseOnDemand(
                db().pages().onDemandPagesOfStories(storyIds), QStringLiteral("export notebook")))
            co_return *refused;
        // Caught below, so the caller gets a failed answer and no exception.
        if (!_saveDialog)
            throw std::logic_error("no save dialog to export with");
        const auto groups = ExportWriter::typeGroups(QStringLiteral(".zip"));
        const auto path = co_await _saveDialog->getSavePath(groups, suggested);
        // No path chosen is no failure: success with data false tells it apart from a written
        // archive.
        if (!path)
            co_return DataResponse<bool>{.success = true, .data = false};
        ExportWriter archive(*path, _clock);
        for (const StoryModel& story : stories) {
            // Pages are read after the dialog closes, so text stored meanwhile is included; texts
            // from the options then replace it.
            const QList<PageModel> pages =
                ExportWriter::withTexts(db().pages().livePagesOfStory(story.id), options.texts);
            // A story without pages gets no folder. Of two stories called "Trip", the second gets
            // a folder like "Trip_142530" when added at 14:25:30.
            if (!pages.isEmpty())
                archive.addPages(archive.addFolder(story.title), pages);
        }
        // Runs once the plan is complete and before the worker starts; the callback may be empty.
        if (options.writing)
            options.writing();
        QCoro::Task<void> written = archive.commit();
        co_await std::move(written);
        co_return DataResponse<bool>{.success = true};
    } catch (...) {
        // Has to stay inside the handler, since failed takes the error from the current exception.
        co_return ExportWriter::failed(QStringLiteral("export notebook"));
    }
}
