/*
 * Passes the user id to the notebook repository and returns its task as it is; the choice and
 * order of notebooks are made there.
 */
#pragma once

#include "domain/core/usecase.h"
#include "domain/reposities/notebook_reposity.h"

// The user's live notebooks, the most recently changed first.
class GetNotebookListByUserUseCase : public UseCase<QList<Notebook>, QString> {
  public:
    explicit GetNotebookListByUserUseCase(NotebookReposity& notebooks) : _notebooks(notebooks) {}

    QCoro::Task<DataResponse<QList<Notebook>>> call(QString params) override
    {
        return _notebooks.getListByUser(std::move(params));
    }

  private:
    NotebookReposity& _notebooks;
};
