/*
 * Shows the current font's name, drawn in that font, beside a button that opens the chooser, and
 * stores what is picked there. The form state holds the key: its valueChanged signal leads to
 * _render(), which reads the key back and redraws the texts. A pick travels from the dialog's
 * callback into choose(), which sets the form value, then updates the profile, refreshes the page
 * and shows a toast. A language change goes through the same _render().
 */
#include "app/features/font/widgets/styled_font_family_field.h"

#include "app/features/font/font_cubit.h"
#include "app/features/font/widgets/font_family_dialog.h"
#include "app/features/profile/profile_cubit.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/styled_elevated_button.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/dialog/styled_toast.h"
#include "core/utils/fire_and_forget.h"
#include "platform/forms/form_field_state.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

StyledFontFamilyField::StyledFontFamilyField(FormState* form, const Options& options,
                                             FontFamilyServices services, QWidget* parent)
    : FieldFrame(form, options.name, options.value, UxLocalizations().fontFamily(), {0, 0, 0, 24},
                 parent),
      _services(std::move(services))
{
    // As tall as its label and row, however much room the form has.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("fontFamilyBox"));
    box->setFixedWidth(240);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _name = new QLabel(box);
    _name->setObjectName(QStringLiteral("fontFamilyName"));
    _change = new StyledElevatedButton(UxLocalizations().change(), box);
    _change->setObjectName(QStringLiteral("fontFamilyChange"));
    row->addWidget(_name, 1);
    row->addWidget(_change);
    body()->addWidget(box, 0, Qt::AlignLeft);
    connect(_change, &QPushButton::clicked, this, &StyledFontFamilyField::openChooser);
    connect(state(), &FormFieldState::valueChanged, this, [this] { _render(); });
    // Draws the initial value, as the name label has no text until the first render.
    _render();
}

QString StyledFontFamilyField::displayName(const QString& key)
{
    const UxLocalizations l10n;
    if (key == FontCubit::kCustom)
        return l10n.customFont();
    for (const FontCatalogueEntry& entry : FontCubit::catalogue())
        if (entry.key == key)
            return entry.name;
    return l10n.systemFont();
}

QString StyledFontFamilyField::value() const
{
    return state()->value().toString();
}

void StyledFontFamilyField::_render()
{
    const QString key = value();
    // Starts from the field's own font each time, so a family set for an earlier key does not
    // linger when the new key is not catalogued.
    QFont font = this->font();
    font.setPixelSize(14);
    if (FontCubit::isCatalogued(key))
        font.setFamily(key);
    _name->setFont(font);
    _name->setText(displayName(key));
    _change->setText(UxLocalizations().change());
    if (labelWidget())
        labelWidget()->setText(UxLocalizations().fontFamily());
}

void StyledFontFamilyField::openChooser()
{
    // The dialog's callback may run after the field is gone; the guarded pointer is null then and
    // the pick is dropped.
    QPointer<StyledFontFamilyField> self(this);
    StyledDialog::show(FontFamilyDialog::make(_services, [self](const QString& key) {
        if (self)
            fireAndForget(self->choose(key), QStringLiteral("the font family was not stored"));
    }));
}

// The key is taken by value so that the coroutine keeps its own copy across the suspension.
QCoro::Task<void> StyledFontFamilyField::choose(QString key)
{
    state()->setValue(key);
    // The services are app-wide and outlive the field.
    ProfileCubit& profiles = _services.profile;
    // Copied before the co_await because the field, and its _services with it, may be destroyed
    // while the profile is read; nothing after that point touches a member.
    const std::function<void()> refreshPage = _services.refreshPage;
    auto reading = profiles.getProfile();
    Profile profile = co_await reading;
    if (!profile.desktopSetting)
        profile.desktopSetting = DesktopSetting{};
    profile.desktopSetting->fontFamily = key;
    // Published at once, so the page refreshed next is built with the family.
    profiles.updateProfile({.profile = profile, .syncToServer = true});
    // Calling an empty std::function would throw.
    if (refreshPage)
        refreshPage();
    StyledToast::success(UxLocalizations().updateSuccess());
}

void StyledFontFamilyField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _render();
    FieldFrame::changeEvent(event);
}
