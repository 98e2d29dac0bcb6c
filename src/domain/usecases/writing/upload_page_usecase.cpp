#include "domain/usecases/writing/upload_page_usecase.h"

#include "core/utils/logger.h"
#include "domain/core/errors.h"

QCoro::Task<DataResponse<bool>> UploadPageUseCase::call(UploadPageParams params)
{
    const QString pageId = params.pageId;
    QCoro::Task<DataResponse<Page>> sending = _pages.syncLocal(pageId, std::move(params.text));
    const DataResponse<Page> sent = co_await std::move(sending);
    if (!sent.success || !sent.data)
        co_return DataResponse<bool>{.success = false};
    // The writer may have typed while the page travelled, or the store may
    // not hold the editor's text that was sent. Only a page that still holds
    // what the account received is synced; any other keeps its status, so
    // that the next sync sends the newer text, and its text stays as it is.
    QCoro::Task<DataResponse<Page>> reading = _pages.get(pageId);
    const DataResponse<Page> stored = co_await std::move(reading);
    if (stored.data && stored.data->title == sent.data->title &&
        stored.data->content == sent.data->content) {
        Page page = *stored.data;
        page.syncStatus = SyncItemStatus::synced;
        try {
            QCoro::Task<DataResponse<bool>> marking = _pages.update(page);
            co_await std::move(marking);
        } catch (const DatabaseError& e) {
            // The account holds the text all the same; unmarked, the page is
            // only sent once more by the next sync.
            Logger::info(QStringLiteral("upload page: page %1 was sent but not marked synced: %2")
                             .arg(pageId, QString::fromUtf8(e.what())));
        }
    }
    co_return DataResponse<bool>{.success = true};
}
