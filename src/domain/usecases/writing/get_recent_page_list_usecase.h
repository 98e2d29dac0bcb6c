#pragma once

#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// The user's most recently changed pages; takes the user id.
class GetRecentPageListUseCase : public UseCase<QList<Page>, QString> {
  public:
    explicit GetRecentPageListUseCase(PageReposity& pages) : _pages(pages) {}

    QCoro::Task<DataResponse<QList<Page>>> call(QString params) override
    {
        return _pages.getUserRecentPageList(std::move(params));
    }

  private:
    PageReposity& _pages;
};
