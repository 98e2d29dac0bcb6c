#pragma once

#include "app/features/writing/writing_context.h"
#include "domain/entities/notebook.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QWidget>

class PageTreeBloc;
class WritingBloc;
class QStackedLayout;

// One card of the notebook grid: a notebook in its colour, or the card that
// creates one (the notebook whose id is "create").
class NotebookCard : public QAbstractButton {
    Q_OBJECT

  public:
    explicit NotebookCard(const Notebook& notebook, QWidget* parent = nullptr);
    const Notebook& notebook() const { return _notebook; }
    bool isCreateCard() const { return _notebook.id == QLatin1String("create"); }
    QSize sizeHint() const override { return {180, 200}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    Notebook _notebook;
    bool _hovered = false;
};

// The grid of the writer's notebooks: a click shows that notebook's tree
// and empties the writing screen; the first card creates a notebook, after
// which the grid loads again.
class NotebookListDialog : public QWidget {
    Q_OBJECT

  public:
    NotebookListDialog(PageTreeBloc& tree, WritingBloc& writing, WritingContext context,
                       QWidget* parent = nullptr);
    // The dialog in its standard frame, titled "notebooks".
    static QWidget* make(PageTreeBloc& tree, WritingBloc& writing, WritingContext context);

    // The cards shown, in order; empty while loading.
    QList<NotebookCard*> cards() const;
    bool isLoading() const { return _loading; }
    void reload();

  private:
    // `quiet`: for a sync, without the placeholder and its wait, and the
    // grid rebuilt only when the notebooks differ from those shown.
    QCoro::Task<void> _init(bool quiet = false);
    void _buildList(const QList<Notebook>& notebooks);
    void _open(const Notebook& notebook);
    void _create();

    PageTreeBloc& _tree;
    WritingBloc& _writing;
    WritingContext _context;
    QStackedLayout* _stack;
    QWidget* _shimmer;
    QWidget* _grid = nullptr;
    bool _loading = false;
    QList<Notebook> _shown;
    quint64 _loads = 0;
};
