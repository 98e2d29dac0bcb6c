#pragma once

#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// How many of the user's pages (the user id is the parameter) have their text
// only on the account: the search can tell that it did not read them.
class CountOnDemandPagesUseCase : public UseCase<int, QString> {
  public:
    explicit CountOnDemandPagesUseCase(PageReposity& pages) : _pages(pages) {}

    QCoro::Task<DataResponse<int>> call(QString userId) override
    {
        return _pages.countOnDemand(std::move(userId));
    }

  private:
    PageReposity& _pages;
};
