// Runs start-up from no profile in a fresh folder under the locale that the
// environment gives, and prints the locale shown and the locale stored.
#include "app/core/localization/locale_cubit.h"
#include "app/features/profile/profile_cubit.h"
#include "support/app/app_fixture.h"

#include <QCoreApplication>
#include <QTextStream>

// Fakes fill the platform slots of Bootstrap, and the working directory moves to a temporary
// folder before init() runs. Once init() has finished, the locale on show and the one in the
// profile go out as a single line, such as "en_US zh_CN".
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    auto secrets = std::make_shared<MemorySecretStore>();
    auto files = std::make_shared<testsupport::FakeOpenDialog>();
    Bootstrap bootstrap(BootstrapPlatform{
        .connectivity = std::make_shared<testsupport::FakeConnectivity>(),
        .appearance = std::make_shared<testsupport::FakeAppearance>(),
        .browser = std::make_shared<testsupport::FakeBrowser>(),
        .secrets = secrets,
        .openDialog = files,
        .saveDialog = std::make_shared<testsupport::CancellingSaveDialog>(),
        .fonts = std::make_shared<testsupport::FakeFontRegistry>(),
    });
    testsupport::waitFor(bootstrap.init());
    const Profile stored =
        testsupport::waitFor(ServiceLocator::instance().get<ProfileCubit>().getProfile());
    QTextStream(stdout) << ServiceLocator::instance().get<LocaleCubit>().state().locale.toString()
                        << ' ' << stored.locale << '\n';
    // The locator is reached through a static instance(), so it is emptied here, while the
    // application object and the temporary folder still exist.
    ServiceLocator::instance().reset();
    return 0;
}
