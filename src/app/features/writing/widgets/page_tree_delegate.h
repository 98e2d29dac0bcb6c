#pragma once

#include <QStyledItemDelegate>

class PageTreeModel;

// Draws the rows of the page tree by the kind of their node: a story with
// its icon and, under the pointer, its add button; a page with its download
// button while its content is on the account; a group (and a link or a
// draft) with its mark. The selected page is drawn in the accent on a
// rounded tile. Buttons are painted here and hit-tested by the view.
class PageTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    static constexpr int rowHeight = 32;
    static constexpr int buttonSize = 22;

    explicit PageTreeDelegate(PageTreeModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the row's button sits in a row drawn in `rect`: the add button of a
    // story, the download button of a page still on the account; empty when
    // the row has none.
    QRect buttonRect(const QRect& rect, const QModelIndex& index) const;

  private:
    PageTreeModel* _model;
};
