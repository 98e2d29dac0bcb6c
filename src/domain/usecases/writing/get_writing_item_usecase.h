#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/notebook_reposity.h"
#include "domain/reposities/page_reposity.h"
#include "domain/reposities/story_reposity.h"
#include "domain/usecases/writing/writing_item_dispatch.h"

// One notebook, story or page by id; no data when it is not stored.
class GetWritingItemUseCase : public UseCase<WritingItem, WritingItemParams> {
  public:
    GetWritingItemUseCase(NotebookReposity& notebooks, StoryReposity& stories, PageReposity& pages)
        : _notebooks(notebooks), _stories(stories), _pages(pages)
    {
    }

    QCoro::Task<DataResponse<WritingItem>> call(WritingItemParams params) override
    {
        switch (params.type) {
        case WritingItemType::notebook:
            co_return writingitem::toItemResponse(co_await _notebooks.get(params.id));
        case WritingItemType::story:
            co_return writingitem::toItemResponse(co_await _stories.get(params.id));
        case WritingItemType::page:
            break;
        }
        co_return writingitem::toItemResponse(co_await _pages.get(params.id));
    }

  private:
    NotebookReposity& _notebooks;
    StoryReposity& _stories;
    PageReposity& _pages;
};
