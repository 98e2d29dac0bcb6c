#pragma once

#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// Takes a page out of the recycle bin; takes the page id.
class RestorePageUseCase : public UseCase<bool, QString> {
  public:
    explicit RestorePageUseCase(PageReposity& pages) : _pages(pages) {}

    QCoro::Task<DataResponse<bool>> call(QString params) override
    {
        return _pages.restore(std::move(params));
    }

  private:
    PageReposity& _pages;
};
