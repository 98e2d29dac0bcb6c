#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// One page of the user's pages that contain the keyword.
class SearchPageUseCase : public UseCase<DataListResult<Page>, PageListParams> {
  public:
    explicit SearchPageUseCase(PageReposity& pages) : _pages(pages) {}

    QCoro::Task<DataResponse<DataListResult<Page>>> call(PageListParams params) override
    {
        return _pages.search(std::move(params));
    }

  private:
    PageReposity& _pages;
};
