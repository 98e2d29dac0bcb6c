// Renders the main screens in both themes and both languages into a folder,
// against the stand-in service: the sign-in screen, the first-sync screen
// after signing in with the demo account, and the writing screen after a
// restart. Run by scripts/screenshots under Xvfb; not a test.
#include "app/app/desktop_app.h"
#include "app/app/main_window.h"
#include "app/core/localization/locale_cubit.h"
#include "app/core/routes/beamer_delegates.h"
#include "app/core/routes/routes.h"
#include "app/core/theme/theme_cubit.h"
#include "app/features/auth/authentication_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "support/app/app_fixture.h"
#include "support/stand_in_service.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

using testsupport::AppFixture;
using testsupport::StandInService;

namespace {

// Runs the event loop for a fixed time, so that events, layout and painting still under way can go
// on before a picture is taken; a plain sleep would hold them up.
void settle(int ms = 400)
{
    QTest::qWait(ms);
}

// Draws the window into a pixmap and writes it, printing the outcome for the path. The folder has
// to exist by now, since saving a pixmap does not create one.
bool save(QWidget* window, const QString& path)
{
    window->repaint();
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Signing in applies the account's own theme and language; the pictures keep
// the ones they are named for.
void keepLook(bool dark, const QString& language)
{
    auto& locator = ServiceLocator::instance();
    locator.get<ThemeCubit>().changeTheme(dark ? AppThemes::dark : AppThemes::light);
    locator.get<LocaleCubit>().changeLocale(language);
}

// Polls for up to ten seconds with the event loop running. On a timeout it returns false and the
// caller goes on, so the picture is taken of whatever screen is then shown.
bool waitForLocation(const QString& location)
{
    return QTest::qWaitFor(
        [&] {
            return ServiceLocator::instance().get<BeamerDelegates>().currentLocation() == location;
        },
        10000);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screens");
    QDir().mkpath(out);
    // An absolute path keeps the pictures in one place even if the working directory changes
    // during a run.
    const QString folder = QDir(out).absolutePath();

    StandInService service;
    if (!service.start()) {
        std::fprintf(stderr, "the stand-in service did not start: %s\n",
                     qPrintable(service.errorString()));
        return 1;
    }
    service.applyToAppSettings();
    // Gathers failures without stopping: &= runs its right-hand side even when ok is already
    // false, so one failed picture does not keep the others from being made, and the exit code
    // tells at the end.
    bool ok = true;
    for (const QString& language : {QStringLiteral("en_US"), QStringLiteral("zh_CN")}) {
        for (const bool dark : {false, true}) {
            // Puts the look into the file name: zh_CN in the dark theme gives dark-zh, and so
            // login-dark-zh.png.
            const QString suffix =
                QStringLiteral("%1-%2").arg(dark ? u"dark" : u"light", language.left(2));
            service.reset();
            AppFixture fixture;
            fixture.systemLocaleName = language;
            fixture.appearance->dark = dark;
            fixture.start();
            if (dark)
                fixture.get<ThemeCubit>().changeTheme(AppThemes::dark);
            {
                // The inner block destroys the window before fixture.stop() takes away the
                // services it stands on.
                auto root = std::make_unique<DesktopApp>();
                ok &= QTest::qWaitForWindowExposed(root->window());
                settle();
                ok &= save(root->window(), folder + QStringLiteral("/login-%1.png").arg(suffix));

                auto* user = root->window()->findChild<QLineEdit*>(QStringLiteral("usernameInput"));
                auto* password =
                    root->window()->findChild<QLineEdit*>(QStringLiteral("passwordInput"));
                user->setText(StandInService::demoUsername());
                password->setText(StandInService::demoPassword());
                password->setFocus();
                QTest::keyClick(password, Qt::Key_Return);
                ok &= waitForLocation(Routes::firstSync);
                settle();
                keepLook(dark, language);
                settle();
                ok &=
                    save(root->window(), folder + QStringLiteral("/first-sync-%1.png").arg(suffix));
            }
            // Recording the first sync between a stop and a start makes the next window open on
            // the writing screen, without signing in by hand again.
            fixture.stop();
            fixture.storeFirstSync(service.demoUserId());
            fixture.start();
            {
                auto root = std::make_unique<DesktopApp>();
                ok &= QTest::qWaitForWindowExposed(root->window());
                ok &= waitForLocation(Routes::writing);
                keepLook(dark, language);
                settle();
                ok &= save(root->window(), folder + QStringLiteral("/writing-%1.png").arg(suffix));
            }
            fixture.stop();
        }
    }
    return ok ? 0 : 1;
}
