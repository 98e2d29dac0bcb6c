#pragma once

#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// The versions of a page, newest first; takes the page id.
class GetPageVersionListUseCase : public UseCase<QList<PageVersion>, QString> {
  public:
    explicit GetPageVersionListUseCase(PageReposity& pages) : _pages(pages) {}

    QCoro::Task<DataResponse<QList<PageVersion>>> call(QString params) override
    {
        return _pages.getVersionList(std::move(params));
    }

  private:
    PageReposity& _pages;
};
