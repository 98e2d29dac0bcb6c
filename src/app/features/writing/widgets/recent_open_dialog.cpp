/*
 * Shows the current user's recent pages as a column of rows that mouse and keyboard can both work.
 * The constructor stacks a shimmer and an empty placeholder and starts _load, which fetches the
 * pages, waits the list delay and calls _show to raise either the placeholder or a newly built
 * list. Activating a row leads to open, which hands the page id to the tree bloc and the writing
 * bloc and then dismisses the dialog. The load is a coroutine that can outlive the widget, so it
 * checks a guarded pointer before it touches members again.
 */
#include "app/features/writing/widgets/recent_open_dialog.h"

#include "app/core/timing/delays.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/controls/loading_indicator.h"
#include "app/widgets/controls/styled_shimmer.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/theme/current_theme.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/helper.h"
#include "core/utils/logger.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// One page of the list: its title, and its update time at the end in grey.
class RecentRow : public QAbstractButton {
  public:
    RecentRow(const Page& page, bool last, QWidget* parent)
        : QAbstractButton(parent), _page(page), _last(last)
    {
        setObjectName(QStringLiteral("recentRow"));
        // paintEvent draws the title itself; the button's text is what assistive tools read as the
        // row's name.
        setText(page.title);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(44);
    }

  protected:
    // Enter opens the row the keyboard is on, as Space does; the arrows move
    // between the rows.
    void keyPressEvent(QKeyEvent* event) override
    {
        // Enter on the number pad arrives with KeypadModifier set. Left in, it would fail the
        // comparison with NoModifier and the key would not open the row.
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::NoModifier) {
            switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                click();
                return;
            case Qt::Key_Up:
            case Qt::Key_Down:
                // True moves forward along the tab order and false back, so Down goes to the next
                // row and Up to the previous one. The request passes up through the scroll area,
                // which scrolls the newly focused row into sight.
                focusNextPrevChild(event->key() == Qt::Key_Down);
                return;
            default:
                break;
            }
        }
        QAbstractButton::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QAbstractButton::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QAbstractButton::focusOutEvent(event);
        update();
    }

    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = CurrentTheme::tokens();
        QPainter p(this);
        // Both states are read while painting, which is why the hover attribute is set and the
        // focus handlers call update.
        if (underMouse() || hasFocus())
            p.fillRect(rect(), QColor(128, 128, 128, 26));
        if (hasFocus()) {
            // The row the keyboard is on: a bar of the accent at its start.
            p.fillRect(QRect(0, 4, 3, height() - 8), t.accent);
        }
        QFont font = this->font();
        font.setPixelSize(14);
        p.setFont(font);
        const QString date = Helper::formatDate(_page.updated);
        const int dateWidth = p.fontMetrics().horizontalAdvance(date);
        const QRect dateBox(width() - 16 - dateWidth, 0, dateWidth, height());
        p.setPen(QColor(128, 128, 128));
        p.drawText(dateBox, Qt::AlignVCenter, date);
        p.setPen(t.text);
        // The date is measured first and the title gets what is left. In a row 500 wide with a
        // date of 70, the date starts at 414 and the title spans 16 to 398, a gap of 16 before the
        // date. In a very narrow row the width stops at 0 instead of going negative.
        const QRect titleBox(16, 0, std::max(0, dateBox.left() - 32), height());
        p.drawText(titleBox, Qt::AlignVCenter,
                   p.fontMetrics().elidedText(_page.title, Qt::ElideRight, titleBox.width()));
        if (!_last) {
            p.setPen(QColor(128, 128, 128, 51));
            p.drawLine(0, height() - 1, width(), height() - 1);
        }
    }

  private:
    Page _page;
    bool _last;
};

// The list's card: the primary colour at 80 % inside a faint grey line.
class ListCard : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = CurrentTheme::tokens().primary;
        fill.setAlphaF(0.8);
        p.setPen(QPen(QColor(128, 128, 128, 51), 1));
        p.setBrush(fill);
        // A pen one pixel wide is centred on its path, so the half-pixel inset puts the line
        // wholly on the outermost pixels; without it half the line would be cut off at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
};

} // namespace

RecentOpenDialog::RecentOpenDialog(WritingBloc& writing, PageTreeBloc& tree, WritingContext context,
                                   QWidget* parent)
    : QWidget(parent), _writing(writing), _tree(tree), _context(std::move(context))
{
    setObjectName(QStringLiteral("recentOpenDialog"));
    _stack = new QStackedLayout(this);
    _shimmer = new ListShimmer(500, 16, 10, this);
    _shimmer->setObjectName(QStringLiteral("recentShimmer"));
    _empty = new EmptyDataPlaceHolder(this);
    // The first widget added to the stack becomes the current one, so the shimmer shows until
    // _show picks another.
    _stack->addWidget(_shimmer);
    _stack->addWidget(_empty);
    setMinimumWidth(500);
    // Started last: the coroutine runs at once up to its first suspension, and its end needs the
    // stack and the placeholder made above.
    fireAndForget(_load(), QStringLiteral("RecentOpenDialog.load"));
}

QWidget* RecentOpenDialog::make(WritingBloc& writing, PageTreeBloc& tree, WritingContext context)
{
    return new StyledDialog(UxLocalizations().recentOpen(),
                            new RecentOpenDialog(writing, tree, std::move(context)));
}

QCoro::Task<void> RecentOpenDialog::_load()
{
    QPointer<RecentOpenDialog> self(this);
    QList<Page> pages;
    try {
        const DataResponse<QList<Page>> found =
            co_await _writing.getRecentPageList(_context.currentUserId());
        // A refused answer, an answer without data and an exception all leave the list empty, so
        // each of them ends at the same placeholder as having no pages.
        if (found.success && found.data)
            pages = *found.data;
    } catch (...) {
        Logger::error(QStringLiteral("RecentOpenDialog: the recent pages did not load"),
                      std::current_exception());
    }
    co_await Delays::wait(Delays::listLoadMs);
    // The dialog may have been closed during either wait. Up to here the result lives in the
    // coroutine's own local, so nothing of a destroyed widget is touched.
    if (!self)
        co_return;
    _pages = pages;
    _loading = false;
    _show();
}

void RecentOpenDialog::_show()
{
    if (_pages.isEmpty()) {
        _stack->setCurrentWidget(_empty);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* card = new ListCard;
    auto* column = new QVBoxLayout(card);
    // One pixel on each side keeps the rows off the card's line, which their hover tint would
    // otherwise paint over.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    QWidget* first = nullptr;
    for (int i = 0; i < _pages.size(); ++i) {
        const Page page = _pages.at(i);
        auto* row = new RecentRow(page, i + 1 == _pages.size(), card);
        // The page is captured by value, so the click does not depend on the loop variable or on
        // the stored list.
        connect(row, &QAbstractButton::clicked, this, [this, page] { open(page); });
        column->addWidget(row);
        if (!first)
            first = row;
    }
    auto* holder = new QWidget;
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(card);
    // The resizable scroll area stretches the holder to the viewport; the stretch takes the spare
    // height, so a short list stays at the top.
    outer->addStretch(1);
    scroll->setWidget(holder);
    _list = scroll;
    _stack->addWidget(scroll);
    _stack->setCurrentWidget(scroll);
    // The keyboard starts on the latest page: Enter opens it.
    if (first)
        first->setFocus(Qt::OtherFocusReason);
}

void RecentOpenDialog::open(const Page& page)
{
    // Both blocs get the id before the dismissal, so nothing here uses the dialog or the page
    // reference after it.
    _tree.add(PageTreeFetched{.pageId = page.id});
    _writing.add(PageFetched{.pageId = page.id});
    StyledDialog::dismissOwn(this);
}
