#include "domain/usecases/writing/fetch_page_usecase.h"

QCoro::Task<DataResponse<Page>> FetchPageUseCase::call(QString pageId)
{
    DataResponse<Page> fetched = co_await _pages.fetchPage(pageId);
    if (fetched.success && fetched.data) {
        Page page = *fetched.data;
        page.syncStatus = SyncItemStatus::synced;
        // Its result does not change the answer: a page that is not stored
        // here is shown all the same.
        co_await _pages.update(page);
    }
    co_return fetched;
}
