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
        QCoro::Task<DataResponse<bool>> exporting =
            _stories.export_(params.id, std::move(params.options));
        co_return co_await std::move(exporting);
    }

  private:
    StoryReposity& _stories;
};
