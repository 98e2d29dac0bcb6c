// The app-wide state holders, each over a real start-up with fake platform
// services and no profile (no request is made).
#include "app/app/desktop_app_reactions.h"
#include "app/core/desktop/desktop_save_file_dialog.h"
#include "app/core/error/error_bloc.h"
#include "app/core/localization/locale_cubit.h"
#include "app/core/network/network_cubit.h"
#include "app/core/routes/beamer_delegates.h"
#include "app/core/routes/navigation_cubit.h"
#include "app/core/routes/routes.h"
#include "app/core/theme/theme_cubit.h"
#include "app/core/vendor/vendor_cubit.h"
#include "app/features/auth/authentication_bloc.h"
#include "app/features/font/font_cubit.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/side_menu/side_menu_cubit.h"
#include "domain/core/errors.h"
#include "support/app/app_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using testsupport::AppFixture;

namespace {

// Builds the user that the sign-in tests share. Its id is also the one routeGuard() passes to
// storeFirstSync(), so the sign-in, the stored profile and the first-sync record all concern the
// same user.
User ann()
{
    User user;
    user.id = QStringLiteral("5f00000000000000000000aa");
    user.username = QStringLiteral("ann");
    return user;
}

// Runs the event loop until the profile's pending reads and saves are done.
void settle(AppFixture& app)
{
    // Saves finish on the event loop, so tests call this before they read storedProfile(); read
    // any earlier, it could still show the values from before the change.
    testsupport::waitFor(app.get<ProfileCubit>().getProfile());
}

} // namespace

// Qt Test runs the private slots one by one. A slot ending in _data only fills a table, and the
// slot of the same name then runs once per row. Tests that need the app build their own AppFixture
// and call start() before get<>(), so cubit and profile state from one row does not reach the
// next.
class TestAppState : public QObject {
    Q_OBJECT

  private slots:
    void authenticationEvents_data()
    {
        QTest::addColumn<int>("event"); // 0 user changed (ann), 1 user changed (empty),
                                        // 2 status authenticated, 3 status unknown, 4 logout
        QTest::addColumn<bool>("startSignedIn");
        QTest::addColumn<int>("status");
        QTest::newRow("a real user signs in")
            << 0 << false << int(AuthenticationStatus::authenticated);
        QTest::newRow("the empty user is nobody")
            << 1 << false << int(AuthenticationStatus::unauthenticated);
        // The status alone does not sign anybody in: without a user the bloc has to end up
        // unauthenticated, while the next row sends the same event with ann present and keeps her.
        QTest::newRow("authenticated without a user")
            << 2 << false << int(AuthenticationStatus::unauthenticated);
        QTest::newRow("authenticated keeps the user")
            << 2 << true << int(AuthenticationStatus::authenticated);
        QTest::newRow("unknown") << 3 << true << int(AuthenticationStatus::unknown);
        QTest::newRow("sign-out") << 4 << true << int(AuthenticationStatus::unauthenticated);
    }
    void authenticationEvents()
    {
        QFETCH(int, event);
        QFETCH(bool, startSignedIn);
        QFETCH(int, status);
        AppFixture app;
        app.start();
        // A bloc built here, not the app's own, because the starting user is a constructor
        // argument: ann for startSignedIn, nobody otherwise. The check that follows shows this
        // argument alone decides the first state, before any event.
        AuthenticationBloc bloc(app.get<LogoutUseCase>(), app.get<LoginUseCase>(),
                                app.get<AutoLoginUseCase>(),
                                startSignedIn ? std::optional<User>(ann()) : std::nullopt);
        QCOMPARE(bloc.isAuthenticated(), startSignedIn);
        // The event column is an index into this array, so the order has to match the numbers
        // explained in the data function. An entry put in the middle would silently give later
        // rows another event.
        const AuthenticationEvent events[] = {
            AuthenticationUserChanged{ann()}, AuthenticationUserChanged{User{}},
            AuthenticationStatusChanged{AuthenticationStatus::authenticated},
            AuthenticationStatusChanged{AuthenticationStatus::unknown},
            AuthenticationLogoutRequested{}};
        bloc.add(events[event]);
        QCOMPARE(int(bloc.state().status), status);
        // A user is held only together with the authenticated status. In the "unknown" row the
        // bloc starts with ann and must still end with an empty User.
        QCOMPARE(bloc.state().user,
                 status == int(AuthenticationStatus::authenticated) ? ann() : User{});
        QCOMPARE(bloc.isAuthenticated(), status == int(AuthenticationStatus::authenticated));
    }

    void signOutTwiceIsOneChange()
    {
        AppFixture app;
        app.start();
        auto& bloc = app.get<AuthenticationBloc>();
        int changes = 0;
        // Listening starts after start(), so changes made during start-up are not counted.
        bloc.listen(this, [&](const auto&, const auto&) { ++changes; });
        bloc.add(AuthenticationLogoutRequested{});
        bloc.add(AuthenticationLogoutRequested{});
        // The first request moves the state to signed out; the second leads to the same state, and
        // listeners must not hear of it.
        QCOMPARE(changes, 1);
    }

    // The sign-in screen says why nobody is signed in: a failed automatic
    // sign-in either was refused by the service or never reached it. Only
    // one that nothing answered leaves the writer signed in.
    void reasonOfAFailedAutomaticSignIn_data()
    {
        // 0 none, 1 status 401, 2 no reply, 3 another error, 4 a reply cut short
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("unanswered");
        QTest::newRow("refused without an error")
            << 0 << int(SignOutReason::autoLoginRefused) << false;
        QTest::newRow("a 401") << 1 << int(SignOutReason::autoLoginRefused) << false;
        QTest::newRow("no reply") << 2 << int(SignOutReason::autoLoginUnreachable) << true;
        // Reason and unanswered are separate answers. This error shares its reason with "no
        // reply", but it does not count as unanswered, so only the latter would leave the writer
        // signed in.
        QTest::newRow("another error") << 3 << int(SignOutReason::autoLoginUnreachable) << false;
        // Even a status of 200 counts as unanswered here, because the error says the reply broke
        // off (the false passed as its third argument). A check on the status number alone would
        // get this row wrong.
        QTest::newRow("a reply cut short") << 4 << int(SignOutReason::autoLoginUnreachable) << true;
    }
    void reasonOfAFailedAutomaticSignIn()
    {
        QFETCH(int, error);
        QFETCH(int, reason);
        QFETCH(bool, unanswered);
        // Every row is a failed reply. Row 0 leaves failure unset, so both functions must cope
        // with a reply that carries no error at all.
        DataResponse<bool> reply{.success = false, .data = false};
        const std::exception_ptr errors[] = {
            nullptr, std::make_exception_ptr(TransportError(401, QStringLiteral("401"))),
            std::make_exception_ptr(TransportError(0, QStringLiteral("refused"))),
            std::make_exception_ptr(std::runtime_error("disk")),
            std::make_exception_ptr(TransportError(200, QStringLiteral("broke off"), false))};
        // The null entry at index 0 only keeps the numbering in step with the error column; it is
        // never put into a Failure.
        if (error)
            reply.failure = Failure{.error = errors[error], .errorType = ErrorType::common};
        QCOMPARE(int(AuthenticationBloc::reasonOfFailedAutoLogin(reply)), reason);
        QCOMPARE(AuthenticationBloc::isUnanswered(reply), unanswered);
    }

    void signOutKeepsItsReason()
    {
        AppFixture app;
        app.start();
        auto& bloc = app.get<AuthenticationBloc>();
        // The reason travels with the event into the state, where the sign-in screen can read it.
        bloc.add(AuthenticationLogoutRequested{.reason = SignOutReason::sessionEnded});
        QCOMPARE(int(bloc.state().reason), int(SignOutReason::sessionEnded));
        // Signing in again forgets it.
        bloc.add(AuthenticationUserChanged{ann()});
        QCOMPARE(int(bloc.state().reason), int(SignOutReason::none));
        // A sign-out without a reason gives none. The earlier sessionEnded must not come back,
        // although the same bloc is signing out for the second time.
        bloc.add(AuthenticationLogoutRequested{});
        QCOMPARE(int(bloc.state().reason), int(SignOutReason::none));
    }

    // The page export's dialog never opens in the working folder: first in
    // the documents folder, or the home folder when there is none, then
    // where the user saved last.
    void theSaveDialogStartsInTheDocumentsThenTheLastFolder_data()
    {
        QTest::addColumn<bool>("documents"); // whether the documents folder is there
        QTest::newRow("a documents folder") << true;
        QTest::newRow("no documents folder") << false;
    }
    void theSaveDialogStartsInTheDocumentsThenTheLastFolder()
    {
        QFETCH(bool, documents);
        // A home of its own, with no folders of the desktop named in it.
        QTemporaryDir home;
        // qgetenv() gives a null array for an unset variable and an empty one for a variable set
        // to nothing. The guard below uses that difference to unset XDG_CONFIG_HOME again instead
        // of leaving it empty.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        // Both variables have to change before the first QStandardPaths call below. The documents
        // folder is looked up through the configuration folder and the home folder, so otherwise
        // the test would depend on the real user's folders, and mkpath() would create one there.
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
        // A failing QCOMPARE or QVERIFY returns from the function at once, so the restore sits in
        // a scope guard. It is declared after home and therefore runs before the temporary folder
        // is removed.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            if (oldConfig.isNull())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        // This is only a path: it is named even when no such folder exists, which is why the two
        // cases differ by mkpath() alone.
        const QString named = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(!named.isEmpty());
        if (documents)
            QVERIFY(QDir().mkpath(named));
        // Checks the setup itself. If the folder existed in the "no documents folder" row, the
        // fallback to the home folder would not be tested.
        QCOMPARE(QFileInfo(named).isDir(), documents);
        const QString start = documents ? named : home.path();

        QTemporaryDir elsewhere;
        DesktopSaveFileDialog dialog;
        QCOMPARE(dialog.startPath(QStringLiteral("Page.md")),
                 QDir(start).filePath(QStringLiteral("Page.md")));
        // Old.md is never created; what counts is its folder, which exists. The next file name is
        // then placed in that folder, not in the documents.
        dialog.remember(elsewhere.filePath(QStringLiteral("Old.md")));
        QCOMPARE(dialog.startPath(QStringLiteral("Story.zip")),
                 QDir(elsewhere.path()).filePath(QStringLiteral("Story.zip")));
        // A cancelled dialog changes nothing; a folder that went falls back.
        dialog.remember(QString());
        // An empty path stands for a cancelled dialog. The start folder must still be elsewhere,
        // not the documents or home folder.
        QCOMPARE(QFileInfo(dialog.startPath(QStringLiteral("x.md"))).absolutePath(),
                 QFileInfo(elsewhere.path()).absoluteFilePath());
        // The folder "gone" is never made. The dialog then starts from the documents or home
        // folder again, and not from elsewhere, the last folder that did exist.
        dialog.remember(elsewhere.filePath(QStringLiteral("gone/x.md")));
        QCOMPARE(dialog.startPath(QStringLiteral("x.md")),
                 QDir(start).filePath(QStringLiteral("x.md")));
    }

    void routeGuard_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("firstSynced");
        QTest::addColumn<QString>("location");
        // The first sync is recorded here and the answer is still the login page, so being signed
        // in is required whatever the sync record says.
        QTest::newRow("writing, unknown") << Routes::writing << false << true << Routes::login;
        QTest::newRow("first sync, signed out")
            << Routes::firstSync << false << false << Routes::login;
        QTest::newRow("writing, signed in") << Routes::writing << true << true << Routes::writing;
        // Signed in is not enough for the writing page: without a finished first sync on this
        // device the guard sends the user to the first sync instead.
        QTest::newRow("writing, signed in, no first sync here")
            << Routes::writing << true << false << Routes::firstSync;
        QTest::newRow("first sync, signed in, no first sync here")
            << Routes::firstSync << true << false << Routes::firstSync;
        QTest::newRow("login, signed out") << Routes::login << false << false << Routes::login;
        // The guard does not move a signed-in user away from the login page.
        QTest::newRow("login, signed in") << Routes::login << true << false << Routes::login;
    }
    void routeGuard()
    {
        QFETCH(QString, path);
        QFETCH(bool, signedIn);
        QFETCH(bool, firstSynced);
        QFETCH(QString, location);
        AppFixture app;
        // The records must be stored before start(), since start-up is when they are read; stored
        // later, hasFirstSynced would still be false at the check below.
        if (firstSynced) {
            // Read at start-up: the profile knows of the finished first sync.
            Profile profile;
            profile.user = ann();
            app.storeProfile(profile);
            app.storeFirstSync(ann().id);
        }
        app.start();
        QCOMPARE(app.get<ProfileCubit>().state().hasFirstSynced, firstSynced);
        // The sign-in comes as an event after start-up, so that it can vary independently of the
        // stored profile: in the first row the profile belongs to ann, yet nobody is signed in.
        if (signedIn)
            app.get<AuthenticationBloc>().add(AuthenticationUserChanged{ann()});
        auto& router = app.get<BeamerDelegates>();
        router.start();
        // The router begins at the login page in every row, signed in or not, so the location
        // checked later is the work of beamToNamed().
        QCOMPARE(router.currentLocation(), Routes::login);
        router.beamToNamed(path);
        QCOMPARE(router.currentLocation(), location);
        // The navigation state must follow the place actually reached, not the path that was asked
        // for.
        QCOMPARE(app.get<NavigationCubit>().state().location, location);
        // A refused location replaces the stack; "/login" is never guarded.
        if (location != path)
            QCOMPARE(router.stack(), QStringList{location});
    }

    void navigationIgnoresNoLocation()
    {
        NavigationCubit cubit(NavigationState{Routes::writing});
        int changes = 0;
        cubit.listen(this, [&](const auto&, const auto&) { ++changes; });
        cubit.changeNavigation(QString());
        cubit.changeNavigation(Routes::login);
        cubit.changeNavigation(Routes::login);
        QCOMPARE(cubit.state().location, Routes::login);
        // Of the three calls only the middle one counts: the empty location is ignored, login
        // replaces writing, and the second login equals the current state.
        QCOMPARE(changes, 1);
    }

    void errorsAreOneStateEach()
    {
        AppFixture app;
        app.start();
        auto& errors = app.get<ErrorBloc>();
        QList<ErrorState> seen;
        errors.listen(this, [&](const ErrorState&, const ErrorState& next) { seen.append(next); });
        // The same failure is sent twice on purpose. The user has to see a repeated error again,
        // so it must not be dropped as an unchanged state.
        const Failure failure{.errorType = ErrorType::common};
        errors.add(DioErrored{failure});
        errors.add(DioErrored{failure});
        QCOMPARE(seen.size(), 2);
        // The time is what sets the two states apart, even when the events come directly after
        // each other.
        QVERIFY(seen[0].time != seen[1].time);
        QCOMPARE(int(seen[1].status), int(ErrorStatus::onDioError));
    }

    void connectivity()
    {
        testsupport::FakeConnectivity connectivity;
        connectivity.result = ConnectivityResult::ethernet;
        // Global::isConnected outlives a single test. Clearing it first proves that the cubit's
        // constructor set it, and that the value is not left over.
        Global::isConnected = false;
        NetworkCubit cubit(connectivity);
        // The first reading is taken at once: a stable network is online.
        QVERIFY(cubit.state().isConnected);
        QVERIFY(Global::isConnected);
        int changes = 0;
        cubit.listen(this, [&](const auto&, const auto&) { ++changes; });
        // Going from ethernet to wifi is a change although both are online, because the state
        // tells the kinds of connection apart. The repeated wifi is not.
        connectivity.set(ConnectivityResult::wifi);
        connectivity.set(ConnectivityResult::wifi);
        QCOMPARE(changes, 1);
        connectivity.set(ConnectivityResult::none);
        QVERIFY(!Global::isConnected);
        QVERIFY(!cubit.state().isConnected);
        connectivity.set(ConnectivityResult::other);
        QVERIFY(Global::isConnected); // unknown counts as online
        // The count runs 1 for wifi, 2 for none and 3 for other.
        QCOMPARE(changes, 3);
    }

    void localeChanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");
        QTest::newRow("en_US") << "en_US" << true << "en_US";
        QTest::newRow("zh_CN") << "zh_CN" << true << "zh_CN";
        // A refused text leaves the stored locale as it was, and zh_CN is what a start without a
        // profile ends up with.
        QTest::newRow("no country") << "en" << false << "zh_CN";
        QTest::newRow("empty") << "" << false << "zh_CN";
    }
    void localeChanges()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        AppFixture app;
        app.start();
        auto& locale = app.get<LocaleCubit>();
        // changeLocale() answers whether the text was accepted. The zh_CN row is accepted too,
        // although that locale is already in force.
        QCOMPARE(locale.changeLocale(text), accepted);
        settle(app);
        QCOMPARE(app.storedProfile().locale, stored);
        if (accepted)
            QCOMPARE(locale.state().locale.toString(), text);
    }

    void sameLocaleStoresAgain()
    {
        AppFixture app;
        app.start();
        auto& locale = app.get<LocaleCubit>();
        int changes = 0;
        locale.listen(this, [&](const auto&, const auto&) { ++changes; });
        locale.changeLocale(QStringLiteral("en_US"));
        locale.changeLocale(QStringLiteral("en_US"));
        // Unlike a repeated location or sign-out, choosing the same locale again does reach the
        // listeners, so both calls count.
        QCOMPARE(changes, 2);
    }

    void themeChanges()
    {
        AppFixture app;
        app.start();
        auto& theme = app.get<ThemeCubit>();
        QCOMPARE(theme.state().appTheme, AppThemes::light);
        theme.changeTheme(AppThemes::light); // the current theme: nothing stored
        settle(app);
        // desktopSetting stays unset until something is saved into it, so its absence shows that
        // choosing the current theme wrote nothing.
        QVERIFY(!app.storedProfile().desktopSetting);
        theme.toggle();
        settle(app);
        QCOMPARE(theme.state().appTheme, AppThemes::dark);
        QVERIFY(theme.state().themeData.isDark);
        // The theme is stored twice, in the profile itself and in its desktop setting, and the two
        // must agree: 1 is dark, 0 is light. The toggle also had to create the desktop setting,
        // which was still missing above.
        QCOMPARE(app.storedProfile().appTheme, 1);
        QCOMPARE(app.storedProfile().desktopSetting->theme, 1);
        theme.toggle();
        settle(app);
        QCOMPARE(app.storedProfile().appTheme, 0);
    }

    void followSystemTheme_data()
    {
        QTest::addColumn<bool>("startDark");
        QTest::addColumn<bool>("systemDark");
        QTest::newRow("light, system dark") << false << true;
        QTest::newRow("dark, system light") << true << false;
        QTest::newRow("dark, system dark") << true << true;
        QTest::newRow("light, system light") << false << false;
    }
    void followSystemTheme()
    {
        QFETCH(bool, startDark);
        QFETCH(bool, systemDark);
        AppFixture app;
        app.start();
        auto& theme = app.get<ThemeCubit>();
        if (startDark)
            theme.toggle();
        // The system's appearance changes only after start-up, so followSystemTheme() has to ask
        // for it when it is called. In the row "dark, system light" the toggle gives dark and the
        // call brings it back to light, stored as 0.
        app.appearance->dark = systemDark;
        theme.followSystemTheme();
        QCOMPARE(theme.state().appTheme, systemDark ? AppThemes::dark : AppThemes::light);
        settle(app);
        QCOMPARE(app.storedProfile().appTheme, systemDark ? 1 : 0);
    }

    void markdownTakesTheCurrentFamily()
    {
        AppFixture app;
        app.start();
        auto& theme = app.get<ThemeCubit>();
        // A copy of the current profile is edited and handed back, so the other fields keep their
        // values and the theme stays the same.
        Profile profile = app.get<ProfileCubit>().state();
        profile.desktopSetting = DesktopSetting{};
        profile.desktopSetting->fontFamily = QStringLiteral("Custom");
        app.get<ProfileCubit>().updateProfile({.profile = profile});
        // No theme change since: the state's sheet is the one it was made with,
        // the rendered sheet takes the family in force.
        QCOMPARE(theme.state().markdownStyleSheet.p.fontFamily, QStringLiteral("system"));
        QCOMPARE(theme.markdownStyleSheet().p.fontFamily, QStringLiteral("Custom"));
        QCOMPARE(theme.markdownStyleSheet().h1.fontFamily, QStringLiteral("Custom"));
        // A theme change builds the sheet in the state anew, and only then does it pick up the
        // Custom family.
        theme.toggle();
        QCOMPARE(theme.state().markdownStyleSheet.p.fontFamily, QStringLiteral("Custom"));
        // The dark sheet's paragraph colour, an opaque grey with 181 (0xB5) in each channel.
        QCOMPARE(theme.state().markdownStyleSheet.p.color, QColor(0xFFB5B5B5u));
    }

    void sideMenu()
    {
        AppFixture app;
        app.start();
        auto& menu = app.get<SideMenuCubit>();
        int changes = 0;
        menu.listen(this, [&](const auto&, const auto&) { ++changes; });
        menu.toggle(true); // shown already: nothing emitted, nothing stored
        settle(app);
        QCOMPARE(changes, 0);
        QVERIFY(!app.storedProfile().desktopSetting); // never saved through the holder
        // Without an argument the call flips the menu, from shown to hidden here, and this time
        // the change is both announced and stored.
        menu.toggle();
        settle(app);
        QCOMPARE(changes, 1);
        QVERIFY(!app.storedProfile().showSideMenu);
    }

    void checkFont_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<bool>("answer");
        // An empty key needs no file and counts as available, while "system" in the next row
        // answers false.
        QTest::newRow("empty key") << "" << false << true;
        QTest::newRow("system") << "system" << false << false;
        QTest::newRow("remote, downloaded") << "HarmonyOS" << true << true;
        QTest::newRow("remote, missing") << "HarmonyOS" << false << false;
        // The file is there and the answer is still false: a key outside the catalogue is refused
        // whatever lies in the folder.
        QTest::newRow("not in the catalogue") << "Arial" << true << false;
    }
    void checkFont()
    {
        QFETCH(QString, key);
        QFETCH(bool, withFile);
        QFETCH(bool, answer);
        AppFixture app;
        app.start();
        if (withFile) {
            // The folder has to be made first, as opening a file for writing does not create
            // missing folders.
            QDir().mkpath(app.dataFolder() + QStringLiteral("/fonts"));
            QFile file(FontCubit::fontPath(key));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed when this block ends, so the bytes are on disk before checkFont()
            // looks for them.
            file.write("font");
        }
        QCOMPARE(testsupport::waitFor(app.get<FontCubit>().checkFont(key)), answer);
    }

    void uploadAnswersTheAddress_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("address"); // "-": no data
        QTest::addColumn<QString>("answer");
        QTest::newRow("uploaded") << true << "https://img.example/a.png"
                                  << "https://img.example/a.png";
        QTest::newRow("success without data") << true << "-"
                                              << "";
        QTest::newRow("failed upload") << false << "-"
                                       << "";
    }
    void uploadAnswersTheAddress()
    {
        QFETCH(bool, success);
        QFETCH(QString, address);
        QFETCH(QString, answer);
        // Stands in for the remote service and answers with whatever the row has put into reply,
        // so the test covers the path from the cubit through the use case without a request.
        struct Uploads final : UtilityReposity {
            DataResponse<QString> reply;
            QCoro::Task<DataResponse<QString>> uploadImageQiniu(QString, QString) override
            {
                DataResponse<QString> copy = reply;
                co_return copy;
            }
            QCoro::Task<DataResponse<DownloadReply>> download(QString, QString) override
            {
                co_return {};
            }
        } uploads;
        uploads.reply.success = success;
        // The "-" rows leave data unset. That differs from an empty address, and the cubit turns
        // it into an empty answer.
        if (address != u"-")
            uploads.reply.data = address;
        UploadImageQiniuUseCase upload(uploads);
        VendorCubit vendor(upload);
        QCOMPARE(testsupport::waitFor(
                     vendor.uploadImageQiniu(QStringLiteral("ann"), QStringLiteral("/tmp/a.png"))),
                 answer);
    }

    void pausedIsSuspendedOrHidden_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("paused");
        QTest::newRow("active") << int(Qt::ApplicationActive) << false;
        // Losing the focus to another window is not a pause; only a hidden or suspended
        // application is.
        QTest::newRow("inactive: another window") << int(Qt::ApplicationInactive) << false;
        QTest::newRow("hidden") << int(Qt::ApplicationHidden) << true;
        QTest::newRow("suspended") << int(Qt::ApplicationSuspended) << true;
    }
    void pausedIsSuspendedOrHidden()
    {
        QFETCH(int, state);
        QFETCH(bool, paused);
        QCOMPARE(DesktopAppReactions::isPaused(Qt::ApplicationState(state)), paused);
    }

    void loadAndImportFonts()
    {
        AppFixture app;
        app.start();
        auto& fonts = app.get<FontCubit>();
        QVERIFY(!testsupport::waitFor(fonts.loadFont(QStringLiteral("system"))));
        QVERIFY(app.fonts->registered.isEmpty());

        // Cancelled: none, and nothing installed.
        QVERIFY(!testsupport::waitFor(fonts.importFont()).has_value());
        QVERIFY(!QFile::exists(FontCubit::fontPath(FontCubit::kCustom)));

        const QString picked = app.dir.filePath(QStringLiteral("My Font.ttf"));
        QFile file(picked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content need not be a real font, since the fake font service decides by its accepts
        // flag. The text only serves to tell the installed files apart.
        file.write("first");
        file.close();
        app.openDialog->answer = picked;
        QCOMPARE(testsupport::waitFor(fonts.importFont()), std::optional<bool>(true));
        QCOMPARE(app.openDialog->groups.constFirst().extensions, QStringList{"ttf"});
        // One entry in all: neither "system" nor the cancelled import registered anything.
        QCOMPARE(app.fonts->registered, QStringList{"Custom"});

        // A second import that does not register keeps the first font's file.
        const auto installed = [] {
            // Gives an empty array when no font is installed, which none of the expected contents
            // equals.
            QFile f(FontCubit::fontPath(FontCubit::kCustom));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // The picked path stays the same and only its content changes, so the installed copy must
        // still read "first" after the import that fails.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("second");
        file.close();
        app.fonts->accepts = false;
        QCOMPARE(testsupport::waitFor(fonts.importFont()), std::optional<bool>(false));
        QCOMPARE(installed(), QByteArray("first"));
        // The failed import may leave no other file behind in the folder, such as a half-finished
        // copy.
        QCOMPARE(QDir(app.dataFolder() + QStringLiteral("/fonts")).entryList(QDir::Files),
                 QStringList{"Custom-Regular.ttf"});

        // One that registers replaces it.
        app.fonts->accepts = true;
        QCOMPARE(testsupport::waitFor(fonts.importFont()), std::optional<bool>(true));
        QCOMPARE(installed(), QByteArray("second"));

        // A picked file that cannot be read leaves it too.
        app.openDialog->answer = app.dir.filePath(QStringLiteral("gone.ttf"));
        QCOMPARE(testsupport::waitFor(fonts.importFont()), std::optional<bool>(false));
        QCOMPARE(installed(), QByteArray("second"));
    }

    // A downloaded family whose file does not register goes, so that the
    // next choice downloads it again; the imported font is never removed.
    void aFontThatDoesNotRegisterIsRemoved_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("kept");
        QTest::newRow("remote family") << "HarmonyOS" << false;
        QTest::newRow("imported") << "Custom" << true;
    }
    void aFontThatDoesNotRegisterIsRemoved()
    {
        QFETCH(QString, key);
        QFETCH(bool, kept);
        AppFixture app;
        app.start();
        QDir().mkpath(app.dataFolder() + QStringLiteral("/fonts"));
        QFile file(FontCubit::fontPath(key));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("broken");
        // Closing writes the buffered bytes out, so loadFont() finds a complete file and fails
        // only because the service does not accept it.
        file.close();
        app.fonts->accepts = false;
        QVERIFY(!testsupport::waitFor(app.get<FontCubit>().loadFont(key)));
        // Both keys fail to load alike; only the remote family can be fetched again, so only its
        // file may go. The user's own font would be lost.
        QCOMPARE(QFile::exists(FontCubit::fontPath(key)), kept);
    }
};

// Creates the application object and runs the slots. The moc file is included after it because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestAppState)
#include "tst_app_state.moc"
