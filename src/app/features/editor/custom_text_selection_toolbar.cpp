/*
 * Floats a small row of edit buttons inside a text field, next to its selection. showAt() stores
 * two anchor points, then _refresh() decides which buttons apply to the selection, the clipboard
 * and the read-only state, and _place() sizes and positions what is left. A click runs the
 * button's action and hides the bar, except for select-all, which refreshes it instead. The extra
 * buttons and _items share their indexes, which retranslate() relies on.
 */
#include "app/features/editor/custom_text_selection_toolbar.h"

#include "app/l10n/ux_localizations.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolButton>

namespace {

// Qt's label of a text field's context-menu entry in the current language,
// without its mnemonic ("剪切(&T)", "Cu&t").
QString qtLabel(const char* source)
{
    // The source string must match Qt's own, ampersand included, or no translation is found.
    // Without one, translate() returns the source itself.
    QString text = QCoreApplication::translate("QWidgetTextControl", source);
    static const QRegularExpression mnemonic(u"\\(&.\\)"_qs);
    // The bracketed form goes first, as a whole: "剪切(&T)" becomes "剪切". Removing the ampersand
    // first would leave "(T)" behind. "Cu&t" has no brackets and becomes "Cut" in the next step.
    text.remove(mnemonic);
    text.remove(u'&');
    return text.trimmed();
}

} // namespace

CustomTextSelectionToolbar::CustomTextSelectionToolbar(QTextEdit* field,
                                                       QList<CustomSelectionToolbarItem> items)
    : QFrame(field), _field(field), _items(std::move(items))
{
    setObjectName(u"selectionToolbar"_qs);
    // Neither the bar nor its buttons take the focus, so the text field keeps it while they are
    // clicked.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setCursor(Qt::ArrowCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);

    _cut = _addButton(u"toolbarCut"_qs, [this] { _field->cut(); });
    _copy = _addButton(u"toolbarCopy"_qs, [this] { _field->copy(); });
    _paste = _addButton(u"toolbarPaste"_qs, [this] { _field->paste(); });
    _selectAll = _addButton(u"toolbarSelectAll"_qs, [this] {
        _field->selectAll();
        // The bar stays open after this action, so its buttons must be matched to the new
        // selection: copy appears and select-all goes.
        _refresh();
    });
    for (const CustomSelectionToolbarItem& item : _items) {
        const auto onPressed = item.onPressed;
        QToolButton* button = _addButton(
            item.kind == CustomSelectionToolbarItem::Bold ? u"toolbarBold"_qs : u"toolbarStrike"_qs,
            [this, onPressed] {
                if (onPressed)
                    onPressed();
                // The selection collapses where the action left its anchor.
                QTextCursor cursor = _field->textCursor();
                // Moving without KeepAnchor sets both ends to the anchor. If the action leaves a
                // selection from 3 to 8 anchored at 3, the cursor ends at 3 with nothing selected.
                cursor.setPosition(cursor.anchor());
                _field->setTextCursor(cursor);
                _field->ensureCursorVisible();
            });
        button->setText(item.label);
        QFont font = button->font();
        if (item.kind == CustomSelectionToolbarItem::Bold)
            font.setBold(true);
        else
            font.setStrikeOut(true);
        button->setFont(font);
        _extra << button;
    }
    // A hidden bar can skip clipboard changes because showAt() refreshes before it shows.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (isVisible())
            _refresh();
    });
    retranslate();
    hide();
}

QToolButton* CustomTextSelectionToolbar::_addButton(const QString& objectName,
                                                    std::function<void()> action)
{
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, [this, button, action] {
        action();
        // _selectAll is read at click time, when the constructor has long assigned it, not when
        // the connection is made.
        if (button != _selectAll)
            hide();
    });
    layout()->addWidget(button);
    return button;
}

void CustomTextSelectionToolbar::retranslate()
{
    _cut->setText(qtLabel("Cu&t"));
    _copy->setText(qtLabel("&Copy"));
    _paste->setText(qtLabel("&Paste"));
    _selectAll->setText(qtLabel("Select All"));
    const UxLocalizations l10n;
    for (int i = 0; i < _extra.size(); ++i) {
        const QString tip =
            _items[i].kind == CustomSelectionToolbarItem::Bold ? l10n.bold() : l10n.strikethrough();
        _extra[i]->setToolTip(tip);
        _extra[i]->setAccessibleName(tip);
    }
    for (QToolButton* button : {_cut, _copy, _paste, _selectAll})
        button->setAccessibleName(button->text());
}

// Both points are in the field's coordinates, as the bar is its child. The second is used when
// there is no room above the first.
void CustomTextSelectionToolbar::showAt(const QPoint& anchorAbove, const QPoint& anchorBelow)
{
    _above = anchorAbove;
    _below = anchorBelow;
    _refresh();
    show();
    raise();
}

void CustomTextSelectionToolbar::_refresh()
{
    const QTextCursor cursor = _field->textCursor();
    const bool selected = cursor.hasSelection();
    const bool editable = !_field->isReadOnly();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // characterCount() includes the final paragraph separator: "abc" counts 4, giving length 3,
    // and an empty document gives 0, which hides select-all.
    const int length = _field->document()->characterCount() - 1;
    const bool allSelected =
        selected && cursor.selectionStart() == 0 && cursor.selectionEnd() == length;
    _cut->setVisible(selected && editable);
    _copy->setVisible(selected);
    _paste->setVisible(editable && clip && clip->hasText());
    _selectAll->setVisible(length > 0 && !allSelected);
    for (QToolButton* button : std::as_const(_extra))
        button->setVisible(selected);
    // Placed last, because the size hint depends on which buttons are visible.
    _place();
}

void CustomTextSelectionToolbar::_place()
{
    adjustSize();
    const QSize size = sizeHint();
    int x = _above.x() - size.width() / 2;
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires; a bar
    // wider than the field starts at 0. With a field of 300, a bar of 120 and an anchor at 280, x
    // goes from 220 to 180.
    x = std::clamp(x, 0, std::max(0, _field->width() - size.width()));
    // With a height of 30, an anchor at 50 puts the top at 20; an anchor at 20 would give -10, so
    // the lower point is used.
    const int y = _above.y() - size.height() >= 0 ? _above.y() - size.height() : _below.y();
    setGeometry(x, y, size.width(), size.height());
}

QStringList CustomTextSelectionToolbar::visibleLabels() const
{
    QStringList labels;
    // isHidden() reports each button's own setting, so the answer holds even while the bar itself
    // is hidden; isVisible() would then be false for all of them.
    for (QToolButton* button : {_cut, _copy, _paste, _selectAll})
        if (!button->isHidden())
            labels << button->text();
    for (QToolButton* button : _extra)
        if (!button->isHidden())
            labels << button->text();
    return labels;
}

QToolButton* CustomTextSelectionToolbar::button(const QString& objectName) const
{
    // Gives null when no button has that name.
    return findChild<QToolButton*>(objectName);
}
