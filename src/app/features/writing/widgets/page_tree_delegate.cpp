/*
 * Paints one row of the page tree and works out where its button lies. Both jobs look the node up
 * through the model and sort it with the same row kind, so the drawn button and the tested area
 * come from one calculation. Painting goes from the ends inward: the background first, then the
 * mark and button at the right, then the icon, and last the label in the width that remains.
 */
#include "app/features/writing/widgets/page_tree_delegate.h"

#include "app/features/writing/page_tree_model.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/painting/icons.h"
#include "app/widgets/theme/current_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int inset = 8;

enum class RowKind { story, page, group };

// The item type is tested before the page type, so a story is a story whatever its page type says.
// Page types other than page count as a group here.
RowKind kindOf(const PageTreeNode& data)
{
    if (data.type == WritingItemType::story)
        return RowKind::story;
    return data.pageType == PageType::page ? RowKind::page : RowKind::group;
}

QFont markFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(9);
    return font;
}

} // namespace

PageTreeDelegate::PageTreeDelegate(PageTreeModel* model, QObject* parent)
    : QStyledItemDelegate(parent), _model(model)
{
}

QSize PageTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), rowHeight};
}

// The pointer plays no part in the answer: a story's rectangle is given even while its button is
// not painted. An unknown index, a group or a page not on demand gives an empty rectangle.
QRect PageTreeDelegate::buttonRect(const QRect& rect, const QModelIndex& index) const
{
    const PageTreeValue::Node* node = _model->node(index);
    if (!node)
        return {};
    const int top = rect.top() + (rect.height() - buttonSize) / 2;
    switch (kindOf(node->data)) {
    case RowKind::story: {
        // Before the "story" mark at the right end.
        const int mark =
            QFontMetrics(markFont(QFont())).horizontalAdvance(UxLocalizations().story());
        // With a row from 0 to 239 and a mark 20 wide, the left edge is 239 - 8 - 20 - 4 - 22 =
        // 185.
        return QRect(rect.right() - inset - mark - 4 - buttonSize, top, buttonSize, buttonSize);
    }
    case RowKind::page:
        if (node->data.syncStatsus != SyncItemStatus::onDemand)
            return {};
        return QRect(rect.right() - inset - buttonSize, top, buttonSize, buttonSize);
    case RowKind::group:
        return {};
    }
    return {};
}

void PageTreeDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const PageTreeValue::Node* node = _model->node(index);
    if (!node)
        return;
    const ThemeTokens& t = CurrentTheme::tokens();
    const UxLocalizations l10n;
    const RowKind kind = kindOf(node->data);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool selected =
        kind != RowKind::story && index.data(PageTreeModel::SelectedRole).toBool();
    const QRect rect = option.rect;

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        QColor tile = t.isDark ? t.primary : QColor(0xFA, 0xFD, 0xFA);
        tile.setAlphaF(0.8);
        QPainterPath shape;
        // One pixel is left free above and below, so the tiles of neighbouring rows do not touch.
        shape.addRoundedRect(QRectF(rect).adjusted(0, 1, 0, -1), 4, 4);
        p->fillPath(shape, tile);
    } else if (hovered) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect).adjusted(0, 1, 0, -1), 4, 4);
        p->fillPath(shape, t.hover);
    }
    // The row the keyboard is on, while the tree has the focus.
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(t.accent, 1));
        p->setBrush(Qt::NoBrush);
        // The half pixels put the middle of the one-pixel pen on a pixel's centre, which keeps the
        // straight edges sharp under antialiasing.
        p->drawRoundedRect(QRectF(rect).adjusted(0.5, 1.5, -0.5, -1.5), 4, 4);
    }

    int left = rect.left() + inset;
    int right = rect.right() - inset;
    QFont font = option.font;
    font.setPixelSize(13);
    const QColor textColor = selected ? t.accent : t.text;

    // What sits at the right end, drawn first so that the label yields to it.
    const QRect button = buttonRect(rect, index);
    if (kind == RowKind::story || kind == RowKind::group) {
        const QString mark = kind == RowKind::story ? l10n.story() : l10n.group();
        p->setFont(markFont(option.font));
        p->setPen(t.secondaryText);
        const int width = p->fontMetrics().horizontalAdvance(mark);
        p->drawText(QRect(right - width, rect.top(), width, rect.height()), Qt::AlignVCenter, mark);
        right -= width + 4;
    }
    // A page's download button shows all the time, a story's add button only under the pointer.
    if (!button.isEmpty() && (kind == RowKind::page || hovered)) {
        const Icons::Glyph glyph =
            kind == RowKind::story ? Icons::Glyph::plus : Icons::Glyph::download;
        const int size = 14;
        // The button's integer centre lies 10 pixels from its left edge, so the glyph starts at 10
        // - 7 + 1 = 4 and leaves 4 pixels on both sides of its 14.
        p->drawPixmap(button.center().x() - size / 2 + 1, button.center().y() - size / 2 + 1,
                      Icons::pixmap(glyph, t.icon, size, p->device()->devicePixelRatioF()));
        right = button.left() - 4;
    }

    if (kind == RowKind::story) {
        QFont emoji = font;
        emoji.setPixelSize(14);
        p->setFont(emoji);
        p->setPen(t.text);
        const QRect iconBox(left, rect.top(), 20, rect.height());
        p->drawText(iconBox, Qt::AlignVCenter | Qt::AlignLeft, node->data.icon);
        left += 24;
    }
    const QString label = !node->label.isEmpty()   ? node->label
                          : kind == RowKind::story ? l10n.untitledStory()
                                                   : l10n.untitledPage();
    p->setFont(font);
    p->setPen(textColor);
    // In a very narrow row the right limit can pass the left one; the width then stops at zero
    // instead of going negative.
    const QRect labelBox(left, rect.top(), std::max(0, right - left), rect.height());
    p->drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft,
                p->fontMetrics().elidedText(label, Qt::ElideRight, labelBox.width()));
    p->restore();
}
