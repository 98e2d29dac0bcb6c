// The sign-in screen over the stand-in service: the remembered password, the
// form's checks, one sign-in per press, a refused sign-in, the site links.
#include "shell_fixture.h"

#include "app/core/localization/locale_cubit.h"
#include "app/core/routes/routes.h"
#include "app/features/auth/pages/login_screen.h"
#include "app/features/profile/profile_cubit.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/loading_elevated_button.h"
#include "app/widgets/fields/styled_text_field.h"
#include "core/app_settings.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using testsupport::StandInService;

namespace {

// LL makes the product 64-bit from the start. The largest age used below, 360 hours, comes to
// 1,296,000,000,000 microseconds, far past a 32-bit int.
constexpr qint64 kHourMs = 60LL * 60 * 1000;

} // namespace

// One service lives as long as the test object and is shared by its tests, while each test builds
// a ShellFixture of its own. What one test does to the service must therefore be wiped before the
// next, which init() sees to.
class TestLoginScreen : public QObject {
    Q_OBJECT

    StandInService _service;

    // Counts the login requests the service has recorded. Tests compare it with plain 0 or 1
    // rather than a difference, so they depend on the reset in init().
    int signIns() const
    {
        return int(_service.requests(QStringLiteral("api"), QStringLiteral("/users/login")).size());
    }
    // Replaces both texts outright and leaves the focus in the password field. That matters to the
    // callers: a Return pressed next submits the form, whereas in the user name it would only move
    // on.
    static void fill(ShellFixture& shell, const QString& username, const QString& password)
    {
        shell.find<QLineEdit>(QStringLiteral("usernameInput"))->setText(username);
        auto* field = shell.find<QLineEdit>(QStringLiteral("passwordInput"));
        field->setText(password);
        field->setFocus();
    }

  private slots:
    void initTestCase()
    {
        // QVERIFY2 returns from the function on failure, so the settings are pointed at the
        // service only once it has started.
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _service.applyToAppSettings();
    }
    // Qt Test runs this before each test function and again before each data row, so rows of one
    // table do not see each other's requests.
    void init() { QVERIFY(_service.reset()); }

    void rememberedPassword_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<qint64>("hoursAgo");
        QTest::addColumn<QString>("shown");
        // The two age rows sit on either side of the limit: 14 * 24 + 23 = 359 hours still shows
        // the password, 15 * 24 = 360 hours no longer does. The LL suffix gives the value the
        // column's qint64 type, which Qt Test checks.
        QTest::newRow("14 days 23 hours") << true << 14 * 24 + 23LL << "kept-secret";
        QTest::newRow("15 whole days") << true << 15 * 24LL << "";
        // Only an hour old, so the age cannot be what empties the field here.
        QTest::newRow("remembering off") << false << 1LL << "";
    }
    void rememberedPassword()
    {
        QFETCH(bool, remember);
        QFETCH(qint64, hoursAgo);
        QFETCH(QString, shown);
        ShellFixture shell;
        Profile profile;
        profile.lastLoginName = QStringLiteral("ann");
        profile.rememberPassword = remember;
        profile.localPassword = QStringLiteral("kept-secret");
        // The age is counted back from the fixture's clock, not the system's. Hours become
        // milliseconds through kHourMs and microseconds through the 1000: 359 hours is
        // 1,292,400,000,000.
        profile.lastLogined = DateTime::fromMicrosecondsSinceEpoch(
            shell.clock.now().microsecondsSinceEpoch() - hoursAgo * kHourMs * 1000);
        // Stored before open(), so that the sign-in screen finds the profile when it is first
        // shown.
        shell.app.storeProfile(profile);
        QVERIFY(shell.open());
        QCOMPARE(shell.find<QLineEdit>(QStringLiteral("usernameInput"))->text(), u"ann");
        QCOMPARE(shell.find<QLineEdit>(QStringLiteral("passwordInput"))->text(), shown);
        // The box follows the stored choice, not the age: in the 15-day row the password is gone
        // but the box is still ticked.
        QCOMPARE(shell.find<QCheckBox>(QStringLiteral("rememberPassword"))->isChecked(), remember);
    }

    void blankFieldsSendNothing_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("invalidField");
        // Each row leaves one field blank and fills the other, so the error can be pinned to the
        // field named last. Spaces alone count as blank.
        QTest::newRow("empty user name") << ""
                                         << "pw"
                                         << "usernameField";
        QTest::newRow("blank user name") << "   "
                                         << "pw"
                                         << "usernameField";
        QTest::newRow("blank password") << "demo"
                                        << "  "
                                        << "passwordField";
    }
    void blankFieldsSendNothing()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, invalidField);
        ShellFixture shell;
        QVERIFY(shell.open());
        fill(shell, username, password);
        shell.press(Qt::Key_Return);
        // Compared without waiting: the check has to answer within the key press itself.
        QCOMPARE(shell.find<StyledTextField>(invalidField)->errorText(),
                 u"This field is required.");
        // Runs the event loop for a moment so that a request sent by mistake could arrive. Without
        // it the count of 0 might pass too early.
        QTest::qWait(50);
        QCOMPARE(signIns(), 0);
        QVERIFY(!shell.find<LoadingElevatedButton>(QStringLiteral("loginButton"))->isLoading());
    }

    void enterTwiceSendsOneSignIn()
    {
        ShellFixture shell;
        QVERIFY(shell.open());
        fill(shell, StandInService::demoUsername(), StandInService::demoPassword());
        shell.press(Qt::Key_Return);
        // Follows the first press with no wait for its outcome, so it must be ignored while that
        // sign-in is under way.
        shell.press(Qt::Key_Return);
        QTRY_COMPARE(shell.location(), Routes::firstSync);
        QCOMPARE(signIns(), 1);
    }

    // Return in the user name goes on to the password, as Tab does, and signs
    // nobody in; Return there signs in.
    void returnGoesFromTheUserNameToThePassword()
    {
        ShellFixture shell;
        QVERIFY(shell.open());
        auto* username = shell.find<QLineEdit>(QStringLiteral("usernameInput"));
        auto* password = shell.find<QLineEdit>(QStringLiteral("passwordInput"));
        QTRY_VERIFY(username->hasFocus());
        // Typed as keys rather than set by fill(), which would move the focus to the password and
        // defeat the test.
        QTest::keyClicks(username, StandInService::demoUsername());
        shell.press(Qt::Key_Return);
        QVERIFY(password->hasFocus());
        QCOMPARE(username->text(), StandInService::demoUsername());
        // The password is still empty here, so a Return that ran the form's check would have left
        // the required-field error.
        QCOMPARE(shell.find<StyledTextField>(QStringLiteral("passwordField"))->errorText(),
                 QString());
        QCOMPARE(signIns(), 0);
        QTest::keyClicks(password, StandInService::demoPassword());
        shell.press(Qt::Key_Return);
        QTRY_COMPARE(shell.location(), Routes::firstSync);
        QCOMPARE(signIns(), 1);
    }

    void refusedSignInShowsLoginFailAndKeepsTheFields()
    {
        ShellFixture shell;
        QVERIFY(shell.open());
        // Set up before the press, since a spy records only what is emitted after it is made.
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        fill(shell, StandInService::demoUsername(), QStringLiteral("not-the-password"));
        shell.press(Qt::Key_Return);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(),
                 u"Username or password incorrect, please try again.");
        QCOMPARE(shell.location(), Routes::login);
        QCOMPARE(shell.find<QLineEdit>(QStringLiteral("usernameInput"))->text(),
                 StandInService::demoUsername());
        QCOMPARE(shell.find<QLineEdit>(QStringLiteral("passwordInput"))->text(),
                 u"not-the-password");
        QVERIFY(!shell.find<LoadingElevatedButton>(QStringLiteral("loginButton"))->isLoading());
        // The button takes the next try.
        fill(shell, StandInService::demoUsername(), StandInService::demoPassword());
        shell.press(Qt::Key_Return);
        QTRY_COMPARE(shell.location(), Routes::firstSync);
    }

    // A keyring daemon may open its prompt anywhere on the screen and answer
    // only when the user has dealt with it.
    void aSilentCredentialStoreIsNamed_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("refuses");
        QTest::newRow("answers at last") << "en_US" << false;
        QTest::newRow("prompt dismissed") << "en_US" << true;
        QTest::newRow("Chinese, prompt dismissed") << "zh_CN" << true;
    }
    void aSilentCredentialStoreIsNamed()
    {
        QFETCH(QString, locale);
        QFETCH(bool, refuses);
        ShellFixture shell;
        QVERIFY(shell.open());
        QVERIFY(shell.app.get<LocaleCubit>().changeLocale(locale));
        auto* screen = shell.find<LoginScreen>(QStringLiteral("loginScreen"));
        QLabel* notice = screen->noticeLabel();
        QVERIFY(!notice->isVisible());
        // Held before the press, so the sign-in runs into a store that gives no answer.
        shell.app.secrets->hold = true;
        fill(shell, StandInService::demoUsername(), StandInService::demoPassword());
        shell.press(Qt::Key_Return);
        QTRY_COMPARE(screen->notice(), LoginScreen::Notice::credentialStoreWaiting);
        QVERIFY(notice->isVisible());
        // The expected text is built after the locale change, so the zh_CN row also proves that a
        // screen already open shows its notice in the new language.
        QCOMPARE(notice->text(), UxLocalizations().credentialStoreWaiting());
        QCOMPARE(notice->accessibleName(), notice->text());
        QVERIFY(shell.find<LoadingElevatedButton>(QStringLiteral("loginButton"))->isLoading());

        // Set while the store is still held, so that its answer is already decided when the hold
        // ends.
        shell.app.secrets->refuse = refuses;
        shell.app.secrets->hold = false;
        if (!refuses) {
            QTRY_COMPARE(shell.location(), Routes::firstSync);
            return;
        }
        QTRY_COMPARE(screen->notice(), LoginScreen::Notice::credentialStoreRefused);
        QCOMPARE(notice->text(), UxLocalizations().credentialStoreRefused());
        QVERIFY(!shell.find<LoadingElevatedButton>(QStringLiteral("loginButton"))->isLoading());
        QCOMPARE(shell.location(), Routes::login);
        // Nothing of the sign-in is half kept: no user without a token.
        QVERIFY(!shell.app.get<AuthenticationBloc>().isAuthenticated());
        QVERIFY(shell.app.get<ProfileCubit>().state().accessToken.isEmpty());
        shell.app.secrets->refuse = false;
        const Profile stored = shell.app.storedProfile();
        QVERIFY(stored.user.id.isEmpty());
        QVERIFY(stored.accessToken.isEmpty());
        QVERIFY(!stored.lastLogined);

        // Once the store is unlocked the same button signs in.
        shell.press(Qt::Key_Return);
        // The press above had no fill() before it, so reaching the first sync also shows that the
        // refusal left both fields filled.
        QTRY_COMPARE(shell.location(), Routes::firstSync);
    }

    // "Log In" is painted: it must still be a push button that a screen
    // reader can press.
    void theSignInButtonIsAPushButton()
    {
        ShellFixture shell;
        QVERIFY(shell.open());
        fill(shell, StandInService::demoUsername(), StandInService::demoPassword());
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(
            shell.find<LoadingElevatedButton>(QStringLiteral("loginButton")));
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Log In"));
        QVERIFY(!button->state().busy);
        QAccessibleActionInterface* actions = button->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Pressed through the accessibility interface, with no mouse or key event, as assistive
        // software would do it.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(shell.location(), Routes::firstSync);
        QCOMPARE(signIns(), 1);
    }

    void linksOpenTheSitePages_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("path");
        QTest::newRow("sign up") << "signUp"
                                 << "/register";
        QTest::newRow("forgotten password") << "forgotPassword"
                                            << "/forgot-password";
    }
    void linksOpenTheSitePages()
    {
        QFETCH(QString, link);
        QFETCH(QString, path);
        ShellFixture shell;
        QVERIFY(shell.open());
        QTest::mouseClick(shell.find<QPushButton>(link), Qt::LeftButton);
        // Comparing the whole list also fails when a click opens the page twice or opens a second
        // one.
        QCOMPARE(shell.app.browser->opened,
                 QList<QUrl>{QUrl(AppSettings::current().webSite + path)});
    }
};

QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
