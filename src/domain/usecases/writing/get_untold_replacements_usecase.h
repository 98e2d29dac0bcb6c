#pragma once

#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"

// The user's pages whose unsent text or title a pull replaced, not told of
// yet; takes the user id.
class GetUntoldReplacementsUseCase : public UseCase<QList<ReplacedPage>, QString> {
  public:
    explicit GetUntoldReplacementsUseCase(PageReposity& pages) : _pages(pages) {}

    QCoro::Task<DataResponse<QList<ReplacedPage>>> call(QString params) override
    {
        return _pages.getUntoldReplacements(std::move(params));
    }

  private:
    PageReposity& _pages;
};
