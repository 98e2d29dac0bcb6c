#pragma once

#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// Sends one stored page's title and content to the account and marks it synced.
class UploadPageUseCase : public UseCase<bool, QString> {
  public:
    explicit UploadPageUseCase(PageReposity& pages) : _pages(pages) {}
    // Success true with no data, or a plain success false.
    QCoro::Task<DataResponse<bool>> call(QString pageId) override;

  private:
    PageReposity& _pages;
};
