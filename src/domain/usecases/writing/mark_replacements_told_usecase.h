#pragma once

#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// The writer has been told of these versions of replaced pages; takes their
// ids.
class MarkReplacementsToldUseCase : public UseCase<bool, QStringList> {
  public:
    explicit MarkReplacementsToldUseCase(PageReposity& pages) : _pages(pages) {}

    QCoro::Task<DataResponse<bool>> call(QStringList params) override
    {
        return _pages.markReplacementsTold(std::move(params));
    }

  private:
    PageReposity& _pages;
};
