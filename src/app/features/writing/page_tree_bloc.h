#pragma once

#include "app/features/writing/page_tree_event.h"
#include "app/features/writing/page_tree_state.h"
#include "core/clock.h"
#include "domain/usecases/writing/create_writing_item_usecase.h"
#include "domain/usecases/writing/delete_writing_item_usecase.h"
#include "domain/usecases/writing/export_notebook_usecase.h"
#include "domain/usecases/writing/export_page_usecase.h"
#include "domain/usecases/writing/export_story_usecase.h"
#include "domain/usecases/writing/get_notebook_list_by_user_usecase.h"
#include "domain/usecases/writing/get_on_demand_page_list_usecase.h"
#include "domain/usecases/writing/get_page_list_by_parent_usecase.h"
#include "domain/usecases/writing/get_page_list_by_story_usecase.h"
#include "domain/usecases/writing/get_story_list_by_notebook_usecase.h"
#include "domain/usecases/writing/get_writing_item_usecase.h"
#include "domain/usecases/writing/update_writing_item_usecase.h"
#include "platform/state/bloc.h"

#include <QHash>

#include <functional>
#include <optional>

// The id of the signed-in user ("" for nobody).
using CurrentUserId = std::function<QString()>;

// The page tree of the side menu: builds the tree of one notebook from the
// store (its stories, their top-level pages and groups, and one level of
// sub-pages), keeps the selected page, and publishes the trees the view
// edited itself. Of overlapping builds, the one requested last is shown.
class PageTreeBloc : public Bloc<PageTreeEvent, PageTreeState> {
    Q_OBJECT
  public:
    PageTreeBloc(GetPageListByParentUseCase& getPageListByParent,
                 GetStoryListByNotebookUseCase& getStoryListByNotebook,
                 GetPageListByStoryUseCase& getPageListByStory,
                 GetWritingItemUseCase& getWritingItem, DeleteWritingItemUseCase& deleteWritingItem,
                 CreateWritingItemUseCase& createWritingItem,
                 UpdateWritingItemUseCase& updateWritingItem,
                 GetNotebookListByUserUseCase& getNotebookListByUser, ExportPageUseCase& exportPage,
                 ExportStoryUseCase& exportStory, ExportNotebookUseCase& exportNotebook,
                 GetOnDemandPageListUseCase& getOnDemandPageList, CurrentUserId currentUserId,
                 const Clock& clock = Clock::system(), QObject* parent = nullptr);

    // Plain operations: they emit nothing; the caller edits its tree.
    QCoro::Task<DataResponse<Notebook>> createNotebook(QString emojiIcon, QString style,
                                                       QString title, QString userId);
    QCoro::Task<DataResponse<Story>> createStory(QString emojiIcon, QString notebookId,
                                                 QString title, QString userId);
    QCoro::Task<DataResponse<Page>> createGroup(QString storyId, QString title, QString userId);
    QCoro::Task<DataResponse<Page>> createPage(QString storyId, QString title, QString userId,
                                               QString parentId = QString());
    QCoro::Task<DataResponse<bool>> updateNotebook(QString emojiIcon, QString id, QString style,
                                                   QString title);
    QCoro::Task<DataResponse<bool>> updateStory(QString emojiIcon, QString id, QString title);
    QCoro::Task<DataResponse<bool>> updateGroup(QString id, QString title);
    QCoro::Task<DataResponse<bool>> deleteItem(QString id, WritingItemType type);
    QCoro::Task<DataResponse<QList<Notebook>>> getNotebookList(QString userId);
    // The exports; `options` hold the editor's texts that the store does
    // not hold yet, written in place of the stored ones.
    QCoro::Task<DataResponse<bool>> exportPage(QString pageId, ExportOptions options);
    QCoro::Task<DataResponse<bool>> exportStory(QString storyId, ExportOptions options);
    QCoro::Task<DataResponse<bool>> exportNotbook(QString notebookId, QString userId,
                                                  ExportOptions options);
    // The pages whose text is only on the account that the export of the
    // item (a page, a story, or a notebook: the user's default one for an
    // empty id) would write.
    QCoro::Task<DataResponse<QList<Page>>> onDemandPagesOf(WritingItemType type, QString id,
                                                           QString userId);

    // A sync changed stored items: the tree follows (PageTreeSynced), and so
    // does every list of items that listens to `itemsSynced`.
    void followSync(const SyncAppliedPages& applied);

    // The writer signed out: the tree of their book goes, with what it kept
    // open, and no build begun before publishes it again.
    void signOut();

  signals:
    void itemsSynced(const SyncAppliedPages& applied);

  protected:
    QCoro::Task<void> onEvent(PageTreeEvent event) override;
    void onChange(const PageTreeState& previous, const PageTreeState& next) override;

  private:
    QCoro::Task<void> handle(PageTreeFetched event);
    QCoro::Task<void> handle(PageSelected event);
    QCoro::Task<void> handle(PageTreeRefresh event);
    QCoro::Task<void> handle(PageTreeReloaded event);
    QCoro::Task<void> handle(NotebookUpdated event);
    QCoro::Task<void> handle(PageTreeSynced event);

    // The stories of a notebook with their pages and one level of sub-pages,
    // as the tree shows them; `isLatest` says whether the build still counts.
    // A build that throws leaves in `built` the stories built so far.
    QCoro::Task<bool> _buildTree(QString notebookId, QString userId, std::function<bool()> isLatest,
                                 PageTreeNodes* built);
    bool _showsAnyOf(const SyncAppliedPages& applied) const;

    template <typename T> QCoro::Task<DataResponse<T>> _create(WritingItemType type, T item);
    DateTime _nextUpdateTime();

    GetPageListByParentUseCase& _getPageListByParent;
    GetStoryListByNotebookUseCase& _getStoryListByNotebook;
    GetPageListByStoryUseCase& _getPageListByStory;
    GetWritingItemUseCase& _getWritingItem;
    DeleteWritingItemUseCase& _deleteWritingItem;
    CreateWritingItemUseCase& _createWritingItem;
    UpdateWritingItemUseCase& _updateWritingItem;
    GetNotebookListByUserUseCase& _getNotebookListByUser;
    ExportPageUseCase& _exportPage;
    ExportStoryUseCase& _exportStory;
    ExportNotebookUseCase& _exportNotebook;
    GetOnDemandPageListUseCase& _getOnDemandPageList;
    CurrentUserId _currentUserId;
    const Clock& _clock;

    // Counts the builds started; a build that is not the last started
    // publishes nothing.
    quint64 _fetches = 0;
    // What syncs changed while a build was under way (which may have read
    // the store before they wrote it): the tree follows them after.
    SyncAppliedPages _missedSync;
    // The build from the store under way, if any (0: none).
    quint64 _buildUnderWay = 0;
    // Whether each story, page and group was last shown open, by key: a tree
    // built again from the store opens what the writer had opened.
    QHash<QString, bool> _openRows;
};
