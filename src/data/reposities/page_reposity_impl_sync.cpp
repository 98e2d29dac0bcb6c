#include "data/reposities/page_reposity_impl.h"

void PageReposityImpl::_applyIncoming(PageModel& record, const Page& page)
{
    // The text the incoming one replaces is kept as a version first, whatever
    // the page's sync status: a local edit the account has not received yet,
    // and also a synced one that another machine's later push overwrote on
    // the account (the account then holds it nowhere).
    if (record.content != page.content)
        _keepAsVersion(record);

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

bool PageReposityImpl::_holdsUnsentText(const PageModel& record) const
{
    return record.type == static_cast<int>(PageType::page) && !record.content.isEmpty() &&
           (record.syncStatus == SyncItemStatus::created ||
            record.syncStatus == SyncItemStatus::updated);
}
