#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// The live sub-pages of a page or group, for the page tree.
class GetPageListByParentUseCase : public UseCase<QList<Page>, PageListParams> {
  public:
    explicit GetPageListByParentUseCase(PageReposity& pages) : _pages(pages) {}

    QCoro::Task<DataResponse<QList<Page>>> call(PageListParams params) override
    {
        return _pages.getListByParent(std::move(params));
    }

  private:
    PageReposity& _pages;
};
