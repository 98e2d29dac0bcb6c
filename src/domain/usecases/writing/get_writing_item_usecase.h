/*
 * Picks the repository by the type in the params, waits for its typed answer and turns that into a
 * result of any writing item. Success and failure pass through toItemResponse as they are, and the
 * data is filled only when the repository gave some, so an absent item stays an answer without
 * data.
 */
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
        case WritingItemType::notebook: {
            auto response = co_await _notebooks.get(params.id);
            co_return writingitem::toItemResponse(std::move(response));
        }
        case WritingItemType::story: {
            auto response = co_await _stories.get(params.id);
            co_return writingitem::toItemResponse(std::move(response));
        }
        // Page breaks out instead of returning here, so that every path through the coroutine ends
        // in a co_return.
        case WritingItemType::page:
            break;
        }
        auto response = co_await _pages.get(params.id);
        co_return writingitem::toItemResponse(std::move(response));
    }

  private:
    NotebookReposity& _notebooks;
    StoryReposity& _stories;
    PageReposity& _pages;
};
