#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QStackedLayout;
class TextButton;

// A table that shows its rows a page at a time from an asynchronous source:
// a loading indicator while a page loads, the empty note when there is
// nothing, and "first–last of total" with previous and next at the foot.
class PagedDataTable : public QWidget {
    Q_OBJECT

  public:
    // A cell: its text, or a text button when it has an action.
    struct Cell {
        QString text;
        std::function<void()> onPressed;
    };
    using Row = QList<Cell>;
    struct Rows {
        QList<Row> rows;
        int total = 0;
    };
    // The rows from `first` on, at most `count` of them, and the total.
    using Source = std::function<QCoro::Task<Rows>(int first, int count)>;

    struct Column {
        QString header;
        qreal widthFactor = 1; // shares of the table's width
    };

    PagedDataTable(QList<Column> columns, Source source, int rowsPerPage = 10,
                   QWidget* parent = nullptr);

    // A widget placed at the right end of the header row.
    void setHeaderAction(QWidget* action);
    // Loads the shown page again.
    void refresh();
    void goToPage(int page);
    int page() const { return _page; }
    int total() const { return _total; }
    bool isLoading() const { return _loading; }
    // The cells shown now, row by row (texts of buttons included).
    QList<QStringList> shownTexts() const;
    // The button of a cell shown now; nullptr when it is plain text.
    TextButton* buttonAt(int row, int column) const;

  signals:
    void loaded();

  private:
    QCoro::Task<void> load(int page);
    void show(const Rows& rows);

    QList<Column> _columns;
    Source _source;
    int _rowsPerPage;
    int _page = 0;
    int _total = 0;
    bool _loading = false;
    quint64 _loads = 0;
    QGridLayout* _header;
    QStackedLayout* _body;
    QWidget* _rowsBox = nullptr;
    QWidget* _indicator;
    QWidget* _empty;
    QLabel* _range;
    TextButton* _previous;
    TextButton* _next;
    QList<QList<QWidget*>> _cells;
};
