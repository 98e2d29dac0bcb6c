#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// The live top-level pages of a story, for the page tree.
class GetPageListByStoryUseCase : public UseCase<QList<Page>, PageListParams> {
  public:
    explicit GetPageListByStoryUseCase(PageReposity& pages) : _pages(pages) {}

    QCoro::Task<DataResponse<QList<Page>>> call(PageListParams params) override
    {
        return _pages.getListByStory(std::move(params));
    }

    // Those pages each with its live children, in one read of the store.
    QCoro::Task<DataResponse<QList<PageBranch>>> tree(PageListParams params)
    {
        return _pages.getTreeByStory(std::move(params));
    }

  private:
    PageReposity& _pages;
};
