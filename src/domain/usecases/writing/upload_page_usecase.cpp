#include "domain/usecases/writing/upload_page_usecase.h"

QCoro::Task<DataResponse<bool>> UploadPageUseCase::call(QString pageId)
{
    DataResponse<Page> sent = co_await _pages.syncLocal(pageId);
    if (!sent.success || !sent.data)
        co_return DataResponse<bool>{.success = false};
    // The writer may have typed while the page travelled. Only a page that
    // still holds what the account received is synced; any other keeps its
    // status, so that the next sync sends the newer text, and its text stays
    // as it is now.
    const DataResponse<Page> stored = co_await _pages.get(pageId);
    if (stored.data && stored.data->title == sent.data->title &&
        stored.data->content == sent.data->content) {
        Page page = *stored.data;
        page.syncStatus = SyncItemStatus::synced;
        co_await _pages.update(page);
    }
    co_return DataResponse<bool>{.success = true};
}
