/*
 * Shows the keyboard shortcuts as a grid of key bubbles and descriptions. actions() supplies the
 * list, _build() creates the cells from it once, and _translate() later refills the descriptions
 * by position, so the list must keep its length and order from call to call. Colours are read from
 * the current theme during painting. showKeymapDialog() puts a two-column sheet on the dialog
 * host.
 */
#include "app/features/editor/keymap_dialog.h"

#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/dialog_title.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kTextSize = 12;
constexpr int kRowHeight = 36 + kTextSize;
constexpr int kColumnSpacing = 6;
constexpr int kPadding = 16;
constexpr int kRadius = 12;
constexpr qreal kShare = 0.7; // of the window's width and height
constexpr int kDescriptionBefore = 6;
constexpr int kDescriptionAfter = 128;

// Sets the size in pixels to match the pixel-based row height and padding; the family and other
// traits of the base font stay.
QFont sheetFont(const QFont& base)
{
    QFont f = base;
    f.setPixelSize(kTextSize);
    f.setWeight(QFont::Medium);
    return f;
}

// The line colour of the sheet: the label text of the theme.
QColor lineColor()
{
    return CurrentTheme::tokens().text;
}

QColor fillColor()
{
    return CurrentTheme::tokens().primary;
}

// A key or its modifiers in a small rounded box. The inverted form is filled
// with the line colour and writes in the fill colour. A label, so a screen
// reader reads the keys.
class KeyBubble : public QLabel {
  public:
    KeyBubble(const QString& text, bool inverted, QWidget* parent)
        : QLabel(text, parent), _inverted(inverted)
    {
        // The two forms have separate object names, so they can be told apart from outside the
        // class.
        setObjectName(inverted ? QStringLiteral("keyBubbleInverted") : QStringLiteral("keyBubble"));
        setFont(sheetFont(font()));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    bool isInverted() const { return _inverted; }

    QSize sizeHint() const override
    {
        // Measured with the same font that paintEvent() draws with: text 20 wide and 15 high gives
        // 20 + 10 + 2 = 32 by 15 + 4 + 2 = 21.
        const QFontMetrics metrics(font());
        // 5 of padding left and right, 2 above and below, and the 1-wide border.
        return {metrics.horizontalAdvance(text()) + 2 * 5 + 2, metrics.height() + 2 * 2 + 2};
    }
    // Equal to the size hint, so a narrow grid takes its width from the descriptions and never
    // cuts the keys.
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor line = lineColor();
        const QColor fill = fillColor();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(line, 1));
        p.setBrush(_inverted ? line : fill);
        // The pen is centred on the outline, so half a pixel of inset keeps the 1-wide border
        // inside the widget: a width of 30 is drawn from 0.5 to 29.5.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.setPen(_inverted ? fill : line);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

  private:
    bool _inverted;
};

// What an action does, cut with an ellipsis when the column is too narrow; the
// whole text stays the label's, for a screen reader.
class DescriptionLabel : public QLabel {
  public:
    DescriptionLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setObjectName(QStringLiteral("keyDescription"));
        setFont(sheetFont(font()));
        // contentsRect() leaves these margins out when painting, while sizeHint() has to add them
        // by hand; both must use the same constants.
        setContentsMargins(kDescriptionBefore, 0, kDescriptionAfter, 0);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Text 100 wide asks for 6 + 100 + 128 = 234, so the wide right margin also sets the pairs
        // of keys and descriptions apart.
        return {kDescriptionBefore + metrics.horizontalAdvance(text()) + kDescriptionAfter,
                metrics.height()};
    }
    QSize minimumSizeHint() const override
    {
        // Asks for no more than the left margin and an ellipsis, which lets the grid shrink this
        // column far below its full text.
        const QFontMetrics metrics(font());
        return {kDescriptionBefore + metrics.horizontalAdvance(QStringLiteral("…")),
                metrics.height()};
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(lineColor());
        const QRect area = contentsRect();
        // Cut to what the margins leave: a label 300 wide has 300 - 6 - 128 = 166 for its text.
        const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, area.width());
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
};

} // namespace

// The flags come in the order alt, control, shift, and each one set adds its modifier: false,
// true, true with Key_Z makes Control+Shift+Z.
KeyAction::KeyAction(Qt::Key key, QString description, bool alt, bool control, bool shift)
    : activator(QKeyCombination((alt ? Qt::AltModifier : Qt::NoModifier) |
                                    (control ? Qt::ControlModifier : Qt::NoModifier) |
                                    (shift ? Qt::ShiftModifier : Qt::NoModifier),
                                key)),
      description(std::move(description))
{
}

QString KeyAction::label() const
{
    return labelOf(activator.key());
}

QString KeyAction::modifiers() const
{
    return modifiersOf(activator.keyboardModifiers());
}

QString KeyAction::labelOf(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Right:
        return QStringLiteral("→");
    case Qt::Key_Left:
        return QStringLiteral("←");
    case Qt::Key_Up:
        return QStringLiteral("↑");
    case Qt::Key_Down:
        return QStringLiteral("↓");
    case Qt::Key_Delete:
        return QStringLiteral("⌫");
    case Qt::Key_Escape:
        // Qt's own name is the short "Esc".
        return QStringLiteral("Escape");
    default:
        // The portable form does not depend on the system or its language: Key_L gives "L" and
        // Key_F1 gives "F1".
        return QKeySequence(key).toString(QKeySequence::PortableText);
    }
}

QString KeyAction::modifiersOf(Qt::KeyboardModifiers modifiers)
{
    QString text;
#ifdef Q_OS_MACOS
    // Qt's Control is the Command key on a Mac, and its Meta the Control key:
    // the sheet names the keys the writer presses for the bindings.
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("⌘");
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("⇧");
    if (modifiers & Qt::MetaModifier)
        text += QStringLiteral("⌃");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("⌥");
    // The symbols stand side by side without a separator, so Control with Alt gives "⌘⌥".
    return text;
#else
    // Each named modifier ends in a space that serves as a separator for now; the Shift symbol has
    // none and joins what follows, as in "⇧Ctrl".
    if (modifiers & Qt::MetaModifier)
        text += QStringLiteral("Meta ");
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("⇧");
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("Ctrl ");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("Alt ");
    // The last space must go before the replacement, or a plus would be left at the end: "Ctrl Alt
    // " becomes "Ctrl Alt" and then "Ctrl+Alt".
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text.replace(QLatin1Char(' '), QLatin1Char('+'));
#endif
}

QList<KeyAction> KeymapDialog::actions()
{
    const UxLocalizations l10n;
    // After the key and its text come alt, control and shift; those left out are false, so Escape
    // has no modifiers.
    QList<KeyAction> list{
        {Qt::Key_L, l10n.toggleTheme(), true, true},
        {Qt::Key_H, l10n.toggleSideMenu(), true, true},
        {Qt::Key_F, l10n.search(), true, true},
        {Qt::Key_O, l10n.recentOpen(), true, true},
        {Qt::Key_I, l10n.insertImage(), true, true},
        {Qt::Key_K, l10n.setting(), true, true},
        {Qt::Key_N, l10n.addItem(l10n.page()), true, true},
        {Qt::Key_E, l10n.export_(), true, true},
        {Qt::Key_Z, l10n.zenMode(), true, true},
        {Qt::Key_P, l10n.preview(), true, true},
        {Qt::Key_S, l10n.soundEffect(), true, true},
        // The editor's own history, which a writer looks for first.
        {Qt::Key_Z, l10n.undo(), false, true},
        {Qt::Key_Z, l10n.redo(), false, true, true},
        {Qt::Key_Escape, l10n.closeDialog()},
    };
#ifdef Q_OS_WIN
    list.append({Qt::Key_F11, l10n.maximize()});
#endif
    // Appended last, after the Windows-only entry, so it closes the list on every system.
    list.append({Qt::Key_F1, l10n.keyboadShortcuts()});
    return list;
}

// At least one column, because _build() divides by this number.
KeymapDialog::KeymapDialog(int columns, QWidget* parent)
    : QWidget(parent), _columns(std::max(1, columns)), _heading(new DialogTitle(QString(), this)),
      _close(new HoverIconButton(Icons::Glyph::close, this))
{
    setObjectName(QStringLiteral("keymapDialog"));
    _heading->setObjectName(QStringLiteral("keymapHeading"));
    _close->setObjectName(QStringLiteral("keymapClose"));
    _close->setOnTap([this] { StyledDialog::dismissOwn(this); });
    // The labels must exist before _translate() can fill them; the heading is created empty and
    // gets its text there too.
    _build();
    _translate();
    // No colour is stored in the widgets, so a repaint is enough to follow a new theme.
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, [this] {
        update();
        // The search is recursive, which matters because the cells are children of the table, not
        // of the dialog.
        for (QWidget* child : findChildren<QLabel*>())
            child->update();
    });
}

void KeymapDialog::_build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->addWidget(_heading, 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(_close);
    column->addLayout(top);

    auto* table = new QWidget(this);
    table->setObjectName(QStringLiteral("keymapTable"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kColumnSpacing);
    grid->setVerticalSpacing(0);

    const QList<KeyAction> all = actions();
    // Rounds up: 15 actions in 2 columns make (15 + 1) / 2 = 8 rows with one action in the last,
    // while the 16 on Windows fill 8 rows and leave none short.
    const qsizetype rows = (all.size() + _columns - 1) / _columns;
    const bool odd = all.size() % _columns != 0;
    for (qsizetype r = 0; r < rows; ++r) {
        // The bubbles are lower than this, so the minimum alone spaces the rows; the grid adds no
        // vertical gap.
        grid->setRowMinimumHeight(int(r), kRowHeight);
        QList<QLabel*> row;
        // The last, short row swaps the bubbles' fill, which sets it apart.
        const bool lastShort = odd && r == rows - 1;
        for (int c = 0; c < _columns; ++c) {
            const qsizetype index = r * _columns + c;
            if (index >= all.size()) {
                // Unused places still add three entries, so every row of _cells has the same
                // length and an action's cells start at c * 3.
                row << nullptr << nullptr << nullptr;
                continue;
            }
            const KeyAction& action = all[index];
            // Each action takes three grid columns: the second one in a row uses columns 3, 4 and
            // 5.
            const int first = c * 3;
            QLabel* modifiers = nullptr;
            // A key without modifiers leaves its grid cell empty and a nullptr in the row, and
            // still lines up with the keys above it.
            if (const QString text = action.modifiers(); !text.isEmpty()) {
                modifiers = new KeyBubble(text, !lastShort, table);
                // Aligned right, with the key aligned left, so the two bubbles meet across the
                // column gap whatever their widths.
                grid->addWidget(modifiers, int(r), first, Qt::AlignRight | Qt::AlignVCenter);
            }
            auto* key = new KeyBubble(action.label(), lastShort, table);
            grid->addWidget(key, int(r), first + 1, Qt::AlignLeft | Qt::AlignVCenter);
            auto* description = new DescriptionLabel(action.description, table);
            grid->addWidget(description, int(r), first + 2, Qt::AlignVCenter);
            grid->setColumnStretch(first + 2, 1);
            // Filled row by row, so position i here is action i of the list; _translate() relies
            // on that.
            _descriptions << description;
            row << modifiers << key << description;
        }
        _cells << row;
    }
    // Together with the stretch below the table, this centres it in the height left under the
    // heading.
    column->addStretch(1);
    column->addWidget(table, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void KeymapDialog::_translate()
{
    const UxLocalizations l10n;
    setAccessibleName(l10n.keyboadShortcuts());
    setWindowTitle(l10n.keyboadShortcuts());
    _heading->setTitle(l10n.keyboadShortcuts());
    _close->setTip(l10n.close());
    // Asks for the list again to get its texts in the new language; the bubbles are left alone,
    // since their text does not come from the translations.
    const QList<KeyAction> all = actions();
    for (qsizetype i = 0; i < _descriptions.size() && i < all.size(); ++i)
        _descriptions[i]->setText(all[i].description);
}

QSize KeymapDialog::sizeHint() const
{
    // A share of the window it is shown in.
    const QSize whole = parentWidget() ? parentWidget()->size() : QSize(1000, 700);
    // A parent of 1200x800 gives 840x560; fractions are cut off.
    return {int(whole.width() * kShare), int(whole.height() * kShare)};
}

void KeymapDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _translate();
    QWidget::changeEvent(event);
}

void KeymapDialog::paintEvent(QPaintEvent*)
{
    PaintUtil::paintSurface(*this, fillColor(), kRadius);
}

DialogLayer* showKeymapDialog()
{
    // Checked before the sheet is created, so no widget is left without a layer to hold it.
    if (!DialogHost::instance())
        return nullptr;
    return StyledDialog::show(new KeymapDialog(2));
}
