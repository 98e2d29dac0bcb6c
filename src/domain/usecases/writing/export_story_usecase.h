#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/story_reposity.h"

// A story as a zip archive; an empty id exports nothing and opens no dialog.
class ExportStoryUseCase : public UseCase<bool, ExportParams> {
  public:
    explicit ExportStoryUseCase(StoryReposity& stories) : _stories(stories) {}

    QCoro::Task<DataResponse<bool>> call(ExportParams params) override
    {
        if (params.id.isEmpty())
            co_return DataResponse<bool>{.success = true};
        co_return co_await _stories.export_(params.id);
    }

  private:
    StoryReposity& _stories;
};
