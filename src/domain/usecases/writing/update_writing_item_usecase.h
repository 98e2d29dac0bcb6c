#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/notebook_reposity.h"
#include "domain/reposities/page_reposity.h"
#include "domain/reposities/story_reposity.h"
#include "domain/usecases/writing/writing_item_dispatch.h"

// Writes an edit of a notebook, story or page; only a page takes the snapshot
// interval, as only pages keep versions.
class UpdateWritingItemUseCase : public UseCase<bool, WritingItemParams> {
  public:
    UpdateWritingItemUseCase(NotebookReposity& notebooks, StoryReposity& stories,
                             PageReposity& pages)
        : _notebooks(notebooks), _stories(stories), _pages(pages)
    {
    }

    QCoro::Task<DataResponse<bool>> call(WritingItemParams params) override
    {
        // Named locals around each wait: the GCC 12 rule of DESIGN.md.
        switch (params.type) {
        case WritingItemType::notebook: {
            const Notebook notebook = writingitem::itemAs<Notebook>(params);
            co_return co_await _notebooks.update(notebook);
        }
        case WritingItemType::story: {
            const Story story = writingitem::itemAs<Story>(params);
            co_return co_await _stories.update(story);
        }
        case WritingItemType::page:
            break;
        }
        const Page page = writingitem::itemAs<Page>(params);
        co_return co_await _pages.update(page, params.snapshotInterval);
    }

  private:
    NotebookReposity& _notebooks;
    StoryReposity& _stories;
    PageReposity& _pages;
};
