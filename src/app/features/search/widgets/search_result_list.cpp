/*
 * Shows the hits as a card of rows, with an optional note above them, and moves the focus among
 * them by keyboard. `setItems` rebuilds the rows, wires each one's click to the `_choose` callback
 * and installs the list as its event filter, so a row's arrow keys and focus changes reach the
 * list first. A row paints its own title: the query's matches come from `SearchHighlight`, become
 * formats, and are cut together with the title when it is too wide. The static card, margin and
 * note helpers also serve the empty result.
 */
#include "app/features/search/widgets/search_result_list.h"

#include "app/widgets/painting/shadow_painter.h"
#include "app/widgets/theme/current_theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <limits>

namespace {

// Used for each row's fixed height and again in `fullHeight`, so the two stay in step.
constexpr int kRowHeight = 44;
constexpr int kRadius = 6;
const QString kEllipsis = QStringLiteral("\u2026");

ShadowPainter::Shadow elevation()
{
    return {CurrentTheme::tokens().shadow, 8, 0, QPointF(0, 2)};
}

// A row is an entry of a list that can be pressed, named by its title.
class RowAccessible : public QAccessibleWidget {
  public:
    explicit RowAccessible(SearchResultRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<SearchResultRow*>(widget())->item().title;
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            static_cast<SearchResultRow*>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Qt passes a class name and the object. The strings must equal the classes' own names, so
// renaming a class means changing them here; null leaves the object to other factories.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("SearchResultRow"))
        return new RowAccessible(static_cast<SearchResultRow*>(object));
    if (className == QLatin1String("SearchResultList"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::List);
    return nullptr;
}

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

// A title to draw, with the formats of its marked parts.
struct TitleLine {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

QList<QTextLayout::FormatRange> markFormats(const QList<QPair<int, int>>& ranges, int limit)
{
    QTextCharFormat marked;
    marked.setForeground(CurrentTheme::tokens().accent);
    marked.setFontWeight(QFont::Bold);
    QList<QTextLayout::FormatRange> formats;
    // Ranges come in ascending order, so the first one past the limit ends the loop. With limit 5,
    // a match at 4 of length 3 is shortened to 1, and an ellipsis appended after the cut stays
    // unmarked.
    for (const auto& [start, length] : ranges) {
        if (start >= limit)
            break;
        formats.append({start, std::min(length, limit - start), marked});
    }
    return formats;
}

// Lays the title out on one unbounded line.
QTextLine layOut(QTextLayout& layout, const TitleLine& title)
{
    layout.setText(title.text);
    layout.setFormats(title.formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(std::numeric_limits<int>::max() / 4);
    layout.endLayout();
    // The line refers into `layout`, so a caller must keep the layout alive as long as it uses the
    // line.
    return line;
}

// The title that fits `width`: whole, or cut at a character with an ellipsis.
TitleLine fitted(const QString& title, const QString& query, const QFont& font, int width)
{
    const QList<QPair<int, int>> ranges = SearchHighlight::ranges(title, query);
    TitleLine whole{title, markFormats(ranges, int(title.size()))};
    QTextLayout layout(title, font);
    // Measured with the marks applied, since bold text is usually wider and a plain measure could
    // let the title run over.
    const QTextLine line = layOut(layout, whole);
    if (line.naturalTextWidth() <= width)
        return whole;
    const int room = std::max(0, width - QFontMetrics(font).horizontalAdvance(kEllipsis));
    // The index of the character that `room` falls on: if that is index 7, `left(7)` keeps the
    // seven characters before it, and the ellipsis takes the width set aside.
    const int cut = line.xToCursor(room, QTextLine::CursorOnCharacter);
    return TitleLine{title.left(cut) + kEllipsis, markFormats(ranges, cut)};
}

} // namespace

QList<QPair<int, int>> SearchHighlight::ranges(const QString& text, const QString& query)
{
    QList<QPair<int, int>> found;
    // An empty query would match at the same place over and over, as the loop moves on by the
    // query's length.
    if (query.isEmpty())
        return found;
    qsizetype at = text.indexOf(query, 0, Qt::CaseInsensitive);
    while (at >= 0) {
        found.append({int(at), int(query.size())});
        // Matches do not overlap: `aa` in `aaaa` gives {0, 2} and {2, 2}, in `aaa` only {0, 2}.
        at = text.indexOf(query, at + query.size(), Qt::CaseInsensitive);
    }
    return found;
}

SearchResultRow::SearchResultRow(const SearchResultItem& item, const QString& query, bool last,
                                 QWidget* parent)
    : QAbstractButton(parent), _item(item), _query(query), _last(last)
{
    installAccessibility();
    setObjectName(QStringLiteral("searchResultRow"));
    setText(item.title);
    setAccessibleName(item.title);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kRowHeight);
}

QSize SearchResultRow::sizeHint() const
{
    return {200, kRowHeight};
}

QStringList SearchResultRow::markedTexts() const
{
    QStringList texts;
    for (const auto& [start, length] : SearchHighlight::ranges(_item.title, _query))
        texts << _item.title.mid(start, length);
    return texts;
}

void SearchResultRow::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QPainter p(this);
    if (underMouse() || hasFocus())
        p.fillRect(rect(), QColor(128, 128, 128, 26));
    QFont font = this->font();
    font.setPixelSize(t.textSize);
    const QRect box = rect().adjusted(16, 0, -16, 0);
    // Fitted at each paint, so a new width or theme colour needs no more than a repaint.
    const TitleLine title = fitted(_item.title, _query, font, box.width());
    QTextLayout layout(title.text, font);
    const QTextLine line = layOut(layout, title);
    p.setPen(t.text);
    layout.draw(&p, QPointF(box.left(), box.top() + (box.height() - line.height()) / 2));
    if (!_last) {
        p.setPen(QColor(128, 128, 128, 51));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
}

void SearchResultRow::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SearchResultRow::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    // `paintEvent` tints the row while it has the focus, so both gaining and losing it need a
    // repaint.
    update();
}

void SearchResultRow::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

SearchResultList::SearchResultList(QWidget* parent)
    : QWidget(parent), _note(makeNote(this)), _scroll(new QScrollArea(this)), _content(new QWidget),
      _column(new QVBoxLayout(_content))
{
    installAccessibility();
    setObjectName(QStringLiteral("searchResultList"));
    const int m = shadowMargin();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(m, m, m, m);
    outer->setSpacing(0);
    outer->addWidget(_note);
    outer->addWidget(_scroll, 1);
    // The rows take what the note leaves: a scroll view's own least height
    // would squeeze the note under a single row.
    _scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    // The stretch stays last: `setItems` inserts row i at index i, ahead of it, so a few rows
    // stand at the top of a tall view instead of spreading out.
    _column->addStretch(1);
    _scroll->setWidget(_content);
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

int SearchResultList::shadowMargin()
{
    return ShadowPainter::margin(elevation());
}

void SearchResultList::paintCard(QPainter& painter, const QRect& rect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const int m = shadowMargin();
    const QRectF body = QRectF(rect).adjusted(m, m, -m, -m);
    ShadowPainter::paint(painter, body, kRadius, elevation());
    painter.setPen(Qt::NoPen);
    painter.setBrush(CurrentTheme::tokens().primary);
    painter.drawRoundedRect(body, kRadius, kRadius);
}

QLabel* SearchResultList::makeNote(QWidget* parent)
{
    auto* note = new QLabel(parent);
    note->setObjectName(QStringLiteral("searchOnlyOnAccountNote"));
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    note->setContentsMargins(16, 12, 16, 12);
    note->setForegroundRole(QPalette::WindowText);
    QFont font = note->font();
    font.setPixelSize(12);
    note->setFont(font);
    note->hide();
    return note;
}

void SearchResultList::setNote(const QString& text)
{
    _note->setText(text);
    _note->setAccessibleName(text);
    // A hidden label takes no room in the layout, so without a note the rows begin at the card's
    // top.
    _note->setVisible(!text.isEmpty());
}

QString SearchResultList::note() const
{
    // `isHidden` tells what `setNote` chose; `isVisible` would also be false while the whole list
    // is hidden.
    return _note->isHidden() ? QString() : _note->text();
}

void SearchResultList::setItems(const QList<SearchResultItem>& items, const QString& query)
{
    // The dialog passes the items again whenever it renders a loaded state, for example when the
    // bar reopens. Equal input keeps the rows, and with them the focus and the scroll position.
    if (items == _items && query == _query && _rows.size() == items.size())
        return;
    _items = items;
    _query = query;
    // Rows are rebuilt in one go without repainting in between.
    _content->setUpdatesEnabled(false);
    // Deletes the rows at once, so this must not be called from inside a row's own click or key
    // handling.
    qDeleteAll(_rows);
    _rows.clear();
    _rows.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto* row = new SearchResultRow(items.at(i), query, i + 1 == items.size(), _content);
        row->installEventFilter(this);
        connect(row, &QAbstractButton::clicked, this, [this, item = items.at(i)] {
            if (_choose)
                _choose(item);
        });
        _column->insertWidget(int(i), row);
        _rows.append(row);
    }
    // Later rows follow in the focus order in the order they are listed.
    for (qsizetype i = 1; i < _rows.size(); ++i)
        setTabOrder(_rows.at(i - 1), _rows.at(i));
    _scroll->verticalScrollBar()->setValue(0);
    _content->setUpdatesEnabled(true);
}

int SearchResultList::fullHeight(int width) const
{
    const int m = shadowMargin();
    // The note wraps within the card, so its height is asked for at the width less both margins.
    // Three rows and a note 40 high give 3 * 44 + 40 = 172, plus the margins.
    const int note = _note->isHidden() ? 0 : _note->heightForWidth(width - 2 * m);
    return int(_rows.size()) * kRowHeight + note + 2 * m;
}

void SearchResultList::focusFirst()
{
    if (!_rows.isEmpty())
        _rows.first()->setFocus(Qt::TabFocusReason);
}

bool SearchResultList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Scrolls a row into view when the focus reaches it by key; the false below lets the row
        // handle the event too.
        if (auto* row = qobject_cast<SearchResultRow*>(watched))
            _scroll->ensureWidgetVisible(row, 0, 0);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The cast gives null for anything but a row, and null is not in `_rows`, so the index is -1.
    const qsizetype index = _rows.indexOf(qobject_cast<SearchResultRow*>(watched));
    if (index < 0 || key->modifiers() != Qt::NoModifier)
        return false;
    // Up and Down are consumed even at the ends, which keeps the button's own arrow handling out
    // of play. Down on the last row stays there; Up on the first calls `_leaveTop`, which the
    // dialog sets to focus the field.
    if (key->key() == Qt::Key_Down) {
        if (index + 1 < _rows.size())
            _rows.at(index + 1)->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (key->key() == Qt::Key_Up) {
        if (index > 0)
            _rows.at(index - 1)->setFocus(Qt::BacktabFocusReason);
        else if (_leaveTop)
            _leaveTop();
        return true;
    }
    return false;
}

void SearchResultList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintCard(p, rect());
}
