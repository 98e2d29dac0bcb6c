/*
 * Shows the font choices as a list of radio rows and carries out what a press on one asks for. The
 * dialog starts on a loading indicator while a coroutine collects which fonts are on disk, then
 * builds the rows and fetches a preview picture for each remote one. A row only paints itself and
 * reports clicks and long presses; the dialog decides whether that means choosing, downloading or
 * importing. A successful download or import ends in the same step as a plain choice, which
 * reports the key and closes the dialog. Coroutines guard the dialog with a QPointer, since it can
 * close while they wait.
 */
#include "app/features/font/widgets/font_family_dialog.h"

#include "app/core/desktop/storage_permission.h"
#include "app/core/images/image_check.h"
#include "app/core/timing/delays.h"
#include "app/core/timing/motion.h"
#include "app/features/editor/image_preview_loader.h"
#include "app/features/font/font_cubit.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/controls/loading_indicator.h"
#include "app/widgets/dialog/download_sequence.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/dialog/styled_toast.h"
#include "app/widgets/painting/icons.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "platform/locator/service_locator.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QStyleHints>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 60;
constexpr int kMarkSize = 18;
constexpr int kTextLeft = 48;
constexpr int kPreviewHeight = 14;

const QString kSystem = QStringLiteral("system");

// Ignores case, so both "Custom" and "custom" count as the imported font.
bool isCustom(const QString& key)
{
    return key.toLower() == u"custom";
}

} // namespace

FontFamilyServices FontFamilyServices::fromLocator()
{
    auto& locator = ServiceLocator::instance();
    return FontFamilyServices{
        .fonts = locator.get<FontCubit>(),
        .profile = locator.get<ProfileCubit>(),
        .permission = locator.get<StoragePermission>(),
        .refreshPage = [] { ServiceLocator::instance().get<WritingBloc>().add(PageRefreshed{}); },
    };
}

FontFamilyRow::FontFamilyRow(const FontFamilyEntry& entry, bool current, bool last, QWidget* parent)
    : QRadioButton(parent), _entry(entry), _current(current), _last(last)
{
    setObjectName(QStringLiteral("fontFamilyRow_") + entry.key);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the row when the pointer enters or leaves, which the hover background in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kRowHeight);
    setMinimumWidth(400);
    // Checked marks the current font for a screen reader as the mark does on
    // screen; the rows of a list are exclusive, as their radio role says.
    setChecked(current);
    // One shot for each press: mousePressEvent starts it, and a release or a context menu before
    // the timeout stops it.
    _hold.setSingleShot(true);
    connect(&_hold, &QTimer::timeout, this, [this] {
        // Released after this, the press is no click.
        setDown(false);
        emit longPressed();
    });
    _name();
}

QString FontFamilyRow::shownName() const
{
    const UxLocalizations l10n;
    if (_entry.key == kSystem)
        return l10n.systemFont();
    if (isCustom(_entry.key))
        return l10n.customFont();
    return _entry.name;
}

// The words beside the name say what a press will do or what state the font is in. The system font
// gets none, as there is nothing to fetch. The imported font asks for a long press once it is
// there, because a plain click then chooses it.
QString FontFamilyRow::hint() const
{
    const UxLocalizations l10n;
    if (_entry.key == kSystem)
        return {};
    if (_entry.key == FontCubit::kCustom)
        return _entry.isAvailable ? l10n.longPressToChange() : l10n.import();
    return _entry.isAvailable ? l10n.downloaded() : l10n.clickToDownload();
}

bool FontFamilyRow::hintIsAccent() const
{
    return _entry.key == FontCubit::kCustom || !_entry.isAvailable;
}

void FontFamilyRow::setPreview(const QImage& picture)
{
    _preview = picture;
    update();
}

QSize FontFamilyRow::sizeHint() const
{
    return {440, kRowHeight};
}

// paintEvent draws the row without the base class, so the text set here serves assistive tools
// rather than the screen. It has to run again after a language change, since the names and hints
// are translated.
void FontFamilyRow::_name()
{
    setText(shownName());
    setAccessibleName(shownName());
    setAccessibleDescription(hint());
}

void FontFamilyRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        _name();
        update();
    }
    QRadioButton::changeEvent(event);
}

void FontFamilyRow::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, as it is what sets the down state tested next. The interval is
    // read at each press and so follows the platform's current setting.
    QRadioButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isDown())
        _hold.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void FontFamilyRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Stopped before the base class handles the release: that may emit clicked, and a short press
    // must not count as a long one afterwards.
    _hold.stop();
    QRadioButton::mouseReleaseEvent(event);
}

void FontFamilyRow::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click or the menu key stands in for the long press. The timer is stopped so that one
    // gesture cannot report twice.
    _hold.stop();
    event->accept();
    emit longPressed();
}

void FontFamilyRow::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus())
        p.fillRect(rect(), t.hover);

    const qreal dpr = devicePixelRatioF();
    const QPixmap mark = Icons::pixmap(_current ? Icons::Glyph::radioOn : Icons::Glyph::radioOff,
                                       _current ? t.accent : t.secondaryText, kMarkSize, dpr);
    p.drawPixmap(QPoint(16, (height() - kMarkSize) / 2), mark);

    QFont nameFont = font();
    nameFont.setPixelSize(14);
    p.setFont(nameFont);
    const QString name = shownName();
    const QFontMetrics nameMetrics(nameFont);
    // A little room past the measured advance: elision measures with fractions.
    const int nameWidth =
        std::min(nameMetrics.horizontalAdvance(name) + 4, width() - kTextLeft - 16);
    // The name starts at 48, clear of the mark that ends at 16 + 18 = 34. In a row 440 wide it
    // gets at most 440 - 48 - 16 = 376 before it is elided.
    const QRect nameBox(kTextLeft, 8, nameWidth, 22);
    p.setPen(_current ? t.accent : t.text);
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
               nameMetrics.elidedText(name, Qt::ElideRight, nameBox.width()));

    const QString hintText = hint();
    if (!hintText.isEmpty()) {
        QFont hintFont = font();
        hintFont.setPixelSize(12);
        p.setFont(hintFont);
        p.setPen(hintIsAccent() ? t.accent : QColor(128, 128, 128));
        // Starts 10 past the name and ends 16 short of the right edge. With a name box 60 wide in
        // a row of 440, right() is 107, so the hint starts at 117 and is 307 wide, ending at 424.
        const QRect hintBox(nameBox.right() + 10, 8, width() - nameBox.right() - 26, 22);
        p.drawText(hintBox, Qt::AlignLeft | Qt::AlignVCenter, hintText);
    }

    const int lineTop = 32;
    // Local fonts have no picture and are shown by sample text: the imported one in its own
    // family, the system one in the widget's font.
    if (_entry.isLocal) {
        QFont sample = font();
        if (isCustom(_entry.key))
            sample.setFamily(FontCubit::kCustom);
        sample.setPixelSize(12);
        p.setFont(sample);
        p.setPen(t.secondaryText);
        const QRect sampleBox(kTextLeft, lineTop, width() - kTextLeft - 16, 20);
        p.drawText(sampleBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(sample).elidedText(FontFamilyDialog::sampleText(), Qt::ElideRight,
                                                   sampleBox.width()));
    } else if (!_preview.isNull()) {
        // Drawn in the text colour of the theme: the picture's own ink only
        // gives the shape.
        const QSize size = _preview.size().scaled(QSize(width() - kTextLeft - 16, kPreviewHeight),
                                                  Qt::KeepAspectRatio);
        // Sized in device pixels to stay sharp on dense screens. A picture of 280 by 28 in a row
        // 440 wide is fitted to 140 by 14, and at a ratio of 2 the buffer is 280 by 28.
        QImage ink(size * dpr, QImage::Format_ARGB32_Premultiplied);
        ink.setDevicePixelRatio(dpr);
        ink.fill(Qt::transparent);
        {
            QPainter q(&ink);
            q.setRenderHint(QPainter::SmoothPixmapTransform);
            q.drawImage(QRect(QPoint(0, 0), size), _preview);
            // SourceIn keeps the alpha already in the buffer and takes only the colour from the
            // fill. The picture therefore needs a transparent background; an opaque one would come
            // out as a solid block.
            q.setCompositionMode(QPainter::CompositionMode_SourceIn);
            q.fillRect(QRect(QPoint(0, 0), size), t.text);
        }
        p.drawImage(QPoint(kTextLeft, lineTop + (20 - kPreviewHeight) / 2), ink);
    }

    if (!_last) {
        // Half a pixel up puts the line on the centre of the last pixel row, at 59.5 for a height
        // of 60.
        p.setPen(QPen(t.divider, 0));
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }
}

FontFamilyDialog::FontFamilyDialog(FontFamilyServices services,
                                   std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent), _services(std::move(services)), _onChanged(std::move(onChanged)),
      _current(kSystem), _network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("fontFamilyDialog"));
    setAccessibleName(UxLocalizations().fontFamily());
    // Without a loaded setting the system font stays marked as current.
    if (const auto& setting = _services.profile.state().desktopSetting)
        _current = setting->fontFamily;
    _stack = new QStackedLayout(this);
    auto* loading = new LoadingIndicator(this);
    loading->setObjectName(QStringLiteral("fontFamilyLoading"));
    loading->setMinimumSize(440, 120);
    _stack->addWidget(loading);
    // Started last, because _show adds the list to the stack created above.
    fireAndForget(_load(), QStringLiteral("FontFamilyDialog.load"));
}

FontFamilyDialog::~FontFamilyDialog()
{
    // The previews still on their way end here, while the rows they would
    // draw into are whole.
    _closing = true;
    delete _network;
}

QWidget* FontFamilyDialog::make(FontFamilyServices services,
                                std::function<void(const QString&)> onChanged)
{
    // As tall as the list: the title, five rows and the padding.
    StyledDialog::Frame frame;
    frame.width = 520;
    // Five rows of 60 take 300, which leaves 120 for the title and padding. Another catalogue
    // entry needs 60 more.
    frame.height = 420;
    return new StyledDialog(UxLocalizations().fontFamily(),
                            new FontFamilyDialog(std::move(services), std::move(onChanged)), frame);
}

QString FontFamilyDialog::sampleText()
{
    return QStringLiteral("Aa Bb Cc 0123 永字八法");
}

void FontFamilyDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setAccessibleName(UxLocalizations().fontFamily());
    QWidget::changeEvent(event);
}

// Gives nullptr for an unknown key, and for every key until _show has filled the rows.
FontFamilyRow* FontFamilyDialog::row(const QString& key) const
{
    for (FontFamilyRow* r : _rows)
        if (r->entry().key == key)
            return r;
    return nullptr;
}

QCoro::Task<void> FontFamilyDialog::_load()
{
    QPointer<FontFamilyDialog> self(this);
    FontCubit& fonts = _services.fonts;
    // The system font is not in the catalogue and checkFont answers false for it, so its entry is
    // written here as available.
    QList<FontFamilyEntry> entries{{.key = kSystem,
                                    .name = UxLocalizations().systemFont(),
                                    .isAvailable = true,
                                    .isLocal = true}};
    for (const FontCatalogueEntry& font : FontCubit::catalogue()) {
        const QString key = font.key;
        auto checking = fonts.checkFont(key);
        const bool available = co_await checking;
        entries.append({.key = key,
                        .name = isCustom(key) ? UxLocalizations().customFont() : font.name,
                        .isAvailable = available,
                        .isLocal = font.isLocal});
    }
    auto pause = Delays::wait(Delays::fontListLoadMs);
    co_await pause;
    // The entries are gathered in a local list and reach the members only once the dialog is known
    // to have outlived the pause.
    if (!self)
        co_return;
    _entries = entries;
    _loading = false;
    _show();
}

void FontFamilyDialog::_show()
{
    _list = new QWidget(this);
    _list->setObjectName(QStringLiteral("fontFamilyList"));
    auto* column = new QVBoxLayout(_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < _entries.size(); ++i) {
        const FontFamilyEntry entry = _entries.at(i);
        auto* r = new FontFamilyRow(entry, entry.key == _current, i + 1 == _entries.size(), _list);
        // Each row's handlers hold their own copy of the entry, with the availability found at
        // loading. A later download does not update it, but success closes the dialog through
        // _choose.
        connect(r, &QAbstractButton::clicked, this, [this, entry] { tap(entry); });
        connect(r, &FontFamilyRow::longPressed, this, [this, entry] { longPress(entry); });
        column->addWidget(r);
        _rows.append(r);
        if (!entry.isLocal)
            fireAndForget(_loadPreview(entry.key), QStringLiteral("FontFamilyDialog.preview"));
    }
    column->addStretch(1);
    _stack->addWidget(_list);
    _stack->setCurrentWidget(_list);
    PaintUtil::fadeIn(_list, Motion::fontListFade);
}

QCoro::Task<void> FontFamilyDialog::_loadPreview(QString key)
{
    QPointer<FontFamilyDialog> self(this);
    auto* loader = new ImagePreviewLoader(_network, this);
    auto loading = loader->load(QUrl(FontCubit::previewUrl(key)), ImageCheck::screenBound());
    const QImage picture = co_await loading;
    // The QPointer is still set while the destructor's body runs, so `_closing` covers a load that
    // ends there. The loader is a child of the dialog and goes with it on this path.
    if (!self || _closing)
        co_return;
    loader->deleteLater();
    // A picture that failed to load is null and leaves the row with its name and hint only.
    if (FontFamilyRow* r = row(key); r && !picture.isNull())
        r->setPreview(picture);
}

// An available font is chosen at once. Otherwise the imported font opens the file picker, as it
// comes from the user, and the rest are downloaded.
void FontFamilyDialog::tap(const FontFamilyEntry& entry)
{
    if (entry.isAvailable)
        _choose(entry.key);
    else if (entry.key == FontCubit::kCustom)
        fireAndForget(_import(), QStringLiteral("FontFamilyDialog.import"));
    else
        _download(entry.key);
}

// Replaces an imported font that is already there. Long presses on other rows, or before a first
// import, do nothing.
void FontFamilyDialog::longPress(const FontFamilyEntry& entry)
{
    if (entry.key == FontCubit::kCustom && entry.isAvailable)
        fireAndForget(_import(), QStringLiteral("FontFamilyDialog.import"));
}

void FontFamilyDialog::_choose(const QString& key)
{
    // An empty std::function would throw when called, so the callback is optional. The key is
    // reported before the dialog is dismissed, and nothing of the dialog is used after that.
    if (_onChanged)
        _onChanged(key);
    StyledDialog::dismissOwn(this);
}

void FontFamilyDialog::_download(const QString& key)
{
    const UxLocalizations l10n;
    FontCubit* fonts = &_services.fonts;
    DownloadSequence sequence{
        .confirmMessage = l10n.fontFamilyDownloadConfirm(),
        .download = [fonts, key] { return fonts->loadFont(key); },
        .successMessage = l10n.fontFamilyDownloadHelp(),
        .onDownloaded = [this, key] { _choose(key); },
        .owner = this,
    };
    DownloadSequence::start(std::move(sequence), _services.permission);
}

QCoro::Task<void> FontFamilyDialog::_import()
{
    QPointer<FontFamilyDialog> self(this);
    FontCubit& fonts = _services.fonts;
    std::optional<bool> imported;
    try {
        auto importing = fonts.importFont();
        imported = co_await importing;
    } catch (...) {
        Logger::error(QStringLiteral("the font import failed"), std::current_exception());
        co_return;
    }
    // Three outcomes: no value means the picker was cancelled and passes in silence, false shows
    // the failure toast, and true goes on to choose the font. This line tests for a value, the
    // next check tests the value itself.
    if (!imported)
        co_return;
    const UxLocalizations l10n;
    if (!*imported) {
        StyledToast::fail(l10n.importFail());
        co_return;
    }
    auto pause = Delays::wait(Delays::fontImportDoneMs);
    co_await pause;
    StyledToast::success(l10n.importSuccess());
    // The success toast appears even when the dialog was closed during the pause; only the choice
    // needs the dialog alive.
    if (self)
        self->_choose(FontCubit::kCustom);
}
