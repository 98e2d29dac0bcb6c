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
        QCoro::Task<DataResponse<bool>> exporting =
            _notebooks.export_(params.id, params.userId, std::move(params.options));
        co_return co_await std::move(exporting);
    }

  private:
    NotebookReposity& _notebooks;
};
