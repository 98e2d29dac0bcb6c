#pragma once

#include "core/clock.h"
#include "data/datasources/local/local_data_source.h"
#include "data/reposities/writing_reposity_impl.h"
#include "domain/reposities/page_reposity.h"
#include "domain/reposities/story_reposity.h"

#include <functional>

class SaveFileDialog;

// The story repository over the "Story" collection. Deleting stories deletes
// their pages through the page repository, in transactions of their own after
// the stories' one.
class StoryReposityImpl : public WritingReposityImpl<StoryReposity, StoryModel> {
  public:
    // `saveDialog` serves the export only and may be null where it is not used.
    StoryReposityImpl(LocalDataSource& local, PageReposity& pages, SaveFileDialog* saveDialog,
                      const Clock& clock = Clock::system());

    QCoro::Task<DataResponse<QList<Story>>> getListByNotebook(QString notebookId) override;
    QCoro::Task<DataResponse<QList<Story>>> getListByDefaultNotebook(QString userId) override;
    QCoro::Task<DataResponse<Story>> getUserRecentStory(QString userId) override;
    QCoro::Task<DataResponse<Story>> create(Story story) override;
    QCoro::Task<DataResponse<bool>> update(Story story) override;
    QCoro::Task<DataResponse<bool>> delete_(QString id, bool isSoftDelete) override;
    QCoro::Task<DataResponse<bool>> deleteByNotebook(QString notebookId,
                                                     bool isSoftDelete) override;
    QCoro::Task<DataResponse<bool>> export_(QString id, ExportOptions options) override;

    // The page an editor shows ("" for none). A deletion of its story from
    // the account keeps it in the recycle bin, as a page with unsent text,
    // although its text went: the editor that closes on it stores the words
    // typed since into it, and the writer is told where they are.
    void setOpenPage(std::function<QString()> openPage) { _openPage = std::move(openPage); }

  private:
    SyncedCollection<StoryModel>& _records() override { return db().stories(); }
    // The record of a new story, within the caller's write transaction.
    StoryModel _prepareNew(const Story& story) override;
    QByteArray _copyKey(const Story& story) const override;
    // The sync engine's status is the account's word: always taken.
    void _applyIncoming(StoryModel& record, const Story& story) override;
    // The pages go with every story that was deleted, also when some ids were
    // not stored: left alone they would stay live without a story.
    QCoro::Task<void> _afterDeleteMany(QStringList deleted, bool isSoftDelete) override;
    // A story deleted on another machine went there for good with its pages:
    // here too, but for the pages holding text not sent yet, which stay in
    // the recycle bin with their story's record.
    QStringList _deleteFromAccount(const QStringList& ids) override;

    // The fields that an edit writes, on the stored record.
    void _applyEdit(StoryModel& record, const Story& story, SyncItemStatus syncStatus);

    PageReposity& _pages;
    SaveFileDialog* _saveDialog;
    std::function<QString()> _openPage;
};
