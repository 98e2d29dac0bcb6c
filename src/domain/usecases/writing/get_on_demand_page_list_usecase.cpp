/*
 * Reduces the request to a list of story ids, then asks the page repository for their on-demand
 * pages in one call. A story gives its own id, while a notebook first has its stories listed. A
 * page request never gets that far: it is answered from the page itself.
 */
#include "domain/usecases/writing/get_on_demand_page_list_usecase.h"

GetOnDemandPageListUseCase::GetOnDemandPageListUseCase(PageReposity& pages, StoryReposity& stories)
    : _pages(pages), _stories(stories)
{
}

QCoro::Task<DataResponse<QList<Page>>> GetOnDemandPageListUseCase::call(WritingItemParams params)
{
    QStringList storyIds;
    switch (params.type) {
    case WritingItemType::page: {
        if (params.id.isEmpty())
            co_return DataResponse<QList<Page>>{.success = true, .data = QList<Page>{}};
        const QString id = params.id;
        const DataResponse<Page> found = co_await _pages.get(id);
        QList<Page> pages;
        // A page with any other sync status leaves the list empty, which is still a success.
        if (found.data && found.data->syncStatus == SyncItemStatus::onDemand)
            pages.append(*found.data);
        co_return DataResponse<QList<Page>>{.success = found.success, .data = pages};
    }
    case WritingItemType::story:
        storyIds << params.id;
        break;
    case WritingItemType::notebook: {
        const QString notebookId = params.id;
        const QString userId = params.userId;
        if (notebookId.isEmpty() && userId.isEmpty())
            co_return DataResponse<QList<Page>>{.success = true, .data = QList<Page>{}};
        // The notebook id wins when both ids are set; the user id counts only without it.
        QCoro::Task<DataResponse<QList<Story>>> listing =
            notebookId.isEmpty() ? _stories.getListByDefaultNotebook(userId)
                                 : _stories.getListByNotebook(notebookId);
        const DataResponse<QList<Story>> stories = co_await std::move(listing);
        if (!stories.success)
            co_return DataResponse<QList<Page>>{.success = false, .failure = stories.failure};
        for (const Story& story : stories.data.value_or(QList<Story>{}))
            storyIds << story.id;
        break;
    }
    }
    // Drops empty ids, so a story request without an id ends in the empty success below and
    // queries nothing.
    storyIds.removeAll(QString());
    if (storyIds.isEmpty())
        co_return DataResponse<QList<Page>>{.success = true, .data = QList<Page>{}};
    QCoro::Task<DataResponse<QList<Page>>> listing = _pages.getOnDemandListByStories(storyIds);
    co_return co_await std::move(listing);
}
