// Renders the settings in both themes into a folder, against the stand-in
// service: the settings window on each of its tabs and the panel of the
// title bar, over the writing screen of the demo account. Run by
// scripts/screenshots under Xvfb; not a test.
#include "app/app/desktop_app.h"
#include "app/app/main_window.h"
#include "app/core/localization/locale_cubit.h"
#include "app/core/routes/beamer_delegates.h"
#include "app/core/routes/routes.h"
#include "app/core/theme/theme_cubit.h"
#include "app/features/auth/authentication_bloc.h"
#include "app/features/setting/pages/setting_dialog.h"
#include "app/features/setting/widgets/setting_panel.h"
#include "app/features/writing/pages/writing_route.h"
#include "app/widgets/controls/side_tab_view.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "support/app/app_fixture.h"
#include "support/stand_in_service.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>

using testsupport::AppFixture;
using testsupport::StandInService;

namespace {

// Grabs the window as it stands and writes it to path, printing one line for each picture. The
// result is false when the file could not be written, which main folds into its exit code.
bool save(QWidget* window, const QString& path)
{
    // The wait keeps the event loop running, so slides, fades and queued layout can finish before
    // the grab.
    QTest::qWait(400);
    window->repaint();
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

// Takes the output folder as an optional first argument. A full run writes ten pictures, a panel
// and four tabs for each of two themes.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/settings");
    QDir().mkpath(out);
    const QString folder = QDir(out).absolutePath();

    StandInService service;
    if (!service.start()) {
        std::fprintf(stderr, "the stand-in service did not start: %s\n",
                     qPrintable(service.errorString()));
        return 1;
    }
    service.applyToAppSettings();
    installWritingWorkspace();
    // Gathered with &=, so one failed step does not stop the later pictures but still makes the
    // exit code 1.
    bool ok = true;
    // In the order of the dialog's tabs, since the same index picks the tab and the file name.
    const char* tabs[] = {"editor", "system", "account", "about"};
    for (const bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        service.reset();
        AppFixture fixture;
        fixture.start();
        LoginParams demo{.username = StandInService::demoUsername(),
                         .password = StandInService::demoPassword()};
        // Signing in needs a started fixture. The first sync is then stored while it is stopped,
        // and the second start lets the window open straight on the writing screen.
        testsupport::waitFor(fixture.get<AuthenticationBloc>().login(demo));
        fixture.stop();
        fixture.storeFirstSync(service.demoUserId());
        fixture.start();
        {
            // Held in its own block so the window is destroyed before the fixture stops.
            auto root = std::make_unique<DesktopApp>();
            ok &= QTest::qWaitForWindowExposed(root->window());
            ok &= QTest::qWaitFor(
                [] {
                    return ServiceLocator::instance().get<BeamerDelegates>().currentLocation() ==
                           Routes::writing;
                },
                10000);
            fixture.get<ThemeCubit>().changeTheme(dark ? AppThemes::dark : AppThemes::light);
            fixture.get<LocaleCubit>().changeLocale(QStringLiteral("en_US"));
            QTest::qWait(400);
            showSettingPanel();
            ok &= save(root->window(), folder + QStringLiteral("/panel-%1.png").arg(theme));
            // The panel has to go first, or it could still show in the dialog's pictures.
            StyledDialog::dismiss();
            QTest::qWait(100);
            showSettingDialog();
            QTest::qWait(100);
            auto* dialog = root->window()->findChild<SettingDialog*>();
            ok &= dialog != nullptr;
            // Without a dialog the loop is skipped. Index 0 in the light theme gives
            // setting-editor-light.png.
            for (int i = 0; dialog && i < 4; ++i) {
                dialog->tabs()->setCurrentIndex(i);
                ok &= save(root->window(),
                           folder + QStringLiteral("/setting-%1-%2.png")
                                        .arg(QString::fromLatin1(tabs[i]), theme));
            }
        }
        fixture.stop();
    }
    return ok ? 0 : 1;
}
