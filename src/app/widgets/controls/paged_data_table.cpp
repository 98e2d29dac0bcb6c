/*
 * Shows rows from an asynchronous source one page at a time. goToPage() stores the page and starts
 * load(), which puts up the indicator, awaits the source and passes the result to show(); that
 * rebuilds the rows and the foot and emits loaded. Loads can overlap, so _loads numbers them and
 * only the latest may touch the view. _cells holds the widgets of the page last shown, for
 * shownTexts() and buttonAt().
 */
#include "app/widgets/controls/paged_data_table.h"

#include "app/widgets/buttons/text_button.h"
#include "app/widgets/controls/loading_indicator.h"
#include "app/widgets/theme/current_theme.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QFrame* rule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // Without this the Window colour set below would not be painted.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, CurrentTheme::tokens().divider);
    line->setPalette(palette);
    return line;
}

QLabel* cellLabel(const QString& text, bool bold, QWidget* parent)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setBold(bold);
    label->setFont(font);
    // Ignoring the text's width lets the column stretch alone decide how wide the cell is.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setToolTip(text);
    label->setProperty("fullText", text);
    label->setText(text);
    return label;
}

void stretchColumns(QGridLayout* grid, const QList<PagedDataTable::Column>& columns)
{
    // Stretch factors are whole numbers, so ten times the factor keeps one decimal: 1.5 becomes 15
    // against 10 for a factor of 1. The header and each row are separate grids and line up because
    // they share these factors and the same side margins.
    for (int c = 0; c < columns.size(); ++c)
        grid->setColumnStretch(c, int(columns.at(c).widthFactor * 10));
}

// One line with an ellipsis once the column is laid out.
class ElidedLabel : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // The full text comes from the property because text() may already be cut; eliding that
        // again would never bring letters back when the column widens.
        const QString full = property("fullText").toString();
        setText(fontMetrics().elidedText(full, Qt::ElideRight, width()));
    }
};

} // namespace

PagedDataTable::PagedDataTable(QList<Column> columns, Source source, int rowsPerPage,
                               QWidget* parent)
    : QWidget(parent), _columns(std::move(columns)), _source(std::move(source)),
      _rowsPerPage(rowsPerPage)
{
    setObjectName(QStringLiteral("pagedDataTable"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* headerBox = new QWidget(this);
    _header = new QGridLayout(headerBox);
    _header->setContentsMargins(16, 8, 16, 8);
    for (int c = 0; c < _columns.size(); ++c)
        _header->addWidget(cellLabel(_columns.at(c).header, true, headerBox), 1, c);
    stretchColumns(_header, _columns);
    column->addWidget(headerBox);
    column->addWidget(rule(this));

    auto* bodyBox = new QWidget(this);
    _body = new QStackedLayout(bodyBox);
    _indicator = new LoadingIndicator(bodyBox);
    _empty = new EmptyDataPlaceHolder(bodyBox);
    _body->addWidget(_indicator);
    _body->addWidget(_empty);
    column->addWidget(bodyBox, 1);
    column->addWidget(rule(this));

    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(16, 4, 8, 4);
    foot->addStretch(1);
    _range = new QLabel(this);
    _range->setObjectName(QStringLiteral("tableRange"));
    foot->addWidget(_range);
    const ThemeTokens& t = CurrentTheme::tokens();
    _previous = new TextButton(QStringLiteral("‹"), t.text, this);
    _previous->setObjectName(QStringLiteral("previousPage"));
    _next = new TextButton(QStringLiteral("›"), t.text, this);
    _next->setObjectName(QStringLiteral("nextPage"));
    connect(_previous, &QPushButton::clicked, this, [this] { goToPage(_page - 1); });
    connect(_next, &QPushButton::clicked, this, [this] { goToPage(_page + 1); });
    foot->addWidget(_previous);
    foot->addWidget(_next);
    column->addLayout(foot);
    // The first load starts here, so the source must be ready to be called before the constructor
    // returns.
    goToPage(0);
}

void PagedDataTable::setHeaderAction(QWidget* action)
{
    action->setParent(_header->parentWidget());
    // The captions sit in row 1, which leaves row 0 free for an action that spans all columns.
    _header->addWidget(action, 0, 0, 1, int(_columns.size()), Qt::AlignRight);
}

void PagedDataTable::refresh()
{
    goToPage(_page);
}

void PagedDataTable::goToPage(int page)
{
    // Only the lower end is checked here; a page past the end is dealt with in load(), once the
    // total is known.
    _page = std::max(0, page);
    fireAndForget(load(_page), QStringLiteral("PagedDataTable.load"));
}

QCoro::Task<void> PagedDataTable::load(int page)
{
    // The table may be destroyed while the source is awaited, and this pointer then turns null.
    QPointer<PagedDataTable> self(this);
    const quint64 mine = ++_loads;
    _loading = true;
    _body->setCurrentWidget(_indicator);
    // Both buttons stay off until show() knows which neighbouring pages exist.
    _previous->setEnabled(false);
    _next->setEnabled(false);
    Rows rows;
    try {
        // Pages count from 0: page 2 with 10 rows a page asks for 10 rows from row 20.
        QCoro::Task<Rows> task = _source(page * _rowsPerPage, _rowsPerPage);
        rows = co_await std::move(task);
    } catch (...) {
        // A failure is logged and leaves `rows` empty with a total of 0, so the empty note and
        // "0–0 / 0" are shown.
        Logger::error(QStringLiteral("PagedDataTable: a page did not load"),
                      std::current_exception());
    }
    // The pointer is tested first because _loads is itself a member. A load that has been
    // overtaken leaves everything, _loading included, to the newer one.
    if (!self || mine != _loads)
        co_return;
    // The page shown may have emptied (its last rows restored): show the last one left.
    if (rows.rows.isEmpty() && page > 0 && rows.total > 0) {
        _total = rows.total;
        // With 10 rows a page, if page 2 is empty and 20 rows are left, (20 - 1) / 10 gives page
        // 1. The new load keeps _loading set, and loaded is emitted only when that one is shown.
        goToPage((rows.total - 1) / _rowsPerPage);
        co_return;
    }
    show(rows);
}

void PagedDataTable::show(const Rows& rows)
{
    _total = rows.total;
    // The list is cleared before its widgets go, so it never holds pointers to deleted cells.
    _cells.clear();
    if (_rowsBox) {
        _body->removeWidget(_rowsBox);
        // Deletion waits for the event loop: a cell's action may reload the table, and its button
        // must outlive the click being handled.
        _rowsBox->deleteLater();
        _rowsBox = nullptr;
    }
    if (rows.rows.isEmpty()) {
        _body->setCurrentWidget(_empty);
    } else {
        _rowsBox = new QWidget(_body->parentWidget());
        _rowsBox->setObjectName(QStringLiteral("tableRows"));
        auto* outer = new QVBoxLayout(_rowsBox);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        const ThemeTokens& t = CurrentTheme::tokens();
        for (int r = 0; r < rows.rows.size(); ++r) {
            if (r > 0)
                outer->addWidget(rule(_rowsBox));
            auto* line = new QWidget(_rowsBox);
            auto* grid = new QGridLayout(line);
            grid->setContentsMargins(16, 6, 16, 6);
            stretchColumns(grid, _columns);
            QList<QWidget*> cells;
            const Row& row = rows.rows.at(r);
            // Cells beyond the last column are dropped; a short row leaves its remaining columns
            // blank.
            for (int c = 0; c < row.size() && c < _columns.size(); ++c) {
                const Cell& cell = row.at(c);
                QWidget* widget = nullptr;
                if (cell.onPressed) {
                    auto* button = new TextButton(cell.text, t.accent, line);
                    // The action is copied into the connection because `rows` is gone by the time
                    // of a click.
                    connect(button, &QPushButton::clicked, this, [action = cell.onPressed] {
                        runGuarded("PagedDataTable.cell", action);
                    });
                    widget = button;
                    grid->addWidget(button, 0, c, Qt::AlignLeft);
                } else {
                    auto* label = new ElidedLabel(line);
                    QFont font = label->font();
                    font.setPixelSize(12);
                    label->setFont(font);
                    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                    label->setProperty("fullText", cell.text);
                    label->setToolTip(cell.text);
                    label->setText(cell.text);
                    widget = label;
                    grid->addWidget(label, 0, c);
                }
                cells << widget;
            }
            _cells << cells;
            outer->addWidget(line);
        }
        // Takes up the spare height, so a short page stays at the top.
        outer->addStretch(1);
        _body->addWidget(_rowsBox);
        _body->setCurrentWidget(_rowsBox);
    }
    // Page 2 of 25 rows, 10 a page, reads 21–25: the end of 30 is cut to the total, and since 25
    // is not below 25, next stays disabled.
    const int first = _total == 0 ? 0 : _page * _rowsPerPage + 1;
    const int last = std::min(_total, (_page + 1) * _rowsPerPage);
    _range->setText(QStringLiteral("%1–%2 / %3").arg(first).arg(last).arg(_total));
    _previous->setEnabled(_page > 0);
    _next->setEnabled(last < _total);
    // Cleared before the signal, so a slot sees isLoading() as false and may start another load.
    _loading = false;
    Q_EMIT loaded();
}

// While a load runs this still gives the page before it, since _cells changes only in show().
// Labels are read through their property because the visible text may be elided.
QList<QStringList> PagedDataTable::shownTexts() const
{
    QList<QStringList> out;
    for (const QList<QWidget*>& row : _cells) {
        QStringList texts;
        for (QWidget* cell : row) {
            if (auto* button = qobject_cast<QAbstractButton*>(cell))
                texts << button->text();
            else
                texts << cell->property("fullText").toString();
        }
        out << texts;
    }
    return out;
}

TextButton* PagedDataTable::buttonAt(int row, int column) const
{
    if (row < 0 || row >= _cells.size() || column < 0 || column >= _cells.at(row).size())
        return nullptr;
    // A plain label fails the cast and gives nullptr, just as a place outside the table does
    // above.
    return qobject_cast<TextButton*>(_cells.at(row).at(column));
}
