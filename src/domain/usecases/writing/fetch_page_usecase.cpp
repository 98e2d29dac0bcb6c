#include "domain/usecases/writing/fetch_page_usecase.h"

QCoro::Task<DataResponse<Page>> FetchPageUseCase::call(QString pageId)
{
    DataResponse<Page> fetched = co_await _pages.fetchPage(pageId);
    if (fetched.success && fetched.data) {
        Page page = *fetched.data;
        page.syncStatus = SyncItemStatus::synced;
        // Its result does not change the answer: a page that is not stored
        // here is shown all the same. The text it replaces here is kept.
        QCoro::Task<DataResponse<bool>> storing = _pages.updateFromAccount(page);
        co_await std::move(storing);
    }
    co_return fetched;
}
