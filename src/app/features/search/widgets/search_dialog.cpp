/*
 * Draws the shade over the window, lays out the floating bar with one result view beneath it, and
 * turns key strokes, presses and focus changes into searches, choices or closing. Text flows from
 * `_onTextChanged` through the debounce timer to `_report`, which starts a search in the cubit;
 * the states come back through `_render`, which picks the view, and `_place`, which sizes it.
 * `_closing` stops later choices, dismissals and focus handling. The free functions at the end
 * return null without a dialog host, and the one without arguments also without a signed-in user.
 */
#include "app/features/search/widgets/search_dialog.h"

#include "app/core/timing/delays.h"
#include "app/core/timing/motion.h"
#include "app/features/auth/authentication_bloc.h"
#include "app/features/search/widgets/search_empty_result.h"
#include "app/features/search/widgets/search_result_list.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/controls/loading_indicator.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/painting/shadow_painter.h"
#include "app/widgets/theme/current_theme.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "domain/usecases/writing/count_on_demand_pages_usecase.h"
#include "domain/usecases/writing/search_page_usecase.h"
#include "platform/locator/service_locator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kBarWidth = 600;
constexpr int kBarHeight = 48;
constexpr int kBarTop = 10;
constexpr int kSlideDistance = 100;
constexpr int kLoadingHeight = 300;
constexpr int kGap = 8;
constexpr int kLimit = 100;
// The input's text size, and the hint's while the input is empty.
constexpr int kTextSize = 14;
constexpr int kHintSize = 12;

ShadowPainter::Shadow barElevation()
{
    return {CurrentTheme::tokens().shadow, 8, 0, QPointF(0, 2)};
}

// The floating bar: a card at elevation 4 with corner radius 4; its margins
// hold the shadow.
class BarCard : public QWidget {
  public:
    explicit BarCard(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("searchBar"));
        const int m = ShadowPainter::margin(barElevation());
        setContentsMargins(m, m, m, m);
        connect(CurrentTheme::instance(), &CurrentTheme::changed, this,
                qOverload<>(&QWidget::update));
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF body = QRectF(rect()).marginsRemoved(contentsMargins());
        ShadowPainter::paint(p, body, 4, barElevation());
        p.setPen(Qt::NoPen);
        p.setBrush(CurrentTheme::tokens().surface);
        p.drawRoundedRect(body, 4, 4);
    }
    // An ignored press passes on to the parent, the dialog, so the shadow's margin around the bar
    // counts as shade.
    void mousePressEvent(QMouseEvent* event) override
    {
        // The bar itself is not the shade: a press on it goes to the input.
        if (rect().marginsRemoved(contentsMargins()).contains(event->position().toPoint()))
            event->accept();
        else
            event->ignore();
    }
};

bool isInside(const QWidget* widget, const QWidget* ancestor)
{
    return widget && ancestor && (widget == ancestor || ancestor->isAncestorOf(widget));
}

} // namespace

// `services` is moved into `_services` first, so the cubit takes its use cases from the member and
// not from the parameter. This needs `_services` to stay declared before `_cubit`, since members
// are built in the order of declaration.
SearchDialog::SearchDialog(Services services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)),
      _cubit(new SearchCubit(_services.search, _services.countOnDemand, this)),
      _bar(new BarCard(this)), _field(new QLineEdit(_bar)),
      _action(new HoverIconButton(Icons::Glyph::search, _bar)),
      _close(new HoverIconButton(Icons::Glyph::close, _bar)), _loading(new QWidget(this)),
      _empty(new SearchEmptyResult(this)), _list(new SearchResultList(this))
{
    setObjectName(QStringLiteral("searchDialog"));
    // The overlay draws its own shade; the press that misses the bar and the
    // hits lands here.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::ClickFocus);

    auto* row = new QHBoxLayout(_bar);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(4);
    _field->setObjectName(QStringLiteral("searchField"));
    _field->setFrame(false);
    _field->setClearButtonEnabled(false);
    _field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    _field->setInputMethodHints(Qt::ImhNoPredictiveText);
    QFont hintFont = _field->font();
    hintFont.setPixelSize(kHintSize);
    _field->setFont(hintFont);
    _field->installEventFilter(this);
    row->addWidget(_field, 1);
    _action->setObjectName(QStringLiteral("searchActionButton"));
    // With text the button empties the field, without it the button closes the bar. It is hidden
    // while the bar is closed, so reopening comes from a press on the field or from typing.
    _action->setOnTap([this] {
        if (_field->text().isEmpty())
            _setBarOpen(!_barOpen);
        else
            _field->clear();
    });
    row->addWidget(_action);
    _close->setObjectName(QStringLiteral("searchCloseButton"));
    _close->setOnTap([this] { _dismiss(); });
    row->addWidget(_close);
    // A press on the bar between its controls puts the caret in the input;
    // one on the hits' scroll bar keeps the focus among the hits.
    _bar->setFocusPolicy(Qt::ClickFocus);
    _bar->setFocusProxy(_field);
    _list->setFocusPolicy(Qt::ClickFocus);

    _loading->setObjectName(QStringLiteral("searchLoading"));
    auto* loadingColumn = new QVBoxLayout(_loading);
    loadingColumn->addWidget(new LoadingIndicator(_loading), 0, Qt::AlignCenter);
    _loading->hide();
    _empty->hide();
    _list->hide();
    _list->setOnChoose([this](const SearchResultItem& item) { choose(item); });
    // Up on the first row leads back here, the counterpart of Down in `eventFilter`, which leads
    // from the field into the list.
    _list->setOnLeaveTop([this] { _field->setFocus(Qt::BacktabFocusReason); });

    _debounce.setSingleShot(true);
    _debounce.setInterval(Delays::scaled(Delays::searchDebounceMs));
    // The text is read when the timer fires, so one report covers several quick key strokes.
    connect(&_debounce, &QTimer::timeout, this, [this] { _report(_field->text()); });
    connect(_field, &QLineEdit::textChanged, this, &SearchDialog::_onTextChanged);
    connect(qApp, &QApplication::focusChanged, this, &SearchDialog::_onFocusChanged);
    _cubit->listen(this, [this](const SearchState&, const SearchState& next) { _render(next); });

    _slideIn.setStartValue(0.0);
    _slideIn.setEndValue(1.0);
    _slideIn.setEasingCurve(Motion::searchBarSlide.curve);
    connect(&_slideIn, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _slide = v.toReal();
        _place();
        update();
    });

    _translate();
    _updateAction();
}

SearchDialog::~SearchDialog()
{
    // The focus moves while the children go; this object no longer hears it.
    _closing = true;
    disconnect(qApp, nullptr, this, nullptr);
}

QSize SearchDialog::sizeHint() const
{
    // The whole window: the layer bounds the hint by it.
    return QSize(100000, 100000);
}

QString SearchDialog::resultView() const
{
    if (_shown == _loading)
        return QStringLiteral("loading");
    if (_shown == _empty)
        return QStringLiteral("empty");
    if (_shown == _list)
        return QStringLiteral("list");
    return QStringLiteral("nothing");
}

QList<SearchResultRow*> SearchDialog::rows() const
{
    return _list->rows();
}

void SearchDialog::_onTextChanged(const QString& text)
{
    _updateAction();
    QFont font = _field->font();
    font.setPixelSize(text.isEmpty() ? kHintSize : kTextSize);
    if (font != _field->font())
        _field->setFont(font);
    if (text.isEmpty()) {
        // No pause for a cleared field: a waiting report is dropped and the empty query is
        // recorded at once. No search follows, and the last result stays in view.
        _debounce.stop();
        _report(text);
        return;
    }
    // Typing reopens a closed bar. Starting a running timer begins the pause anew, so only a lull
    // in the typing lets it run out.
    _setBarOpen(true);
    _debounce.start();
}

void SearchDialog::_report(const QString& text)
{
    const QString query = text.trimmed();
    _currentQuery = query;
    // Typing `abc` and deleting the `c` before the pause ends reports `ab` again; if that was the
    // last query searched, nothing runs. Surrounding blanks make no difference, as ` ab ` trims to
    // `ab`.
    if (query == _lastQuery || query.isEmpty())
        return;
    const QString userId = _services.context.currentUserId();
    // Signed out while the search was open: nobody's pages are searched.
    if (userId.isEmpty())
        return;
    // Set before the search starts, because `_render` passes it to the list for marking the hits.
    // As the cubit drops the results of older searches, the items it emits belong to this query.
    _lastQuery = query;
    PageListParams params{.userId = userId, .keyword = query, .offset = 0, .limit = kLimit};
    fireAndForget(_cubit->search(std::move(params)), QStringLiteral("The search failed"));
}

void SearchDialog::_onFocusChanged(QWidget* old, QWidget* now)
{
    // A null `now` can mean that another application became active; the overlay stays open then.
    if (_closing || !isVisible() || !now)
        return;
    const auto ours = [this](QWidget* w) {
        return w == _field || w == _action || w == _close || isInside(w, _list);
    };
    // Only a move from the overlay's own controls to something else counts. When the field first
    // gets the focus, `old` is foreign; from the field to a row, both ends are inside.
    if (!ours(old) || ours(now))
        return;
    // Focus left the bar and its hits for the shade (or anything else). The
    // live text counts, so that a query typed just now is not lost to a click.
    // The layer closes after the focus change is through, so that the focus
    // it gives back is not taken again by the change in progress.
    if (_field->text().trimmed().isEmpty())
        QMetaObject::invokeMethod(this, &SearchDialog::_dismiss, Qt::QueuedConnection);
}

// Renders the state the cubit already has, so closing the bar hides the result and opening it
// brings it back without a new search.
void SearchDialog::_setBarOpen(bool open)
{
    if (_barOpen == open)
        return;
    _barOpen = open;
    _updateAction();
    _render(_cubit->state());
}

void SearchDialog::_dismiss()
{
    // The close button, a chosen hit and the queued call from `_onFocusChanged` all lead here; the
    // second to arrive finds `_closing` set and does nothing.
    if (_closing)
        return;
    _closing = true;
    _debounce.stop();
    StyledDialog::dismissOwn(this);
}

void SearchDialog::choose(const SearchResultItem& item)
{
    if (_closing)
        return;
    _services.tree.add(PageTreeFetched{.pageId = item.id});
    _services.writing.add(PageFetched{.pageId = item.id});
    _dismiss();
}

void SearchDialog::_render(const SearchState& state)
{
    QWidget* next = nullptr;
    switch (state.status) {
    case SearchStatus::ready:
        break;
    case SearchStatus::loading:
        next = _loading;
        break;
    case SearchStatus::empty:
        next = _empty;
        break;
    case SearchStatus::loaded:
        next = _list;
        break;
    }
    // Items and notes are set before `_place`, which asks the view for its full height and would
    // otherwise size it for the previous result. They are set with the bar closed too, so that
    // opening it has them ready.
    if (state.status == SearchStatus::loaded)
        _list->setItems(state.items, _lastQuery);
    const QString note = onlyOnAccountNote(state);
    _list->setNote(note);
    _empty->setNote(note);
    if (!_barOpen)
        next = nullptr;
    // A view that stays the same is left alone: a search started during another emits loading
    // twice, and the second one hides and shows nothing.
    if (next != _shown) {
        if (_shown)
            _shown->hide();
        _shown = next;
        if (_shown) {
            _shown->show();
            if (_shown == _list)
                PaintUtil::fadeIn(_list, Motion::searchListFade);
        }
    }
    _place();
    emit rendered(state.status);
}

void SearchDialog::_translate()
{
    const UxLocalizations l10n;
    setAccessibleName(l10n.search());
    _field->setPlaceholderText(l10n.searchHint());
    _field->setAccessibleName(l10n.search());
    _close->setTip(l10n.close());
    _list->setAccessibleName(l10n.search());
    _updateAction();
}

// The test for text is the one the tap handler in the constructor makes; both must agree, or the
// glyph and the tip would announce the other action.
void SearchDialog::_updateAction()
{
    const UxLocalizations l10n;
    const bool clears = !_field->text().isEmpty();
    _action->setGlyph(clears ? Icons::Glyph::clear : Icons::Glyph::search);
    _action->setTip(clears ? l10n.clear() : l10n.search());
    _action->setVisible(_barOpen);
}

void SearchDialog::_place()
{
    // In a window 1000 wide the bar is min(600, 984) = 600 wide and starts at x = 200; at 400 it
    // shrinks to 384 and starts at 8.
    const int barWidth = std::min(kBarWidth, std::max(0, width() - 2 * kGap));
    const int x = (width() - barWidth) / 2;
    // `_slide` 0 gives 10 - 100 = -90, above the window's edge, 0.5 gives -40 and 1 gives 10.
    const int y = kBarTop - int(kSlideDistance * (1 - _slide));
    const QMargins m = _bar->contentsMargins();
    _bar->setGeometry(QRect(x, y, barWidth, kBarHeight) + m);
    const int top = y + kBarHeight + kGap;
    // With the bar in place `top` is 10 + 48 + 8 = 66, so a window 500 high leaves 426. Without a
    // note, twenty rows of 44 would need 880, so the card is held to 426 and the rows scroll;
    // three rows take just their 132.
    const int room = std::max(0, height() - top - kGap);
    if (_shown == _loading) {
        _loading->setGeometry(x, top, barWidth, std::min(kLoadingHeight, room));
    } else if (_shown == _empty || _shown == _list) {
        // The card's shadow lies outside the bar's width.
        const int lm = SearchResultList::shadowMargin();
        const int width = barWidth + 2 * lm;
        const int full = _shown == _empty ? _empty->fullHeight(width) : _list->fullHeight(width);
        _shown->setGeometry(x - lm, top - lm, width, std::min(full, room + 2 * lm));
    }
}

QString SearchDialog::onlyOnAccountNote(const SearchState& state)
{
    const bool result = state.status == SearchStatus::loaded || state.status == SearchStatus::empty;
    return result && state.onlyOnAccount > 0
               ? UxLocalizations().searchOnlyOnAccount(state.onlyOnAccount)
               : QString();
}

bool SearchDialog::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        _translate();
        // The note was worded by `_render` in the former language, so it is built again from the
        // cubit's state. The new wording may wrap to another number of lines, hence the placing.
        const QString note = onlyOnAccountNote(_cubit->state());
        _list->setNote(note);
        _empty->setNote(note);
        _place();
    }
    return QWidget::event(event);
}

bool SearchDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _field)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Down without modifiers is consumed even when no list is shown, so the field does not get
        // it.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            if (_shown == _list)
                _list->focusFirst();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        _setBarOpen(true);
        break;
    default:
        break;
    }
    return false;
}

void SearchDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor shade = CurrentTheme::tokens().popupShade; // black at 54 %
    // The shade comes in with the bar: half way through the slide it has half of its final
    // opacity.
    shade.setAlphaF(shade.alphaF() * _slide);
    p.fillRect(rect(), shade);
}

void SearchDialog::resizeEvent(QResizeEvent*)
{
    _place();
}

void SearchDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The slide runs at the first show only. With a duration of zero `_slide` keeps its initial 1
    // and the bar stands in place at once; otherwise it goes to 0 before `_place`, so that the bar
    // does not flash at its end position.
    if (!_slid) {
        _slid = true;
        const int duration = Motion::searchBarSlide.scaled();
        if (duration > 0) {
            _slide = 0;
            _slideIn.setDuration(duration);
            _slideIn.start();
        }
        _place();
    }
    // The bar opens at once: the input takes the focus.
    _field->setFocus(Qt::PopupFocusReason);
}

void SearchDialog::mousePressEvent(QMouseEvent* event)
{
    // Only presses that missed the bar and the hits come here: the shade takes
    // the focus, which closes the overlay while the query is empty.
    event->accept();
    // Goes on in `_onFocusChanged`: with text in the field the overlay stays open and only the
    // focus moves.
    setFocus(Qt::MouseFocusReason);
}

DialogLayer* showSearchDialog(SearchDialog::Services services)
{
    if (!DialogHost::instance())
        return nullptr;
    // No shade of the layer and no animation of its own: the overlay draws
    // both, and slides only its bar.
    return StyledDialog::show(new SearchDialog(std::move(services)),
                              DialogOptions{.animationMs = 0, .maskColor = Qt::transparent});
}

DialogLayer* showSearchDialog()
{
    auto& locator = ServiceLocator::instance();
    // These four are fetched below with `get`, so all have to be registered. The count is
    // optional: without it the pointer is null and no note appears.
    if (!locator.isRegistered<SearchPageUseCase>() || !locator.isRegistered<WritingBloc>() ||
        !locator.isRegistered<PageTreeBloc>() || !locator.isRegistered<AuthenticationBloc>()) {
        Logger::info(QStringLiteral("The search has no store to search"));
        return nullptr;
    }
    // Nobody signed in has no pages: the last writer's stay unseen.
    if (!locator.get<AuthenticationBloc>().isAuthenticated())
        return nullptr;
    // The context gets a function that reads the user id from the bloc when called, not a fixed
    // id, as the user may change while the overlay is open.
    return showSearchDialog(SearchDialog::Services{
        .search = locator.get<SearchPageUseCase>(),
        .writing = locator.get<WritingBloc>(),
        .tree = locator.get<PageTreeBloc>(),
        .context =
            WritingContext{
                .userId = [&locator] { return locator.get<AuthenticationBloc>().state().user.id; }},
        .countOnDemand = locator.isRegistered<CountOnDemandPagesUseCase>()
                             ? &locator.get<CountOnDemandPagesUseCase>()
                             : nullptr});
}
