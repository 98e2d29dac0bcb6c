/*
 * Shows the page tree with its notebook row and turns clicks, keys and menus into events for the
 * two state holders. The tree state comes in through render, which keeps it as a value and hands
 * it to the model; the model's signals then set which rows are open and selected. User input goes
 * the other way: a handler copies a node out of that value, changes the copy and sends a new list
 * to the tree's state holder, so the widget does not edit its own tree. Changes in the writing
 * state and page saves reach the row titles by the same route. A flag marks expansion done by the
 * code itself, so that it is not sent back as if the user had done it.
 */
#include "app/features/writing/widgets/page_tree_view.h"

#include "app/core/timing/motion.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/page_tree_model.h"
#include "app/features/writing/pending_page_save.h"
#include "app/features/writing/widgets/page_restore_dialog.h"
#include "app/features/writing/widgets/page_tree_actions.h"
#include "app/features/writing/widgets/page_tree_delegate.h"
#include "app/features/writing/widgets/recent_open_dialog.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/desktop_context_menu.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/controls/styled_shimmer.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/dialog/styled_loading.h"
#include "app/widgets/theme/current_theme.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel* caption(QWidget* parent)
{
    auto* label = new QLabel(UxLocalizations().allPages(), parent);
    label->setObjectName(QStringLiteral("allPagesCaption"));
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, CurrentTheme::tokens().secondaryText);
    label->setPalette(palette);
    return label;
}

// The tip is passed as a function, not a string, so its text can be built in the language of the
// moment it is asked for.
HoverIconButton* smallButton(Icons::Glyph glyph, std::function<QString()> tip, QWidget* parent,
                             const char* name)
{
    auto* button = new HoverIconButton(glyph, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIconSize(14);
    button->setTip(std::move(tip));
    return button;
}

// Ten rows of a dot and a bar under the caption, while the tree loads.
QWidget* makeShimmer(QWidget* parent)
{
    auto* shimmer = new QWidget(parent);
    shimmer->setObjectName(QStringLiteral("pageTreeShimmer"));
    auto* column = new QVBoxLayout(shimmer);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(16);
    for (int i = 0; i < 10; ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(StyledShimmer::round(shimmer));
        row->addWidget(new StyledShimmer(180, 16, 4, shimmer));
        row->addStretch(1);
        column->addLayout(row);
    }
    column->addStretch(1);
    return shimmer;
}

} // namespace

// Paints the indentation area left of a row in place of the style's own branches: the guide lines
// first, then the chevron over them.
void PageTreeList::drawBranches(QPainter* painter, const QRect& rect,
                                const QModelIndex& index) const
{
    const ThemeTokens& t = CurrentTheme::tokens();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The guide line at the left of each level below the top.
    QColor guide = t.secondaryText;
    guide.setAlphaF(0.25);
    painter->setPen(QPen(guide, 1));
    int depth = 0;
    // Counts the ancestors: a top row has depth 0 and gets no line, a row two levels down gets
    // two.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        ++depth;
    for (int level = 0; level < depth; ++level) {
        // Each line runs down the middle of its level's strip. With an indentation of 12, level 0
        // is drawn 6 pixels from the left and level 1 at 18.
        const int x = rect.left() + level * indentation() + indentation() / 2;
        painter->drawLine(x, rect.top(), x, rect.bottom());
    }
    // The model's role decides whether a chevron is drawn, not the number of child rows the view
    // knows.
    if (index.data(PageTreeModel::HasExpanderRole).toBool()) {
        QColor chevron = t.icon;
        chevron.setAlphaF(0.5);
        painter->setPen(QPen(chevron, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The centre of the row's own strip, moved 2 pixels left. The arrow reaches at most 4
        // pixels from this point and points down when open, right when closed.
        const QPointF c(rect.right() - indentation() / 2.0 - 2, rect.center().y() + 0.5);
        QPainterPath arrow;
        if (isExpanded(index)) {
            arrow.moveTo(c + QPointF(-4, -2));
            arrow.lineTo(c + QPointF(0, 2));
            arrow.lineTo(c + QPointF(4, -2));
        } else {
            arrow.moveTo(c + QPointF(-2, -4));
            arrow.lineTo(c + QPointF(2, 0));
            arrow.lineTo(c + QPointF(-2, 4));
        }
        painter->drawPath(arrow);
    }
    painter->restore();
}

NotebookRow::NotebookRow(PageTreeActions* actions, WritingContext context, QWidget* parent)
    : QWidget(parent), _actions(actions), _context(std::move(context))
{
    setObjectName(QStringLiteral("notebookRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 8, 4);
    row->setSpacing(6);
    _emoji = new QLabel(this);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("notebookTitle"));
    QFont bold = _title->font();
    bold.setPixelSize(12);
    bold.setWeight(QFont::Bold);
    _title->setFont(bold);
    // The label's text width is ignored in the layout, so a long notebook title cannot push the
    // buttons out or widen the panel.
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(_emoji);
    row->addWidget(_title, 1);
    auto* add = smallButton(
        Icons::Glyph::plus,
        [] {
            const UxLocalizations l10n;
            return l10n.addItem(l10n.story());
        },
        this, "addStoryButton");
    auto* toggle = smallButton(
        Icons::Glyph::swap, [] { return UxLocalizations().toggleNotebook(); }, this,
        "toggleNotebookButton");
    auto* refresh = smallButton(
        Icons::Glyph::refresh, [] { return UxLocalizations().refresh(); }, this,
        "refreshButton");
    // The id is read at the tap, not when the button is made, so the story goes to the notebook
    // shown at that time.
    add->setOnTap([this] { _actions->addStory(_notebook.id); });
    toggle->setOnTap([this] { _actions->showNotebookList(); });
    refresh->setOnTap([this] { _actions->refresh(); });
    row->addWidget(add);
    row->addWidget(toggle);
    row->addWidget(refresh);
    // Fills the labels with the default icon and title until the first state arrives.
    setNotebook(Notebook{});
}

void NotebookRow::changeEvent(QEvent* event)
{
    // A notebook without a title shows the default name of this language.
    if (event->type() == QEvent::LanguageChange)
        setNotebook(_notebook);
    QWidget::changeEvent(event);
}

// The notebook's own title wins, then the default name from the settings, then the localized
// default.
QString NotebookRow::shownTitle() const
{
    if (!_notebook.title.isEmpty())
        return _notebook.title;
    const QString named = _context.setting().defaultNotebookName;
    return named.isEmpty() ? UxLocalizations().defaultNotebook() : named;
}

void NotebookRow::setNotebook(const Notebook& notebook)
{
    _notebook = notebook;
    const QString emoji = notebook.emojiIcon.value_or(QString());
    _emoji->setText(emoji.isEmpty() ? QStringLiteral("📓") : emoji);
    const QString title = shownTitle();
    _title->setToolTip(title);
    // The title is cut to the label's present width, but to no less than 60 pixels, so a label
    // that has hardly any room yet still gets readable text. The tooltip keeps the full title.
    _title->setText(
        _title->fontMetrics().elidedText(title, Qt::ElideRight, std::max(60, _title->width())));
}

// The menu opens at the middle of the row and is returned at once, since popup does not wait for a
// choice.
QMenu* NotebookRow::openMenu()
{
    QMenu* menu = DesktopContextMenu::build(_actions->notebookMenu(_notebook), this);
    menu->popup(mapToGlobal(rect().center()));
    return menu;
}

void NotebookRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = DesktopContextMenu::build(_actions->notebookMenu(_notebook), this);
    menu->popup(event->globalPos());
}

// The order of construction matters: the actions exist before the notebook row that calls them,
// and the model and its connections before the state holders are listened to, so a state can be
// rendered as soon as one comes.
PageTreeView::PageTreeView(PageTreeBloc& tree, WritingBloc& writing, WritingContext context,
                           QWidget* parent)
    : QWidget(parent), _treeBloc(tree), _writing(writing), _context(std::move(context))
{
    setObjectName(QStringLiteral("pageTreeView"));
    _model = new PageTreeModel(this);
    // The function returns the tree value as it is at each call. An action that finishes late
    // therefore edits the current tree and not the one it started from.
    _actions = new PageTreeActions(
        tree, writing, _context, [this] { return _treeController; }, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 8, 0);
    _caption = caption(this);
    header->addWidget(_caption);
    header->addStretch(1);
    auto* bin = smallButton(
        Icons::Glyph::trash, [] { return UxLocalizations().restorePage(); }, this,
        "restorePageButton");
    auto* recent = smallButton(
        Icons::Glyph::history, [] { return UxLocalizations().recentOpen(); }, this,
        "recentOpenButton");
    bin->setOnTap(
        [this] { StyledDialog::show(PageRestoreDialog::make(_writing, _treeBloc, _context)); });
    recent->setOnTap(
        [this] { StyledDialog::show(RecentOpenDialog::make(_writing, _treeBloc, _context)); });
    header->addWidget(bin);
    header->addWidget(recent);
    column->addLayout(header);

    _notebookRow = new NotebookRow(_actions, _context, this);
    column->addWidget(_notebookRow);

    _stack = new QStackedWidget(this);
    _shimmer = makeShimmer(_stack);
    // The first widget added to a stack is its current one, so the placeholder shows until a
    // loaded state arrives.
    _stack->addWidget(_shimmer);
    _tree = new PageTreeList(_stack);
    _tree->setObjectName(QStringLiteral("pageTree"));
    _tree->setModel(_model);
    _delegate = new PageTreeDelegate(_model, _tree);
    _tree->setItemDelegate(_delegate);
    _tree->setHeaderHidden(true);
    _tree->setIndentation(12);
    _tree->setRootIsDecorated(true);
    // Lets the view measure one row and use that height for the rest, which holds because the
    // delegate gives a fixed height.
    _tree->setUniformRowHeights(true);
    // Stops clicks and keys from selecting rows by themselves. The selection is set from the model
    // in mirrorSelection, which works on the selection model directly and is not held back by this
    // mode.
    _tree->setSelectionMode(QAbstractItemView::NoSelection);
    // In the Tab order, but a click leaves the focus where it was (the
    // editor takes it when the page opens).
    _tree->setFocusPolicy(Qt::TabFocus);
    // A double click would otherwise toggle the row in the view in addition to what the clicks do
    // through tap.
    _tree->setExpandsOnDoubleClick(false);
    _tree->setFrameShape(QFrame::NoFrame);
    _tree->setMouseTracking(true);
    _tree->viewport()->setAttribute(Qt::WA_Hover);
    _tree->setAnimated(Motion::duration(200) > 0);
    _tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _tree->setContentsMargins(12, 0, 12, 0);
    // The viewport, not the tree, receives the mouse events, so row buttons have to be caught
    // there before the tree sees them.
    _tree->viewport()->installEventFilter(this);
    _tree->viewport()->setAutoFillBackground(false);
    _tree->setAccessibleName(UxLocalizations().pageTreeName());
    connect(_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.contains(PageTreeModel::SelectedRole))
                    mirrorSelection();
            });
    connect(_model, &QAbstractItemModel::rowsInserted, this, &PageTreeView::mirrorSelection);
    connect(_model, &QAbstractItemModel::modelReset, this, &PageTreeView::mirrorSelection);
    _stack->addWidget(_tree);
    auto* nothing = new QWidget(_stack);
    _stack->addWidget(nothing);
    auto* treeBox = new QHBoxLayout;
    treeBox->setContentsMargins(12, 0, 12, 0);
    treeBox->addWidget(_stack);
    column->addLayout(treeBox, 1);

    connect(_tree, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        tap(index.data(PageTreeModel::KeyRole).toString());
    });
    // The keyboard starts on the open page's row, and Enter does what a click
    // on a row does.
    _tree->installEventFilter(this);
    // Reports opening by the chevron or the keyboard. Without the test of the flag, expansion
    // copied from the model would be sent out again as a new change.
    connect(_tree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!_applying)
            setExpanded(index.data(PageTreeModel::KeyRole).toString(), true);
    });
    connect(_tree, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!_applying)
            setExpanded(index.data(PageTreeModel::KeyRole).toString(), false);
    });
    // New rows start closed in a tree view whatever the model says, so their open state is applied
    // after they are inserted.
    connect(_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                applyExpansion(parent, first, last);
            });
    // Brings rows whose data changed in line with the model. Rows that already match are left
    // alone, which avoids needless animation and signals.
    connect(_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                _applying = true;
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                    const QModelIndex index = topLeft.siblingAtRow(row);
                    const bool open = index.data(PageTreeModel::ExpandedRole).toBool();
                    if (_tree->isExpanded(index) != open)
                        _tree->setExpanded(index, open);
                }
                _applying = false;
            });
    // Colours are read while painting, so a repaint is enough for the tree to take on a new theme.
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, [this] {
        _tree->viewport()->update();
        update();
    });

    _treeBloc.watch(this, [this](const PageTreeState& state) { render(state); });
    _writing.listen(this,
                    [this](const WritingState&, const WritingState& next) { followWriting(next); });
    connect(&_writing.pendingSave(), &PendingPageSave::saving, this, &PageTreeView::followSave);
}

bool PageTreeView::isShowingPlaceholder() const
{
    return _stack->currentWidget() == _shimmer;
}

// Copies the model's open state to the given rows and the rows below them, children before their
// parent. For an inserted story with two pages, the pages are handled first and the story last.
void PageTreeView::applyExpansion(const QModelIndex& parent, int first, int last)
{
    _applying = true;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = _model->index(row, 0, parent);
        if (_model->rowCount(index) > 0)
            applyExpansion(index, 0, _model->rowCount(index) - 1);
        // The nested call above ends by clearing the flag, so it is set again before this row is
        // expanded.
        _applying = true;
        const bool open = index.data(PageTreeModel::ExpandedRole).toBool();
        if (_tree->isExpanded(index) != open)
            _tree->setExpanded(index, open);
    }
    _applying = false;
}

// The notebook row is updated for each status. A loading state covers the tree but keeps the last
// value, and a notebook update leaves the rows untouched.
void PageTreeView::render(const PageTreeState& state)
{
    _notebookRow->setNotebook(state.notebook);
    switch (state.status) {
    case PageTreeStatus::loading:
        _stack->setCurrentWidget(_shimmer);
        return;
    case PageTreeStatus::notebookUpdated:
        return;
    case PageTreeStatus::loaded:
        break;
    }
    // The cards opened for a download close when the rebuilt tree arrives.
    StyledLoading::dismiss();
    const PageTreeValue given{state.treeList, state.selectedPageId};
    // The stored value is the basis for the handlers' find and replaced calls, so it must be the
    // same tree that the model is given.
    _treeController = given.withNodes(given.expandedTo(state.selectedPageId));
    _model->setTree(_treeController);
    // A tree built anew (the first after a start among them) shows the open
    // page's row, however far down its story it lies.
    const bool built = _stack->currentWidget() != _tree;
    // Whether the tree was hidden is noted before this switch; afterwards the answer would be
    // lost. Later updates of a visible tree therefore do not scroll it away from where the user
    // is.
    _stack->setCurrentWidget(_tree);
    if (built && !state.selectedPageId.isEmpty())
        revealOpenPage();
}

// Scrolling needs a visible viewport with a height. Until there is one the wish stays in the flag,
// and the event filter calls this again when the viewport is shown or resized.
void PageTreeView::revealOpenPage()
{
    _revealPending = true;
    if (!_tree->isVisible() || _tree->viewport()->height() <= 0)
        return; // once the tree shows and has its size
    _revealPending = false;
    const QModelIndex row = _model->indexOf(_model->selectedKey());
    if (row.isValid())
        _tree->scrollTo(row, QAbstractItemView::EnsureVisible);
}

// The delegate paints the highlight from the model's role, not from the view's selection. This
// keeps the selection model in step for others that read it, such as accessibility. The current
// index, where the keyboard stands, is not moved.
void PageTreeView::mirrorSelection()
{
    const QModelIndex row = _model->indexOf(_model->selectedKey());
    if (row.isValid())
        _tree->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    else
        _tree->selectionModel()->clearSelection();
}

void PageTreeView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        _tree->setAccessibleName(UxLocalizations().pageTreeName());
        _caption->setText(UxLocalizations().allPages());
    }
    QWidget::changeEvent(event);
}

// Carries the title and sync status of an updated page into its row, and moves the highlight when
// a page was opened from somewhere other than the tree.
void PageTreeView::followWriting(const WritingState& state)
{
    if (state.status != WritingStatus::pageUpdated) {
        // Once the writing state reports something other than loading or an update, the clicked
        // page is no longer awaited. Were the key kept, the next update of another page would be
        // taken for one being left.
        if (state.status != WritingStatus::loading)
            _opening.clear();
        return;
    }
    const Page& page = state.currentPage;
    std::optional<PageTreeValue::Node> node = _treeController.find(page.id);
    if (!node)
        return;
    if (node->data.syncStatsus == SyncItemStatus::onDemand) {
        // Downloaded: the store now knows the page's place and sub-pages.
        _treeBloc.add(PageTreeRefresh{.pageId = page.id, .targetPageId = page.id});
        return;
    }
    // The page being left still takes its last words (a composition the
    // input method commits as its editor goes, typing not stored yet) and
    // its row their title; the highlight stays on the row clicked.
    const bool left = !_opening.isEmpty() && _opening != page.id;
    // Example: page A is open and B is clicked. A late update of A counts as left, so only its row
    // changes. The update of B is not left, and it asks for the highlight only if B does not have
    // it already.
    const bool select = !left && _treeController.selectedKey != page.id;
    // Updates that change nothing visible in the tree end here, so they do not cause a new list
    // and a render.
    if (node->label == page.title && node->data.syncStatsus == page.syncStatus && !select)
        return;
    node->label = page.title;
    node->data = node->data.copyWith(std::nullopt, page.syncStatus);
    // For a page being left the id is empty, so this event does not name it as the selected page.
    _treeBloc.add(PageTreeReloaded{.treeList = _treeController.replaced(page.id, *node),
                                   .selectedPageId = left ? QString() : page.id});
}

// Takes the new title of a page saved while another one is open. An unknown page or an unchanged
// title sends nothing.
void PageTreeView::followSave(const PageUpdated& edit)
{
    // The open page's row follows the writing state.
    if (edit.pageId == _writing.state().currentPage.id)
        return;
    std::optional<PageTreeValue::Node> node = _treeController.find(edit.pageId);
    if (!node || node->label == edit.title)
        return;
    node->label = edit.title;
    _treeBloc.add(PageTreeReloaded{.treeList = _treeController.replaced(edit.pageId, *node)});
}

// A story opens or closes, a group does nothing, and other rows are opened in the editor. A key no
// longer in the tree is ignored, as the row may have gone since the click.
void PageTreeView::tap(const QString& key)
{
    std::optional<PageTreeValue::Node> node = _treeController.find(key);
    if (!node)
        return;
    if (node->data.type == WritingItemType::story) {
        node->expanded = !node->expanded;
        _treeBloc.add(PageTreeReloaded{.treeList = _treeController.replaced(key, *node)});
        return;
    }
    if (node->data.pageType == PageType::group)
        return;
    // Set before the events are sent, because followWriting compares incoming updates with it and
    // the page being left may report during the switch.
    _opening = key;
    // The highlight is asked for before the page is fetched, so the row can answer the click
    // without waiting for the content.
    _treeBloc.add(PageSelected{.pageId = key, .treeList = _treeController.expandedTo(key)});
    _writing.add(PageFetched{.pageId = key});
}

// Stores what the view has already done. If the value kept the old state, the next data change of
// the row would set the view back to it.
void PageTreeView::setExpanded(const QString& key, bool expanded)
{
    std::optional<PageTreeValue::Node> node = _treeController.find(key);
    if (!node)
        return;
    node->expanded = expanded;
    _treeBloc.add(PageTreeReloaded{.treeList = _treeController.replaced(key, *node)});
}

// The node is looked up again at the release of the button, so a page downloaded in the meantime
// is no longer on demand and nothing happens.
void PageTreeView::pressButton(const QString& key)
{
    std::optional<PageTreeValue::Node> node = _treeController.find(key);
    if (!node)
        return;
    if (node->data.type == WritingItemType::story)
        _actions->addPage(*node);
    else if (node->data.syncStatsus == SyncItemStatus::onDemand)
        _actions->download(*node);
}

// The rectangle is in viewport coordinates, the same as the mouse positions that the event filter
// compares. An unknown key gives an empty one.
QRect PageTreeView::buttonRect(const QString& key) const
{
    const QModelIndex index = _model->indexOf(key);
    if (!index.isValid())
        return {};
    return _delegate->buttonRect(_tree->visualRect(index), index);
}

// For an unknown key the index is invalid and its rectangle empty, but popMenu then finds no node
// and returns null, so no menu appears at a wrong place.
QMenu* PageTreeView::openMenu(const QString& key)
{
    const QModelIndex index = _model->indexOf(key);
    return popMenu(key, _tree->viewport()->mapToGlobal(_tree->visualRect(index).center()));
}

// Opens the menu for the row the keyboard is on, which need not be the selected page.
QMenu* PageTreeView::openCurrentRowMenu()
{
    const QModelIndex current = _tree->currentIndex();
    if (!current.isValid())
        return nullptr;
    // The row may have been scrolled out of sight; its rectangle is read after this so that the
    // menu opens beside the visible row.
    _tree->scrollTo(current);
    // The menu hangs just under the row. A row at 64 with a height of 32 has its bottom at 95, and
    // one more pixel gives 96, the top of the next row.
    const QRect row = _tree->visualRect(current);
    QMenu* menu = popMenu(current.data(PageTreeModel::KeyRole).toString(),
                          _tree->viewport()->mapToGlobal(row.bottomLeft() + QPoint(0, 1)));
    if (!menu)
        return nullptr;
    const QList<QAction*> entries = menu->actions();
    const auto first = std::find_if(entries.cbegin(), entries.cend(), [](const QAction* a) {
        return !a->isSeparator() && a->isEnabled();
    });
    // Marks the first entry that can be chosen, so that Enter or the arrow keys work at once
    // without the mouse.
    if (first != entries.cend())
        menu->setActiveAction(*first);
    return menu;
}

// Returns null for an unknown key or a row without entries, so that an empty menu is not shown;
// callers must expect that.
QMenu* PageTreeView::popMenu(const QString& key, const QPoint& globalPos)
{
    std::optional<PageTreeValue::Node> node = _treeController.find(key);
    if (!node)
        return nullptr;
    const QList<DesktopContextMenuItem> items = _actions->rowMenu(*node);
    if (items.isEmpty())
        return nullptr;
    QMenu* menu = DesktopContextMenu::build(items, this);
    menu->popup(globalPos);
    return menu;
}

// Serves two objects: the tree itself for focus and keys, and its viewport for the mouse and size.
// Returning true keeps the event from its target; the rest goes on to the base class.
bool PageTreeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _tree) {
        // Runs only while no row is current, so coming back with Tab keeps the row reached
        // earlier. Without an open page in the tree the first row is taken, and an empty tree gets
        // none.
        if (event->type() == QEvent::FocusIn && !_tree->currentIndex().isValid()) {
            QModelIndex start = _model->indexOf(_model->selectedKey());
            if (!start.isValid())
                start = _model->index(0, 0);
            // NoUpdate moves only the current index; the selection keeps showing the open page.
            if (start.isValid())
                _tree->selectionModel()->setCurrentIndex(start, QItemSelectionModel::NoUpdate);
        }
        // The mouse's menus come through the viewport; this is the
        // keyboard's, which the window system makes of the Menu key (X11
        // does, before the key itself comes).
        if (event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
            openCurrentRowMenu();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter on the number pad carries the keypad modifier. Without removing it, that key
            // would fail the test for no modifiers.
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && modifiers == Qt::NoModifier && _tree->currentIndex().isValid()) {
                // Held on, it would go on into the page it opens, a line
                // break for each repeat.
                if (DialogHost* host = DialogHost::instance())
                    host->holdKey(key->key());
                tap(_tree->currentIndex().data(PageTreeModel::KeyRole).toString());
                return true;
            }
            // The menu keys wherever no window system turned them into that
            // event: Shift+F10 everywhere, the Menu key on the platforms
            // that pass it on as a key.
            const bool menuKey = (key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
                                 (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
            if (menuKey) {
                openCurrentRowMenu();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched != _tree->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
        // The filter runs before the viewport's own handling of the event. Queuing the call lets
        // the tree finish its layout first, so the scroll works with the new size.
        if (_revealPending)
            QMetaObject::invokeMethod(this, &PageTreeView::revealOpenPage, Qt::QueuedConnection);
        break;
    case QEvent::ContextMenu: {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        const QModelIndex index = _tree->indexAt(menuEvent->pos());
        if (index.isValid())
            openMenu(index.data(PageTreeModel::KeyRole).toString());
        // Consumed over empty space too, so a right click below the last row does not reach a
        // parent's menu.
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const QModelIndex index = _tree->indexAt(at);
        if (!index.isValid() || mouse->button() != Qt::LeftButton)
            break;
        const QRect button = _delegate->buttonRect(_tree->visualRect(index), index);
        // A row without a button has an empty rectangle that contains no point, so its clicks pass
        // on to the tree.
        if (!button.contains(at))
            break;
        // The row's button acts alone: the row under it is not tapped.
        if (event->type() == QEvent::MouseButtonRelease)
            pressButton(index.data(PageTreeModel::KeyRole).toString());
        // Press and double click are swallowed as well as the release. If the tree saw the press,
        // it could emit clicked and tap the row.
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
