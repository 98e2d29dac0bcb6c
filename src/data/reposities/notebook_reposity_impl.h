#pragma once

#include "core/clock.h"
#include "data/datasources/local/local_data_source.h"
#include "data/reposities/writing_reposity_impl.h"
#include "domain/reposities/notebook_reposity.h"
#include "domain/reposities/story_reposity.h"

class SaveFileDialog;

// The notebook repository over the "Notebook" collection. Deleting one
// notebook deletes its stories, and with them their pages, through the story
// repository; the default notebook has no record here.
class NotebookReposityImpl : public WritingReposityImpl<NotebookReposity, NotebookModel> {
  public:
    // `saveDialog` serves the export only and may be null where it is not used.
    NotebookReposityImpl(LocalDataSource& local, StoryReposity& stories, SaveFileDialog* saveDialog,
                         const Clock& clock = Clock::system());

    QCoro::Task<DataResponse<QList<Notebook>>> getListByUser(QString userId) override;
    QCoro::Task<DataResponse<Notebook>> create(Notebook notebook) override;
    QCoro::Task<DataResponse<bool>> update(Notebook notebook) override;
    QCoro::Task<DataResponse<bool>> delete_(QString id, bool isSoftDelete) override;
    QCoro::Task<DataResponse<bool>> export_(QString notebookId, QString userId,
                                            ExportOptions options) override;

  private:
    SyncedCollection<NotebookModel>& _records() override { return db().notebooks(); }
    NotebookModel _prepareNew(const Notebook& notebook) override;
    QByteArray _copyKey(const Notebook& notebook) const override;
    // The sync engine's status is the account's word: always taken. Deleting
    // many has no cascade: the account sends the deletions of the stories on
    // their own.
    void _applyIncoming(NotebookModel& record, const Notebook& notebook) override;
    void _applyEdit(NotebookModel& record, const Notebook& notebook, SyncItemStatus syncStatus);

    StoryReposity& _stories;
    SaveFileDialog* _saveDialog;
};
