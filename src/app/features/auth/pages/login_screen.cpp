/*
 * Builds the sign-in card and runs one sign-in at a time. The constructor fills the form from the
 * stored profile, shows why nobody is signed in, and then follows the authentication state and the
 * secret store. submit() validates, marks the button as loading and starts _login(), which awaits
 * the reply and either frees the button or adds the event that signs the user in. The button's
 * loading flag is the shared sign of a running attempt: submit() and watchCredentialStore() both
 * decide by it, so it must be set or cleared before they are called. _notice keeps the current
 * message independent of language, so that it can be written again after a language change.
 */
#include "app/features/auth/pages/login_screen.h"

#include "app/core/desktop/browser.h"
#include "app/core/localization/locale_cubit.h"
#include "app/core/timing/delays.h"
#include "app/core/timing/motion.h"
#include "app/features/auth/authentication_bloc.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/side_menu/widgets/desktop_main_scaffold.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/loading_elevated_button.h"
#include "app/widgets/buttons/text_button.h"
#include "app/widgets/controls/shadow_card.h"
#include "app/widgets/controls/typewriter_text.h"
#include "app/widgets/dialog/styled_toast.h"
#include "app/widgets/fields/styled_checkbox_field.h"
#include "app/widgets/fields/styled_password_field.h"
#include "app/widgets/fields/styled_text_field.h"
#include "app/widgets/theme/current_theme.h"
#include "core/app_settings.h"
#include "core/clock.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "platform/forms/form_state.h"
#include "platform/locator/service_locator.h"
#include "platform/secrets/watched_secret_store.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

template <typename T> T& get()
{
    return ServiceLocator::instance().get<T>();
}

// The LL suffix makes the whole product 64 bits wide; 86,400,000,000 would overflow a 32-bit int.
constexpr qint64 kDayMicros = 24LL * 60 * 60 * 1000 * 1000;

QPixmap logoPixmap(int size, qreal ratio)
{
    QSvgRenderer svg(QStringLiteral(":/imgs/logo.svg"));
    // The pixmap is allocated in device pixels: size 56 at ratio 2 gives 112 x 112. The ratio is
    // set on it only after painting, so the SVG fills all 112 pixels and the result still lays out
    // as 56.
    QPixmap picture(QSize(size, size) * ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    svg.render(&painter);
    painter.end();
    picture.setDevicePixelRatio(ratio);
    return picture;
}

// The small arrow after a link's text.
QIcon arrowIcon(const QColor& color)
{
    QPixmap picture(QSize(14, 14) * 2);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The canvas is 28 x 28 pixels, so scaling by 2 lets the points below be given in the icon's
    // 14 x 14 units.
    painter.scale(2, 2);
    painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(4, 10), QPointF(10, 4));
    painter.drawPolyline(QPolygonF({QPointF(5.5, 4), QPointF(10, 4), QPointF(10, 8.5)}));
    painter.end();
    picture.setDevicePixelRatio(2);
    return QIcon(picture);
}

QPushButton* linkButton(const QString& objectName, QWidget* parent)
{
    auto* button = new TextButton(QString(), CurrentTheme::tokens().accent, parent);
    button->setObjectName(objectName);
    button->setIcon(arrowIcon(CurrentTheme::tokens().accent));
    button->setIconSize({14, 14});
    button->setLayoutDirection(Qt::RightToLeft); // the arrow after the text
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a reason is added. A reason without its own case gives no notice.
LoginScreen::Notice noticeOf(SignOutReason reason)
{
    switch (reason) {
    case SignOutReason::none:
        break;
    case SignOutReason::sessionEnded:
        return LoginScreen::Notice::sessionEnded;
    case SignOutReason::autoLoginRefused:
        return LoginScreen::Notice::autoLoginRefused;
    case SignOutReason::autoLoginUnreachable:
        return LoginScreen::Notice::autoLoginUnreachable;
    }
    return LoginScreen::Notice::none;
}

QString requiredField(const QVariant& value)
{
    // Input is trimmed for the test only, so a value of nothing but spaces counts as missing, in
    // the password field too. An empty result means there is nothing to report.
    return value.toString().trimmed().isEmpty() ? UxLocalizations().requiredField() : QString();
}

} // namespace

bool LoginScreen::prefillsPassword(bool rememberPassword,
                                   const std::optional<DateTime>& lastLogined, const DateTime& now)
{
    // Without a recorded sign-in there is no age to compute, and the optional must not be
    // dereferenced below.
    if (!rememberPassword || !lastLogined)
        return false;
    const qint64 elapsed = now.microsecondsSinceEpoch() - lastLogined->microsecondsSinceEpoch();
    // Whole days, rounded down (also for a sign-in "in the future").
    const qint64 days =
        elapsed >= 0 ? elapsed / kDayMicros : -((-elapsed + kDayMicros - 1) / kDayMicros);
    // A sign-in 14 days and 23 hours ago counts as 14 days and still prefills; at exactly 15 days
    // it stops. One hour in the future gives -((1 h + 24 h - 1) / 24 h) = -1, which prefills as
    // well.
    return days <= 14;
}

LoginScreen::LoginScreen(const Clock& clock, QWidget* parent)
    : QWidget(parent), _form(new FormState(this))
{
    setObjectName(QStringLiteral("loginScreen"));
    const Profile profile = get<ProfileCubit>().state();
    const UxLocalizations l10n;

    ShadowCard* card = DesktopMainScaffold::cardScreen(this, QStringLiteral("login"));
    QWidget* content = card->face();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 24, 16, 20);
    column->setSpacing(8);

    auto* logo = new QLabel(content);
    logo->setObjectName(QStringLiteral("loginLogo"));
    // On a screen with ratio 1 the logo is still rendered at 2, as a 112-pixel picture; the label
    // stays 56 x 56 either way.
    logo->setPixmap(logoPixmap(56, devicePixelRatioF() > 1 ? devicePixelRatioF() : 2));
    logo->setFixedSize(56, 56);
    column->addWidget(logo, 0, Qt::AlignHCenter);

    auto* title = new TypewriterText(QStringLiteral("Penmoor"), 2, content);
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setMinimumHeight(32);
    {
        QFont font = title->font();
        font.setPointSize(18);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        title->setFont(font);
    }
    auto paintTitle = [title] {
        const bool dark = CurrentTheme::tokens().isDark;
        title->setStyleSheet(dark ? QStringLiteral("color: white;")
                                  : QStringLiteral("color: black;"));
    };
    paintTitle();
    // With the title as context object, the connection ends when the title is destroyed, so the
    // captured pointer cannot outlive it.
    connect(CurrentTheme::instance(), &CurrentTheme::changed, title, paintTitle);
    column->addWidget(title);
    column->addSpacing(8);

    _username = new StyledTextField(_form,
                                    {.name = QStringLiteral("username"),
                                     .label = l10n.emailOrUsername(),
                                     .initialValue = profile.lastLoginName,
                                     .autofocus = true,
                                     .validator = &requiredField,
                                     .labelPlacement = StyledTextField::LabelPlacement::never,
                                     .prefixIcon = Icons::Glyph::person},
                                    content);
    _username->setObjectName(QStringLiteral("usernameField"));
    _username->input()->setObjectName(QStringLiteral("usernameInput"));
    column->addWidget(_username);

    // The decision is made once, while the screen is built. When it is negative, the field starts
    // empty even if the profile still holds a password.
    const bool prefill =
        prefillsPassword(profile.rememberPassword, profile.lastLogined, clock.now());
    _password =
        new StyledPasswordField(_form,
                                {.name = QStringLiteral("password"),
                                 .label = l10n.password(),
                                 .validator = &requiredField,
                                 .initialValue = prefill ? profile.localPassword : QString(),
                                 .onSubmitted = [this](const QString&) { submit(); },
                                 .labelPlacement = StyledTextField::LabelPlacement::never},
                                content);
    _password->setObjectName(QStringLiteral("passwordField"));
    _password->input()->setObjectName(QStringLiteral("passwordInput"));
    column->addWidget(_password);
    // Return in the user name goes on to the password, as Tab does.
    connect(_username->input(), &QLineEdit::returnPressed, _password->input(),
            [password = _password->input()] { password->setFocus(Qt::TabFocusReason); });

    auto* rememberRow = new QHBoxLayout;
    auto* remember =
        new StyledCheckboxField(_form, QStringLiteral("rememberPassword"), l10n.rememberPassword(),
                                profile.rememberPassword, {}, content);
    remember->setObjectName(QStringLiteral("rememberPasswordField"));
    // The field wraps the actual check box; the inner one is kept because its text, font and size
    // hint are what the code below works with.
    _remember = remember->checkBox();
    _remember->setObjectName(QStringLiteral("rememberPassword"));
    rememberRow->setSpacing(8);
    rememberRow->addWidget(remember, 1);
    _forgot = linkButton(QStringLiteral("forgotPassword"), content);
    connect(_forgot, &QPushButton::clicked, this,
            [] { openSitePage(QStringLiteral("/forgot-password")); });
    rememberRow->addWidget(_forgot);
    // The row holds two texts side by side in a narrow card: a size smaller.
    for (QWidget* small : {static_cast<QWidget*>(_remember), static_cast<QWidget*>(_forgot)}) {
        QFont font = small->font();
        font.setPixelSize(13);
        small->setFont(font);
    }
    // The choice's text is never cut; the link gives up its padding first.
    remember->setMinimumWidth(_remember->sizeHint().width());
    // The rules are appended to the button's own sheet, so its existing ones stay in force. The
    // font size is repeated here because a style sheet's font takes precedence over one given with
    // setFont().
    _forgot->setStyleSheet(_forgot->styleSheet() +
                           QStringLiteral(" QPushButton { padding-left: 0; padding-right: 0;"
                                          " font-size: 13px; }"));
    column->addLayout(rememberRow);
    column->addSpacing(8);

    _noticeLabel = new QLabel(content);
    _noticeLabel->setObjectName(QStringLiteral("loginNotice"));
    _noticeLabel->setWordWrap(true);
    _noticeLabel->setAlignment(Qt::AlignCenter);
    // Plain text keeps a message from being read as rich text should it contain something like
    // markup.
    _noticeLabel->setTextFormat(Qt::PlainText);
    _noticeLabel->setProperty("role", QStringLiteral("fieldError"));
    _noticeLabel->hide();
    column->addWidget(_noticeLabel);

    _button = new LoadingElevatedButton(
        {.onPressed = [this](LoadingElevatedButton::Controller&) { submit(); },
         .width = 400,
         .borderRadius = 6},
        content);
    _button->setObjectName(QStringLiteral("loginButton"));
    // With no minimum width and an expanding policy, the layout may fit the button to the card's
    // width.
    _button->setMinimumWidth(0);
    _button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(_button);
    column->addSpacing(4);

    auto* signUpRow = new QHBoxLayout;
    signUpRow->addStretch(1);
    _noAccount = new QLabel(content);
    _noAccount->setObjectName(QStringLiteral("noAccount"));
    signUpRow->addWidget(_noAccount);
    _signUp = linkButton(QStringLiteral("signUp"), content);
    connect(_signUp, &QPushButton::clicked, this,
            [] { openSitePage(QStringLiteral("/register")); });
    signUpRow->addWidget(_signUp);
    signUpRow->addStretch(1);
    column->addLayout(signUpRow);

    card->fadeIn(Motion::loginCardFade.scaled());
    // Why nobody is signed in, told here: the session that the service
    // ended, the automatic sign-in that it refused.
    auto& authentication = get<AuthenticationBloc>();
    setNotice(noticeOf(authentication.state().reason));
    // Only a state that is not authenticated and carries a reason replaces the message. A change
    // without a reason leaves the line as it is, so an explanation already on show is not wiped by
    // it.
    authentication.listen(this, [this](const AuthenticationState&,
                                       const AuthenticationState& next) {
        if (next.status != AuthenticationStatus::authenticated &&
            next.reason != SignOutReason::none)
            setNotice(noticeOf(next.reason));
    });
    _storeWait.setSingleShot(true);
    // Both conditions are tested again when the timer fires: the notice appears only if the
    // sign-in is still running and the store still has something pending.
    connect(&_storeWait, &QTimer::timeout, this, [this] {
        if (_button->isLoading() && get<WatchedSecretStore>().pending() > 0)
            setNotice(Notice::credentialStoreWaiting);
    });
    connect(&get<WatchedSecretStore>(), &WatchedSecretStore::pendingChanged, this,
            &LoginScreen::watchCredentialStore);
    // This comes last because it writes to nearly all the widgets made above. The button, the
    // links and the sign-up label get their first text here.
    retranslate();
}

// Runs when the store's pending count changes, when a sign-in starts and when one fails. The wait
// is armed only while the button is loading and the store has pending work.
void LoginScreen::watchCredentialStore()
{
    if (!_button->isLoading() || get<WatchedSecretStore>().pending() == 0) {
        _storeWait.stop();
        // Only the waiting notice is withdrawn, so another message, such as a refusal by the
        // store, survives this call.
        if (_notice == Notice::credentialStoreWaiting)
            setNotice(Notice::none);
        return;
    }
    // A running wait is not restarted, so repeated changes of the pending count cannot keep
    // pushing the notice back. Once the notice shows, no new wait is needed.
    if (!_storeWait.isActive() && _notice != Notice::credentialStoreWaiting)
        _storeWait.start(Delays::scaled(Delays::credentialStoreAnswerMs));
}

void LoginScreen::setNotice(Notice notice)
{
    // Remembered before the text is chosen, so that retranslate() can produce the same message in
    // another language and watchCredentialStore() can tell which one shows.
    _notice = notice;
    const UxLocalizations l10n;
    QString text;
    switch (notice) {
    case Notice::none:
        break;
    case Notice::sessionEnded:
        text = l10n.sessionEnded();
        break;
    case Notice::autoLoginRefused:
        text = l10n.autoLoginRefused();
        break;
    case Notice::autoLoginUnreachable:
        text = l10n.autoLoginUnreachable();
        break;
    case Notice::credentialStoreWaiting:
        text = l10n.credentialStoreWaiting();
        break;
    case Notice::credentialStoreRefused:
        text = l10n.credentialStoreRefused();
        break;
    }
    _noticeLabel->setText(text);
    _noticeLabel->setAccessibleName(text);
    // An empty text hides the label, so Notice::none removes the line rather than leaving it
    // blank.
    _noticeLabel->setVisible(!text.isEmpty());
}

void LoginScreen::retranslate()
{
    const UxLocalizations l10n;
    _button->setText(l10n.login());
    _button->setAccessibleName(l10n.login());
    _forgot->setText(l10n.forgotPassword());
    _signUp->setText(l10n.signUp());
    _noAccount->setText(l10n.noAccount());
    _remember->setText(l10n.rememberPassword());
    _username->input()->setPlaceholderText(l10n.emailOrUsername());
    _username->input()->setAccessibleName(l10n.emailOrUsername());
    _password->input()->setPlaceholderText(l10n.password());
    _password->input()->setAccessibleName(l10n.password());
    // Setting the same notice again looks its text up in the new language and keeps its
    // visibility.
    setNotice(_notice);
}

void LoginScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LoginScreen::openSitePage(const QString& path)
{
    QString site = AppSettings::current().webSite;
    // The path must bring its own leading slash. A configured site ending in "//" loses both, so
    // that "/register" is joined with exactly one.
    while (site.endsWith(u'/'))
        site.chop(1);
    get<Browser>().open(QUrl(site + path));
}

void LoginScreen::submit()
{
    _form->save();
    // A press while a sign-in runs is ignored.
    if (_button->isLoading())
        return;
    if (!_form->validate()) {
        _button->stop();
        return;
    }
    // Set before the two calls below: watchCredentialStore() does nothing but clean up while the
    // button is idle, and a second press must already find the attempt running.
    _button->start();
    // A new attempt: what the last one (or the sign-out) left is read.
    setNotice(Notice::none);
    // Called by hand because the store may already have pending work, for which no further change
    // signal need arrive. It follows setNotice(), since a waiting notice left standing would keep
    // the timer from starting.
    watchCredentialStore();
    fireAndForget(_login(), QStringLiteral("sign-in"));
}

QCoro::Task<void> LoginScreen::_login()
{
    // The screen can be destroyed at either suspension below; each path that continues afterwards
    // tests this pointer before it touches a member.
    QPointer<LoginScreen> self(this);
    // The form is read in full before the first suspension, so later typing does not alter the
    // running attempt.
    LoginParams params{.username = _form->value(QStringLiteral("username")).toString(),
                       .password = _form->value(QStringLiteral("password")).toString(),
                       .rememberPassword =
                           _form->value(QStringLiteral("rememberPassword")).toBool(),
                       .locale = LocaleCubit::nameOf(get<LocaleCubit>().state().locale)};
    DataResponse<User> reply;
    try {
        auto signIn = get<AuthenticationBloc>().login(params);
        reply = co_await std::move(signIn);
        // The pause follows any reply, a refused one included, and the button stays busy
        // throughout it.
        co_await Delays::wait(Delays::loginReplyMs);
    } catch (const SecretStoreError& error) {
        // The sign-in stored nothing it could not finish (the profile keeps
        // its record); the user learns why and may unlock the store and retry.
        Logger::info(QStringLiteral("sign-in not kept: %1").arg(error.message()));
        if (self) {
            // The button must be stopped first: watchCredentialStore() then sees an idle button,
            // ends the wait and clears a waiting notice, after which the refusal is shown.
            self->_button->stop();
            self->watchCredentialStore();
            self->setNotice(Notice::credentialStoreRefused);
        }
        co_return;
    } catch (...) {
        // Transport failures are shown by the error hooks; the button is free again.
        Logger::info(QStringLiteral("sign-in ended without a reply"));
        if (self) {
            self->_button->stop();
            self->watchCredentialStore();
        }
        co_return;
    }
    // If the screen is gone, the coroutine ends without a toast and without adding the event, even
    // after a successful reply.
    if (!self)
        co_return;
    // A success without a user counts as a failure too, since the user is dereferenced for the
    // event below.
    if (!reply.success || !reply.data) {
        _button->stop();
        watchCredentialStore();
        StyledToast::fail(UxLocalizations().loginFail());
        co_return;
    }
    // The button stays busy: the root view moves on to the next screen.
    get<AuthenticationBloc>().add(AuthenticationUserChanged{*reply.data});
}
