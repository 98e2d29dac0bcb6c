#include "domain/usecases/writing/upload_page_usecase.h"

QCoro::Task<DataResponse<bool>> UploadPageUseCase::call(QString pageId)
{
    DataResponse<Page> sent = co_await _pages.syncLocal(pageId);
    if (!sent.success || !sent.data)
        co_return DataResponse<bool>{.success = false};
    Page page = *sent.data;
    page.syncStatus = SyncItemStatus::synced;
    co_await _pages.update(page);
    co_return DataResponse<bool>{.success = true};
}
