#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/notebook_reposity.h"
#include "domain/reposities/page_reposity.h"
#include "domain/reposities/story_reposity.h"
#include "domain/usecases/writing/writing_item_dispatch.h"

// Stores a new notebook, story or page; the data is the item as stored.
class CreateWritingItemUseCase : public UseCase<WritingItem, WritingItemParams> {
  public:
    CreateWritingItemUseCase(NotebookReposity& notebooks, StoryReposity& stories,
                             PageReposity& pages)
        : _notebooks(notebooks), _stories(stories), _pages(pages)
    {
    }

    QCoro::Task<DataResponse<WritingItem>> call(WritingItemParams params) override
    {
        switch (params.type) {
        case WritingItemType::notebook:
            co_return writingitem::toItemResponse(
                co_await _notebooks.create(writingitem::itemAs<Notebook>(params)));
        case WritingItemType::story:
            co_return writingitem::toItemResponse(
                co_await _stories.create(writingitem::itemAs<Story>(params)));
        case WritingItemType::page:
            break;
        }
        co_return writingitem::toItemResponse(
            co_await _pages.create(writingitem::itemAs<Page>(params)));
    }

  private:
    NotebookReposity& _notebooks;
    StoryReposity& _stories;
    PageReposity& _pages;
};
