// Start-up from the stored profile to the first route, with fake platform
// services and the stand-in service as the web API.
#include "app/app/app_start.h"
#include "app/app/desktop_app_reactions.h"
#include "app/core/error/error_bloc.h"
#include "app/core/localization/locale_cubit.h"
#include "app/core/notices/app_notices.h"
#include "app/core/routes/navigation_cubit.h"
#include "app/core/routes/routes.h"
#include "app/core/theme/theme_cubit.h"
#include "app/features/auth/authentication_bloc.h"
#include "app/features/font/font_cubit.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/side_menu/side_menu_cubit.h"
#include "app/features/sync/sync_cubit.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/writing_bloc.h"
#include "support/app/app_fixture.h"
#include "support/app/critical_lines.h"
#include "support/stand_in_service.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

#include <cstdio>

using testsupport::AppFixture;
using testsupport::StandInService;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A path that cannot be opened, such as a folder, reads as empty, so the failed-start test
    // compares empty with empty for a cause that leaves no database file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sends what the process writes to stderr into a file while it lives.
class StderrCapture {
  public:
    StderrCapture()
    {
        // The file needs to be open before its handle is used, since a QTemporaryFile has no
        // descriptor until then.
        _file.open();
        // Text still buffered by stdio belongs to the old target. Without this flush it would land
        // in the capture once the descriptor is swapped.
        std::fflush(stderr);
        // A second descriptor to the original stderr is the way back after dup2 has pointed
        // STDERR_FILENO at the file.
        _saved = ::dup(STDERR_FILENO);
        ::dup2(_file.handle(), STDERR_FILENO);
    }
    // Puts stderr back even when the scope is left early, by an exception for example, and take()
    // was not reached.
    ~StderrCapture() { restore(); }
    // Restores before it reads, so that buffered text is flushed into the file first. The
    // duplicated descriptor shares the file's offset, which the writes have moved to the end,
    // hence the seek to 0.
    QByteArray take()
    {
        restore();
        _file.seek(0);
        return _file.readAll();
    }

  private:
    void restore()
    {
        // A negative _saved means that there is nothing to put back. That makes a second call
        // harmless: after take(), the destructor finds -1 and does not close the descriptor again.
        if (_saved < 0)
            return;
        // Flushed while STDERR_FILENO still points at the file; after the dup2 below, this text
        // would go to the real stderr and be missing from the capture.
        std::fflush(stderr);
        ::dup2(_saved, STDERR_FILENO);
        ::close(_saved);
        _saved = -1;
    }
    QTemporaryFile _file;
    int _saved = -1;
};

} // namespace

// One service runs for the whole class and is reset between tests, while each test builds its own
// AppFixture. Several tests compare the complete request list and so depend on that reset.
class TestBootstrap : public QObject {
    Q_OBJECT

    StandInService _service;

  private slots:
    // The settings are applied after the service has started. If the start fails, QVERIFY2 leaves
    // this method and Qt Test does not run the tests.
    void initTestCase()
    {
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _service.applyToAppSettings();
    }
    // Qt Test calls this before each data row as well as before each plain test, so a row that
    // counts requests does not see those of the row before.
    void init() { QVERIFY(_service.reset()); }

    // The shown locale follows the language rather than the country: zh_TW gives zh_CN and en_GB
    // gives en_US. German, Japanese and the "C" locale end at en_US.
    void firstRun_data()
    {
        QTest::addColumn<QString>("systemLocale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("de_DE") << "de_DE"
                               << "en_US";
        QTest::newRow("zh_TW") << "zh_TW"
                               << "zh_CN";
        QTest::newRow("en_GB") << "en_GB"
                               << "en_US";
        QTest::newRow("ja_JP") << "ja_JP"
                               << "en_US";
        QTest::newRow("C") << "C"
                           << "en_US";
        QTest::newRow("no name") << ""
                                 << "zh_CN";
    }
    // With nothing stored, the authentication status stays at unknown, not unauthenticated, and
    // the route is the sign-in screen. The empty request list shows that start-up gets there
    // without asking the service.
    void firstRun()
    {
        QFETCH(QString, systemLocale);
        QFETCH(QString, shown);
        AppFixture app;
        app.systemLocaleName = systemLocale;
        app.start();
        QCOMPARE(app.get<LocaleCubit>().state().locale.toString(), shown);
        QCOMPARE(int(app.get<AuthenticationBloc>().state().status),
                 int(AuthenticationStatus::unknown));
        QCOMPARE(app.bootstrap->firstRoute(), Routes::login);
        QCOMPARE(app.get<NavigationCubit>().state().location, Routes::login);
        // The sync engine is in place and idle until a screen starts it.
        QCOMPARE(int(app.get<SyncCubit>().state().status), int(SyncStatus::readyToPull));
        QVERIFY(!app.get<SyncCubit>().running().task);
        QCOMPARE(app.get<ThemeCubit>().state().appTheme, AppThemes::light);
        QVERIFY(app.get<SideMenuCubit>().state().isShow);
        QVERIFY(app.fonts->registered.isEmpty());
        QCOMPARE(Global::applicationDocumentPath, app.dataFolder());
        QVERIFY(!Global::isEnableWindowEffect);
        // The locale taken from the system is shown, never stored.
        const Profile stored = app.storedProfile();
        // In the de_DE row the app shows en_US while the profile holds zh_CN, so a start-up that
        // wrote the shown locale back would fail here.
        QCOMPARE(stored.locale, QStringLiteral("zh_CN"));
        QVERIFY(!stored.authenticated);
        QVERIFY(_service.requests().isEmpty());
        // A start that succeeds leaves the locator frozen; failedStartExitsWithAnError checks that
        // a failed one does not.
        QVERIFY(ServiceLocator::instance().isFrozen());
        QVERIFY(ServiceLocator::instance().isRegistered<WritingBloc>());
        QVERIFY(ServiceLocator::instance().isRegistered<PageTreeBloc>());
    }

    // The system's locale as the environment sets it, in a process of its own
    // (the system locale is read once per process).
    void firstRunUnderLang_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("shown");
        QTest::newRow("de_DE") << "de_DE.UTF-8"
                               << "en_US";
        QTest::newRow("zh_TW") << "zh_TW.UTF-8"
                               << "zh_CN";
        QTest::newRow("en_GB") << "en_GB.UTF-8"
                               << "en_US";
        QTest::newRow("ja_JP") << "ja_JP.UTF-8"
                               << "en_US";
        QTest::newRow("C") << "C"
                           << "en_US";
    }
    // Runs the LOCALE_PROBE program once for each row and compares its exit code and its one line
    // of output. The build has to define that macro as a string literal with the program's path.
    void firstRunUnderLang()
    {
        QFETCH(QString, lang);
        QFETCH(QString, shown);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // These variables take precedence over LANG when a locale is looked up, so one inherited
        // from the machine that runs the test would hide the row's value.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LANG"), lang);
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(LOCALE_PROBE), {});
        // This is false on a timeout and also when the program could not be started, so a wrong
        // path already fails here and not at the exit code.
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);
        // The probe prints the shown locale, a space and the stored one; trimmed() drops the line
        // end. For de_DE the whole text is "en_US zh_CN", for zh_TW it is "zh_CN zh_CN".
        QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(),
                 shown + QStringLiteral(" zh_CN"));
    }

    // What the app shows here has to come from the stored profile and the data folder alone: the
    // device is offline, and the service must not receive a request.
    void signedInOffline()
    {
        AppFixture app;
        Profile profile;
        profile.locale = QStringLiteral("en_US");
        profile.showSideMenu = false;
        profile.desktopSetting = DesktopSetting{};
        // Index 1 is the dark theme, which the ThemeCubit check below expects.
        profile.desktopSetting->theme = 1;
        profile.desktopSetting->fontFamily = QStringLiteral("HarmonyOS");
        app.storeSignedIn(QStringLiteral("5f00000000000000000000aa"), profile);
        // The font file is put in place before start(), so that start-up can register the font
        // without a download. Its content is no real font, which is enough for the fake registry.
        QDir().mkpath(app.dataFolder() + QStringLiteral("/fonts"));
        QFile font(app.dataFolder() + QStringLiteral("/fonts/HarmonyOS-Regular.ttf"));
        QVERIFY(font.open(QIODevice::WriteOnly));
        font.write("font");
        font.close();
        // Set before start(), because start-up itself has to find the device offline for
        // Global::isConnected to be false below.
        app.connectivity->result = ConnectivityResult::none;
        app.start();

        auto& router = app.get<BeamerDelegates>();
        router.start();
        QCOMPARE(router.currentLocation(), Routes::writing);
        QCOMPARE(app.get<AuthenticationBloc>().state().user.id,
                 QStringLiteral("5f00000000000000000000aa"));
        QCOMPARE(app.get<LocaleCubit>().state().locale.toString(), QStringLiteral("en_US"));
        QCOMPARE(app.get<ThemeCubit>().state().appTheme, AppThemes::dark);
        QVERIFY(!app.get<SideMenuCubit>().state().isShow);
        QCOMPARE(app.fonts->registered, QStringList{"HarmonyOS"});
        QVERIFY(!Global::isConnected);
        QVERIFY(_service.requests().isEmpty());
        QVERIFY(app.storedProfile().authenticated);
    }

    // A signed-in start online opens the book without asking the service:
    // the root view renews the sign-in in the background, and a refusal
    // leads to the sign-in screen, which says why.
    void signedInOnlineRefused()
    {
        AppFixture app;
        // The user is stored on this side alone and no login takes place, so the service has no
        // sign-in to renew and refuses when asked.
        app.storeSignedIn(_service.demoUserId());
        app.start();
        auto& authentication = app.get<AuthenticationBloc>();
        QCOMPARE(app.bootstrap->firstRoute(), Routes::writing);
        QVERIFY(authentication.isAuthenticated());
        // Start-up takes the stored sign-in as valid and notes the renewal as owed. Nothing is
        // sent yet, as the empty request list shows.
        QVERIFY(authentication.isRenewalOwed());
        QVERIFY(_service.requests().isEmpty());
        AppNotices& notices = app.get<AppNotices>();
        // Both spies are attached before the reactions exist, so that no signal of the refusal can
        // slip past the counts below.
        QSignalSpy toasts(&notices, &AppNotices::toastRequested);
        QSignalSpy dismissals(&notices, &AppNotices::dismissRequested);
        auto& router = app.get<BeamerDelegates>();
        router.start();
        QCOMPARE(router.currentLocation(), Routes::writing);

        // Constructing the reactions sets the owed renewal off. The answer arrives through the
        // event loop, which is why the checks that follow poll with QTRY_COMPARE.
        DesktopAppReactions reactions;
        QTRY_COMPARE(router.currentLocation(), Routes::login);
        QCOMPARE(int(authentication.state().status), int(AuthenticationStatus::unauthenticated));
        // Polled for separately, since the reason can be filled in after the status has already
        // changed.
        QTRY_COMPARE(int(authentication.state().reason), int(SignOutReason::autoLoginRefused));
        QVERIFY(!authentication.isRenewalOwed());
        QCOMPARE(
            _service.requests(QStringLiteral("api"), QStringLiteral("/users/auto-login")).size(),
            1);
        QCOMPARE(_service.requests().size(), 1);
        // Lets queued signals arrive before the toasts are counted: a count that should stay at
        // zero cannot be polled for.
        QCoreApplication::processEvents();
        QCOMPARE(toasts.size(), 0);
        // The refusal's 401 signed out first; the refusal itself only names
        // its reason: one sign-out, one layer closed.
        QCOMPARE(dismissals.size(), 1);
        QCOMPARE(int(app.get<ErrorBloc>().state().status), int(ErrorStatus::onDioError));
    }

    // When the system is followed, the stored index does not count: index 0 under a dark system
    // gives dark, index 1 under a light one gives light. Otherwise the index decides: 1 gives dark
    // although the system is light, and 7, which names no theme, gives light although the system
    // is dark.
    void themeAtStart_data()
    {
        QTest::addColumn<int>("appTheme");
        QTest::addColumn<bool>("followSystem");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("follow, system dark") << 0 << true << true << true;
        QTest::newRow("follow, system light") << 1 << true << false << false;
        QTest::newRow("stored dark") << 1 << false << false << true;
        QTest::newRow("index out of range") << 7 << false << true << false;
    }
    void themeAtStart()
    {
        QFETCH(int, appTheme);
        QFETCH(bool, followSystem);
        QFETCH(bool, systemDark);
        QFETCH(bool, dark);
        AppFixture app;
        Profile profile;
        profile.isFollowSystemTheme = followSystem;
        profile.desktopSetting = DesktopSetting{};
        profile.desktopSetting->theme = appTheme;
        app.storeSignedIn(QStringLiteral("5f00000000000000000000aa"), profile);
        // The fake answers are in place before start(), as the theme is compared directly after
        // it.
        app.appearance->dark = systemDark;
        app.connectivity->result = ConnectivityResult::none;
        app.start();
        QCOMPARE(app.get<ThemeCubit>().state().appTheme, dark ? AppThemes::dark : AppThemes::light);
    }

    // Stored values that the app cannot use must not stop the start. The route is still the
    // writing screen, "en" is shown as en_US, and the unknown font is not registered, so the style
    // sheet names "system".
    void accountValuesOutOfRange()
    {
        AppFixture app;
        app.systemLocaleName = QStringLiteral("de_DE");
        Profile profile;
        profile.locale = QStringLiteral("en");
        profile.desktopSetting = DesktopSetting{};
        profile.desktopSetting->fontFamily = QStringLiteral("../../fonts/Unknown");
        app.storeSignedIn(QStringLiteral("5f00000000000000000000aa"), profile);
        app.connectivity->result = ConnectivityResult::none;
        app.start();
        QCOMPARE(app.bootstrap->firstRoute(), Routes::writing);
        QCOMPARE(app.get<LocaleCubit>().state().locale.toString(), QStringLiteral("en_US"));
        QVERIFY(app.fonts->registered.isEmpty());
        QCOMPARE(app.get<ThemeCubit>().state().markdownStyleSheet.p.fontFamily,
                 QStringLiteral("system"));
    }

    // A failed start names its cause in the box and on stderr, with the
    // database's path, and leaves the file as it was.
    void failedStartExitsWithAnError_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("text");
        QTest::newRow("folder cannot be made") << "blocked"
                                               << "cannot be written";
        QTest::newRow("a folder in the file's place") << "folder"
                                                      << "cannot be written";
        QTest::newRow("damaged") << "garbage"
                                 << "is damaged";
        QTest::newRow("cut short") << "short"
                                   << "is damaged";
        QTest::newRow("newer schema") << "newer"
                                      << "is from a newer Penmoor";
    }
    // Builds the Bootstrap itself and passes it to runStartup() instead of calling app.start(),
    // because the exit code and the text for the message box are what is checked.
    void failedStartExitsWithAnError()
    {
        QFETCH(QString, cause);
        QFETCH(QString, text);
        AppFixture app;
        const QString path =
            app.dataFolder() + u'/' + QString::fromLatin1(LocalDatabase::kFileName);
        if (cause == u"blocked") {
            // A file where the data folder belongs.
            QFile blocker(app.dataFolder());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else if (cause == u"folder") {
            // A folder with the database's own name: the data folder exists, but the file cannot
            // be opened.
            QVERIFY(QDir().mkpath(path));
        } else {
            // The other causes begin with the data that storeFirstSync writes and then spoil the
            // database file, each in its own way.
            app.storeFirstSync(QStringLiteral("5f00000000000000000000aa"));
            QFile file(path);
            if (cause == u"garbage") {
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                // Truncate has dropped the old content, so the file is 70000 times the letter x
                // and lacks the header that an SQLite file begins with.
                file.write(QByteArray(70000, 'x'));
            } else if (cause == u"short") {
                QVERIFY(file.open(QIODevice::ReadWrite));
                // An SQLite file consists of whole pages, whose size is a multiple of 512 bytes.
                // As 1000 is no such multiple, the cut leaves the last page incomplete.
                QVERIFY(file.resize(file.size() - 1000));
            } else if (cause == u"newer") {
                QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"raw"_qs);
                raw.setDatabaseName(path);
                QVERIFY(raw.open());
                // SQLite leaves user_version to the application; 99 has to stay above the schema
                // version that the app itself writes for this row to count as newer.
                QVERIFY(QSqlQuery(raw).exec(u"PRAGMA user_version = 99"_qs));
                raw.close();
                // QSqlDatabase warns when a connection is removed while a handle still refers to
                // it, so the handle is replaced by an empty one first. The query above was a
                // temporary and is already gone.
                raw = QSqlDatabase();
                QSqlDatabase::removeDatabase(u"raw"_qs);
            }
        }
        // Read after the damage is done and before the start, so that the later comparison shows
        // whether start-up touched the file.
        const QByteArray before = readAll(path);
        app.bootstrap = std::make_unique<Bootstrap>(app.platform());
        QStringList boxes;
        QStringList lines;
        QByteArray errorOutput;
        int code = 0;
        {
            testsupport::CriticalLines critical;
            StderrCapture capture;
            // The callback takes the place of the message box and collects its text, so nobody has
            // to dismiss a window.
            code = testsupport::waitFor(
                runStartup(*app.bootstrap, [&](const QString& text) { boxes.append(text); }));
            // Copied into variables outside the block, because the capture ends with it.
            errorOutput = capture.take();
            lines = critical.seen();
        }
        QCOMPARE(code, 1);
        QCOMPARE(boxes.size(), 1);
        const QString box = boxes.constFirst();
        QVERIFY2(box.contains(text), qPrintable(box));
        QVERIFY2(box.contains(QDir::toNativeSeparators(path)), qPrintable(box));
        // The complete box text has to appear on stderr, not just the cause.
        QVERIFY2(QString::fromLocal8Bit(errorOutput).contains(box), errorOutput.constData());
        QCOMPARE(readAll(path), before);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.constFirst().startsWith(QStringLiteral("zone error")));
        QVERIFY(!ServiceLocator::instance().isFrozen());
    }

    // A FormatError brings its own words into the sentence, after the colon. The text of a
    // std::runtime_error, here "x", is left out in favour of the general sentence.
    void startupFailureTextOfOtherErrors()
    {
        QCOMPARE(startupFailureText(std::make_exception_ptr(std::runtime_error("x"))),
                 u"Penmoor could not start. The error has been recorded."_qs);
        QCOMPARE(startupFailureText(std::make_exception_ptr(FormatError(u"a date is malformed"_qs))),
                 u"Penmoor could not start: a date is malformed. The error has been recorded."_qs);
    }

    void fontDownloads_data()
    {
        QTest::addColumn<bool>("served");
        QTest::newRow("served") << true;
        QTest::newRow("the download fails") << false;
    }
    // The result of loadFont, the file on disk and the registration have to agree: all three are
    // there when the font is served, and none when the download fails.
    void fontDownloads()
    {
        QFETCH(bool, served);
        AppFixture app;
        app.start();
        if (!served)
            QVERIFY(_service.injectFailure(StandInService::Failure::ServerError, 1,
                                           QStringLiteral("/fonts/FangZhengShuSong-Regular.ttf"),
                                           QStringLiteral("content")));
        const QString key = QStringLiteral("FangZhengShuSong");
        QCOMPARE(testsupport::waitFor(app.get<FontCubit>().loadFont(key)), served);
        QCOMPARE(QFile::exists(FontCubit::fontPath(key)), served);
        QCOMPARE(app.fonts->registered, served ? QStringList{key} : QStringList{});
        // One request in both rows, so a failed download is not repeated within the same call.
        QCOMPARE(_service.requests(QStringLiteral("content")).size(), 1);
    }

    // On Windows the build number in the text decides: 22621 turns the effect on, 19045 and 2 do
    // not. The product type counts first, since "debian" stays off with the very build number that
    // is enough on Windows.
    void windowEffectRule_data()
    {
        QTest::addColumn<QString>("productType");
        QTest::addColumn<QString>("versionText");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("Windows 11") << "windows"
                                    << "Windows 11 Pro (Build 22621)" << true;
        QTest::newRow("Windows 10") << "windows"
                                    << "Windows 10 Pro (Build 19045)" << false;
        QTest::newRow("one digit") << "windows"
                                   << "Build 2" << false;
        QTest::newRow("macOS") << "macos"
                               << "" << true;
        QTest::newRow("Linux") << "debian"
                               << "Build 22621" << false;
    }
    void windowEffectRule()
    {
        QFETCH(QString, productType);
        QFETCH(QString, versionText);
        QFETCH(bool, enabled);
        QCOMPARE(Bootstrap::isWindowEffectEnabled(productType, versionText), enabled);
    }
};

// Supplies main() with an application object and runs the private slots. The moc file is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestBootstrap)
#include "tst_bootstrap.moc"
