/*
 * Builds the settings window's tabs over one form and passes changes made in their controls to one
 * SettingChanges object. The constructor copies the profile, builds the pages from that copy and
 * ends with _translate, which runs again on each language change. The toggles report positions,
 * not values, so their caption lists and value lists must keep the same order. Signing out is a
 * coroutine: it flushes the open text, asks if some of it could not be stored, signs out at the
 * account, stops the scheduled sync and only then tells the authentication bloc. The dialog may be
 * gone after a wait, so a QPointer is tested before its members are used again.
 */
#include "app/features/setting/pages/setting_dialog.h"

#include "app/core/global/global.h"
#include "app/core/localization/locale_cubit.h"
#include "app/features/auth/authentication_bloc.h"
#include "app/features/font/widgets/styled_font_family_field.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/setting/widgets/setting_entry.h"
#include "app/features/setting/widgets/styled_editor_background_field.h"
#include "app/features/sync/sync_cubit.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/message_text.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/editor_background.h"
#include "app/widgets/buttons/loading_elevated_button.h"
#include "app/widgets/controls/side_tab_view.h"
#include "app/widgets/dialog/confirm_dialog.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/dialog/legal_dialogs.h"
#include "app/widgets/dialog/styled_toast.h"
#include "app/widgets/fields/styled_switch_field.h"
#include "app/widgets/fields/styled_text_field.h"
#include "app/widgets/fields/styled_toggle_field.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "platform/forms/form_field_state.h"
#include "platform/forms/form_state.h"
#include "platform/locator/service_locator.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Shorthand for a service that must already be registered. WritingBloc may be absent, so the code
// here asks isRegistered before fetching it.
template <typename T> T& get()
{
    return ServiceLocator::instance().get<T>();
}

// The captions stand in the order of DesktopSetting::fontSizeValues(): a click on the third
// caption stores the third value. Reordering one list alone would store the wrong size. The
// localizations are built on each call, so _translate gets the captions in the language of that
// moment.
QStringList fontSizeCaptions()
{
    const UxLocalizations l10n;
    return {l10n.small(), l10n.medium(), l10n.large(), l10n.extraLarge()};
}

// Paired by position with DesktopSetting::editorWidthValues(), as the font sizes are with theirs.
QStringList editorWidthCaptions()
{
    const UxLocalizations l10n;
    return {l10n.defaultString(), l10n.wide(), l10n.fullWidth()};
}

// The value a toggle's position stands for; no position counts as the first.
QString valueAt(const QStringList& values, int index)
{
    // An index past the end also yields the first value. The fallback is evaluated on every call,
    // so `values` must never be empty. With three values, -1 and 3 both give the first, 2 gives
    // the last.
    return values.value(index < 0 ? 0 : index, values.first());
}

// A tab's page: its controls from the top, scrolled when the window is low.
QWidget* tabPage(const char* name, QVBoxLayout*& column)
{
    // `column` is an output: the caller adds its controls to it and reaches their parent through
    // column->parentWidget(), which is the content widget once the layout is installed on it.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(name));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width; with the horizontal bar switched off below,
    // anything wider could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from the tabs straight to the page's controls.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("settingTabContent"));
    // The dialog's own surface shows through the page.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QWidget#settingTabContent { background: transparent; }"));
    column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    // The layout has to be on the content before this call, or the scroll area would not show it;
    // controls may still be added to the layout afterwards. The scroll area now owns the content.
    scroll->setWidget(content);
    return scroll;
}

// Renews the texts of an existing switch without rebuilding it. The caption label may be missing,
// so the accessible name is set on the control itself in either case.
void setSwitchTexts(StyledSwitchField* field, const QString& label, const QString& on,
                    const QString& off)
{
    if (QLabel* caption = field->labelWidget())
        caption->setText(label);
    field->control()->setAccessibleName(label);
    field->control()->setTexts(on, off);
}

// The toggle's counterpart of setSwitchTexts. `options` must keep the order the toggle was built
// with, since its positions are turned into values by index.
void setToggleTexts(StyledToggleField* field, const QString& label, const QStringList& options)
{
    if (QLabel* caption = field->labelWidget())
        caption->setText(label);
    field->control()->setAccessibleName(label);
    field->control()->setOptions(options);
}

} // namespace

// The base class gets an empty widget as its child; the tab view is made inside it, and the layout
// below makes the tabs fill it.
SettingDialog::SettingDialog(QWidget* parent)
    : StyledDialog(UxLocalizations().setting(), new QWidget,
                   Frame{.padding = QMargins(16, 0, 16, 16), .width = 780, .height = 640}, parent),
      _form(new FormState(this)), _tabs(new SideTabView(child()))
{
    setObjectName(QStringLiteral("settingDialog"));
    auto& profiles = get<ProfileCubit>();
    auto& locator = ServiceLocator::instance();
    // Made before the pages, because the controls' callbacks go through it. Without a registered
    // WritingBloc it is given a null pointer.
    _changes = std::make_unique<SettingChanges>(
        profiles, locator.isRegistered<WritingBloc>() ? &locator.get<WritingBloc>() : nullptr);

    // The controls start from the profile as it is now, once.
    const Profile profile = profiles.state();
    // Both values are copies, so the pages are built from one consistent state even if the profile
    // changes meanwhile.
    const DesktopSetting setting = SettingChanges::desktopSettingOf(profile);
    auto* body = new QVBoxLayout(child());
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(_tabs);
    const UxLocalizations l10n;
    // The order of the addTab calls fixes the indexes 0 to 3 that _translate uses for the tab
    // texts. Whether the profile holds a desktop setting at all is passed separately, since
    // `setting` alone does not tell.
    _tabs->addTab(Icons::Glyph::edit, l10n.editor(),
                  _editorTab(setting, profile.desktopSetting.has_value()));
    _tabs->addTab(Icons::Glyph::monitor, l10n.system(), _systemTab(profile));
    _tabs->addTab(Icons::Glyph::person, l10n.account(), _accountTab());
    _tabs->addTab(Icons::Glyph::info, l10n.about(), _aboutTab());
    _tabs->tabBar()->setAccessibleName(l10n.setting());
    // Must come after all the pages: it uses their controls without null checks, and it gives the
    // privacy and terms entries their captions, which are empty until now.
    _translate();
}

SettingDialog::~SettingDialog() = default;

// Moves the focus to the current tab when the program shows the dialog. A spontaneous show comes
// from the window system, for example on restoring a minimised window, and leaves the focus alone;
// so does a show with the focus already inside the dialog.
void SettingDialog::showEvent(QShowEvent* event)
{
    StyledDialog::showEvent(event);
    // The dialog host would hand the keys to the first text field, the
    // snapshot interval's: the next digit typed would change it.
    if (event->spontaneous() || isAncestorOf(QApplication::focusWidget()))
        return;
    if (QWidget* tab = _tabs->tab(_tabs->currentIndex()))
        tab->setFocus(Qt::OtherFocusReason);
}

QWidget* SettingDialog::_editorTab(const DesktopSetting& setting, bool hasSetting)
{
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage("editorTab", column);
    QWidget* content = column->parentWidget();
    const UxLocalizations l10n;

    // Unlike the toggles below, this field gets no onChanged here; it is handed services taken
    // from the locator instead.
    _fontFamily = new StyledFontFamilyField(
        _form, {.name = QStringLiteral("fontFamily"), .value = setting.fontFamily},
        FontFamilyServices::fromLocator(), content);
    column->addWidget(_fontFamily, 0, Qt::AlignLeft);

    const QStringList sizes = DesktopSetting::fontSizeValues();
    // A stored size that is not in the list gives indexOf's -1 as the initial index, so no caption
    // is claimed to match it.
    _fontSize = new StyledToggleField(
        _form,
        {.name = QStringLiteral("fontSize"),
         .label = l10n.fontSize(),
         .options = fontSizeCaptions(),
         .initialIndex = int(sizes.indexOf(setting.fontSize)),
         .onChanged =
             [this, sizes](int index) {
                 // The inner lambda edits the setting it is handed and holds `index` by reference,
                 // so it has to run before this call returns. The final `true` asks for the open
                 // page to be reloaded with the new value.
                 _changes->changeDesktopSetting(
                     [&](DesktopSetting& s) { s.fontSize = valueAt(sizes, index); }, true);
             }},
        content);
    column->addWidget(_fontSize, 0, Qt::AlignLeft);

    const QStringList widths = DesktopSetting::editorWidthValues();
    _editorWidth = new StyledToggleField(
        _form,
        {.name = QStringLiteral("editorWidth"),
         .label = l10n.editorWidth(),
         .options = editorWidthCaptions(),
         .initialIndex = int(widths.indexOf(setting.editorWidth)),
         .onChanged =
             [this, widths](int index) {
                 _changes->changeDesktopSetting(
                     [&](DesktopSetting& s) { s.editorWidth = valueAt(widths, index); }, true);
             }},
        content);
    column->addWidget(_editorWidth, 0, Qt::AlignLeft);

    const QStringList backgrounds = DesktopSetting::editorBackgroundValues();
    _background = new StyledEditorBackgroundField(
        _form, get<ProfileCubit>(),
        {.value = setting.editorBackground,
         .onChanged =
             [this, backgrounds](int index) {
                 // The background is drawn behind the page: nothing to reload.
                 _changes->changeDesktopSetting(
                     [&](DesktopSetting& s) { s.editorBackground = valueAt(backgrounds, index); },
                     false);
                 // Sent after the change, not before: a listener told earlier would still find the
                 // old background.
                 EditorBackground::notifyChanged();
             },
         .onImport =
             [this] {
                 // A button callback cannot wait for a coroutine, so the task is handed off and
                 // the text names what failed.
                 fireAndForget(_importBackground(), QStringLiteral("background not imported"));
             }},
        content);
    column->addWidget(_background, 0, Qt::AlignLeft);

    _autoIndent = new StyledSwitchField(
        _form,
        {.name = QStringLiteral("autoIndent"),
         .label = l10n.isAutoIndent(),
         .initialValue = setting.isAutoIndent,
         .onChanged =
             [this](bool on) {
                 _changes->changeDesktopSetting([&](DesktopSetting& s) { s.isAutoIndent = on; },
                                                true);
             },
         .look = {.activeText = l10n.yes(), .inactiveText = l10n.no()}},
        content);
    column->addWidget(_autoIndent, 0, Qt::AlignLeft);

    // A profile without a desktop setting starts from 60000 ms, one minute, rather than from the
    // interval in `setting`.
    const qint64 minutes =
        SettingChanges::minutesOf(hasSetting ? setting.snapshotInterval : 60000);
    // Typing only updates the unit beside the number; the value is stored through onSubmitted. The
    // name given here is the key by which _submitSnapshotInterval finds the field in the form, so
    // the two must stay equal.
    _snapshotInterval = new StyledTextField(
        _form,
        {.name = QStringLiteral("snapshotInterval"),
         .label = l10n.snapshotInterval(),
         .hint = l10n.snapshotIntervalHelp(),
         .initialValue = QString::number(minutes),
         .validator = [](const QVariant& value) {
             return SettingChanges::snapshotIntervalError(value.toString());
         },
         .suffixText = l10n.minutes(minutes),
         .numeric = true,
         .onSubmitted = [this](const QString&) { _submitSnapshotInterval(); },
         .width = 100},
        content);
    column->addWidget(_snapshotInterval, 0, Qt::AlignLeft);
    // The unit agrees with the count as it is typed.
    connect(_snapshotInterval->input(), &QLineEdit::textChanged, this,
            &SettingDialog::_showMinutesUnit);
    // The stretch takes the spare height, which keeps the controls together at the top of a tall
    // page.
    column->addStretch(1);
    return page;
}

// Finds the unit label inside the field by its object name and does nothing if there is none. Text
// that is not a whole number counts as 0: "12" shows the unit for 12, an empty field the unit for
// 0.
void SettingDialog::_showMinutesUnit()
{
    auto* suffix = _snapshotInterval->findChild<QLabel*>(QStringLiteral("suffixText"));
    if (!suffix)
        return;
    bool whole = false;
    const qint64 count = _snapshotInterval->input()->text().toLongLong(&whole);
    suffix->setText(UxLocalizations().minutes(whole ? count : 0));
}

QWidget* SettingDialog::_systemTab(const Profile& profile)
{
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage("systemTab", column);
    QWidget* content = column->parentWidget();
    const UxLocalizations l10n;
    // The theme and language switches have their own calls on SettingChanges, as neither is part
    // of DesktopSetting.
    _followSystem = new StyledSwitchField(
        _form,
        {.name = QStringLiteral("isFollowSystemTheme"),
         .label = l10n.isFollowSystemTheme(),
         .initialValue = profile.isFollowSystemTheme,
         .onChanged = [this](bool on) { _changes->setFollowSystemTheme(on); },
         .look = {.activeText = l10n.yes(), .inactiveText = l10n.no()}},
        content);
    column->addWidget(_followSystem, 0, Qt::AlignLeft);

    QColor offColour(Qt::black);
    offColour.setAlphaF(0.87);
    // On means Chinese. The switch starts on only for the language code "zh"; with another code it
    // starts off and reads EN. Both texts are literals, so they stay the same in either language.
    _language = new StyledSwitchField(
        _form,
        {.name = QStringLiteral("lanuage"),
         .label = l10n.lanuage(),
         .initialValue = get<LocaleCubit>().state().locale.languageCode == u"zh",
         .onChanged = [this](bool on) { _changes->setChinese(on); },
         .look = {.activeColor = QColor(0xFF70C1B3),
                  .inactiveColor = offColour,
                  .activeText = QStringLiteral("中"),
                  .inactiveText = QStringLiteral("EN")}},
        content);
    column->addWidget(_language, 0, Qt::AlignLeft);
    column->addStretch(1);
    return page;
}

QWidget* SettingDialog::_accountTab()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage("accountTab", column);
    // The controller passed to onPressed is not used: _signOut starts and stops the button itself,
    // because it also runs from the confirmation dialog, where no press of this button supplies a
    // controller.
    _logout = new LoadingElevatedButton(
        {.text = UxLocalizations().logout(),
         .onPressed =
             [this](LoadingElevatedButton::Controller&) {
                 fireAndForget(_signOut(), QStringLiteral("sign-out failed"));
             },
         .width = 100,
         .borderRadius = 6,
         .color = QColor(0xFFBD130F)},
        column->parentWidget());
    _logout->setObjectName(QStringLiteral("settingLogoutButton"));
    column->addWidget(_logout, 0, Qt::AlignLeft);
    column->addStretch(1);
    return page;
}

QWidget* SettingDialog::_aboutTab()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = tabPage("aboutTab", column);
    QWidget* content = column->parentWidget();
    // Replaces the zero spacing set by tabPage, since this page is made of plain labels and
    // dividers.
    column->setSpacing(8);
    auto* logo = new QLabel(content);
    logo->setObjectName(QStringLiteral("aboutLogo"));
    // The picture is rendered for the screen's pixel ratio, so it stays sharp on a dense display;
    // the fixed size and scaled contents below keep it at 96 by 96 logical pixels.
    logo->setPixmap(
        PaintUtil::svgPicture(QStringLiteral(":/imgs/logo.svg"), 96, devicePixelRatioF()));
    logo->setFixedSize(96, 96);
    logo->setScaledContents(true);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addWidget(settingDivider(content));
    auto* name = new QLabel(QStringLiteral("Penmoor"), content);
    name->setObjectName(QStringLiteral("aboutProductName"));
    QFont bold = name->font();
    bold.setPointSize(20);
    bold.setBold(true);
    name->setFont(bold);
    column->addWidget(name, 0, Qt::AlignHCenter);
    auto* version = new QLabel(QStringLiteral("V") + Global::version, content);
    version->setObjectName(QStringLiteral("aboutVersion"));
    column->addWidget(version, 0, Qt::AlignHCenter);
    column->addWidget(settingDivider(content));
    // Both entries are made with an empty caption, which _translate fills at the end of
    // construction and renews on a language change.
    _privacy = new SettingEntry(Icons::Glyph::lock, QString(), std::nullopt, content);
    _privacy->setObjectName(QStringLiteral("privacyEntry"));
    connect(_privacy, &QAbstractButton::clicked, this,
            [] { StyledDialog::show(new PrivacyDialog); });
    column->addWidget(_privacy);
    _terms = new SettingEntry(Icons::Glyph::notes, QString(), std::nullopt, content);
    _terms->setObjectName(QStringLiteral("termsEntry"));
    connect(_terms, &QAbstractButton::clicked, this, [] { StyledDialog::show(new TOSDialog); });
    column->addWidget(_terms);
    column->addWidget(settingDivider(content));
    column->addStretch(1);
    return page;
}

// Runs on Enter in the interval field. Text that fails validation stores nothing and leaves the
// earlier interval in force.
void SettingDialog::_submitSnapshotInterval()
{
    FormFieldState* field = _form->field(QStringLiteral("snapshotInterval"));
    if (!field || !field->validate())
        return;
    // The conversion can also come back empty, and the lambda below dereferences the result, so
    // this test must stay even though the field has just been validated.
    const std::optional<int> milliseconds =
        SettingChanges::snapshotIntervalMs(field->value().toString());
    if (!milliseconds)
        return;
    _changes->changeDesktopSetting(
        [&](DesktopSetting& s) { s.snapshotInterval = *milliseconds; }, true);
}

// Each early return before the sign-out request leaves the session as it was. `lossAgreed` is true
// only on the second run, started from the confirmation dialog; that run skips the flush and the
// question, which would otherwise be asked again.
QCoro::Task<void> SettingDialog::_signOut(bool lossAgreed)
{
    // The dialog can be destroyed while the coroutine is suspended. After a co_await, `self` has
    // to be tested before a member is touched.
    QPointer<SettingDialog> self(this);
    _logout->start();
    if (!Global::isConnected) {
        _logout->stop();
        StyledToast::info(UxLocalizations().deviceOffline());
        co_return;
    }
    if (!lossAgreed && ServiceLocator::instance().isRegistered<WritingBloc>()) {
        auto& writing = get<WritingBloc>();
        // Saving what is pending first means the question below is asked only about text that
        // still could not be stored.
        QCoro::Task<void> flushed = writing.flushPendingSave();
        co_await std::move(flushed);
        if (!self)
            co_return;
        if (const std::optional<UnstoredText> unstored = writing.unstored()) {
            // The writer may copy the text out of the editor first.
            _logout->stop();
            // This run ends once the question is shown. Agreeing starts a new one with
            // `lossAgreed` set; declining needs no clean-up, because the button has already been
            // stopped. The callback holds the guarded pointer, as the settings dialog may be gone
            // by the time of the answer.
            auto* ask = new ConfirmDialog(messageText(unstored->reasonKey) +
                                              QStringLiteral("\n\n") +
                                              UxLocalizations().unstoredSignOutConfirm(),
                                          [self] {
                                              if (self)
                                                  fireAndForget(self->_signOut(true),
                                                                QStringLiteral("sign-out failed"));
                                          });
            ask->setObjectName(QStringLiteral("unstoredSignOutDialog"));
            StyledDialog::show(ask);
            co_return;
        }
    }
    // An exception and a reply without success both end with `success` false, so the one test
    // below handles them alike.
    DataResponse<bool> result;
    try {
        auto signingOut = get<AuthenticationBloc>().logout();
        result = co_await std::move(signingOut);
    } catch (...) {
        // Transport failures were shown by the error hooks.
        Logger::info(QStringLiteral("sign-out ended without a reply"));
        result.success = false;
    }
    // Nothing local changed when the account was not reached: the writer
    // stays signed in and is told so, rather than seeing the sign-in screen
    // of a session that the next start renews.
    if (!result.success) {
        // If the dialog has gone there is no button to stop, and the failure message is left out
        // too.
        if (self) {
            _logout->stop();
            StyledToast::fail(UxLocalizations().logoutFail());
        }
        co_return;
    }
    // The scheduled sync is stopped, and the stop awaited, before the logout event is added, so it
    // does not run on into the signed-out state. The button is not stopped on this path. No member
    // is used from here on, so `self` needs no test.
    auto stopping = get<SyncCubit>().stopScheduleSync();
    co_await std::move(stopping);
    // The root view closes this dialog and shows the sign-in screen.
    get<AuthenticationBloc>().add(AuthenticationLogoutRequested{});
}

QCoro::Task<void> SettingDialog::_importBackground()
{
    auto importing = _changes->importBackground();
    co_await std::move(importing);
}

// Renews texts in place and leaves the chosen values alone. The tab indexes follow the order of
// the addTab calls in the constructor.
void SettingDialog::_translate()
{
    const UxLocalizations l10n;
    setTitle(l10n.setting());
    _tabs->setTabText(0, l10n.editor());
    _tabs->setTabText(1, l10n.system());
    _tabs->setTabText(2, l10n.account());
    _tabs->setTabText(3, l10n.about());
    _tabs->tabBar()->setAccessibleName(l10n.setting());
    setToggleTexts(_fontSize, l10n.fontSize(), fontSizeCaptions());
    setToggleTexts(_editorWidth, l10n.editorWidth(), editorWidthCaptions());
    setSwitchTexts(_autoIndent, l10n.isAutoIndent(), l10n.yes(), l10n.no());
    if (QLabel* caption = _snapshotInterval->labelWidget())
        caption->setText(l10n.snapshotInterval());
    _snapshotInterval->input()->setAccessibleName(l10n.snapshotInterval());
    _snapshotInterval->input()->setPlaceholderText(l10n.snapshotIntervalHelp());
    // The unit is also a translated word, and the typed count has not changed, so no textChanged
    // signal would renew it.
    _showMinutesUnit();
    // A message shown now is said again in the new language.
    if (FormFieldState* interval = _snapshotInterval->state(); interval->hasError())
        interval->validate();
    setSwitchTexts(_followSystem, l10n.isFollowSystemTheme(), l10n.yes(), l10n.no());
    setSwitchTexts(_language, l10n.lanuage(), QStringLiteral("中"), QStringLiteral("EN"));
    _logout->setText(l10n.logout());
    _privacy->setCaption(l10n.privacy());
    _terms->setCaption(l10n.termsOfService());
}

// Qt sends LanguageChange to widgets when a translator is installed or removed. The base class
// receives every event, this one included, after the texts are renewed.
void SettingDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _translate();
    StyledDialog::changeEvent(event);
}

DialogLayer* showSettingDialog()
{
    // Tested before the dialog is made, because its constructor fetches ProfileCubit without
    // asking whether it is registered.
    if (!DialogHost::instance() || !ServiceLocator::instance().isRegistered<ProfileCubit>())
        return nullptr;
    return StyledDialog::show(new SettingDialog);
}
