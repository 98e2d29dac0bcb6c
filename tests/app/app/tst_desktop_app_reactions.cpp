// The root view's reactions, headless: sign-in and sign-out, HTTP failures,
// regained connectivity, and the profile changes the holders store, over a
// start-up with fake platform services and the stand-in service.
#include "app/app/desktop_app_reactions.h"
#include "app/core/error/error_bloc.h"
#include "app/core/localization/locale_cubit.h"
#include "app/core/notices/app_notices.h"
#include "app/core/routes/routes.h"
#include "app/core/theme/theme_cubit.h"
#include "app/features/audio/audio_cubit.h"
#include "app/features/auth/authentication_bloc.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/side_menu/side_menu_cubit.h"
#include "domain/core/errors.h"
#include "domain/reposities/user_reposity.h"
#include "support/app/app_fixture.h"
#include "support/app/critical_lines.h"
#include "support/stand_in_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using testsupport::AppFixture;
using testsupport::StandInService;

namespace {

// Starts the app, constructs DesktopAppReactions over it and then causes one event at a time: a
// failing request, a lost and regained connection, a sign-in, a sign-out. The effects are read
// where they surface, in the router's location, the AuthenticationBloc, the toast and dismiss
// signals and the requests the service recorded. Tests that need a signed-in writer go through
// startSignedIn(), which ends with the renewal done and the request list cleared. Some tests leave
// the reactions out and look at how the holders store and send profile changes.
LoginParams demo()
{
    return LoginParams{.username = StandInService::demoUsername(),
                       .password = StandInService::demoPassword()};
}

// Turns each recorded toastRequested signal into "kind:text", in the order of emission, so that a
// whole run compares as one list. A fail toast with the text commonErrorMessage becomes
// "fail:commonErrorMessage"; a kind that is neither info nor fail is written as success.
QStringList toastTexts(const QSignalSpy& spy)
{
    QStringList texts;
    for (const QList<QVariant>& call : spy) {
        const ToastKind kind = call[0].value<ToastKind>();
        const char* name = kind == ToastKind::info   ? "info"
                           : kind == ToastKind::fail ? "fail"
                                                     : "success";
        texts << QStringLiteral("%1:%2").arg(QLatin1String(name), call[1].toString());
    }
    return texts;
}

} // namespace

// The service is shared and reset before each test or data row. The app and the reactions are
// local to a test, so each test decides when the reactions begin to listen.
class TestDesktopAppReactions : public QObject {
    Q_OBJECT

    StandInService _service;

    // Signs the demo account in on a first run, records its first sync and
    // starts again: signed in, online, with a renewed sign-in (which the
    // root view's reactions renew as they start).
    void startSignedIn(AppFixture& app)
    {
        app.start();
        const auto reply = testsupport::waitFor(app.get<AuthenticationBloc>().login(demo()));
        QVERIFY(reply.success);
        // The first sync is recorded while the app is stopped, and the second start then finds it
        // in the store and comes up signed in.
        app.stop();
        app.storeFirstSync(_service.demoUserId());
        app.start();
        auto& authentication = app.get<AuthenticationBloc>();
        QVERIFY(authentication.isAuthenticated());
        {
            // These reactions exist just for the owed renewal and end with the block. A test can
            // then construct its own without a second renewal mixing into what it observes.
            DesktopAppReactions renewing;
            QTRY_VERIFY(!authentication.isRenewalOwed());
        }
        QVERIFY(authentication.isAuthenticated());
        // Drops the login and the renewal from the record, so that a test counts the requests of
        // its own steps.
        QVERIFY(_service.clearRequests());
    }

  private slots:
    void initTestCase()
    {
        // Registered by name so that QSignalSpy can keep the toast's kind as a QVariant, which
        // toastTexts() reads back.
        qRegisterMetaType<ToastKind>();
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _service.applyToAppSettings();
    }
    void init() { QVERIFY(_service.reset()); }

    // The reports are the error types in the order in which ErrorBloc announces them. They need
    // not match the toasts one to one: offline gives two reports but one toast, and a 401 gives a
    // report and a sign-out but no toast.
    void failureReports_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("offline") << true << int(StandInService::Failure::ServerError)
                                 << QStringList{"network", "common"}
                                 << QStringList{"info:deviceOffline"} << false;
        QTest::newRow("401") << false << int(StandInService::Failure::Unauthorized)
                             << QStringList{"auth"} << QStringList{} << true;
        QTest::newRow("500") << false << int(StandInService::Failure::ServerError)
                             << QStringList{"common"} << QStringList{"fail:commonErrorMessage"}
                             << false;
        // A cut reply while online is reported as common, like the 500, yet the toast differs:
        // serviceUnreachable instead of commonErrorMessage.
        QTest::newRow("no reply, online")
            << false << int(StandInService::Failure::Cut) << QStringList{"common"}
            << QStringList{"fail:serviceUnreachable"} << false;
    }
    // One repository call fails in the way the row asks for. The caller gets a TransportError in
    // each row; what differs is what the writer sees and whether the sign-in survives.
    void failureReports()
    {
        QFETCH(bool, offline);
        QFETCH(int, failure);
        QFETCH(QStringList, reports);
        QFETCH(QStringList, toasts);
        QFETCH(bool, signedOut);
        AppFixture app;
        startSignedIn(app);
        auto& router = app.get<BeamerDelegates>();
        router.start();
        QCOMPARE(router.currentLocation(), Routes::writing);
        DesktopAppReactions reactions;
        // The spies and the listener are attached after startSignedIn(), so its login and renewal
        // do not show up in them, and before the failure, so that nothing of it is missed.
        QSignalSpy toastSpy(&app.get<AppNotices>(), &AppNotices::toastRequested);
        QSignalSpy dismissSpy(&app.get<AppNotices>(), &AppNotices::dismissRequested);
        QStringList seen;
        app.get<ErrorBloc>().listen(this, [&](const ErrorState&, const ErrorState& next) {
            seen << enumName(next.failure.errorType);
        });
        if (offline)
            app.connectivity->set(ConnectivityResult::none);
        // Qt's HTTP layer repeats a request whose reply was cut, so a single cut would be followed
        // by a normal answer and no failure at all. The other failures are real answers, for which
        // one is enough.
        const bool cut = StandInService::Failure(failure) == StandInService::Failure::Cut;
        QVERIFY(_service.injectFailure(StandInService::Failure(failure),
                                       cut ? StandInService::everyTry : 1));
        const QString userId = _service.demoUserId();
        QVERIFY_THROWS_EXCEPTION(
            TransportError,
            testsupport::waitFor(app.get<UserReposity>().getDesktopSetting(userId)));
        // Delivers what is still queued before the lists are compared, as they must match exactly
        // and some are expected to be empty.
        QCoreApplication::processEvents();
        QCOMPARE(seen, reports);
        QCOMPARE(toastTexts(toastSpy), toasts);
        QCOMPARE(app.get<AuthenticationBloc>().isAuthenticated(), !signedOut);
        QCOMPARE(dismissSpy.size(), signedOut ? 1 : 0);
        QCOMPARE(router.currentLocation(), signedOut ? Routes::login : Routes::writing);
    }

    // A renewal after the connection comes back: refused, the writer is
    // signed out; not answered at all, the writer stays signed in, the
    // renewal owed, with no message of its own.
    void reconnect_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("answer"); // "renewed", "refused" or "none"
        QTest::addColumn<int>("renewals");
        QTest::addColumn<bool>("authenticatedAfter");
        QTest::newRow("signed in, renewed") << true << "renewed" << 1 << true;
        QTest::newRow("signed in, refused") << true << "refused" << 1 << false;
        QTest::newRow("signed in, no answer") << true << "none" << 1 << true;
        // With nobody signed in there is nothing to renew, so regaining the connection must not
        // lead to a request.
        QTest::newRow("signed out") << false << "renewed" << 0 << false;
    }
    // Prepares the service's answer while the app is online, then drops the connection and brings
    // it back. The renewal that follows is seen in the requests for the auto-login path.
    void reconnect()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, answer);
        QFETCH(int, renewals);
        QFETCH(bool, authenticatedAfter);
        AppFixture app;
        if (signedIn)
            startSignedIn(app);
        else
            app.start();
        app.get<BeamerDelegates>().start();
        DesktopAppReactions reactions;
        QSignalSpy toastSpy(&app.get<AppNotices>(), &AppNotices::toastRequested);
        const QString path = QStringLiteral("/users/auto-login");
        // Revoked after startSignedIn(), so the app still holds the writer as signed in and learns
        // of the end from the next renewal.
        if (answer == u"refused")
            QVERIFY(_service.revokeSessions());
        if (answer == u"none")
            QVERIFY(_service.injectFailure(StandInService::Failure::Cut, StandInService::everyTry,
                                           path));
        // The step through none is needed: start-up was online, and wifi counts as regained only
        // after a loss.
        app.connectivity->set(ConnectivityResult::none);
        app.connectivity->set(ConnectivityResult::wifi);
        // A reply cut short is tried again by Qt's HTTP layer.
        if (answer == u"none")
            QTRY_VERIFY(app.get<AuthenticationBloc>().isRenewalOwed());
        else
            QTRY_COMPARE(_service.requests(QStringLiteral("api"), path).size(), renewals);
        // A lower bound, because a cut reply leads to more than one request for the same renewal;
        // the rows with an answer have been compared exactly above.
        QVERIFY(_service.requests(QStringLiteral("api"), path).size() >= renewals);
        // The service records a request before the app has handled the reply, so the sign-in state
        // is polled for and not read at once.
        QTRY_COMPARE(app.get<AuthenticationBloc>().isAuthenticated(), authenticatedAfter);
        if (signedIn && !authenticatedAfter) {
            QTRY_COMPARE(app.get<BeamerDelegates>().currentLocation(), Routes::login);
            // A refusal after a reconnect gives sessionEnded as the reason, whereas the owed
            // renewal at start-up gives autoLoginRefused.
            QCOMPARE(int(app.get<AuthenticationBloc>().state().reason),
                     int(SignOutReason::sessionEnded));
        }
        if (answer == u"none") {
            QCOMPARE(app.get<BeamerDelegates>().currentLocation(), Routes::writing);
            // Gives a late toast the chance to arrive before the list is expected to be empty.
            QCoreApplication::processEvents();
            QCOMPARE(toastTexts(toastSpy), QStringList{});
        }
        // Nobody was signed in: the status stays as start-up left it.
        if (!signedIn)
            QCOMPARE(int(app.get<AuthenticationBloc>().state().status),
                     int(AuthenticationStatus::unknown));
    }

    void signInMovesOn_data()
    {
        QTest::addColumn<bool>("firstSynced");
        QTest::addColumn<QString>("location");
        QTest::newRow("no first sync here") << false << Routes::firstSync;
        QTest::newRow("first sync done") << true << Routes::writing;
    }
    // The same sign-in leads to two places, depending on whether a first sync of this user is
    // recorded in the local data before the start.
    void signInMovesOn()
    {
        QFETCH(bool, firstSynced);
        QFETCH(QString, location);
        AppFixture app;
        if (firstSynced)
            app.storeFirstSync(_service.demoUserId());
        app.start();
        app.get<BeamerDelegates>().start();
        DesktopAppReactions reactions;
        auto& auth = app.get<AuthenticationBloc>();
        const auto reply = testsupport::waitFor(auth.login(demo()));
        QVERIFY(reply.success);
        // The user from the reply is handed on as an event. The bloc and the reactions handle it
        // in turn, so the new location is polled for.
        auth.add(AuthenticationUserChanged{*reply.data});
        QTRY_COMPARE(app.get<BeamerDelegates>().currentLocation(), location);
        QCOMPARE(app.get<ProfileCubit>().state().user.id, _service.demoUserId());
        // Without a first sync the profile already carries the user's id but is not yet marked as
        // authenticated: the id is set in both rows, the mark in the second alone.
        QCOMPARE(app.get<ProfileCubit>().state().authenticated, firstSynced);
    }

    // Three holders change the same stored profile without waiting for each other. If their reads
    // and saves overlapped, a later save would bring back the old value of a field that an earlier
    // one had changed, and the restart would show it.
    void quickChangesAllSurviveARestart()
    {
        AppFixture app;
        app.storeSignedIn(QStringLiteral("5f00000000000000000000aa"));
        app.connectivity->result = ConnectivityResult::none;
        app.start();
        // Each change reads the stored profile, changes one field and saves.
        app.get<ThemeCubit>().toggle();
        app.get<SideMenuCubit>().toggle();
        app.get<LocaleCubit>().changeLocale(QStringLiteral("en_US"));
        // Works as a barrier: it relies on profile calls being served in order, so that the three
        // saves are done when this read returns.
        testsupport::waitFor(app.get<ProfileCubit>().getProfile());
        app.restart();
        const Profile profile = app.get<ProfileCubit>().state();
        QCOMPARE(profile.appTheme, 1);
        QVERIFY(!profile.showSideMenu);
        QCOMPARE(profile.locale, QStringLiteral("en_US"));
        QCOMPARE(app.get<ThemeCubit>().state().appTheme, AppThemes::dark);
        QVERIFY(!app.get<SideMenuCubit>().state().isShow);
        QVERIFY(profile.authenticated);
    }

    void themeTogglesSendTheSetting()
    {
        AppFixture app;
        startSignedIn(app);
        const QString path = QStringLiteral("/users/%1/desktop-setting").arg(_service.demoUserId());
        // Collects the theme index of each POST to the setting's path, in order of arrival, and
        // skips requests with another method.
        auto sentThemes = [&] {
            QList<int> themes;
            for (const QJsonValue& request : _service.requests(QStringLiteral("api"), path)) {
                if (request[QStringLiteral("method")].toString() != u"POST")
                    continue;
                const QJsonObject body =
                    QJsonDocument::fromJson(request[QStringLiteral("body")].toString().toUtf8())
                        .object();
                themes << body[QStringLiteral("theme")].toInt();
            }
            return themes;
        };
        auto& theme = app.get<ThemeCubit>();
        theme.toggle();
        theme.toggle();
        // The theme starts as light, index 0, so two toggles have to send 1 and then 0. The order
        // counts, because the last value sent has to be the one the app shows.
        QTRY_COMPARE(sentThemes(), (QList<int>{1, 0}));
        theme.changeTheme(AppThemes::light); // no change: nothing sent
        testsupport::waitFor(app.get<ProfileCubit>().getProfile());
        // Still two after the profile calls have been worked off, so the change to the theme
        // already in use sent no third request.
        QCOMPARE(sentThemes().size(), 2);

        // A request that fails in transport was reported by the hooks; the
        // save itself ends quietly.
        QVERIFY(_service.injectFailure(StandInService::Failure::ServerError, 1, path));
        testsupport::CriticalLines critical;
        // Goes from light to dark again, so 1 is the value that has to be in the stored profile at
        // the end, although the service did not accept it.
        theme.toggle();
        // The two earlier requests and the failing one; a repeated attempt would make it four.
        QTRY_COMPARE(_service.requests(QStringLiteral("api"), path).size(), 3);
        // Several round trips give a late error line time to appear, since its absence cannot be
        // polled for.
        for (int i = 0; i < 5; ++i)
            testsupport::waitFor(app.get<ProfileCubit>().getProfile());
        QCOMPARE(critical.seen(), QStringList{});
        QCOMPARE(app.storedProfile().appTheme, 1);
    }

    // Signing out ends the writer's ambience: the white noise stops and the
    // typing sounds go off.
    void signingOutSilencesTheAmbience()
    {
        AppFixture app;
        startSignedIn(app);
        app.get<BeamerDelegates>().start();
        DesktopAppReactions reactions;
        auto& audio = app.get<AudioCubit>();
        const QString recording = AudioCubit::whiteNoisePath(QStringLiteral("rain"));
        // The recording is put on disk before playback is asked for. Its content is made up, which
        // is enough because the fixture logs the player's calls.
        QVERIFY(QDir().mkpath(QFileInfo(recording).absolutePath()));
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ID3 made up");
        file.close();
        testsupport::waitFor(audio.playWhiteNoise());
        audio.toggleSoundEffect(true);
        QCOMPARE(audio.state().status, AudioStatus::playing);
        // Cleared once playback has begun, so that a stop found in the log below can only stem
        // from the sign-out.
        app.audio.log().clear();

        app.get<AuthenticationBloc>().add(AuthenticationLogoutRequested{});
        QTRY_VERIFY(!app.get<AuthenticationBloc>().isAuthenticated());
        QTRY_COMPARE(app.get<BeamerDelegates>().currentLocation(), Routes::login);
        // Read without polling: when the sign-in screen is reached, the cubit's state must already
        // say stopped. The call to the player itself may follow later and is polled for.
        QCOMPARE(audio.state().status, AudioStatus::stopped);
        QVERIFY(!audio.state().isSoundEffectOn);
        QTRY_VERIFY(app.audio.log().contains(QStringLiteral("white_noise_player stop")));
    }

    // The change is kept on this device and not sent. startSignedIn() has cleared the record, so
    // an empty request list speaks for the toggle alone.
    void offlineSaveSendsNothing()
    {
        AppFixture app;
        startSignedIn(app);
        app.connectivity->set(ConnectivityResult::none);
        app.get<ThemeCubit>().toggle();
        // Waits until the toggle's save is through before the stored profile is read; the theme
        // then holds 1, for dark.
        testsupport::waitFor(app.get<ProfileCubit>().getProfile());
        QCOMPARE(app.storedProfile().desktopSetting->theme, 1);
        QVERIFY(_service.requests().isEmpty());
    }
};

QTEST_MAIN(TestDesktopAppReactions)
#include "tst_desktop_app_reactions.moc"
