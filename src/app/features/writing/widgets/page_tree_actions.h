#pragma once

#include "app/features/writing/page_tree_state.h"
#include "app/features/writing/writing_context.h"
#include "app/widgets/buttons/desktop_context_menu.h"
#include "domain/core/data_response.h"
#include "domain/core/params.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>

class PageTreeBloc;
class WritingBloc;

// What the rows of the page tree offer: their menus by row kind and every
// action behind them and behind the row buttons. Each action changes the
// store first, through the tree's or the writing state holder; on success
// it edits the tree value as it is when the result arrives and sends the
// new list back, so the tree is read again only where the store decides
// its shape (a notebook switched or deleted, a refresh, a download).
class PageTreeActions : public QObject {
    Q_OBJECT

  public:
    using Node = PageTreeValue::Node;

    PageTreeActions(PageTreeBloc& tree, WritingBloc& writing, WritingContext context,
                    std::function<PageTreeValue()> treeValue, QObject* parent = nullptr);

    QList<DesktopContextMenuItem> notebookMenu(const Notebook& notebook);
    // The menu of a story, page or group row; empty for a page whose content
    // is still on the account.
    QList<DesktopContextMenuItem> rowMenu(const Node& node);

    void addStory(const QString& notebookId);
    void addPage(const Node& story);
    void addGroup(const Node& story);
    void addSubPage(const Node& node);
    void editStory(const Node& story);
    void editGroup(const Node& group);
    void editNotebook(const Notebook& notebook);
    void deletePage(const Node& node);
    void deleteStory(const Node& story);
    void deleteNotebook(const Notebook& notebook);
    void exportPage(const QString& id);
    void exportStory(const QString& id);
    void exportNotebook(const QString& id);
    void sendToAccount(const Node& page);
    void fetchFromAccount(const Node& page);
    void download(const Node& page);
    void showNotebookList();
    void refresh();

  private:
    QCoro::Task<void> _addPage(Node parent, QString storyId, QString parentId, bool isChild);
    QCoro::Task<void> _delete(Node node, WritingItemType type);
    QCoro::Task<void> _deleteNotebook(QString id);
    // The export of an item, with the texts only on the account downloaded
    // first and the editor's texts that the store does not hold in `start`'s
    // options.
    void _export(WritingItemType type, const QString& id, const QString& userId,
                 std::function<QCoro::Task<DataResponse<bool>>(ExportOptions)> start);
    QCoro::Task<void> _upload(QString id);
    // Shows the loading card until the download ends; a download that
    // fails, in the store or in transport, closes it too.
    void _download(const QString& id, bool refetch);
    // Runs the action once the writer confirmed, while this object lives.
    void _confirm(const QString& message, std::function<void()> action);
    // The same, but offline it says so and asks nothing.
    void _confirmOnline(const QString& message, std::function<void()> action);
    // The row of an edited story or group with its new title (and icon).
    void _retitle(const QString& id, const QString& title, const QString& icon);
    void _reload(const PageTreeNodes& nodes, const QString& selectedPageId = {});

    PageTreeBloc& _tree;
    WritingBloc& _writing;
    WritingContext _context;
    std::function<PageTreeValue()> _treeValue;
};
