#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// A page as a Markdown file; an empty id exports nothing and opens no dialog.
class ExportPageUseCase : public UseCase<bool, ExportParams> {
  public:
    explicit ExportPageUseCase(PageReposity& pages) : _pages(pages) {}

    QCoro::Task<DataResponse<bool>> call(ExportParams params) override
    {
        if (params.id.isEmpty())
            co_return DataResponse<bool>{.success = true};
        co_return co_await _pages.export_(params.id);
    }

  private:
    PageReposity& _pages;
};
