#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/entities/page.h"
#include "domain/reposities/page_reposity.h"
#include "domain/reposities/story_reposity.h"

// The pages that an export of an item would write whose text is only on the
// account, in the order the export writes them: they are downloaded first.
// `type` and `id` name the item: a page, a story, or a notebook (an empty id
// with `userId`: the user's stories that belong to no notebook).
class GetOnDemandPageListUseCase : public UseCase<QList<Page>, WritingItemParams> {
  public:
    GetOnDemandPageListUseCase(PageReposity& pages, StoryReposity& stories);

    QCoro::Task<DataResponse<QList<Page>>> call(WritingItemParams params) override;

  private:
    PageReposity& _pages;
    StoryReposity& _stories;
};
