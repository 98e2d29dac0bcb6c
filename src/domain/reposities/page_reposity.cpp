/*
 * Builds the page tree from the two list queries, for stores that do not override it.
 */
#include "domain/reposities/page_reposity.h"

QCoro::Task<DataResponse<QList<PageBranch>>> PageReposity::getTreeByStory(PageListParams params)
{
    const DataResponse<QList<Page>> pages = co_await getListByStory(params);
    QList<PageBranch> branches;
    for (const Page& page : pages.data.value_or(QList<Page>{})) {
        // One query per top-level page, awaited in turn, each asking for at most 10 children.
        const PageListParams childParams{.offset = 0, .limit = 10, .parentId = page.id};
        const DataResponse<QList<Page>> children = co_await getListByParent(childParams);
        branches.append(PageBranch{.page = page, .children = children.data.value_or(QList<Page>{})});
    }
    // Success reports the story's list alone; a child list without data just leaves its page
    // childless.
    co_return DataResponse<QList<PageBranch>>{.success = pages.success, .data = branches};
}
