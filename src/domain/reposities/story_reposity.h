/*
 * Adds to the shared sync operations of writing items what stories need on their own: lookup by
 * notebook or by user, single-item changes, deletion by notebook and export.
 */
#pragma once

#include "domain/core/params.h"
#include "domain/entities/story.h"
#include "domain/reposities/writing_reposity.h"

class StoryReposity : public WritingReposity<Story> {
  public:
    virtual QCoro::Task<DataResponse<QList<Story>>> getListByNotebook(QString notebookId) = 0;
    // Takes the user's id, not a notebook's, since the default notebook is found through its user.
    virtual QCoro::Task<DataResponse<QList<Story>>> getListByDefaultNotebook(QString userId) = 0;
    virtual QCoro::Task<DataResponse<Story>> getUserRecentStory(QString userId) = 0;
    virtual QCoro::Task<DataResponse<Story>> create(Story story) = 0;
    virtual QCoro::Task<DataResponse<bool>> update(Story story) = 0;
    virtual QCoro::Task<DataResponse<bool>> delete_(QString id, bool isSoftDelete) = 0;
    // Acts on the stories of one notebook, where deleteMany needs their ids.
    virtual QCoro::Task<DataResponse<bool>> deleteByNotebook(QString notebookId,
                                                             bool isSoftDelete) = 0;
    // A story as a zip archive, where the user chooses.
    virtual QCoro::Task<DataResponse<bool>> export_(QString id, ExportOptions options) = 0;
};
