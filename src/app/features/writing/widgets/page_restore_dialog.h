#pragma once

#include "app/features/writing/writing_context.h"
#include "app/widgets/controls/paged_data_table.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class PageTreeBloc;
class WritingBloc;

// The recycle bin's rows: the writer's deleted pages, a table page at a time.
class RestorePageDataSouce {
  public:
    RestorePageDataSouce(WritingBloc& writing, QString userId);
    QCoro::Task<QList<QList<QString>>> pageTexts(int first, int count);
    int total() const { return _total; }
    // The ids of the pages of the rows given last, in order.
    const QStringList& ids() const { return _ids; }
    // Every page the bin held when those rows were read: what "clear" of
    // the list shown removes.
    const QStringList& binIds() const { return _binIds; }

  private:
    WritingBloc& _writing;
    QString _userId;
    int _total = 0;
    QStringList _ids;
    QStringList _binIds;
};

// The recycle bin: a paged table of deleted pages with a restore button per
// row and "clear" to delete them all for good.
class PageRestoreDialog : public QWidget {
    Q_OBJECT

  public:
    PageRestoreDialog(WritingBloc& writing, PageTreeBloc& tree, WritingContext context,
                      QWidget* parent = nullptr);
    // In its standard frame, titled "restorePage", as large as the window.
    static QWidget* make(WritingBloc& writing, PageTreeBloc& tree, WritingContext context);

    PagedDataTable* table() const { return _table; }
    void clear();
    void restore(const QString& pageId);

  private:
    static QCoro::Task<PagedDataTable::Rows> rowsFor(QPointer<PageRestoreDialog> self, int first,
                                                     int count);
    QCoro::Task<void> _restore(QString pageId);
    QCoro::Task<void> _clear(QStringList pageIds);

    WritingBloc& _writing;
    PageTreeBloc& _tree;
    WritingContext _context;
    RestorePageDataSouce _restorePageDataSouce;
    PagedDataTable* _table;
};
