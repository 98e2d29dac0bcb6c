/*
 * Shows the writer's deleted pages in a paged table and lets her restore one or clear the bin. The
 * table asks rowsFor() for rows, which reads them through RestorePageDataSouce::pageTexts() and
 * adds a restore cell to each. pageTexts() also leaves the total and the ids of that read in the
 * data source, where rowsFor() and clear() pick them up, so both depend on the read made last.
 * After a restore or a clear the table is refreshed, which runs the same path again.
 */
#include "app/features/writing/widgets/page_restore_dialog.h"

#include "app/core/timing/delays.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/styled_elevated_button.h"
#include "app/widgets/controls/paged_data_table.h"
#include "app/widgets/dialog/confirm_dialog.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/dialog/styled_toast.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/helper.h"
#include "domain/core/restore_refusal.h"

#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The box around the table: the theme's primary colour inside a divider line.
class TableBox : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = CurrentTheme::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.divider, 1));
        p.setBrush(t.primary);
        // Moving the edges in by half a pixel centres the 1 pixel line on whole pixels; otherwise
        // half of it would fall outside the widget and be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
};

// Why a restore was refused, in the writer's words; a retry may help only
// when the store gave no reason.
QString refusalText(const std::optional<Failure>& failure)
{
    const UxLocalizations l10n;
    switch (restoreRefusalOf(failure).value_or(RestoreRefusal{})) {
    case RestoreRefusal::pageGone:
        return l10n.restorePageGone();
    case RestoreRefusal::storyGone:
        return l10n.restoreStoryGone();
    }
    return l10n.restoreFail();
}

} // namespace

RestorePageDataSouce::RestorePageDataSouce(WritingBloc& writing, QString userId)
    : _writing(writing), _userId(std::move(userId))
{
}

QCoro::Task<QList<QList<QString>>> RestorePageDataSouce::pageTexts(int first, int count)
{
    QCoro::Task<DataResponse<RecycleBinList>> reading =
        _writing.getRestorePageList(_userId, first, count);
    const DataResponse<RecycleBinList> found = co_await std::move(reading);
    // An answer without data counts as an empty bin: total 0, no ids and no rows. clear() then
    // does nothing, as it asks for a total above 0.
    _total = found.data ? found.data->total : 0;
    _binIds = found.data ? found.data->binIds : QStringList();
    const QList<Page> pages = found.data ? found.data->items : QList<Page>();
    // One pass fills rows and _ids, so row i and id i name the same page. rowsFor() finds the id
    // for a restore cell by that index.
    QList<QList<QString>> rows;
    _ids.clear();
    for (int i = 0; i < pages.size(); ++i) {
        const Page& page = pages.at(i);
        _ids << page.id;
        // Five texts in the order of the table's headings. The sixth column, the action, gets its
        // cell in rowsFor().
        rows << QList<QString>{QString::number(i + 1), page.story ? page.story->title : QString(),
                               page.title, Helper::formatDate(page.created),
                               Helper::formatDate(page.updated)};
    }
    // The wait comes on top of the read and applies to each table page asked for, not just the
    // first.
    co_await Delays::wait(Delays::listLoadMs);
    co_return rows;
}

// The data source takes its user from _context, as the context parameter has been moved from by
// then. This works because the header declares _context before _restorePageDataSouce, and members
// are initialised in that order.
PageRestoreDialog::PageRestoreDialog(WritingBloc& writing, PageTreeBloc& tree,
                                     WritingContext context, QWidget* parent)
    : QWidget(parent), _writing(writing), _tree(tree), _context(std::move(context)),
      _restorePageDataSouce(writing, _context.currentUserId())
{
    setObjectName(QStringLiteral("pageRestoreDialog"));
    const UxLocalizations l10n;
    QPointer<PageRestoreDialog> self(this);
    // The table keeps this function and may call it at any time, so it passes on a QPointer.
    // rowsFor() is static and takes the pointer by value: its coroutine frame then has a copy of
    // its own and does not lean on the dialog or on this lambda.
    auto source = [self](int first, int count) { return rowsFor(self, first, count); };
    _table = new PagedDataTable({{QStringLiteral("#"), 0.4},
                                 {l10n.story(), 1},
                                 {l10n.title(), 1},
                                 {l10n.created(), 1},
                                 {l10n.deleted(), 1},
                                 {l10n.action(), 0.4}},
                                source, 10);
    auto* clear = new QPushButton(l10n.clear());
    clear->setObjectName(QStringLiteral("clearButton"));
    const ThemeTokens& t = CurrentTheme::tokens();
    clear->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                       " border-radius: 4px; padding: 4px 12px; font-size: 12px; }")
            .arg(PaintUtil::css(t.accent)));
    clear->setCursor(Qt::PointingHandCursor);
    connect(clear, &QPushButton::clicked, this, &PageRestoreDialog::clear);
    _table->setHeaderAction(clear);

    auto* box = new TableBox(this);
    auto* inner = new QVBoxLayout(box);
    // The one pixel margin keeps the table from covering the line that TableBox draws.
    inner->setContentsMargins(1, 1, 1, 1);
    inner->addWidget(_table);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(box);
    setMinimumSize(720, 480);
}

QWidget* PageRestoreDialog::make(WritingBloc& writing, PageTreeBloc& tree, WritingContext context)
{
    // Without a dialog host there is no window to measure, and the frame keeps its default size.
    QWidget* window = DialogHost::instance() ? DialogHost::instance()->window() : nullptr;
    StyledDialog::Frame frame;
    if (window) {
        frame.width = window->width();
        frame.height = window->height();
    }
    return new StyledDialog(UxLocalizations().restorePage(),
                            new PageRestoreDialog(writing, tree, std::move(context)), frame);
}

QCoro::Task<PagedDataTable::Rows> PageRestoreDialog::rowsFor(QPointer<PageRestoreDialog> self,
                                                             int first, int count)
{
    if (!self)
        co_return PagedDataTable::Rows{};
    const QList<QList<QString>> texts =
        co_await self->_restorePageDataSouce.pageTexts(first, count);
    // Asked again after the wait: the dialog may have been closed while the rows were read, and
    // the data source is a member of it.
    if (!self)
        co_return PagedDataTable::Rows{};
    const RestorePageDataSouce& rows = self->_restorePageDataSouce;
    PagedDataTable::Rows out;
    out.total = rows.total();
    const QString restore = UxLocalizations().restore();
    for (int i = 0; i < texts.size(); ++i) {
        PagedDataTable::Row row;
        for (const QString& text : texts.at(i))
            row << PagedDataTable::Cell{text, {}};
        // The cell carries its own copy of the page's id, since the data source's list is replaced
        // at the next read. A click after the dialog has gone does nothing.
        row << PagedDataTable::Cell{restore, [self, id = rows.ids().at(i)] {
                                        if (self)
                                            self->restore(id);
                                    }};
        out.rows << row;
    }
    co_return out;
}

void PageRestoreDialog::restore(const QString& pageId)
{
    fireAndForget(_restore(pageId), QStringLiteral("PageRestoreDialog.restore"));
}

// Takes the id by value because the coroutine outlives the call that started it, and a reference
// could dangle once it waits.
QCoro::Task<void> PageRestoreDialog::_restore(QString pageId)
{
    QPointer<PageRestoreDialog> self(this);
    const DataResponse<bool> done = co_await _writing.restorePage(pageId);
    if (!self)
        co_return;
    const UxLocalizations l10n;
    if (!done.success) {
        StyledToast::fail(refusalText(done.failure));
        // The bin changed under the table (a sync took the page away).
        _table->refresh();
        co_return;
    }
    StyledToast::success(l10n.restoreSuccess());
    _table->refresh();
    // A restored page belongs in the tree again, so the tree is refreshed too. After a refusal
    // just the table is.
    _tree.add(PageTreeRefresh{});
}

void PageRestoreDialog::clear()
{
    if (_restorePageDataSouce.total() <= 0)
        return;
    QPointer<PageRestoreDialog> self(this);
    // The pages the writer sees listed now; a pull may bin others before
    // she confirms, and those she has not seen stay.
    StyledDialog::show(new ConfirmDialog(
        UxLocalizations().confirmClear(), [self, ids = _restorePageDataSouce.binIds()] {
            if (self)
                fireAndForget(self->_clear(ids), QStringLiteral("PageRestoreDialog.clear"));
        }));
}

QCoro::Task<void> PageRestoreDialog::_clear(QStringList pageIds)
{
    QPointer<PageRestoreDialog> self(this);
    QCoro::Task<DataResponse<bool>> clearing =
        _writing.clearRestorePageList(_context.currentUserId(), std::move(pageIds));
    const DataResponse<bool> done = co_await std::move(clearing);
    if (!self)
        co_return;
    const UxLocalizations l10n;
    if (done.success)
        StyledToast::success(l10n.clearSuccess());
    else
        StyledToast::fail(l10n.clearFail());
    // Read again after a failure as well, so that the table shows what the bin really holds.
    _table->refresh();
}
