// Pictures of the font chooser over the writing workspace, light and dark, in
// English and Chinese, written to the folder given. The previews come from a
// stand-in service started here. Built with the tests, never run by CTest.

#include "../../writing/workspace_fixture.h"
#include "app/core/global/global.h"
#include "app/features/font/font_cubit.h"
#include "app/features/font/widgets/font_family_dialog.h"
#include "app/features/font/widgets/styled_font_family_field.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/widgets/page_tree_view.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/theme/app_style.h"
#include "app/widgets/theme/current_theme.h"
#include "support/app/app_fixture.h"
#include "support/stand_in_service.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    testsupport::StandInService service;
    if (!service.start())
        qFatal("the stand-in service did not start: %s", qPrintable(service.errorString()));
    service.applyToAppSettings();
    for (const char* language : {"en", "zh"}) {
        for (const bool dark : {false, true}) {
            const ThemeTokens tokens = dark ? ThemeTokens::dark() : ThemeTokens::light();
            CurrentTheme::set(tokens);
            AppStyle::apply(app, tokens);
            testsupport::AppFixture fixture;
            fixture.start();
            Global::isConnected = true;
            // One family downloaded and chosen, the others still remote.
            QDir().mkpath(fixture.dataFolder() + QStringLiteral("/fonts"));
            // QFile::copy makes no folders, hence the mkpath before it. The environment variable
            // takes precedence over the source path compiled in.
            QFile::copy(qEnvironmentVariable("PENMOOR_SOURCE_DIR", QStringLiteral(PENMOOR_SOURCE)) +
                            QStringLiteral("/testing/service/content/fonts/HarmonyOS-Regular.ttf"),
                        FontCubit::fontPath(QStringLiteral("HarmonyOS")));
            Profile profile = fixture.get<ProfileCubit>().state();
            // Only the desktop setting starts over from its defaults; the rest of the copied
            // profile goes back unchanged.
            profile.desktopSetting = DesktopSetting{};
            profile.desktopSetting->fontFamily = QStringLiteral("HarmonyOS");
            fixture.get<ProfileCubit>().updateProfile({.profile = profile});

            testsupport::Workspace w;
            // The string_view makes this a comparison of text; two const char pointers would be
            // compared by address.
            UxLocalizations::load(language == std::string_view("en") ? UxLocale{"en", {}, "US"}
                                                                     : UxLocale{"zh", {}, "CN"});
            auto* panel = new PageTreeView(w.tree, w.writing, w.context, w.host.window.get());
            panel->setGeometry(0, 0, 280, 640);
            panel->setAutoFillBackground(true);
            panel->show();
            auto* screen = new WritingScreen(w.writing, w.tree, w.context, {}, w.host.window.get());
            screen->setGeometry(280, 0, 742, 640);
            screen->show();
            w.settle();
            w.open(QStringLiteral("A"));
            FontFamilyServices services{.fonts = fixture.get<FontCubit>(),
                                        .profile = fixture.get<ProfileCubit>(),
                                        .permission = *fixture.storagePermission,
                                        .refreshPage = {}};
            StyledDialog::show(FontFamilyDialog::make(services, [](const QString&) {}));
            auto* dialog = w.top<FontFamilyDialog>();
            (void)QTest::qWaitFor([dialog] {
                if (dialog->isLoading())
                    return false;
                for (FontFamilyRow* row : dialog->rows())
                    if (!row->entry().isLocal && row->preview().isNull())
                        return false;
                return true;
            });
            QTest::qWait(400);
            // The dark Chinese pass, for example, writes font-chooser-dark-zh.png.
            w.host.window->grab().save(QDir(folder).filePath(
                QStringLiteral("font-chooser-%1-%2.png")
                    .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                         QLatin1String(language))));
            // Closed while the workspace and the fixture still exist, because the dialog was given
            // services that belong to them.
            StyledDialog::dismiss();
            w.settle();
        }
    }
    return 0;
}
