#pragma once

#include "app/features/writing/page_tree_state.h"
#include "app/features/writing/writing_context.h"
#include "app/features/writing/writing_event.h"
#include "app/features/writing/writing_state.h"

#include <QTreeView>
#include <QWidget>

class HoverIconButton;
class PageTreeActions;
class PageTreeBloc;
class PageTreeDelegate;
class PageTreeModel;
class QLabel;
class QMenu;
class QStackedWidget;
class WritingBloc;

// The tree control: a QTreeView over the page tree model whose expanders
// follow the nodes' open flags, drawn without Qt's own selection.
class PageTreeList : public QTreeView {
    Q_OBJECT

  public:
    using QTreeView::QTreeView;

  protected:
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
};

// The notebook shown, with its add, switch and refresh buttons and menu.
class NotebookRow : public QWidget {
    Q_OBJECT

  public:
    NotebookRow(PageTreeActions* actions, WritingContext context, QWidget* parent = nullptr);
    void setNotebook(const Notebook& notebook);
    const Notebook& notebook() const { return _notebook; }
    QString shownTitle() const;
    QMenu* openMenu();

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    PageTreeActions* _actions;
    WritingContext _context;
    Notebook _notebook;
    QLabel* _emoji;
    QLabel* _title;
};

// The side panel of the writing route: the caption with the recycle-bin and
// recent-pages buttons, the notebook row, and the tree of the notebook's
// stories and pages. It draws the page tree state, reports selections and
// expander clicks back as new trees, opens pages, and keeps the row of the
// page being edited in step with its title. Each new tree is applied to the
// model in place: typing a title changes one row and moves nothing.
class PageTreeView : public QWidget {
    Q_OBJECT

  public:
    PageTreeView(PageTreeBloc& tree, WritingBloc& writing, WritingContext context,
                 QWidget* parent = nullptr);

    PageTreeList* tree() const { return _tree; }
    PageTreeModel* model() const { return _model; }
    PageTreeActions* actions() const { return _actions; }
    NotebookRow* notebookRow() const { return _notebookRow; }
    const PageTreeValue& treeController() const { return _treeController; }
    // Whether the placeholder shows in place of the tree.
    bool isShowingPlaceholder() const;

    // What a click on a row, on its expander and on its button does.
    void tap(const QString& key);
    void setExpanded(const QString& key, bool expanded);
    void pressButton(const QString& key);
    // The row's button in viewport coordinates; empty when it has none.
    QRect buttonRect(const QString& key) const;
    // The right-click menu of a row, opened; none when the row offers nothing.
    QMenu* openMenu(const QString& key);
    // The menu of the row the keyboard is on, as the Menu key and Shift+F10
    // open it: just below the row, its first entry active, so that the
    // arrows, Return and Escape work at once; none when the row offers
    // nothing.
    QMenu* openCurrentRowMenu();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void render(const PageTreeState& state);
    // The open page's row is the selection of the tree's selection model as
    // well, which the user never changes (clicks open pages): a screen reader
    // reads it as the selected row.
    void mirrorSelection();
    void followWriting(const WritingState& state);
    // The title of a page no longer open, stored late (what an input method
    // committed as the page was left), on its row.
    void followSave(const PageUpdated& edit);
    void applyExpansion(const QModelIndex& parent, int first, int last);
    // The menu of a row, opened at a point of the screen.
    QMenu* popMenu(const QString& key, const QPoint& globalPos);
    // Scrolls the open page's row into sight once the tree is laid out.
    void revealOpenPage();

    PageTreeBloc& _treeBloc;
    WritingBloc& _writing;
    WritingContext _context;
    PageTreeValue _treeController;
    PageTreeModel* _model;
    PageTreeDelegate* _delegate;
    PageTreeActions* _actions;
    NotebookRow* _notebookRow;
    QLabel* _caption;
    QStackedWidget* _stack;
    QWidget* _shimmer;
    PageTreeList* _tree;
    bool _applying = false;
    bool _revealPending = false;
    // The page a click (or Enter) on its row asked to open, until the
    // writing screen shows it.
    QString _opening;
};
