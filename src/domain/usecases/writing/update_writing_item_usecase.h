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
        switch (params.type) {
        case WritingItemType::notebook:
            co_return co_await _notebooks.update(writingitem::itemAs<Notebook>(params));
        case WritingItemType::story:
            co_return co_await _stories.update(writingitem::itemAs<Story>(params));
        case WritingItemType::page:
            break;
        }
        co_return co_await _pages.update(writingitem::itemAs<Page>(params),
                                         params.snapshotInterval);
    }

  private:
    NotebookReposity& _notebooks;
    StoryReposity& _stories;
    PageReposity& _pages;
};
