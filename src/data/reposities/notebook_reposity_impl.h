#pragma once

#include "core/clock.h"
#include "data/datasources/local/local_data_source.h"
#include "domain/reposities/notebook_reposity.h"
#include "domain/reposities/story_reposity.h"

class SaveFileDialog;

// The notebook repository over the "Notebook" collection. Deleting one
// notebook deletes its stories, and with them their pages, through the story
// repository; the default notebook has no record here.
class NotebookReposityImpl : public NotebookReposity {
  public:
    // `saveDialog` serves the export only and may be null where it is not used.
    NotebookReposityImpl(LocalDataSource& local, StoryReposity& stories, SaveFileDialog* saveDialog,
                         const Clock& clock = Clock::system());

    QCoro::Task<DataResponse<Notebook>> get(QString id) override;
    QList<Notebook> getListFromJson(const QList<QByteArray>& objects) override;
    QCoro::Task<DataResponse<bool>> createMany(QList<Notebook> items) override;
    QCoro::Task<DataResponse<bool>> updateMany(QList<Notebook> items) override;
    QCoro::Task<DataResponse<bool>> deleteMany(QStringList ids, bool isSoftDelete = true) override;
    QCoro::Task<DataResponse<QList<Notebook>>> getCreatedListForSync(QString userId) override;
    QCoro::Task<DataResponse<QList<Notebook>>> getUpdatedListForSync(QString userId) override;
    QCoro::Task<DataResponse<QStringList>> getDeletedListForSync(QString userId) override;

    QCoro::Task<DataResponse<QList<Notebook>>> getListByUser(QString userId) override;
    QCoro::Task<DataResponse<Notebook>> create(Notebook notebook) override;
    QCoro::Task<DataResponse<bool>> update(Notebook notebook) override;
    QCoro::Task<DataResponse<bool>> delete_(QString id, bool isSoftDelete) override;
    QCoro::Task<DataResponse<bool>> export_(QString notebookId, QString userId) override;

  private:
    LocalDatabase& db() { return _local.database; }
    NotebookModel _prepareNew(const Notebook& notebook);
    void _applyEdit(NotebookModel& record, const Notebook& notebook, SyncItemStatus syncStatus);
    // The number of stored records among `ids` that are now deleted.
    qsizetype _deleteRecords(const QStringList& ids, bool isSoftDelete);

    LocalDataSource& _local;
    StoryReposity& _stories;
    SaveFileDialog* _saveDialog;
    const Clock& _clock;
};
