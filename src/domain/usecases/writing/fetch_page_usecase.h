#pragma once

#include "domain/core/usecase.h"
#include "domain/entities/page.h"
#include "domain/reposities/page_reposity.h"

// Loads the account's copy of a page (one whose content was never fetched, or
// any page on request) and stores it as synced.
class FetchPageUseCase : public UseCase<Page, QString> {
  public:
    explicit FetchPageUseCase(PageReposity& pages) : _pages(pages) {}
    // The fetch result unchanged, also when it failed.
    QCoro::Task<DataResponse<Page>> call(QString pageId) override;

  private:
    PageReposity& _pages;
};
