#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/story_reposity.h"

// The live stories of a notebook, or, for the empty notebook id, the user's
// stories that belong to no notebook.
class GetStoryListByNotebookUseCase : public UseCase<QList<Story>, StoryListParams> {
  public:
    explicit GetStoryListByNotebookUseCase(StoryReposity& stories) : _stories(stories) {}

    QCoro::Task<DataResponse<QList<Story>>> call(StoryListParams params) override
    {
        if (params.notebookId.isEmpty())
            return _stories.getListByDefaultNotebook(params.userId);
        return _stories.getListByNotebook(params.notebookId);
    }

  private:
    StoryReposity& _stories;
};
