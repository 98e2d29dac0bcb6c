/*
 * Builds the content of the ambience dialog and wraps it in a scroll area and a styled frame. The
 * typing-sound switch writes to the AudioCubit, and a listener carries the cubit's state back to
 * the switch, so that the two agree wherever the change came from. The white-noise part is a
 * widget that talks to the same cubit by itself. A language change renews the texts in place and
 * keeps the widgets.
 */
#include "app/features/audio/widgets/sound_effect_dialog.h"

#include "app/core/desktop/storage_permission.h"
#include "app/features/audio/audio_cubit.h"
#include "app/features/audio/widgets/white_noise_field.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/fields/styled_switch_field.h"
#include "platform/forms/form_state.h"
#include "platform/locator/service_locator.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kDialogWidth = 520;
// Room for the sixteen chips; a smaller window scrolls them.
constexpr int kDialogHeight = 600;
// Black at 87 %.
const QColor kMask(0, 0, 0, 222);

} // namespace

SoundEffectDialog::SoundEffectDialog(AudioCubit& audio, StoragePermission& permission,
                                     QWidget* parent)
    : QWidget(parent), _form(new FormState(this)), _help(new QLabel(this))
{
    setObjectName(QStringLiteral("soundEffectDialog"));
    const UxLocalizations l10n;
    setAccessibleName(l10n.soundEffect());
    // The switch's handler runs long after this constructor has returned, so it captures a plain
    // pointer by value; the cubit must outlive the dialog.
    AudioCubit* cubit = &audio;
    _soundEffect = new StyledSwitchField(
        _form,
        {.name = QStringLiteral("soundEffect"),
         .label = l10n.keyboadSoundEffect(),
         .initialValue = audio.state().isSoundEffectOn,
         .onChanged = [cubit](bool on) { cubit->toggleSoundEffect(on); },
         .look = {.width = 62, .height = 24, .activeText = l10n.on(), .inactiveText = l10n.off()},
         .padding = {0, 0, 0, 8}},
        this);
    _soundEffect->setObjectName(QStringLiteral("soundEffectField"));
    _soundEffect->control()->setObjectName(QStringLiteral("soundEffectSwitch"));
    _help->setObjectName(QStringLiteral("soundEffectHelp"));
    QFont small = _help->font();
    small.setPixelSize(12);
    _help->setFont(small);
    _help->setWordWrap(true);
    // The white-noise field shows this same message under its own switch, so a new wording appears
    // in both places.
    _help->setText(l10n.soundEffectHelp());
    _whiteNoise = new WhiteNoiseField(audio, permission, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(_soundEffect);
    column->addWidget(_help);
    column->addSpacing(16);
    // The only item with a stretch factor above zero, so spare height goes to the white noise.
    column->addWidget(_whiteNoise, 1);
    column->addStretch(0);

    // After a click this sets the value the switch already shows; after a change made elsewhere it
    // is what moves the knob. It is registered once the switch exists, as the handler uses it.
    audio.listen(this, [this](const AudioState&, const AudioState& next) {
        _soundEffect->control()->setOn(next.isSoundEffectOn);
    });
}

DialogLayer* SoundEffectDialog::open()
{
    auto& locator = ServiceLocator::instance();
    // Checked before any widget is made, so that this early return leaves nothing behind to
    // delete.
    if (!locator.isRegistered<AudioCubit>())
        return nullptr;
    auto* content =
        new SoundEffectDialog(locator.get<AudioCubit>(), locator.get<StoragePermission>());
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("soundEffectScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so the chips wrap instead of needing the
    // horizontal bar, and only surplus height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns the background fill of its widget on.
    content->setAutoFillBackground(false);
    auto* frame =
        new StyledDialog(UxLocalizations().soundEffect(), scroll,
                         StyledDialog::Frame{.width = kDialogWidth, .height = kDialogHeight});
    return StyledDialog::show(frame, {.maskColor = kMask});
}

void SoundEffectDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        const UxLocalizations l10n;
        setAccessibleName(l10n.soundEffect());
        _help->setText(l10n.soundEffectHelp());
        _soundEffect->control()->setTexts(l10n.on(), l10n.off());
        _soundEffect->control()->setAccessibleName(l10n.keyboadSoundEffect());
        // The label is optional, whereas the switch itself is present from the constructor on. The
        // white-noise field handles the language change in its own changeEvent.
        if (_soundEffect->labelWidget())
            _soundEffect->labelWidget()->setText(l10n.keyboadSoundEffect());
    }
    QWidget::changeEvent(event);
}
