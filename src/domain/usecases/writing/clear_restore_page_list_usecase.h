#pragma once

#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// Empties the user's recycle bin for good; takes the user id.
class ClearRestorePageListUseCase : public UseCase<bool, QString> {
  public:
    explicit ClearRestorePageListUseCase(PageReposity& pages) : _pages(pages) {}

    QCoro::Task<DataResponse<bool>> call(QString params) override
    {
        return _pages.clearRestorePageList(std::move(params));
    }

  private:
    PageReposity& _pages;
};
