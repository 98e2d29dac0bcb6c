#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// Sends one page's title and content to the account, the stored ones or the
// editor's that the store does not hold yet, and marks the page synced when
// the store holds what was sent.
class UploadPageUseCase : public UseCase<bool, UploadPageParams> {
  public:
    explicit UploadPageUseCase(PageReposity& pages) : _pages(pages) {}
    // Success true with no data, or a plain success false.
    QCoro::Task<DataResponse<bool>> call(UploadPageParams params) override;

  private:
    PageReposity& _pages;
};
