/*
 * Stores, edits, deletes and exports stories over the local database, and leaves the pages of a
 * story deleted here to the page repository. New and edited stories are built and put within one
 * write transaction. A deletion asked for here removes the stories first, then awaits the page
 * repository with the ids that were really deleted. A deletion that comes from the account works
 * on the story and page records directly, since some pages may have to stay. An export gathers the
 * live pages, asks for a path and only then writes the archive.
 */
#include "data/reposities/story_reposity_impl.h"

#include "core/object_id.h"
#include "data/reposities/export_writer.h"
#include "data/reposities/model_lists.h"
#include "data/reposities/writing_reposity_support.h"
#include "platform/dialogs/save_file_dialog.h"

#include <stdexcept>

namespace {

// The open book emoji, for a story that comes without an icon, whether new or edited.
const QString kStoryIcon = QStringLiteral("\U0001F4D6");

} // namespace

StoryReposityImpl::StoryReposityImpl(LocalDataSource& local, PageReposity& pages,
                                     SaveFileDialog* saveDialog, const Clock& clock)
    : WritingReposityImpl(local, clock, "a story of the sync list"), _pages(pages),
      _saveDialog(saveDialog)
{
}

QCoro::Task<DataResponse<QList<Story>>> StoryReposityImpl::getListByNotebook(QString notebookId)
{
    co_return DataResponse<QList<Story>>{
        .success = true, .data = toEntities(db().stories().liveOfNotebook(notebookId))};
}

QCoro::Task<DataResponse<QList<Story>>> StoryReposityImpl::getListByDefaultNotebook(QString userId)
{
    co_return DataResponse<QList<Story>>{
        .success = true, .data = toEntities(db().stories().liveOfDefaultNotebook(userId))};
}

QCoro::Task<DataResponse<Story>> StoryReposityImpl::getUserRecentStory(QString userId)
{
    const auto record = db().stories().mostRecent(userId);
    // Having no recent story is a success too, with no story set in the response: success alone
    // does not tell that one was found.
    if (!record)
        co_return DataResponse<Story>{.success = true};
    co_return DataResponse<Story>{.success = true, .data = record->toEntity()};
}

StoryModel StoryReposityImpl::_prepareNew(const Story& story)
{
    const DateTime now = _clock.now();
    StoryModel record = StoryModel::fromEntity(story);
    // An id that the caller chose is kept; a new one is made only for an empty id.
    if (record.id.isEmpty())
        record.id = ObjectId::generate();
    if (!record.emojiIcon)
        record.emojiIcon = kStoryIcon;
    // One reading of the clock serves both times, so a new story has them equal, whatever times
    // the entity carried.
    record.created = now;
    record.updated = now;
    record.title = record.title.trimmed();
    // Appended after the live stories of its notebook, read inside the
    // transaction, so that stories put before in the same transaction count.
    if (record.order == -1)
        record.order = db().stories().orderAfterLiveInNotebook(story.notebook ? story.notebook->id
                                                                              : QString());
    return record;
}

void StoryReposityImpl::_applyEdit(StoryModel& record, const Story& story,
                                   SyncItemStatus syncStatus)
{
    // Only these five fields change. The notebook, the order and the creation time stay those of
    // the stored record, even where `story` carries others.
    record.status = story.status;
    record.title = story.title.trimmed();
    // No icon in `story` means the default icon, not the stored one: a caller that wants to keep
    // an icon has to pass it.
    record.emojiIcon = story.emojiIcon.value_or(kStoryIcon);
    record.updated = _clock.now();
    record.syncStatus = syncStatus;
}

QCoro::Task<DataResponse<Story>> StoryReposityImpl::create(Story story)
{
    // The transaction hands back the record as it was put, so that the caller gets the id, order
    // and times that _prepareNew filled in.
    const StoryModel record = db().write([&] {
        StoryModel r = _prepareNew(story);
        db().stories().put(r);
        return r;
    });
    co_return DataResponse<Story>{.success = true, .data = record.toEntity()};
}

QCoro::Task<DataResponse<bool>> StoryReposityImpl::update(Story story)
{
    // The record is read in the same transaction that puts it back, so the edit and the check of
    // its sync status both work on the current one.
    const bool stored = db().write([&] {
        auto record = db().stories().getById(story.id);
        if (!record)
            return false;
        // A story the account has not received yet stays created, so that the
        // next push still creates it there rather than updating nothing.
        const SyncItemStatus syncStatus = record->syncStatus == SyncItemStatus::created
                                              ? SyncItemStatus::created
                                              : story.syncStatus;
        _applyEdit(*record, story, syncStatus);
        return db().stories().put(*record) > 0;
    });
    co_return DataResponse<bool>{.success = stored};
}

QCoro::Task<DataResponse<bool>> StoryReposityImpl::delete_(QString id, bool isSoftDelete)
{
    // An empty id counts as done. An id that _deleteStored does not report back gives a failure,
    // and the pages are then left alone.
    if (id.isEmpty())
        co_return DataResponse<bool>{.success = true};
    const QStringList done = _deleteStored(QStringList(id), isSoftDelete);
    if (done.isEmpty())
        co_return DataResponse<bool>{.success = false};
    co_await _pages.deleteByStories(done, isSoftDelete);
    co_return DataResponse<bool>{.success = true};
}

QCoro::Task<DataResponse<bool>> StoryReposityImpl::deleteByNotebook(QString notebookId,
                                                                    bool isSoftDelete)
{
    // The default notebook is no record and is never deleted: its id "" would
    // reach the stories of every user that belong to no notebook.
    if (notebookId.isEmpty())
        co_return DataResponse<bool>{.success = true};
    const QStringList ids = db().stories().idsOfNotebook(notebookId);
    co_return co_await deleteMany(ids, isSoftDelete);
}

QByteArray StoryReposityImpl::_copyKey(const Story& story) const
{
    // The title is trimmed as _applyEdit trims it before storing, so that " Trip " and "Trip" give
    // one digest. Changing the parts or their order changes every digest, and those made before no
    // longer match.
    return sentcopies::digest({story.title.trimmed(), QString::number(story.status),
                               story.emojiIcon.value_or(QString())});
}

void StoryReposityImpl::_applyIncoming(StoryModel& record, const Story& story)
{
    // An incoming story is stored like an edit: title trimmed, default icon if it has none,
    // updated set to this machine's time. Unlike in update, a record still marked created does not
    // stay so.
    _applyEdit(record, story, story.syncStatus);
}

QCoro::Task<void> StoryReposityImpl::_afterDeleteMany(QStringList deleted, bool isSoftDelete)
{
    co_await _pages.deleteByStories(deleted, isSoftDelete);
}

// Sorts the pages of each story into those that stay and those deleted for good, then treats the
// story by whether any stayed. Take pages A with unsent text, B open in the editor with nothing
// unsent, and C: C is deleted, A and B go to the bin with the story, and only A is returned. The
// result names the pages kept for their unsent text, not those kept just for being open.
QStringList StoryReposityImpl::_deleteFromAccount(const QStringList& ids)
{
    const DateTime now = _clock.now();
    // Asked once, so that all the stories are judged by the same open page. Until setOpenPage is
    // called there is no function to ask, and the empty id stands for no page.
    const QString open = _openPage ? _openPage() : QString();
    QStringList kept;
    for (auto& story : db().stories().getAllById(ids)) {
        if (!story)
            continue;
        const QStringList unsent = db().pages().unsentIdsInStories({story->id});
        // A copy, because the open page may join the pages that stay but must not join those
        // returned.
        QStringList staying = unsent;
        // The account has these deletions from the machine that made them.
        for (const QString& pageId : db().pages().idsInStories({story->id})) {
            if (pageId == open && !staying.contains(open))
                staying.append(open);
            if (!staying.contains(pageId))
                db().pages().deleteById(pageId);
        }
        for (auto& page : db().pages().getAllById(staying)) {
            if (!page)
                continue;
            // Status -1 is the recycle bin. The page is marked synced because the account already
            // has this deletion.
            page->status = -1;
            page->syncStatus = SyncItemStatus::synced;
            page->updated = now;
            db().pages().put(*page);
        }
        kept += unsent;
        // With no page left to belong to it, the story's record goes for good as well.
        if (staying.isEmpty()) {
            db().stories().deleteById(story->id);
            continue;
        }
        // Its title names the kept pages in the bin, and a restore brings it
        // back with them.
        story->status = -1;
        story->syncStatus = SyncItemStatus::synced;
        story->updated = now;
        db().stories().put(*story);
    }
    return kept;
}

QCoro::Task<DataResponse<bool>> StoryReposityImpl::export_(QString id, ExportOptions options)
{
    // The try covers the whole export, so that an error from the database, the dialog or the
    // archive comes back as a failed response instead of reaching the caller.
    try {
        const auto story = db().stories().getById(id);
        if (!story)
            co_return DataResponse<bool>{.success = false};
        const QList<PageModel> pages =
            ExportWriter::withTexts(db().pages().livePagesOfStory(id), options.texts);
        // Success with data false tells that nothing was written: here for want of live pages,
        // below because no path was chosen. A finished export leaves data unset.
        if (pages.isEmpty())
            co_return DataResponse<bool>{.success = true, .data = false};
        // Checked before the dialog opens, so that nobody picks a path for an export that is then
        // refused.
        if (auto refused = ExportWriter::refuseOnDemand(pages, QStringLiteral("export story")))
            co_return *refused;
        // Caught by the handler below, so a missing dialog ends as a failed export. The checks
        // above come first and can answer without a dialog.
        if (!_saveDialog)
            throw std::logic_error("no save dialog to export with");
        const QString suffix = QStringLiteral(".zip");
        const auto groups = ExportWriter::typeGroups(suffix);
        const QString suggested = ExportWriter::suggestedName(story->title, suffix);
        const auto path = co_await _saveDialog->getSavePath(groups, suggested);
        if (!path)
            co_return DataResponse<bool>{.success = true, .data = false};
        ExportWriter archive(*path, _clock);
        archive.addPages(QString(), pages);
        // The callback is optional. It runs only once a path is chosen and the pages are added, so
        // a cancelled dialog never sets it off.
        if (options.writing)
            options.writing();
        QCoro::Task<void> written = archive.commit();
        co_await std::move(written);
        co_return DataResponse<bool>{.success = true};
    } catch (...) {
        co_return ExportWriter::failed(QStringLiteral("export story"));
    }
}
