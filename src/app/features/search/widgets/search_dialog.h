#pragma once

#include "app/features/search/search_cubit.h"
#include "app/features/writing/writing_context.h"

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class DialogLayer;
class HoverIconButton;
class PageTreeBloc;
class QLineEdit;
class SearchEmptyResult;
class SearchResultList;
class SearchResultRow;
class WritingBloc;

// The search overlay: over the whole window, a floating bar at the top with
// the hits under it, or the note that nothing was found, on the same card;
// either says when the texts of pages only on the account were not searched. Typing searches the
// writer's pages after a pause; a hit opens its page in the editor and the tree (in its own
// notebook) and closes the overlay. It makes its own SearchCubit, which ends with it.
//
//     showSearchDialog();   // the title bar's search button
class SearchDialog : public QWidget {
    Q_OBJECT

  public:
    struct Services {
        SearchCubit::SearchUseCase& search;
        WritingBloc& writing;
        PageTreeBloc& tree;
        WritingContext context;
        // Counts the pages whose texts are only on the account; none: not told.
        SearchCubit::CountUseCase* countOnDemand = nullptr;
    };

    explicit SearchDialog(Services services, QWidget* parent = nullptr);
    ~SearchDialog() override;

    QLineEdit* field() const { return _field; }
    SearchCubit& cubit() const { return *_cubit; }
    // The trimmed text of the last report, and the query searched last.
    const QString& currentQuery() const { return _currentQuery; }
    const QString& lastSearchedQuery() const { return _lastQuery; }
    bool isBarOpen() const { return _barOpen; }
    // A change of the text waits for the pause in typing to be reported.
    bool isQueryPending() const { return _debounce.isActive(); }
    // What the result area shows: "nothing", "loading", "empty" or "list".
    QString resultView() const;
    QList<SearchResultRow*> rows() const;
    HoverIconButton* actionButton() const { return _action; }
    HoverIconButton* closeButton() const { return _close; }
    QWidget* bar() const { return _bar; }

    void choose(const SearchResultItem& item);
    // What the result says of the pages whose texts were not searched; empty
    // when there are none or no result shows.
    static QString onlyOnAccountNote(const SearchState& state);
    QSize sizeHint() const override;

  signals:
    // The result area shows the cubit's state now.
    void rendered(SearchStatus status);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void _onTextChanged(const QString& text);
    void _report(const QString& text);
    void _onFocusChanged(QWidget* old, QWidget* now);
    void _setBarOpen(bool open);
    void _dismiss();
    void _render(const SearchState& state);
    void _translate();
    void _updateAction();
    void _place();

    Services _services;
    SearchCubit* _cubit;
    QString _currentQuery;
    QString _lastQuery;
    bool _barOpen = true;
    bool _closing = false;
    bool _slid = false;
    qreal _slide = 1; // 0: the bar 100 above its place, 1: in place
    QTimer _debounce;
    QVariantAnimation _slideIn;

    QWidget* _bar;
    QLineEdit* _field;
    HoverIconButton* _action;
    HoverIconButton* _close;
    QWidget* _loading;
    SearchEmptyResult* _empty;
    SearchResultList* _list;
    QWidget* _shown = nullptr;
};

// Shows a new search overlay above every open layer; nullptr without a dialog
// host. The first form takes its services from the service locator and the
// signed-in user from the profile.
DialogLayer* showSearchDialog();
DialogLayer* showSearchDialog(SearchDialog::Services services);
