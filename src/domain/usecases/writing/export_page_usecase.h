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
        QCoro::Task<DataResponse<bool>> exporting =
            _pages.export_(params.id, std::move(params.options));
        co_return co_await std::move(exporting);
    }

  private:
    PageReposity& _pages;
};
