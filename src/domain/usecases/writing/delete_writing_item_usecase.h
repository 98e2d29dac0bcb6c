/*
 * Routes a delete to the repository that matches the item's type, passing on only the id and the
 * soft-delete flag.
 */
#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/notebook_reposity.h"
#include "domain/reposities/page_reposity.h"
#include "domain/reposities/story_reposity.h"

// Deletes a notebook, story or page, softly or for good; the repository takes
// the item's contents with it.
class DeleteWritingItemUseCase : public UseCase<bool, WritingItemParams> {
  public:
    DeleteWritingItemUseCase(NotebookReposity& notebooks, StoryReposity& stories,
                             PageReposity& pages)
        : _notebooks(notebooks), _stories(stories), _pages(pages)
    {
    }

    // Not a coroutine itself: it hands back the repository's own task, so the answer, a failure
    // included, reaches the caller unchanged.
    QCoro::Task<DataResponse<bool>> call(WritingItemParams params) override
    {
        switch (params.type) {
        case WritingItemType::notebook:
            return _notebooks.delete_(params.id, params.isSoftDelete);
        case WritingItemType::story:
            return _stories.delete_(params.id, params.isSoftDelete);
        case WritingItemType::page:
            break;
        }
        // Reached by the break for pages, and by a type value that matches no case.
        return _pages.delete_(params.id, params.isSoftDelete);
    }

  private:
    NotebookReposity& _notebooks;
    StoryReposity& _stories;
    PageReposity& _pages;
};
