#include "data/reposities/page_reposity_impl.h"

void PageReposityImpl::_applyIncoming(PageModel& record, const Page& page)
{
    // A local edit the account has not received yet would be lost under the
    // incoming text: keep it as a version of the page first.
    const bool unsent = record.syncStatus == SyncItemStatus::created ||
                        record.syncStatus == SyncItemStatus::updated;
    if (unsent && record.content != page.content)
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
