/*
 * Combines three sources in one row: the options give the toggle its first choice, the profile
 * decides whether the import button shows, and the picture file on disk decides that button's
 * caption. Clicks only run the callbacks handed in; nothing here stores the choice or copies a
 * picture. The button changes when the profile or the EditorBackground notifier reports something
 * new, so it follows what was stored, not what was clicked.
 */
#include "app/features/setting/widgets/styled_editor_background_field.h"

#include "app/features/profile/profile_cubit.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/editor_background.h"
#include "app/widgets/buttons/styled_elevated_button.h"
#include "app/widgets/fields/styled_toggle_field.h"
#include "domain/entities/desktop_setting.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The toggle knows its choices by index, so this order has to be that of
// DesktopSetting::editorBackgroundValues().
QStringList captions()
{
    const UxLocalizations l10n;
    return {l10n.defaultString(), l10n.custom()};
}

// The profile's choice; a profile without preferences has the default.
QString backgroundOf(const Profile& profile)
{
    return profile.desktopSetting ? profile.desktopSetting->editorBackground
                                  : QStringLiteral("default");
}

} // namespace

// The options are moved into the member first, so the body must read _options and not the emptied
// parameter.
StyledEditorBackgroundField::StyledEditorBackgroundField(FormState* form, ProfileCubit& profile,
                                                         Options options, QWidget* parent)
    : QWidget(parent), _profile(profile), _options(std::move(options))
{
    setObjectName(QStringLiteral("editorBackgroundField"));
    setFixedWidth(235);
    const UxLocalizations l10n;
    // The caption over the whole row, so that the button stands right beside the choice.
    _caption = new QLabel(l10n.editorBackground(), this);
    _caption->setObjectName(QStringLiteral("fieldLabel"));
    _caption->setProperty("role", QStringLiteral("fieldLabel"));
    // indexOf gives -1 for a value it does not find, so _options.value has to be one of the listed
    // values.
    _toggle = new StyledToggleField(
        form,
        {.name = QStringLiteral("editorBackground"),
         .options = captions(),
         .initialIndex = int(DesktopSetting::editorBackgroundValues().indexOf(_options.value)),
         .onChanged = _options.onChanged,
         .padding = QMargins(0, 0, 0, 0)},
        this);
    _button = new StyledElevatedButton(QString(), this);
    _button->setObjectName(QStringLiteral("backgroundImportButton"));
    // Without an onImport callback a click does nothing.
    connect(_button, &QPushButton::clicked, this, [this] {
        if (_options.onImport)
            _options.onImport();
    });
    _note = new QLabel(this);
    _note->setObjectName(QStringLiteral("restartNote"));
    QFont small = _note->font();
    small.setPixelSize(12);
    _note->setFont(small);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(4);
    column->addWidget(_caption);
    column->addSpacing(4);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(_toggle, 0, Qt::AlignVCenter);
    row->addWidget(_button, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);
    column->addWidget(_note);

    // Other profile updates leave the button alone. Going from no preferences to a stored
    // "default" counts as no change, since backgroundOf gives "default" for both.
    _profile.listen(this, [this](const Profile& previous, const Profile& next) {
        if (backgroundOf(previous) != backgroundOf(next))
            _renderButton();
    });
    // An imported picture turns "import" into "change".
    connect(EditorBackground::notifier(), &EditorBackgroundNotifier::changed, this,
            &StyledEditorBackgroundField::_renderButton);
    // Fills the note, which was created empty, and through _renderButton gives the button its
    // first caption and visibility.
    _translate();
}

// isVisibleTo asks whether the button would show once the field does, so the answer is right even
// before the dialog is on screen, when isVisible would be false.
StyledElevatedButton* StyledEditorBackgroundField::importButton() const
{
    return _button->isVisibleTo(this) ? _button : nullptr;
}

void StyledEditorBackgroundField::_renderButton()
{
    _button->setVisible(backgroundOf(_profile.state()) == u"custom");
    const UxLocalizations l10n;
    // The file is looked up on each call, and the caption is set even on a hidden button, so it is
    // right when the button appears.
    const QString text = QFileInfo::exists(EditorBackground::customFilePath()) ? l10n.change()
                                                                               : l10n.import();
    _button->setText(text);
    _button->setAccessibleName(text);
}

void StyledEditorBackgroundField::_translate()
{
    const UxLocalizations l10n;
    _caption->setText(l10n.editorBackground());
    _toggle->control()->setOptions(captions());
    _toggle->control()->setAccessibleName(l10n.editorBackground());
    _note->setText(QStringLiteral("* ") + l10n.restartToTakeEffect());
    _renderButton();
}

void StyledEditorBackgroundField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _translate();
    QWidget::changeEvent(event);
}
