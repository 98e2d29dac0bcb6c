#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// One page of the recycle bin, with the ids of all it holds.
class GetRestorePageListUseCase : public UseCase<RecycleBinList, PageListParams> {
  public:
    explicit GetRestorePageListUseCase(PageReposity& pages) : _pages(pages) {}

    QCoro::Task<DataResponse<RecycleBinList>> call(PageListParams params) override
    {
        return _pages.getRestorePageList(std::move(params));
    }

  private:
    PageReposity& _pages;
};
