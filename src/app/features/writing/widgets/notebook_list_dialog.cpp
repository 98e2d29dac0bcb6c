/*
 * Paints the notebook cards and fills the dialog that lists them. NotebookListDialog keeps two
 * pages in one stack, a shimmer placeholder and a scroll area with the grid, and swaps them as a
 * load starts and ends. reload() and the sync signal both go through _init(), which reads the
 * notebooks and hands them to _buildList(); the counter _loads lets only the newest load build the
 * grid. A click on a card ends in _create() or _open(), and _open() sends events to the two blocs
 * before it closes the dialog.
 */
#include "app/features/writing/widgets/notebook_list_dialog.h"

#include "app/core/global/global.h"
#include "app/core/timing/delays.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/widgets/writing_item_dialogs.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/controls/flow_layout.h"
#include "app/widgets/controls/styled_shimmer.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/dialog/styled_toast.h"
#include "app/widgets/painting/icons.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// NotebookCard::sizeHint() repeats 180 by 200 as plain numbers, so change both places together.
constexpr int cardWidth = 180;
constexpr int cardHeight = 200;
constexpr int gap = 16;

QWidget* gridOf(QWidget* parent)
{
    auto* grid = new QWidget(parent);
    // FlowLayout gets the widget as its parent, and grid->layout() below relies on that having
    // installed it.
    new FlowLayout(grid, gap);
    grid->layout()->setContentsMargins(0, 0, 0, 0);
    return grid;
}

} // namespace

NotebookCard::NotebookCard(const Notebook& notebook, QWidget* parent)
    : QAbstractButton(parent), _notebook(notebook)
{
    setObjectName(isCreateCard() ? QStringLiteral("createNotebookCard")
                                 : QStringLiteral("notebookCard"));
    setFixedSize(cardWidth, cardHeight);
    setCursor(Qt::PointingHandCursor);
    // paintEvent() draws this text as the title. The create card is tested first because its own
    // title is empty too and would otherwise read as the default notebook.
    setText(isCreateCard()             ? UxLocalizations().addItem(UxLocalizations().notebook())
            : notebook.title.isEmpty() ? UxLocalizations().defaultNotebook()
                                       : notebook.title);
}

void NotebookCard::enterEvent(QEnterEvent* event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NotebookCard::leaveEvent(QEvent* event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NotebookCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    if (isCreateCard()) {
        p.fillPath(shape, QColor(0xDA, 0xE5, 0xE1));
        // Pressed wins over hovered: the dark tint has alpha 51 of 255, which is 0.2, and the
        // white one 64, about 0.25.
        if (_hovered || isDown())
            p.fillPath(shape, isDown() ? QColor(0x6E, 0x79, 0x76, 51) : QColor(255, 255, 255, 64));
        const int size = 22;
        p.drawPixmap((width() - size) / 2, (height() - size) / 2,
                     Icons::pixmap(Icons::Glyph::plus, Qt::white, size, devicePixelRatioF()));
        return;
    }
    const QColor color = Global::styleColor(_notebook.style.value_or(QStringLiteral("mint")));
    p.fillPath(shape, color);
    if (_hovered || isDown()) {
        QColor tint = isDown() ? color.darker(115) : color.lighter(110);
        // The tint is the card's own colour made darker or lighter, laid over it at a fifth of
        // full strength, so the change stays slight on any style colour.
        tint.setAlphaF(0.2);
        p.fillPath(shape, tint);
    }
    QFont emojiFont = font();
    emojiFont.setPixelSize(22);
    p.setFont(emojiFont);
    const QString emoji = _notebook.emojiIcon.value_or(QString());
    p.drawText(QRect(8, 8, 40, 32), Qt::AlignLeft | Qt::AlignTop,
               emoji.isEmpty() ? QStringLiteral("📓") : emoji);

    QFont titleFont = font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    p.setFont(titleFont);
    // Two lines at most, broken between words, the second cut with an ellipsis.
    const QFontMetrics metrics(titleFont);
    // 16 pixels stay free on either side: 180 - 32 leaves 148 for a line.
    const int lineWidth = width() - 32;
    QString first = text();
    QString second;
    if (metrics.horizontalAdvance(first) > lineWidth) {
        int cut = first.size();
        while (cut > 1 && metrics.horizontalAdvance(first.left(cut)) > lineWidth)
            --cut;
        // Searching back from cut itself also finds a space right behind the text that fits. For
        // "Summer travel notes" with room for 13 characters, the space at index 13 keeps "Summer
        // travel" whole and "notes" goes below. With no space, or only a leading one, the word is
        // split at cut.
        const int space = first.lastIndexOf(QLatin1Char(' '), cut);
        if (space > 0)
            cut = space;
        second = metrics.elidedText(first.mid(cut).trimmed(), Qt::ElideRight, lineWidth);
        first = first.left(cut);
    }
    const QString shown = second.isEmpty() ? first : first + QLatin1Char('\n') + second;
    const QRect box(16, 0, lineWidth, height() - 32);
    // The shadow is drawn first, one pixel to the right and down, so that the white title lies on
    // top of it.
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(box.translated(1, 1), Qt::AlignHCenter | Qt::AlignBottom, shown);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, shown);
}

NotebookListDialog::NotebookListDialog(PageTreeBloc& tree, WritingBloc& writing,
                                       WritingContext context, QWidget* parent)
    : QWidget(parent), _tree(tree), _writing(writing), _context(std::move(context))
{
    setObjectName(QStringLiteral("notebookListDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    auto* body = new QWidget(this);
    _stack = new QStackedLayout(body);
    _shimmer = gridOf(body);
    _shimmer->setObjectName(QStringLiteral("notebookShimmer"));
    for (int i = 0; i < 4; ++i)
        _shimmer->layout()->addWidget(new StyledShimmer(cardWidth, cardHeight, 4, _shimmer));
    // _buildList() reaches the scroll area as widget 1 of the stack, so the shimmer has to be
    // added before it.
    _stack->addWidget(_shimmer);
    auto* scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _stack->addWidget(scroll);
    column->addWidget(body);
    // Room for three cards in a row and two rows: 3 * 180 + 2 * 16 + 32 = 604 wide, 2 * 200 + 16 +
    // 16 = 432 high.
    setMinimumSize(3 * cardWidth + 2 * gap + 32, cardHeight * 2 + gap + 16);
    // A sync that brought, renamed or removed notebooks shows here too.
    connect(&_tree, &PageTreeBloc::itemsSynced, this, [this](const SyncAppliedPages& applied) {
        if (!applied.notebookIds.isEmpty() && !_loading)
            fireAndForget(_init(true), QStringLiteral("NotebookListDialog.followSync"));
    });
    reload();
}

QWidget* NotebookListDialog::make(PageTreeBloc& tree, WritingBloc& writing, WritingContext context)
{
    auto* list = new NotebookListDialog(tree, writing, std::move(context));
    return new StyledDialog(
        UxLocalizations().notebooks(), list,
        StyledDialog::Frame{.padding = {0, 16, 0, 0}, .width = 640, .height = 520});
}

QList<NotebookCard*> NotebookListDialog::cards() const
{
    // The old grid stays in the scroll area during a reload, so a set _grid alone does not mean
    // that its cards are on show.
    if (!_grid || _loading)
        return {};
    QList<NotebookCard*> out;
    for (int i = 0; i < _grid->layout()->count(); ++i)
        if (auto* card = qobject_cast<NotebookCard*>(_grid->layout()->itemAt(i)->widget()))
            out << card;
    return out;
}

void NotebookListDialog::reload()
{
    _loading = true;
    _stack->setCurrentWidget(_shimmer);
    fireAndForget(_init(), QStringLiteral("NotebookListDialog.load"));
}

QCoro::Task<void> NotebookListDialog::_init(bool quiet)
{
    QPointer<NotebookListDialog> self(this);
    // Taken before the first wait. When loads 3 and 4 overlap, load 3 finds _loads at 4 when it
    // resumes and leaves the grid to load 4.
    const quint64 load = ++_loads;
    QList<Notebook> notebooks;
    try {
        const DataResponse<QList<Notebook>> found =
            co_await _tree.getNotebookList(_context.currentUserId());
        if (found.success && found.data)
            notebooks = *found.data;
    } catch (...) {
        // Shown as a list without notebooks: the writer can still create one.
        Logger::error(QStringLiteral("NotebookListDialog: the notebooks did not load"),
                      std::current_exception());
    }
    if (!quiet)
        co_await Delays::wait(Delays::notebookListLoadMs);
    // self is tested first, because the dialog may have closed during the waits and its members
    // gone with it.
    if (!self || load != _loads || (quiet && notebooks == _shown))
        co_return;
    _buildList(notebooks);
}

void NotebookListDialog::_buildList(const QList<Notebook>& notebooks)
{
    auto* scroll = static_cast<QScrollArea*>(_stack->widget(1));
    _grid = gridOf(scroll);
    _grid->setObjectName(QStringLiteral("notebookGrid"));
    Notebook create;
    create.id = QStringLiteral("create");
    Notebook defaultNotebook;
    // The create card comes first, then a Notebook with nothing set, which is shown as the default
    // notebook; the loaded ones follow in the order received.
    QList<Notebook> items{create, defaultNotebook};
    items += notebooks;
    for (const Notebook& notebook : std::as_const(items)) {
        auto* card = new NotebookCard(notebook, _grid);
        // The lambda holds its own copy of the notebook, because items ends with this function
        // while the card can be clicked much later.
        connect(card, &QAbstractButton::clicked, this, [this, notebook] {
            if (notebook.id == QLatin1String("create"))
                _create();
            else
                _open(notebook);
        });
        _grid->layout()->addWidget(card);
    }
    scroll->setWidget(_grid); // deletes the grid shown before
    // Kept for the next quiet load, which compares its result with this and leaves the grid alone
    // when they are equal.
    _shown = notebooks;
    _loading = false;
    _stack->setCurrentIndex(1);
}

void NotebookListDialog::_open(const Notebook& notebook)
{
    _tree.add(PageTreeFetched{.notebookId = notebook.id, .userId = _context.currentUserId()});
    _writing.add(WritingItemEmpty{});
    // Closing comes last, once the members are no longer needed.
    StyledDialog::dismissOwn(this);
}

void NotebookListDialog::_create()
{
    // The list may be gone by the time the create dialog saves, so the callback holds a QPointer
    // and not this.
    QPointer<NotebookListDialog> self(this);
    StyledDialog::show(
        new NotebookDialog(_tree, _context.currentUserId(), std::nullopt, [self](const Notebook&) {
            if (!self)
                return;
            self->reload();
            StyledToast::success(UxLocalizations().addSuccess());
        }));
}
