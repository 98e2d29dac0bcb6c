#pragma once

#include "app/features/writing/writing_context.h"
#include "domain/entities/page.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class PageTreeBloc;
class QStackedLayout;
class WritingBloc;

// The writer's ten most recently edited pages; a click opens one in the
// tree and the editor and closes the dialog.
class RecentOpenDialog : public QWidget {
    Q_OBJECT

  public:
    RecentOpenDialog(WritingBloc& writing, PageTreeBloc& tree, WritingContext context,
                     QWidget* parent = nullptr);
    // In its standard frame, titled "recentOpen".
    static QWidget* make(WritingBloc& writing, PageTreeBloc& tree, WritingContext context);

    bool isLoading() const { return _loading; }
    // The pages listed, in order; empty while loading.
    const QList<Page>& pages() const { return _pages; }
    void open(const Page& page);

  private:
    QCoro::Task<void> _load();
    void _show();

    WritingBloc& _writing;
    PageTreeBloc& _tree;
    WritingContext _context;
    QStackedLayout* _stack;
    QWidget* _shimmer;
    QWidget* _empty;
    QWidget* _list = nullptr;
    QList<Page> _pages;
    bool _loading = true;
};
