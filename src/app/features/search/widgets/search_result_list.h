#pragma once

#include "app/features/search/search_state.h"

#include <QAbstractButton>
#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>

class QLabel;
class QPainter;
class QScrollArea;
class QVBoxLayout;

namespace SearchHighlight {

// Where the query occurs in the text, ignoring case: (start, length) of each
// occurrence, left to right, none overlapping. An empty query matches nothing.
QList<QPair<int, int>> ranges(const QString& text, const QString& query);

} // namespace SearchHighlight

// One hit: the page's title on one line, cut with an ellipsis, its matches in
// the accent and bold. It takes the keyboard focus; a click, Enter or Space
// chooses it.
class SearchResultRow : public QAbstractButton {
    Q_OBJECT

  public:
    SearchResultRow(const SearchResultItem& item, const QString& query, bool last,
                    QWidget* parent = nullptr);

    const SearchResultItem& item() const { return _item; }
    // The parts of the title drawn marked.
    QStringList markedTexts() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    SearchResultItem _item;
    QString _query;
    bool _last;
};

// The hits in a rounded card at elevation 4, scrolled when they are more
// than fit; rows are parted by hairlines. Up and Down move between rows; Up on
// the first row hands the focus back through `onLeaveTop`. A note (that some
// pages' texts were not searched) stands above the rows when there is one.
class SearchResultList : public QWidget {
    Q_OBJECT

  public:
    explicit SearchResultList(QWidget* parent = nullptr);

    void setItems(const QList<SearchResultItem>& items, const QString& query);
    const QList<SearchResultRow*>& rows() const { return _rows; }
    // Empty: none.
    void setNote(const QString& text);
    QString note() const;
    // The height that shows the note and every row at this width, the
    // shadow's margins included.
    int fullHeight(int width) const;
    void focusFirst();
    void setOnChoose(std::function<void(const SearchResultItem&)> choose)
    {
        _choose = std::move(choose);
    }
    void setOnLeaveTop(std::function<void()> leave) { _leaveTop = std::move(leave); }
    // The space around the card that its shadow takes.
    static int shadowMargin();
    // The card of the results, inside the shadow's margins of `rect`.
    static void paintCard(QPainter& painter, const QRect& rect);
    // A note of the results: wrapped text in the card, named by its text.
    static QLabel* makeNote(QWidget* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* _note;
    QScrollArea* _scroll;
    QWidget* _content;
    QVBoxLayout* _column;
    QList<SearchResultRow*> _rows;
    QList<SearchResultItem> _items;
    QString _query;
    std::function<void(const SearchResultItem&)> _choose;
    std::function<void()> _leaveTop;
};
