#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/page_reposity.h"
#include "domain/reposities/story_reposity.h"

// The page that the writing screen opens first: the user's most recently
// changed page, else a new one in the most recent story, else a new page in a
// new story of the default notebook. Never success false.
class GetRecentPageUseCase : public UseCase<Page, WritingItemParams> {
  public:
    GetRecentPageUseCase(PageReposity& pages, StoryReposity& stories)
        : _pages(pages), _stories(stories)
    {
    }

    QCoro::Task<DataResponse<Page>> call(WritingItemParams params) override
    {
        // Named locals around each wait: the GCC 12 rule of DESIGN.md.
        const auto recent = co_await _pages.getUserRecentPage(params.userId);
        if (recent.success && recent.data)
            co_return DataResponse<Page>{.success = true, .data = recent.data};

        const User author{.id = params.userId};
        const auto latest = co_await _stories.getUserRecentStory(params.userId);
        std::optional<Story> story = latest.data;
        if (!story) {
            Story fresh{.title = params.storyTitle, .status = 0, .order = -1, .author = author};
            fresh.notebook = Notebook{};
            fresh.syncStatus = SyncItemStatus::created;
            const auto created = co_await _stories.create(fresh);
            if (created.success)
                story = created.data;
        }
        Page fresh{.title = params.pageTitle, .status = 0, .order = -1, .type = PageType::page};
        fresh.author = author;
        fresh.story = story;
        fresh.syncStatus = SyncItemStatus::created;
        const auto page = co_await _pages.create(fresh);
        co_return DataResponse<Page>{.success = true,
                                     .data = page.success && page.data ? *page.data : Page{}};
    }

  private:
    PageReposity& _pages;
    StoryReposity& _stories;
};
