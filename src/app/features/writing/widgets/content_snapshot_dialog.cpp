/*
 * Shows a page's stored versions as a looping row of cards and puts the chosen one back after a
 * confirmation. The dialog starts on a loading view, reads the list in a coroutine, then switches
 * to an empty note or to the carousel. The carousel turns its current index into at most three
 * live cards: one step decides which exist, the next places, scales and dims them, so both follow
 * a change of index, while a resize needs the placing alone. Restoring runs apart from the dialog,
 * which closes while the work may still go on.
 */
#include "app/features/writing/widgets/content_snapshot_dialog.h"

#include "app/core/timing/delays.h"
#include "app/core/timing/motion.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/buttons/snack_button.h"
#include "app/widgets/controls/adjustable_scroll.h"
#include "app/widgets/controls/loading_indicator.h"
#include "app/widgets/dialog/confirm_dialog.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/dialog/styled_toast.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/helper.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 740;
// At the dialog's width of 740 the front card is 629 wide, with 55 left free on its left and 56 on
// its right, where the neighbours peep in.
constexpr double kViewportFraction = 0.85;
constexpr double kNeighbourScale = 0.95;
constexpr double kNeighbourOpacity = 0.5;
constexpr int kArrowsHeight = 40;

// A card's box: the theme's primary colour with rounded corners.
class CardBox : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(CurrentTheme::tokens().primary);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

// Dims a neighbour card to half its strength over the dark shade behind it.
// A graphics effect would nest with the dialog's own fading, which Qt cannot
// paint.
class NeighbourDim : public QWidget {
  public:
    explicit NeighbourDim(QWidget* card) : QWidget(card)
    {
        // The placing step finds an existing dim by this name, so a card moved again does not
        // gather a second one.
        setObjectName(QStringLiteral("neighbourDim"));
        // Clicks on a dimmed card reach what lies under the dim.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // An opacity of 0.5 gives black an alpha of 127, about half cover.
        p.setBrush(QColor(0, 0, 0, int(255 * (1 - kNeighbourOpacity))));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

// The note of a page without versions: a rounded box round the sleeping cat.
class EmptyBox : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 20));
        p.drawRoundedRect(QRectF(rect()), 5, 5);
    }
};

// Gives screen readers the date alone for an untitled version, else the date, a dot and the title.
QString cardName(const PageVersion& version, const QString& date)
{
    return version.title.isEmpty() ? date : date + QStringLiteral(" · ") + version.title;
}

} // namespace

// The arrows and the counter sit in no layout; _placeCards() sets their places by hand, as it does
// for the cards.
VersionCarousel::VersionCarousel(QWidget* parent)
    : QWidget(parent), _previous(new HoverIconButton(Icons::Glyph::chevronLeft, this)),
      _next(new HoverIconButton(Icons::Glyph::chevronRight, this)), _counter(new QLabel(this))
{
    setObjectName(QStringLiteral("versionCarousel"));
    _previous->setObjectName(QStringLiteral("previousVersionButton"));
    _next->setObjectName(QStringLiteral("nextVersionButton"));
    for (HoverIconButton* arrow : {_previous, _next})
        arrow->setIconSize(30);
    _previous->setOnTap([this] { previous(); });
    _next->setOnTap([this] { next(); });
    _counter->setObjectName(QStringLiteral("versionCounter"));
    _counter->setTextFormat(Qt::RichText);
    _counter->setAttribute(Qt::WA_TransparentForMouseEvents);
    _retranslate();
}

void VersionCarousel::setVersions(QList<PageVersion> versions, QString fontFamily)
{
    // Cards are keyed by index alone. Left in the map, an old card 0 would pass for the new list's
    // card 0 and keep showing the old text.
    qDeleteAll(_cards);
    _cards.clear();
    _versions = std::move(versions);
    _fontFamily = std::move(fontFamily);
    _index = 0;
    _syncCards();
    // Sent even when the index was 0 before, since the version behind it may be another.
    emit currentIndexChanged(_index);
}

void VersionCarousel::goTo(int index)
{
    // Leaving on an empty list also keeps the remainder below from dividing by zero. With five
    // versions, -1 becomes 4 and 5 becomes 0.
    const int n = count();
    if (n == 0)
        return;
    // Past the last card comes the first, before the first the last.
    const int wrapped = ((index % n) + n) % n;
    // With a single version each index wraps to 0, so the arrows' calls end here without a signal.
    if (wrapped == _index)
        return;
    _index = wrapped;
    _syncCards();
    emit currentIndexChanged(_index);
}

// Brings the live cards in line with _index: drops those out of reach, builds those missing, keeps
// the rest with their scroll position, then updates the counter and places everything. Both
// _versions and _index must be set before the call.
void VersionCarousel::_syncCards()
{
    const int n = count();
    QList<int> wanted;
    if (n > 0) {
        // With ten versions and the first in front, this wants 9, 0 and 1. With two versions both
        // neighbours are the same card, and with one all three are, so repeats are left out.
        for (int offset : {-1, 0, 1}) {
            const int i = ((_index + offset) % n + n) % n;
            if (!wanted.contains(i))
                wanted << i;
        }
    }
    // Erasing hands back the next entry, so the loop steps forward itself just for cards it keeps.
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = _cards.erase(it);
    }
    for (int i : wanted) {
        if (!_cards.contains(i))
            _cards.insert(i, _makeCard(_versions.at(i)));
    }
    const QString total = QString::number(n);
    const QString color = PaintUtil::css(CurrentTheme::tokens().primary);
    // People count from one: index 0 of 12 reads "1 / 12", and an empty list reads "0 / 0".
    _counter->setText(QStringLiteral("<span style=\"color:%1; font-size:35px\">%2</span>"
                                     "<span style=\"color:%1; font-size:16px\"> / %3</span>")
                          .arg(color, QString::number(n ? _index + 1 : 0), total));
    _counter->setAccessibleName(QStringLiteral("%1 / %2").arg(n ? _index + 1 : 0).arg(n));
    // With one version there is nowhere to go.
    _previous->setVisible(n > 1);
    _next->setVisible(n > 1);
    _placeCards();
}

// Builds a card for one version, without a place of its own yet: the caller stores it under its
// index and _placeCards() gives it its geometry. The carousel is its parent, but _syncCards()
// deletes it as soon as it is no longer the front card or a neighbour.
QWidget* VersionCarousel::_makeCard(const PageVersion& version)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    auto* card = new CardBox(this);
    card->setObjectName(QStringLiteral("versionCard"));
    // A version without its time shows the present one.
    const QString date = Helper::formatDate(version.created);
    card->setAccessibleName(cardName(version, date));

    // The labels and the text view are made without a parent. Adding them to the card's layout
    // further down gives them to the card, so they are deleted with it.
    auto* dateLabel = new QLabel(date);
    dateLabel->setObjectName(QStringLiteral("versionDate"));
    QFont dateFont = dateLabel->font();
    dateFont.setPixelSize(16);
    dateFont.setWeight(QFont::Bold);
    dateLabel->setFont(dateFont);

    auto* title = new QLabel(version.title);
    title->setObjectName(QStringLiteral("versionTitle"));
    // A label left to guess would render a title that looks like markup.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    // The name "system" stands for no chosen family: the label keeps the font it has.
    if (_fontFamily != QStringLiteral("system"))
        titleFont.setFamily(_fontFamily);
    title->setFont(titleFont);

    const QString textColor = PaintUtil::css(t.text);
    for (QLabel* label : {dateLabel, title})
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(textColor));

    // Plain text: what a version holds is shown, never interpreted. A plain
    // text view lays out only the lines in sight; a word-wrapped label lays
    // out the whole megabyte for every height it is asked, seconds a card.
    auto* content = new QPlainTextEdit;
    content->setObjectName(QStringLiteral("versionContent"));
    content->setAccessibleName(cardName(version, date));
    content->setFrameShape(QFrame::NoFrame);
    content->setReadOnly(true);
    content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->document()->setDocumentMargin(0);
    content->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: %1; background: transparent; }").arg(textColor));
    // The text view's viewport must not fill itself, or it could hide the card's painted colour.
    content->viewport()->setAutoFillBackground(false);
    content->setPlainText(version.content);
    new AdjustableScrollController(content);

    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(16, 16, 16, 16);
    inside->setSpacing(0);
    inside->addWidget(dateLabel);
    inside->addSpacing(16);
    inside->addWidget(title);
    inside->addSpacing(8);
    // The stretch gives the text all the height that the date and title leave.
    inside->addWidget(content, 1);
    // A child made after its parent is on screen stays hidden until it is shown, and cards are
    // built while the writer browses.
    card->show();
    return card;
}

// Sets the geometry of the cards, arrows and counter from the present size and index. It may run
// any number of times, as it adds or removes a card's dim according to where the card stands now.
void VersionCarousel::_placeCards()
{
    const int n = count();
    // Below the cards, 64 pixels stay free above the arrow row: a height of 600 leaves cards of
    // 496. A carousel still too low for that gets 0 rather than a negative height.
    const int cardHeight = std::max(0, height() - kArrowsHeight - 64);
    const int cardWidth = int(width() * kViewportFraction);
    const int centreX = (width() - cardWidth) / 2;
    for (auto it = _cards.cbegin(); it != _cards.cend(); ++it) {
        QWidget* card = it.value();
        // Where the card stands from the one in front: -1, 0 or 1, the
        // shortest way round the loop.
        int offset = it.key() - _index;
        // With ten versions and the first in front, card 9 is 9 away and becomes -1, the left
        // neighbour; with the last in front, card 0 is -9 away and becomes 1. With two versions
        // nothing is shifted: the second stands right of the first, the first left of the second.
        if (offset > 1)
            offset -= n;
        else if (offset < -1)
            offset += n;
        QRect box(centreX + offset * cardWidth, 0, cardWidth, cardHeight);
        QWidget* dim =
            card->findChild<QWidget*>(QStringLiteral("neighbourDim"), Qt::FindDirectChildrenOnly);
        if (offset != 0) {
            // Shrinks the card around its own centre, so it draws back from the front card as well
            // as from the top and bottom. A width of 629 becomes 598.
            const QSize scaled = (QSizeF(box.size()) * kNeighbourScale).toSize();
            box = QRect(box.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled);
            if (!dim)
                dim = new NeighbourDim(card);
            // The dim is a child of the card, so its box starts at the card's own corner. It is
            // raised to lie over the labels and the text.
            dim->setGeometry(QRect(QPoint(), box.size()));
            dim->show();
            dim->raise();
        } else {
            // A card come to the front loses its dim; for one that had none the pointer is null
            // and deleting it does nothing. Raising the card keeps the neighbours behind it.
            delete dim;
            card->raise();
        }
        card->setGeometry(box);
    }
    const int arrowsY = height() - kArrowsHeight;
    // The arrows line up with the outer edges of the front card.
    _previous->setGeometry(centreX, arrowsY, 40, kArrowsHeight);
    _next->setGeometry(centreX + cardWidth - 40, arrowsY, 40, kArrowsHeight);
    // The counter's width changes with its digits, and the next line needs the new width to end
    // the text 10 pixels before the next arrow.
    _counter->adjustSize();
    _counter->move(width() - centreX - _counter->width() - 10 - 40, arrowsY - 4);
    // Cards built or raised since would otherwise lie above the arrows in the stacking order.
    _previous->raise();
    _next->raise();
}

void VersionCarousel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _placeCards();
}

// Qt sends a language change when a translator is installed or removed. The cards are not rebuilt
// for it; just the arrows' tips are set again.
void VersionCarousel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

void VersionCarousel::_retranslate()
{
    const UxLocalizations l10n;
    _previous->setTip(l10n.previousVersion());
    _next->setTip(l10n.nextVersion());
}

ContentSnapshotDialog::ContentSnapshotDialog(WritingBloc& writing, QString pageId,
                                             ContentSnapshotType type, WritingContext context,
                                             QWidget* parent)
    : QWidget(parent), _writing(writing), _pageId(std::move(pageId)), _type(type),
      _context(std::move(context)), _stack(new QStackedLayout), _emptyText(new QLabel),
      _carousel(new VersionCarousel),
      _close(new SnackButton(Icons::Glyph::close, UxLocalizations().close(), true, false)),
      _restoreButton(
          new SnackButton(Icons::Glyph::restore, UxLocalizations().restore(), false, true))
{
    setObjectName(QStringLiteral("contentSnapshotDialog"));
    setFixedWidth(kWidth);

    auto* loading = new LoadingIndicator;
    auto* empty = new QWidget;
    auto* emptyBox = new EmptyBox(empty);
    emptyBox->setObjectName(QStringLiteral("noSnapshotBox"));
    auto* picture = new QLabel;
    picture->setPixmap(PaintUtil::svgPicture(QStringLiteral(":/imgs/ginger-cat-sleep.svg"), 250,
                                             devicePixelRatioF()));
    _emptyText->setObjectName(QStringLiteral("noSnapshot"));
    _emptyText->setAlignment(Qt::AlignCenter);
    _emptyText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    QFont f = _emptyText->font();
    f.setPixelSize(16);
    _emptyText->setFont(f);
    auto* boxLines = new QVBoxLayout(emptyBox);
    boxLines->setContentsMargins(30, 30, 30, 30);
    boxLines->addWidget(picture, 0, Qt::AlignHCenter);
    boxLines->addWidget(_emptyText, 0, Qt::AlignHCenter);
    auto* emptyLines = new QVBoxLayout(empty);
    emptyLines->addStretch(1);
    emptyLines->addWidget(emptyBox, 0, Qt::AlignCenter);
    emptyLines->addStretch(1);

    // The order matters: the load later picks 1 for the empty note and 2 for the carousel. The
    // first one added becomes the current one, so the loading view shows from the start.
    _stack->addWidget(loading);
    _stack->addWidget(empty);
    _stack->addWidget(_carousel);

    _close->setObjectName(QStringLiteral("closeButton"));
    _restoreButton->setObjectName(QStringLiteral("restoreButton"));
    connect(_close, &QAbstractButton::clicked, this, [this] { StyledDialog::dismissOwn(this); });
    connect(_restoreButton, &QAbstractButton::clicked, this, &ContentSnapshotDialog::restore);
    auto* bar = new QWidget;
    bar->setFixedWidth(250);
    auto* barLine = new QHBoxLayout(bar);
    barLine->setContentsMargins(36, 0, 36, 12);
    barLine->setSpacing(0);
    barLine->addWidget(_close, 1);
    barLine->addWidget(_restoreButton, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 32, 0, 0);
    column->setSpacing(0);
    column->addLayout(_stack, 1);
    column->addSpacing(48 - 12);
    column->addWidget(bar, 0, Qt::AlignHCenter);
    // The empty note has no text until this call.
    _retranslate();

    // The dialog takes most of the window's height, as the cards scroll.
    if (QWidget* window = DialogHost::instance() ? DialogHost::instance()->window() : nullptr)
        setFixedHeight(std::max(360, window->height() - 40));
    else
        setFixedHeight(560);

    // The coroutine begins to run inside this call, so it comes last, when the views it switches
    // between exist.
    fireAndForget(_initVersionList(), QStringLiteral("ContentSnapshotDialog.load"));
}

void ContentSnapshotDialog::open(WritingBloc& writing, const QString& pageId,
                                 WritingContext context)
{
    StyledDialog::show(
        new ContentSnapshotDialog(writing, pageId, ContentSnapshotType::page, std::move(context)),
        {.maskColor = QColor(0, 0, 0, 222)});
}

int ContentSnapshotDialog::currentIndex() const
{
    return _carousel->currentIndex();
}

// Fills the dialog once. The dialog may be closed during either wait, so the guard is asked again
// after each before a member is touched.
QCoro::Task<void> ContentSnapshotDialog::_initVersionList()
{
    QPointer<ContentSnapshotDialog> self(this);
    QList<PageVersion> list;
    QCoro::Task<DataResponse<QList<PageVersion>>> listing = _writing.getPageVersionList(_pageId);
    const DataResponse<QList<PageVersion>> found = co_await std::move(listing);
    if (!self)
        co_return;
    // A failed load looks like a page without versions.
    if (found.success && found.data)
        list = *found.data;
    // The pause comes on top of the time the read took, after a failed read as well.
    QCoro::Task<void> pause = Delays::wait(Delays::versionListLoadMs);
    co_await std::move(pause);
    if (!self)
        co_return;
    // Set before the signal below, so that a listener finds the list in place and the loading
    // over.
    _versions = list;
    _loading = false;
    // Stays "system" when the context offers no way to ask for the settings, or when asking yields
    // none.
    QString fontFamily = QStringLiteral("system");
    if (_context.desktopSetting) {
        if (const std::optional<DesktopSetting> setting = _context.desktopSetting())
            fontFamily = setting->fontFamily;
    }
    if (_versions.isEmpty()) {
        _stack->setCurrentIndex(1);
        PaintUtil::fadeIn(_stack->currentWidget(), Motion::placeholderFade);
    } else {
        // Shown at once: a fade over the whole row would nest with the
        // neighbours' own fading, which Qt cannot paint.
        _carousel->setVersions(_versions, fontFamily);
        // Switched after the cards are built, so the row never shows empty.
        _stack->setCurrentIndex(2);
    }
    // Sent for an empty or failed load too: it tells that waiting is over, not that there are
    // versions.
    emit loaded();
}

void ContentSnapshotDialog::restore()
{
    const UxLocalizations l10n;
    const int index = currentIndex();
    // The list is also empty while the load is running, so a tap made too early ends here with the
    // toast and no question.
    if (_versions.isEmpty() || index < 0 || index >= _versions.size()) {
        StyledToast::success(l10n.noRestoreContent());
        return;
    }
    // The answer comes later, when the dialog or the bloc may be gone, so the callback holds
    // guarded pointers. The version is copied now: what gets restored is the card in front when
    // the button was pressed.
    QPointer<ContentSnapshotDialog> self(this);
    QPointer<WritingBloc> writing(&_writing);
    const PageVersion version = _versions.at(index);
    StyledDialog::show(new ConfirmDialog(l10n.confirmRestore(), [self, writing, version] {
        if (writing)
            fireAndForget(_restore(*writing, version),
                          QStringLiteral("ContentSnapshotDialog.restore"));
        // The confirmation closes itself after this; the versions go too,
        // leaving the writer on the restored page.
        if (self)
            StyledDialog::dismissOwn(self);
    }));
}

// Static, because the dialog is dismissed right after this starts and a member could outlive its
// object. The version is taken by value, so the coroutine keeps its own copy across the wait, and
// the result is told by a toast, which does not need the dialog.
QCoro::Task<void> ContentSnapshotDialog::_restore(WritingBloc& writing, PageVersion version)
{
    QCoro::Task<bool> restoring = writing.restoreVersion(std::move(version));
    const bool restored = co_await std::move(restoring);
    const UxLocalizations l10n;
    if (restored)
        StyledToast::success(l10n.restoreSuccess());
    else
        StyledToast::fail(l10n.restoreFail());
}

void ContentSnapshotDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

// Sets every text here that depends on the language, for the constructor and for each language
// change. The two buttons get the same words as tip and as accessible name.
void ContentSnapshotDialog::_retranslate()
{
    const UxLocalizations l10n;
    // The layer takes the dialog's name: a screen reader says what opened.
    setAccessibleName(l10n.history());
    _emptyText->setText(l10n.noSnapshot());
    _close->setToolTip(l10n.close());
    _close->setAccessibleName(l10n.close());
    _restoreButton->setToolTip(l10n.restore());
    _restoreButton->setAccessibleName(l10n.restore());
}
