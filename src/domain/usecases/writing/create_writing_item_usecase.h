/*
 * Stores an item of one of three kinds through a single call. The type in the parameters picks the
 * branch; each builds its typed entity with itemAs, waits for that repository's create, and has
 * toItemResponse turn the typed answer into a WritingItem answer. Callers therefore handle one
 * result type whatever the kind.
 */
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
        // Named locals around each wait: the GCC 12 rule of DESIGN.md.
        switch (params.type) {
        case WritingItemType::notebook: {
            const Notebook notebook = writingitem::itemAs<Notebook>(params);
            auto response = co_await _notebooks.create(notebook);
            co_return writingitem::toItemResponse(std::move(response));
        }
        case WritingItemType::story: {
            const Story story = writingitem::itemAs<Story>(params);
            auto response = co_await _stories.create(story);
            co_return writingitem::toItemResponse(std::move(response));
        }
        case WritingItemType::page:
            break;
        }
        // Pages are handled after the switch, so a type value outside the three listed would be
        // stored as a page too.
        const Page page = writingitem::itemAs<Page>(params);
        auto response = co_await _pages.create(page);
        co_return writingitem::toItemResponse(std::move(response));
    }

  private:
    // Held by reference, not owned: the repositories must outlive this object and a call still
    // waiting on them.
    NotebookReposity& _notebooks;
    StoryReposity& _stories;
    PageReposity& _pages;
};
