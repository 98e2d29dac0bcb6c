#pragma once

#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// Keeps a page's stored text as a version now, ahead of the snapshot
// interval; takes the page id.
class KeepPageVersionUseCase : public UseCase<bool, QString> {
  public:
    explicit KeepPageVersionUseCase(PageReposity& pages) : _pages(pages) {}

    QCoro::Task<DataResponse<bool>> call(QString params) override
    {
        return _pages.keepVersion(std::move(params));
    }

  private:
    PageReposity& _pages;
};
