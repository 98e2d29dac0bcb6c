#pragma once

#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// Empties the user's recycle bin for good of the pages a list of it held
// (RecycleBinList::binIds).
class ClearRestorePageListUseCase : public UseCase<bool, RecycleBinClearParams> {
  public:
    explicit ClearRestorePageListUseCase(PageReposity& pages) : _pages(pages) {}

    QCoro::Task<DataResponse<bool>> call(RecycleBinClearParams params) override
    {
        return _pages.clearRestorePageList(std::move(params.userId), std::move(params.pageIds));
    }

  private:
    PageReposity& _pages;
};
