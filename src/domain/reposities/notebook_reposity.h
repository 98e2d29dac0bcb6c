/*
 * Adds to the shared sync operations of writing items what notebooks need on their own: listing by
 * user, single-item changes and export.
 */
#pragma once

#include "domain/core/params.h"
#include "domain/entities/notebook.h"
#include "domain/reposities/writing_reposity.h"

class NotebookReposity : public WritingReposity<Notebook> {
  public:
    virtual QCoro::Task<DataResponse<QList<Notebook>>> getListByUser(QString userId) = 0;
    virtual QCoro::Task<DataResponse<Notebook>> create(Notebook notebook) = 0;
    virtual QCoro::Task<DataResponse<bool>> update(Notebook notebook) = 0;
    // With isSoftDelete false the caller asks for more than a move to the recycle bin.
    virtual QCoro::Task<DataResponse<bool>> delete_(QString id, bool isSoftDelete) = 0;
    // A notebook ("" for the default notebook of the user) as a zip archive.
    virtual QCoro::Task<DataResponse<bool>> export_(QString notebookId, QString userId,
                                                    ExportOptions options) = 0;
};
