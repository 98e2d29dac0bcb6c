#include "data/reposities/page_reposity_impl.h"

#include "core/object_id.h"
#include "data/reposities/model_lists.h"
#include "data/reposities/writing_reposity_support.h"
#include "domain/entities/replaced_page.h"

PageReposityImpl::PageReposityImpl(LocalDataSource& local, ApiDataSource* api,
                                   SaveFileDialog* saveDialog, const Clock& clock)
    : WritingReposityImpl(local, clock, "a page of the sync list"), _api(api),
      _saveDialog(saveDialog)
{
}

QCoro::Task<DataResponse<QList<Page>>> PageReposityImpl::getListByStory(PageListParams params)
{
    co_return DataResponse<QList<Page>>{
        .success = true, .data = toEntities(db().pages().topLevelOfStory(params.storyId))};
}

QCoro::Task<DataResponse<QList<Page>>> PageReposityImpl::getListByParent(PageListParams params)
{
    co_return DataResponse<QList<Page>>{
        .success = true, .data = toEntities(db().pages().childrenOf(params.parentId))};
}

QCoro::Task<DataResponse<QList<PageBranch>>>
PageReposityImpl::getTreeByStory(PageListParams params)
{
    const QList<PageModel> records = db().pages().treeOfStory(params.storyId);
    // The rows come by order, so each page's children keep their order when
    // they are dealt out to it.
    QList<PageBranch> branches;
    QHash<QString, qsizetype> branchOf;
    for (const PageModel& m : records) {
        if (!m.parent || m.parent->id.isEmpty()) {
            branchOf.insert(m.id, branches.size());
            branches.append(PageBranch{.page = m.toEntity()});
        }
    }
    for (const PageModel& m : records) {
        if (m.parent && !m.parent->id.isEmpty())
            if (const auto it = branchOf.constFind(m.parent->id); it != branchOf.cend())
                branches[*it].children.append(m.toEntity());
    }
    co_return DataResponse<QList<PageBranch>>{.success = true, .data = std::move(branches)};
}

PageModel PageReposityImpl::_prepareNew(const Page& page)
{
    const DateTime now = _clock.now();
    PageModel record = PageModel::fromEntity(page);
    if (record.id.isEmpty())
        record.id = ObjectId::generate();
    // Times the entity carries (the server's, say) are not kept: the record is new here.
    record.created = now;
    record.updated = now;
    record.title = record.title.trimmed();
    // Appended after the live pages beside it: a count of them would fall
    // with every deletion and give an order that a page still there holds.
    if (record.order == -1)
        record.order = db().pages().orderAfterSiblings(page.story ? page.story->id : QString(),
                                                       page.parent ? page.parent->id : QString());
    return record;
}

QCoro::Task<DataResponse<Page>> PageReposityImpl::create(Page page)
{
    // The append position is counted before the transaction opens.
    PageModel record = _prepareNew(page);
    db().write([&] { db().pages().put(record); });
    co_return DataResponse<Page>{.success = true, .data = record.toEntity()};
}

QCoro::Task<DataResponse<bool>> PageReposityImpl::update(Page page,
                                                         std::optional<int> snapshotInterval)
{
    const bool stored = db().write([&] { return _storeEdit(page, snapshotInterval); });
    co_return DataResponse<bool>{.success = stored};
}

QCoro::Task<DataResponse<bool>> PageReposityImpl::updateFromAccount(Page page)
{
    const bool stored = db().write([&] {
        // Downloads are few: the stored text is read whole, to be kept.
        const auto record = db().pages().getById(page.id);
        if (!record)
            return false;
        _keepReplaced(*record, page);
        return _storeEdit(page, std::nullopt);
    });
    co_return DataResponse<bool>{.success = stored};
}

bool PageReposityImpl::_storeEdit(const Page& page, std::optional<int> snapshotInterval)
{
    // Runs on every keystroke of a page that may hold a megabyte: the
    // stored texts are neither read back nor written again.
    const auto target = db().pages().editTargetOf(page.id);
    if (!target)
        return false;
    PageModel edit;
    edit.localKey = target->localKey;
    edit.id = page.id;
    edit.content = page.content;
    edit.status = page.status;
    edit.title = page.title.trimmed();
    edit.updated = _clock.now();
    // A page the account has not received yet stays created, so that the
    // next push still creates it there.
    edit.syncStatus =
        target->syncStatus == SyncItemStatus::created ? SyncItemStatus::created : page.syncStatus;
    if (!db().pages().storeEdit(edit))
        return false;
    _updateVersion(edit, snapshotInterval);
    return true;
}

bool PageReposityImpl::_markSyncedIfUnchanged(const Page& item)
{
    // The acknowledgement of a long page would otherwise read its whole text
    // back and write it again just to compare it and change its sync status.
    // Every property but the text is compared here; the text, the largest by
    // far, by SQLite where it lies, in the same statement that marks it.
    std::optional<PageModel> record = db().pages().withoutContent(item.id);
    if (!record || !record->localKey)
        return false;
    Page stored = record->toEntity();
    Page pushed = item;
    pushed.content.clear();
    if (!(stored == pushed))
        return false;
    return db().pages().markSyncedIfContentIs(*record->localKey, item.content);
}

void PageReposityImpl::_updateVersion(const PageModel& page, std::optional<int> snapshotInterval)
{
    if (page.content.isEmpty())
        return;
    const auto millis = [](const std::optional<DateTime>& d) {
        return d ? d->microsecondsSinceEpoch() / 1000 : 0;
    };
    const std::optional<DateTime> newest = db().pageVersions().newestCreatedOfPage(page.id);
    // A newest version dated after now: the clock was set back since it was
    // made, and measured from it no snapshot would fall due until the clock
    // caught up again.
    const bool clockWentBack = newest && millis(newest) > millis(_clock.now());
    const qint64 elapsed = newest ? millis(page.updated) - millis(newest) : millis(page.updated);
    if (!clockWentBack && elapsed < snapshotInterval.value_or(kDefaultSnapshotInterval))
        return;
    _addVersion(page);
}

void PageReposityImpl::_keepReplaced(const PageModel& record, const Page& page)
{
    const bool unsent = replacesUnsent(record.syncStatus, static_cast<PageType>(record.type),
                                       record.title, record.content, page.title, page.content);
    if (record.content != page.content || unsent)
        _keepAsVersion(record, unsent);
}

void PageReposityImpl::_keepAsVersion(const PageModel& page, bool untold)
{
    // An empty text is worth a version only for the title it goes with.
    if (page.content.isEmpty() && !untold)
        return;
    auto newest = db().pageVersions().newestOfPage(page.id);
    if (newest && newest->content == page.content && newest->title == page.title) {
        if (untold && !(newest->untoldReplacement && newest->replacedUnsent)) {
            newest->untoldReplacement = true;
            newest->replacedUnsent = true;
            db().pageVersions().put(*newest);
        }
        return;
    }
    _addVersion(page, untold);
}

void PageReposityImpl::_addVersion(const PageModel& page, bool untold)
{
    const DateTime now = _clock.now();
    const qint64 count = db().pageVersions().countOfPage(page.id);
    if (count >= kMaxVersions)
        db().pageVersions().dropOldestOfPage(page.id, count - kMaxVersions + 1);
    PageVersionModel version;
    version.id = ObjectId::generate();
    version.pageId = page.id;
    version.title = page.title;
    version.content = page.content;
    version.created = now;
    version.updated = now;
    version.untoldReplacement = untold;
    version.replacedUnsent = untold;
    db().pageVersions().put(version);
}

QCoro::Task<DataResponse<bool>> PageReposityImpl::delete_(QString id, bool isSoftDelete)
{
    if (id.isEmpty())
        co_return DataResponse<bool>{.success = true};
    if (_deleteStored(QStringList(id), isSoftDelete).isEmpty())
        co_return DataResponse<bool>{.success = false};
    // The sub-pages go in a second transaction, after the page's own.
    // Named first: the GCC 12 rule of DESIGN.md (Coroutines on GCC 12).
    const QStringList children = db().pages().childIdsOf(id);
    co_await deleteMany(children, isSoftDelete);
    co_return DataResponse<bool>{.success = true};
}

QCoro::Task<DataResponse<bool>> PageReposityImpl::deleteByStories(QStringList storyIds,
                                                                  bool isSoftDelete)
{
    storyIds.removeAll(QString());
    if (storyIds.isEmpty())
        co_return DataResponse<bool>{.success = true};
    const QStringList pageIds = db().pages().idsInStories(storyIds);
    co_return co_await deleteMany(pageIds, isSoftDelete);
}
