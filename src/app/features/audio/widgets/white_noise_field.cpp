/*
 * Shows the white-noise switch and one chip for each recording of the catalogue. A click asks the
 * AudioCubit to play or stop, or offers a download when the file is missing, and the listener on
 * the cubit then brings the switch and the chips in line with the new state. The chips are not
 * updated one by one: a change of recording, a finished download or a new language builds the
 * whole set again behind a loading page. Builds are numbered, and only the latest one gets to show
 * its chips.
 */
#include "app/features/audio/widgets/white_noise_field.h"

#include "app/core/timing/delays.h"
#include "app/core/timing/motion.h"
#include "app/features/audio/audio_cubit.h"
#include "app/l10n/message_text.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/controls/animated_switch.h"
#include "app/widgets/controls/flow_layout.h"
#include "app/widgets/controls/loading_indicator.h"
#include "app/widgets/dialog/download_sequence.h"
#include "app/widgets/painting/icons.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"
#include "core/utils/fire_and_forget.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kChipWidth = 120;
constexpr int kChipHeight = 32;
constexpr int kChipGap = 16;
constexpr int kIconSize = 12;
constexpr int kSmallText = 12;

QFont smallFont(QFont font)
{
    font.setPixelSize(kSmallText);
    return font;
}

} // namespace

WhiteNoiseChip::WhiteNoiseChip(const QString& name, const QString& label, bool isAvailable,
                               QWidget* parent)
    : QAbstractButton(parent), _name(name), _available(isAvailable)
{
    setObjectName(QStringLiteral("whiteNoiseChip_") + name);
    setCheckable(true);
    setText(label);
    setAccessibleName(label);
    // The painted label may be cut short with an ellipsis, so the tooltip carries it in full.
    setToolTip(label);
    setFont(smallFont(font()));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Colours are read from the theme at each paint, so a repaint is all that a theme change
    // needs.
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize WhiteNoiseChip::sizeHint() const
{
    return {kChipWidth, kChipHeight};
}

void WhiteNoiseChip::enterEvent(QEnterEvent* event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void WhiteNoiseChip::leaveEvent(QEvent* event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void WhiteNoiseChip::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel, so that the one-pixel focus outline lies within the widget. A chip of
    // 120 by 32 gives a box of 119 by 31 and a corner radius of 15.5, a full half circle at each
    // end.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool selected = isChecked();
    QColor fill = selected ? t.accent : t.chipBackground;
    // Only an unselected chip is tinted under the mouse; a selected one has the accent as its fill
    // already.
    if (!selected && _hovered)
        fill = PaintUtil::mix(fill, t.accent, 0.2);
    p.setPen(hasFocus() ? QPen(t.accent, 1) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    const QColor ink = selected ? QColor(Qt::white) : t.chipLabel;
    const Icons::Glyph glyph = _available ? Icons::Glyph::sound : Icons::Glyph::download;
    const QPixmap icon = Icons::pixmap(glyph, ink, kIconSize, devicePixelRatioF());
    const int left = 12;
    p.drawPixmap(left, (height() - kIconSize) / 2, icon);
    const int textLeft = left + kIconSize + 6;
    // With a width of 120 the text starts at 12 + 12 + 6 = 30 and gets 120 - 30 - 12 = 78 pixels,
    // which leaves the same margin of 12 on both sides.
    const QRect textBox(textLeft, 0, width() - textLeft - 12, height());
    p.setPen(ink);
    p.setFont(font());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
}

// The loading indicator takes _list as its parent, so _list has to be declared before _loading in
// the class: members are initialised in the order of declaration.
WhiteNoiseField::WhiteNoiseField(AudioCubit& audio, StoragePermission& permission, QWidget* parent)
    : QWidget(parent), _audio(audio), _permission(permission), _title(new QLabel(this)),
      _toggle(new AnimatedSwitch({.width = 62, .height = 24}, this)), _help(new QLabel(this)),
      _list(new QStackedWidget(this)), _loading(new LoadingIndicator(_list))
{
    setObjectName(QStringLiteral("whiteNoiseField"));
    _title->setObjectName(QStringLiteral("whiteNoiseTitle"));
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    _toggle->setObjectName(QStringLiteral("whiteNoiseSwitch"));
    _help->setObjectName(QStringLiteral("whiteNoiseHelp"));
    _help->setFont(smallFont(_help->font()));
    _help->setWordWrap(true);
    _list->setObjectName(QStringLiteral("whiteNoiseList"));
    _loading->setObjectName(QStringLiteral("whiteNoiseLoading"));
    _list->addWidget(_loading);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(_title);
    column->addWidget(_toggle, 0, Qt::AlignLeft);
    column->addWidget(_help);
    column->addSpacing(8);
    column->addWidget(_list, 1);
    _translate();

    // Set before the signal is connected, so that showing the present state cannot itself start or
    // stop the sound.
    _toggle->setOn(audio.state().status == AudioStatus::playing);
    connect(_toggle, &AnimatedSwitch::toggled, this, &WhiteNoiseField::_switchTo);
    // Compares old and new state, so that switching the typing sounds leaves this field alone. A
    // new recording needs a rebuild because each chip's selection is set when it is made.
    audio.listen(this, [this](const AudioState& previous, const AudioState& next) {
        if (previous.status != next.status)
            _toggle->setOn(next.status == AudioStatus::playing);
        if (previous.whiteNoise != next.whiteNoise)
            _rebuild();
    });
    _rebuild();
}

QList<WhiteNoiseChip*> WhiteNoiseField::chips() const
{
    // Empty until the first build is done and during every later one, when the chips of the
    // previous build still exist but are about to be replaced.
    if (!_chips || _building)
        return {};
    return _chips->findChildren<WhiteNoiseChip*>(Qt::FindDirectChildrenOnly);
}

void WhiteNoiseField::_switchTo(bool on)
{
    if (!on) {
        // The knob needs no call here: the listener sets it when the status changes.
        _audio.stop();
        return;
    }
    // A recording that was never downloaded cannot play: the knob goes back
    // to "off", and the writer learns why and may download it, as its chip
    // offers. Once it is there it plays, and the knob follows.
    const QString current = _audio.state().whiteNoise;
    if (!_audio.checkWhiteNoise(current)) {
        _toggle->setOn(false);
        _offerDownload(current, UxLocalizations().whiteNoiseNotDownloaded());
        return;
    }
    // The knob stays where the click put it while the recording loads; it
    // goes back to "off" when nothing came to play.
    QPointer<WhiteNoiseField> self(this);
    // The lambda captures nothing and takes parameters instead: a coroutine keeps its parameters
    // in its own frame, while captures would vanish with the lambda object when this function
    // returns. The cubit is passed by reference and must outlive the task.
    auto start = [](QPointer<WhiteNoiseField> self, AudioCubit& audio) -> QCoro::Task<void> {
        auto playing = audio.playWhiteNoise();
        co_await playing;
        // A failed start leaves the state unchanged, so the listener is not told of a new status
        // and the knob has to be set from here.
        if (self)
            self->_toggle->setOn(audio.state().status == AudioStatus::playing);
    };
    fireAndForget(start(self, _audio), QStringLiteral("WhiteNoiseField.switch"));
}

void WhiteNoiseField::_rebuild()
{
    // Raising the number outdates a build that still waits. If build 1 is waiting when the
    // language changes, build 2 starts; build 1 then wakes, finds 1 != 2 and leaves without
    // touching the list.
    fireAndForget(_build(++_round), QStringLiteral("WhiteNoiseField.build"));
}

QCoro::Task<void> WhiteNoiseField::_build(int round)
{
    QPointer<WhiteNoiseField> self(this);
    _building = true;
    _list->setCurrentWidget(_loading);
    struct Entry {
        QString name;
        QString label;
        bool isAvailable = false;
    };
    QList<Entry> entries;
    // The labels are translated before the wait. A language change during it does not leave old
    // texts on show, since that starts a newer build.
    for (const AudioCubit::Recording& recording : AudioCubit::catalogue())
        entries.append({recording.name, messageText(recording.labelKey)});
    for (Entry& entry : entries)
        entry.isAvailable = _audio.checkWhiteNoise(entry.name);
    auto pause = Delays::wait(Delays::whiteNoiseListMs);
    co_await pause;
    // A later build took over while this one waited.
    if (!self || round != _round)
        co_return;

    auto* chips = new QWidget(_list);
    chips->setObjectName(QStringLiteral("whiteNoiseChips"));
    auto* flow = new FlowLayout(chips, kChipGap);
    flow->setContentsMargins(0, 0, 0, 0);
    const QString current = _audio.state().whiteNoise;
    for (const Entry& entry : entries) {
        auto* chip = new WhiteNoiseChip(entry.name, entry.label, entry.isAvailable, chips);
        chip->setChecked(entry.name == current);
        // The look follows the state, never the click.
        connect(chip, &QAbstractButton::clicked, this,
                [this, chip, name = entry.name, available = entry.isAvailable] {
                    // A checkable button has already toggled itself by the time it reports the
                    // click. This puts the mark back to what the state says, and a newly chosen
                    // chip gets its mark from the rebuild that follows the change of recording.
                    chip->setChecked(name == _audio.state().whiteNoise);
                    _tap(name, available);
                });
        flow->addWidget(chip);
    }
    _list->addWidget(chips);
    // The new page is shown before the old one is taken out, so the stack does not fall back to
    // another page in between. removeWidget() does not delete, hence the deleteLater() after it.
    _list->setCurrentWidget(chips);
    if (_chips) {
        _list->removeWidget(_chips);
        _chips->deleteLater();
    }
    _chips = chips;
    // Cleared after _chips is set and before the signal, so that a receiver of chipsShown that
    // calls chips() gets the new set.
    _building = false;
    PaintUtil::fadeIn(chips, Motion::whiteNoiseChipsFade);
    emit chipsShown();
}

void WhiteNoiseField::_tap(const QString& name, bool isAvailable)
{
    if (isAvailable) {
        // The name is copied into the task's parameter, so the task does not depend on the chip
        // that was clicked. Playing the current recording changes at most the status, and the
        // chips then stay as they are.
        fireAndForget(_audio.playWhiteNoise(name), QStringLiteral("WhiteNoiseField.play"));
        return;
    }
    _offerDownload(name, UxLocalizations().whiteNoiseDownloadConfirm());
}

void WhiteNoiseField::_offerDownload(const QString& name, const QString& question)
{
    const UxLocalizations l10n;
    QPointer<WhiteNoiseField> self(this);
    // The callbacks hold the cubit itself rather than reaching it through this field, which may be
    // closed while the download runs. The recording then still plays once it has arrived, and only
    // the rebuild is skipped.
    AudioCubit* audio = &_audio;
    DownloadSequence sequence{
        .confirmMessage = question,
        .download = [audio, name]() { return audio->loadWhiteNoise(name); },
        .successMessage = l10n.downloadSuccess(),
        .onDownloaded =
            [self, audio, name] {
                fireAndForget(audio->playWhiteNoise(name), QStringLiteral("WhiteNoiseField.play"));
                // The rebuild is asked for explicitly because downloading the current recording
                // does not change its name in the state. With "rain" current and missing, the
                // listener would see no difference and the chip would keep its download icon.
                if (self)
                    self->_rebuild();
            },
        .owner = this,
        .thrownToast = ToastType::info,
    };
    DownloadSequence::start(std::move(sequence), _permission);
}

void WhiteNoiseField::_translate()
{
    const UxLocalizations l10n;
    _title->setText(l10n.whiteNoise());
    _toggle->setTexts(l10n.on(), l10n.off());
    _toggle->setAccessibleName(l10n.whiteNoise());
    _help->setText(l10n.soundEffectHelp());
}

void WhiteNoiseField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        _translate();
        // The chips get their labels when they are built, so _translate() does not reach them and
        // a new set is needed.
        _rebuild();
    }
    QWidget::changeEvent(event);
}
