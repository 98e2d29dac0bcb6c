#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// One page of the recycle bin.
class GetRestorePageListUseCase : public UseCase<DataListResult<Page>, PageListParams> {
  public:
    explicit GetRestorePageListUseCase(PageReposity& pages) : _pages(pages) {}

    QCoro::Task<DataResponse<DataListResult<Page>>> call(PageListParams params) override
    {
        return _pages.getRestorePageList(std::move(params));
    }

  private:
    PageReposity& _pages;
};
