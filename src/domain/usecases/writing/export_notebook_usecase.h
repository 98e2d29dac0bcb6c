#pragma once

#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/notebook_reposity.h"

// A notebook as a zip archive; an empty notebook id with a user id exports
// that user's stories that belong to no notebook, and two empty ids nothing.
class ExportNotebookUseCase : public UseCase<bool, ExportParams> {
  public:
    explicit ExportNotebookUseCase(NotebookReposity& notebooks) : _notebooks(notebooks) {}

    QCoro::Task<DataResponse<bool>> call(ExportParams params) override
    {
        if (params.id.isEmpty() && params.userId.isEmpty())
            co_return DataResponse<bool>{.success = true};
        co_return co_await _notebooks.export_(params.id, params.userId);
    }

  private:
    NotebookReposity& _notebooks;
};
