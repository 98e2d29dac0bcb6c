#include "data/reposities/page_reposity_impl.h"

#include "domain/entities/replaced_page.h"

#include <QHash>

void PageReposityImpl::_applyIncoming(PageModel& record, const Page& page)
{
    // The text the incoming one replaces is kept as a version first, whatever
    // the page's sync status: a local edit the account has not received yet,
    // and also a synced one that another machine's later push overwrote on
    // the account (the account then holds it nowhere). A title not sent yet
    // is kept so too, with the text beside it. The version of what was not
    // sent waits for the writer to be told of it, after a restart too.
    _keepReplaced(record, page);

    record.content = page.content;
    record.status = page.status;
    record.title = page.title.trimmed();
    record.updated = _clock.now();
    record.syncStatus = page.syncStatus;
}

void PageReposityImpl::_afterIncoming(const PageModel& record)
{
    _updateVersion(record, kDefaultSnapshotInterval);
}

QByteArray PageReposityImpl::_copyKey(const Page& page) const
{
    return sentcopies::digest({page.title.trimmed(), QString::number(page.status), page.content});
}

bool PageReposityImpl::_markSyncedIfStill(const Page& incoming, const QByteArray& sentItem)
{
    std::optional<PageModel> record = db().pages().withoutContent(incoming.id);
    if (!record || !record->localKey)
        return false;
    const Page stored = record->toEntity();
    if (_itemKey(stored) != sentItem || stored.title != incoming.title.trimmed() ||
        stored.status != incoming.status)
        return false;
    return db().pages().markSyncedIfContentIs(*record->localKey, incoming.content);
}

bool PageReposityImpl::_holdsUnsentText(const PageModel& record) const
{
    return record.type == static_cast<int>(PageType::page) && !record.content.isEmpty() &&
           (record.syncStatus == SyncItemStatus::created ||
            record.syncStatus == SyncItemStatus::updated);
}

QCoro::Task<DataResponse<QList<ReplacedPage>>>
PageReposityImpl::getUntoldReplacements(QString userId)
{
    QList<ReplacedPage> pages;
    QHash<QString, qsizetype> indexOf;
    for (const PageVersionModel& version : db().pageVersions().untoldReplacements()) {
        auto found = indexOf.constFind(version.pageId);
        if (found == indexOf.cend()) {
            // Read as the page shows now, its latest edit included.
            const std::optional<PageModel> page = db().pages().withoutContent(version.pageId);
            if (!page || !page->author || page->author->id != userId)
                continue;
            found = indexOf.insert(version.pageId, pages.size());
            pages.append(ReplacedPage{.pageId = page->id, .title = page->title});
        }
        ReplacedPage& page = pages[*found];
        page.versionIds.append(version.id);
        if (page.keptTitle.isEmpty() && version.title != page.title)
            page.keptTitle = version.title;
    }
    co_return DataResponse<QList<ReplacedPage>>{.success = true, .data = std::move(pages)};
}

QCoro::Task<DataResponse<bool>> PageReposityImpl::markReplacementsTold(QStringList versionIds)
{
    if (!versionIds.isEmpty())
        db().write([&] { db().pageVersions().markTold(versionIds); });
    co_return DataResponse<bool>{.success = true, .data = true};
}
