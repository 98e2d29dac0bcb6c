// The sync views in the program's window over the stand-in service: the
// first-sync screen's start, error, retry, finish and sign-out; the title
// bar's sync button with its states, its offline form and its last-sync
// time; and the stop of the schedule at every sign-out.
#include "shell_fixture.h"

#include "app/core/localization/locale_cubit.h"
#include "app/core/network/network_cubit.h"
#include "app/core/routes/routes.h"
#include "app/features/side_menu/side_menu_cubit.h"
#include "app/features/side_menu/widgets/desktop_main_scaffold.h"
#include "app/features/sync/pages/first_sync_screen.h"
#include "app/features/sync/sync_cubit.h"
#include "app/features/sync/widgets/sync_button.h"
#include "app/features/writing/pages/writing_route.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/buttons/loading_elevated_button.h"
#include "app/widgets/dialog/styled_loading.h"
#include "app/widgets/dialog/styled_toast.h"
#include "app/widgets/dialog/styled_tooltip.h"
#include "core/utils/helper.h"
#include "data/datasources/local/local_database.h"
#include "domain/core/errors.h"
#include "domain/reposities/notebook_reposity.h"
#include "domain/reposities/page_reposity.h"
#include "domain/reposities/profile_reposity.h"
#include "domain/reposities/story_reposity.h"
#include "domain/reposities/sync_reposity.h"
#include "domain/usecases/sync/first_sync_usecase.h"
#include "domain/usecases/sync/schedule_sync_usecase.h"
#include "support/app/sync_harness.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using testsupport::StandInService;
using testsupport::SyncHarness;

namespace {

// The spy keeps one argument list per emission, in order, and the text is argument 0 of
// toastShown. Comparing the result with a whole list therefore checks the wording, the number and
// the order of the toasts at once.
QStringList texts(const QSignalSpy& toasts)
{
    QStringList shown;
    for (const QList<QVariant>& toast : toasts)
        shown << toast.at(0).toString();
    return shown;
}

// The harness over the repositories that start-up registered.
std::unique_ptr<SyncHarness> harnessOf(ShellFixture& shell, const Clock& clock)
{
    // The widgets under test get the cubit of this harness, not the SyncCubit that start-up
    // registered. A case can push statuses in by hand while the window's own sync goes its own
    // way.
    auto& app = shell.app;
    return std::make_unique<SyncHarness>(app.get<NotebookReposity>(), app.get<StoryReposity>(),
                                         app.get<PageReposity>(), app.get<SyncReposity>(),
                                         app.get<ProfileReposity>(), clock);
}

// A first-sync screen of its own over a harness, beside the window.
struct OwnScreen {
    // The order of these members matters: they are built top down, and the constructor hands the
    // clock to the harness and then the harness's cubit to the screen. They go in reverse, so the
    // screen is gone before the cubit it was given.
    testsupport::ManualClock clock;
    std::unique_ptr<SyncHarness> harness;
    std::unique_ptr<FirstSyncScreen> screen;

    explicit OwnScreen(ShellFixture& shell)
        : harness(harnessOf(shell, clock)),
          screen(std::make_unique<FirstSyncScreen>(harness->cubit))
    {
        screen->resize(900, 700);
        screen->show();
    }
};

// A sync button of its own over a harness, in the window, for the user "u1".
struct OwnButton {
    // The button has two owners, this pointer and the window as its parent. The pointer has to
    // delete it first, which takes it off the window's list of children; an OwnButton that
    // outlived the window would delete it twice. As a local of a case it goes before the shared
    // shell does.
    std::unique_ptr<SyncHarness> harness;
    std::unique_ptr<SyncButton> button;

    // The user id comes from a function that returns "u1", so a start recorded by the harness
    // reads "u1" and not the demo account's id. The clock is the shell's, which lets a case move
    // the button's time with shell.clock.advanceMs().
    explicit OwnButton(ShellFixture& shell)
        : harness(harnessOf(shell, shell.clock)),
          button(std::make_unique<SyncButton>(
              harness->cubit, shell.app.get<NetworkCubit>(), [] { return QStringLiteral("u1"); },
              shell.clock, shell.window()))
    {
        button->move(400, 100);
        // A child added to a window that is already visible stays hidden until it is shown itself.
        button->show();
    }
};

void click(LoadingElevatedButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

class TestSyncViews : public QObject {
    Q_OBJECT

    StandInService _service;
    // Runs of the window shared by the cases that leave it where it was: one
    // on the first-sync screen, one signed in on the writing screen.
    std::unique_ptr<ShellFixture> _onFirstSync;
    std::unique_ptr<ShellFixture> _onWriting;

    // The texts below are the English ones; the demo account's language is
    // Chinese.
    static bool toEnglish(ShellFixture& shell)
    {
        // The change is awaited through a text that differs between the two languages, since that
        // is what the cases compare. The result is false when the text has not turned in time.
        shell.app.get<LocaleCubit>().changeLocale(QStringLiteral("en_US"));
        return QTest::qWaitFor([] { return UxLocalizations().sync() == u"Sync"; });
    }

    // Signs the demo account in through the sign-in screen on a first run:
    // the window shows the first-sync screen.
    ShellFixture* onFirstSync()
    {
        // The kept run is reused only while it is open, signed in and still on the first-sync
        // screen. After a case that finished the sync or signed out, one of these tests fails and
        // a new run is built below.
        if (_onFirstSync && _onFirstSync->isOpen() &&
            _onFirstSync->location() == Routes::firstSync &&
            _onFirstSync->app.get<AuthenticationBloc>().isAuthenticated())
            return _onFirstSync.get();
        // Without this the old run would live on until the assignment further down, beside its
        // replacement.
        _onFirstSync.reset();
        auto shell = std::make_unique<ShellFixture>();
        if (!shell->open())
            return nullptr;
        shell->signInAsDemo();
        // The sign-in finishes later, so the location is awaited. A run is stored only once it is
        // on the right screen and in English; after a failure the member stays empty and the next
        // case begins afresh.
        if (!QTest::qWaitFor([&] { return shell->location() == Routes::firstSync; }) ||
            !toEnglish(*shell))
            return nullptr;
        _onFirstSync = std::move(shell);
        return _onFirstSync.get();
    }
    // Finds the screen inside the shell's window. An OwnScreen is a separate window and is reached
    // through its own pointer.
    FirstSyncScreen* windowScreen(ShellFixture& shell)
    {
        return shell.find<FirstSyncScreen>(QStringLiteral("firstSyncScreen"));
    }

    // The counterpart of onFirstSync() for the writing screen. It starts from openSignedIn() and
    // so skips the sign-in form, and on reuse it also clears what lies over the window.
    ShellFixture* onWriting()
    {
        if (_onWriting && _onWriting->isOpen() && _onWriting->location() == Routes::writing &&
            _onWriting->app.get<AuthenticationBloc>().isAuthenticated()) {
            // What an earlier case left open goes.
            while (!_onWriting->dialogs()->layers().isEmpty())
                _onWriting->dialogs()->closeTopmost();
            // A tip can outlast the case that opened it. Cases look one up with findChild(), which
            // would return the old tip with the old message, so a window with a tip still in it is
            // not handed out.
            QWidget* window = _onWriting->window();
            if (!QTest::qWaitFor([window] { return !window->findChild<StyledTooltip*>(); }))
                return nullptr;
            return _onWriting.get();
        }
        _onWriting.reset();
        auto shell = std::make_unique<ShellFixture>();
        if (!shell->openSignedIn(_service) ||
            !QTest::qWaitFor([&] { return shell->location() == Routes::writing; }) ||
            !toEnglish(*shell))
            return nullptr;
        _onWriting = std::move(shell);
        return _onWriting.get();
    }

  private slots:
    void initTestCase()
    {
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _service.applyToAppSettings();
        installWritingWorkspace();
    }
    void cleanupTestCase()
    {
        _onFirstSync.reset();
        _onWriting.reset();
    }
    // Runs after each case and each data row, also after one that failed halfway. Only a shell
    // left without a connection is changed; one left on ethernet counts as online and stays so.
    void cleanup()
    {
        // Online again for the next case.
        for (ShellFixture* shell : {_onFirstSync.get(), _onWriting.get()})
            if (shell && shell->app.connectivity->result == ConnectivityResult::none)
                shell->app.connectivity->set(ConnectivityResult::wifi);
        // The "request cut" row of logout() breaks the request for every try. Left in place, it
        // would also cut the "signed out" row that follows.
        QVERIFY(_service.clearFailures());
    }

    void firstSyncScreenShowsTheCard()
    {
        ShellFixture* onScreen = onFirstSync();
        QVERIFY(onScreen);
        ShellFixture& shell = *onScreen;
        FirstSyncScreen* screen = windowScreen(shell);
        QVERIFY(screen);
        // The label is awaited because the texts follow the change of language. The greeting ends
        // in a no-break space, as the user's name is a label of its own beside it.
        QTRY_COMPARE(shell.find<QLabel>(QStringLiteral("welcomeText"))->text(), u"Welcome,\u00A0");
        QCOMPARE(shell.find<QLabel>(QStringLiteral("usernameText"))->text(),
                 StandInService::demoUsername());
        QCOMPARE(shell.find<QLabel>(QStringLiteral("firstSyncRequiredText"))->text(),
                 u"First sync required");
        QCOMPARE(shell.find<QLabel>(QStringLiteral("pageOnDemandText"))->text(),
                 u"(In the first sync, pages are loaded on demand)");
        QVERIFY(!shell.find<QLabel>(QStringLiteral("firstSyncPicture"))->pixmap().isNull());
        QCOMPARE(screen->startButton()->accessibleName(), u"Start Initialization");
        // The keyboard starts on the button.
        QTRY_VERIFY(screen->startButton()->hasFocus());
        QCOMPARE(screen->startButton()->sizeHint().width(), 300);
        QCOMPARE(screen->logoutButton()->text(), u"Log Out");
        QCOMPARE(screen->logoutButton()->accessibleName(), u"Log Out");
        // The bound comes to 528 pixels; a narrower card passes as well.
        QVERIFY(shell.find<QWidget>(QStringLiteral("firstSyncCard"))->width() <= 400 + 2 * 64);
        // The frame: the animated background, no side menu.
        auto* scaffold = screen->findChild<DesktopMainScaffold*>();
        QVERIFY(scaffold);
        // The value runs from 0.0, menu hidden, to 1.0, menu fully out, the end that
        // theWritingEntryStaysOnTheFirstSyncScreen() waits for.
        QCOMPARE(scaffold->sideMenuValue(), 0.0);
    }

    void offlineStartShowsDeviceOfflineAndStartsNothing()
    {
        ShellFixture* onScreen = onFirstSync();
        QVERIFY(onScreen);
        ShellFixture& shell = *onScreen;
        OwnScreen own(shell);
        auto& harness = own.harness;
        FirstSyncScreen& screen = *own.screen;
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        shell.app.connectivity->set(ConnectivityResult::none);
        // The change of connection arrives with a delay. A click before the flag has turned would
        // find the app still online and start the sync.
        QTRY_VERIFY(!Global::isConnected);
        click(screen.startButton());
        QTRY_COMPARE(texts(toasts), QStringList{u"Device offline, please try again~"_qs});
        // The spinner's end and the button's return to full width are two things: isShrunk() may
        // hold a little longer, so it is awaited, while isLoading() is expected to be false by
        // then.
        QTRY_VERIFY(!screen.startButton()->isShrunk());
        QVERIFY(!screen.startButton()->isLoading());
        QVERIFY(!screen.isBusy());
        QCOMPARE(harness->firstSync.starts, QStringList());
    }

    // The harness only records the start and reports no progress by itself, so the screen stays
    // busy for as long as the case needs to try the second start and the sign-out.
    void onlineStartRunsTheFirstSyncOfTheSignedInUser()
    {
        ShellFixture* onScreen = onFirstSync();
        QVERIFY(onScreen);
        ShellFixture& shell = *onScreen;
        OwnScreen own(shell);
        auto& harness = own.harness;
        FirstSyncScreen& screen = *own.screen;
        click(screen.startButton());
        QTRY_COMPARE(harness->firstSync.starts, QStringList{_service.demoUserId()});
        QVERIFY(screen.startButton()->isLoading());
        QVERIFY(screen.isBusy());
        // Busy: neither a second start nor a sign-out does anything.
        screen.startButton()->press();
        QTest::mouseClick(screen.logoutButton(), Qt::LeftButton);
        // Nothing can be awaited when nothing should happen. The pause gives a second start or a
        // sign-out that did get through time to show in the checks below.
        QTest::qWait(50);
        QCOMPARE(harness->firstSync.starts.size(), 1);
        QVERIFY(shell.app.get<AuthenticationBloc>().isAuthenticated());
        // Still being signed in is not enough, as a sign-out under way would look the same until
        // its answer came. The service's own record shows that no request was sent.
        QCOMPARE(_service.requests(QStringLiteral("api"), QStringLiteral("/users/logout")).size(),
                 0);
    }

    void theKeyboardStartsTheFirstSync_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }

    // The screen opens with its button focused: one key starts the sync.
    void theKeyboardStartsTheFirstSync()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ShellFixture* onScreen = onFirstSync();
        QVERIFY(onScreen);
        OwnScreen own(*onScreen);
        // Qt gives keyboard focus only to a widget of the active window, and the shared window may
        // be the active one.
        own.screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(own.screen.get()));
        QTRY_VERIFY(own.screen->startButton()->hasFocus());
        // The key goes to whatever holds the focus, as a real key press would. The wait above
        // makes sure that there is such a widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(own.harness->firstSync.starts, QStringList{_service.demoUserId()});
    }

    // Three rounds over one screen: a failure after some progress, the same failure reported
    // again, and a retry that fails before any progress. The toasts and the state of the button
    // tell the rounds apart.
    void anErrorStopsTheSpinnerAndTheStartWorksAgain()
    {
        ShellFixture* onScreen = onFirstSync();
        QVERIFY(onScreen);
        ShellFixture& shell = *onScreen;
        OwnScreen own(shell);
        auto& harness = own.harness;
        FirstSyncScreen& screen = *own.screen;
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        click(screen.startButton());
        QTRY_COMPARE(harness->firstSync.starts.size(), 1);
        harness->firstSyncStatus(SyncStatus::pulling);
        harness->firstSyncStatus(SyncStatus::error);
        QTRY_COMPARE(texts(toasts), QStringList{u"Sync failed, please try again~"_qs});
        QVERIFY(!screen.startButton()->isLoading());
        QVERIFY(!screen.isBusy());
        // A repeated error publishes nothing and shows no second toast:
        // toasts show in the order they were asked for, so one asked for
        // after it shows next.
        harness->firstSyncStatus(SyncStatus::error);
        const QString after = QStringLiteral("(asked for after the repeated error)");
        StyledToast::info(after);
        QTRY_COMPARE(texts(toasts), (QStringList{u"Sync failed, please try again~"_qs, after}));

        // The second click waits until the button has its full width back, so that it lands on a
        // button that takes a start again.
        QTRY_VERIFY(!screen.startButton()->isShrunk());
        click(screen.startButton());
        QTRY_COMPARE(harness->firstSync.starts.size(), 2);
        QVERIFY(screen.startButton()->isLoading());
        QCOMPARE(shell.location(), Routes::firstSync);
        // The retry fails at once, the status still error: the screen is
        // free again all the same.
        harness->firstSyncStatus(SyncStatus::error);
        // The three are the first failure, the marker toast and the failure of the retry. The
        // error repeated in between adds none.
        QTRY_COMPARE(toasts.size(), 3);
        QCOMPARE(toasts.last().at(0).toString(), u"Sync failed, please try again~"_qs);
        QVERIFY(!screen.startButton()->isLoading());
        QVERIFY(!screen.isBusy());
    }

    // Uses the window's own screen and cubit, with no harness, so the download really runs. It
    // leaves the window on the writing screen, and the next case that asks for onFirstSync() gets
    // a new run.
    void aFinishedFirstSyncMovesToWriting()
    {
        ShellFixture* onScreen = onFirstSync();
        QVERIFY(onScreen);
        ShellFixture& shell = *onScreen;
        FirstSyncScreen* screen = windowScreen(shell);
        QVERIFY(screen);
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        click(screen->startButton());
        // Busy, or already done and gone with its screen.
        const QPointer<FirstSyncScreen> shown(screen);
        // The pointer turns null when the screen is deleted, which can happen before the first
        // look at it. It is therefore tested before isBusy() is called.
        QTRY_VERIFY(shell.location() == Routes::writing || (shown && shown->isBusy()));
        // The window's own first sync, against the stand-in: the writing
        // screen opens once the record of the finished download is stored.
        QTRY_COMPARE(shell.location(), Routes::writing);
        QVERIFY(shell.app.get<ProfileCubit>().state().hasFirstSynced);
        // Looks for the toast among those shown, since the window's own sync may show others too.
        QTRY_VERIFY(texts(toasts).contains(u"First sync finished"_qs));
    }

    // The side menu's entry cannot open the writing screen before the first
    // sync: that screen would make a notebook, story and page of its own,
    // which the next sync would send to the account beside its own.
    void theWritingEntryStaysOnTheFirstSyncScreen()
    {
        ShellFixture* onScreen = onFirstSync();
        QVERIFY(onScreen);
        ShellFixture& shell = *onScreen;
        // Kept to compare by address at the end: a trip to another screen and back would end on
        // the same location but on a newly built screen.
        QWidget* before = shell.screen();
        auto& sideMenu = shell.app.get<SideMenuCubit>();
        // Hiding first makes the second call a real change, whatever state an earlier case left.
        // The entry is clicked only once the menu is fully out and stands in its final place.
        sideMenu.toggle(false);
        sideMenu.toggle(true);
        auto* scaffold = before->findChild<DesktopMainScaffold*>();
        QVERIFY(scaffold);
        QTRY_COMPARE(scaffold->sideMenuValue(), 1.0);
        QTest::mouseClick(shell.find(QStringLiteral("navWriting")), Qt::LeftButton);
        // Lets a change of location that the click may have queued take place before the checks.
        // Without it they could pass simply by being too early.
        QCoreApplication::processEvents();
        QCOMPARE(shell.location(), Routes::firstSync);
        QCOMPARE(shell.screen(), before);
        QVERIFY(!shell.find<WritingScreen>(QStringLiteral("writingScreen")));
        // The local store is asked as well: a page made for this user would be the harm done even
        // if the screen had not changed.
        QVERIFY(!shell.app.get<LocalDatabase>().pages().mostRecent(_service.demoUserId()));
        sideMenu.toggle(false);
    }

    void logout_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("requestFails");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("location");
        QTest::newRow("offline") << false << false << "Device offline, please try again~"
                                 << Routes::firstSync;
        // The row that succeeds stands last because it takes the shared window to the sign-in
        // screen; the two before it leave the window reusable. Whether a row names a toast decides
        // which branch of logout() checks it.
        QTest::newRow("request cut")
            << true << true << "Logout failed, please try again~" << Routes::firstSync;
        QTest::newRow("signed out") << true << false << QString() << Routes::login;
    }
    // The button belongs to the OwnScreen, but the sign-out it starts is that of the whole app:
    // the window's location and AuthenticationBloc change with it. The schedule to be stopped is
    // the one of the harness.
    void logout()
    {
        QFETCH(bool, online);
        QFETCH(bool, requestFails);
        QFETCH(QString, toast);
        QFETCH(QString, location);
        ShellFixture* onScreen = onFirstSync();
        QVERIFY(onScreen);
        ShellFixture& shell = *onScreen;
        OwnScreen own(shell);
        auto& harness = own.harness;
        FirstSyncScreen& screen = *own.screen;
        // A schedule runs, so that the stop has something to end.
        testsupport::waitFor(harness->cubit.scheduleSync(SyncType::autoSync, QStringLiteral("u")));
        QVERIFY(harness->schedule.lastJob);
        if (!online) {
            shell.app.connectivity->set(ConnectivityResult::none);
            QTRY_VERIFY(!Global::isConnected);
        }
        if (requestFails)
            QVERIFY(_service.injectFailure(StandInService::Failure::Cut, StandInService::everyTry,
                                           QStringLiteral("/users/logout")));
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        QTest::mouseClick(screen.logoutButton(), Qt::LeftButton);
        if (!toast.isEmpty()) {
            QTRY_VERIFY(texts(toasts).contains(toast));
            QVERIFY(shell.app.get<AuthenticationBloc>().isAuthenticated());
            QVERIFY(!screen.isBusy());
            // A sign-out that failed must leave the sync as it was. The job still runs, and the
            // status is still disconnected, the one a newly started schedule publishes.
            QVERIFY(!harness->schedule.lastJob->cancelled);
            QCOMPARE(harness->cubit.state().status, SyncStatus::disconnected);
        } else {
            // The sign-out goes through the service and the credential store: a
            // loaded machine may take a while, the guard only bounds a hang.
            QTRY_COMPARE_WITH_TIMEOUT(shell.location(), location, 30000);
            // The stop has three parts, the job cancelled, the socket disposed and the status set
            // to stopped. It may end after the sign-in screen appears, hence the further waits.
            QTRY_VERIFY_WITH_TIMEOUT(harness->schedule.lastJob->cancelled, 30000);
            QVERIFY(harness->schedule.lastSocket->disposed);
            QTRY_COMPARE_WITH_TIMEOUT(harness->cubit.state().status, SyncStatus::stopped, 30000);
        }
        QCOMPARE(shell.location(), location);
    }

    // The statuses fall into three groups: under way with the sync icon, in need of the writer
    // with the alert icon, and at rest with the cloud icon. Only the middle group syncs on a
    // click. A new status needs a row here, since nothing in the loop notices one that is missing.
    void syncButtonLooks_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("glyph");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<bool>("clickSyncs");
        const QString syncing = QStringLiteral("Syncing");
        const QString idle = QStringLiteral("Sync");
        const struct {
            SyncStatus status;
            Icons::Glyph glyph;
            QString tooltip;
            bool clickSyncs;
        } rows[] = {
            {SyncStatus::readyToPull, Icons::Glyph::sync, syncing, false},
            {SyncStatus::pulling, Icons::Glyph::sync, syncing, false},
            {SyncStatus::readyToPush, Icons::Glyph::sync, syncing, false},
            {SyncStatus::pushing, Icons::Glyph::sync, syncing, false},
            {SyncStatus::error, Icons::Glyph::alert, "Sync failed, please try again~ Click To Sync",
             true},
            {SyncStatus::stopped, Icons::Glyph::alert, "Sync Stopped Click To Sync", true},
            {SyncStatus::disconnected, Icons::Glyph::cloudDone, idle, false},
            {SyncStatus::connected, Icons::Glyph::cloudDone, idle, false},
            {SyncStatus::finished, Icons::Glyph::cloudDone, idle, false},
            {SyncStatus::firstSyncFinished, Icons::Glyph::cloudDone, idle, false},
            {SyncStatus::firstSyncRequired, Icons::Glyph::cloudDone, idle, false},
        };
        // Naming the rows after the status makes a failed run say which one it was. The enums
        // travel as int and are turned back in the test.
        for (const auto& row : rows)
            QTest::newRow(qPrintable(enumName(row.status)))
                << int(row.status) << int(row.glyph) << row.tooltip << row.clickSyncs;
    }
    // Each status shows its icon, tooltip and accessible name; a click in
    // error or stopped starts the schedule again, any other shows the time.
    void syncButtonLooks()
    {
        QFETCH(int, status);
        QFETCH(int, glyph);
        QFETCH(QString, tooltip);
        QFETCH(bool, clickSyncs);
        ShellFixture* signedIn = onWriting();
        QVERIFY(signedIn);
        ShellFixture& shell = *signedIn;
        OwnButton own(shell);
        auto& harness = own.harness;
        SyncButton& button = *own.button;
        // The button starts the schedule once by itself when it is built online. Both waits are
        // needed: a late disconnected would overwrite the row's status, and the start counts below
        // build on this first one.
        QTRY_COMPARE(harness->schedule.starts, QStringList{u"u1"_qs});
        QTRY_COMPARE(harness->cubit.state().status, SyncStatus::disconnected);
        // From a status other than the row's, so that the row's is published.
        harness->status(SyncStatus(status) == SyncStatus::finished ? SyncStatus::pulling
                                                                   : SyncStatus::finished);
        // The finished row goes from pulling to finished; the others go from finished to their own
        // status, such as finished to error.
        harness->status(SyncStatus(status));
        HoverIconButton* control = button.control();
        QCOMPARE(int(control->glyph()), glyph);
        QCOMPARE(control->toolTip(), tooltip);
        QCOMPARE(control->accessibleName(), tooltip);
        QVERIFY(!button.showsOffline());
        QTest::mouseClick(control, Qt::LeftButton);
        if (clickSyncs) {
            // One start from the building of the button and one from the click. In the other
            // statuses the click opens the tip and the count stays at 1.
            QTRY_COMPARE(harness->schedule.starts.size(), 2);
        } else {
            QTRY_VERIFY(shell.window()->findChild<StyledTooltip*>());
            QCOMPARE(harness->schedule.starts.size(), 1);
        }
    }

    void lastSyncTime_data()
    {
        QTest::addColumn<bool>("fromState");
        QTest::addColumn<int>("elapsedSeconds");
        QTest::addColumn<bool>("justNow");
        QTest::addColumn<QString>("locale");
        const QString en = QStringLiteral("en_US");
        const QString zh = QStringLiteral("zh_CN");
        QTest::newRow("status 30 s ago") << true << 30 << true << en;
        // The pair of 119 and 120 seconds pins the limit: below two minutes the tip says just now,
        // from exactly two minutes on it gives the date.
        QTest::newRow("status 119 s ago") << true << 119 << true << en;
        QTest::newRow("status 120 s ago") << true << 120 << false << en;
        QTest::newRow("status 3 min ago") << true << 180 << false << en;
        QTest::newRow("built 30 s ago") << false << 30 << true << en;
        QTest::newRow("built 3 min ago") << false << 180 << false << en;
        QTest::newRow("zh status 30 s ago") << true << 30 << true << zh;
        QTest::newRow("zh status 3 min ago") << true << 180 << false << zh;
    }
    // The reference is the last status change, or the control's build when
    // the state has none.
    void lastSyncTime()
    {
        QFETCH(bool, fromState);
        QFETCH(int, elapsedSeconds);
        QFETCH(bool, justNow);
        QFETCH(QString, locale);
        ShellFixture* signedIn = onWriting();
        QVERIFY(signedIn);
        ShellFixture& shell = *signedIn;
        // A failed check returns from the function at once, so the language is set back by a
        // guard. It is declared before the button and therefore runs after the button is gone.
        const auto english = qScopeGuard([&shell] { toEnglish(shell); });
        if (locale != u"en_US") {
            shell.app.get<LocaleCubit>().changeLocale(locale);
            QVERIFY(QTest::qWaitFor([] { return UxLocalizations().sync() != u"Sync"; }));
        }
        const DateTime built = shell.clock.now();
        OwnButton own(shell);
        auto& harness = own.harness;
        SyncButton& button = *own.button;
        // A started schedule is published without a time.
        QTRY_COMPARE(harness->cubit.state().status, SyncStatus::disconnected);
        QVERIFY(!harness->cubit.state().lastSyncTime);
        DateTime reference = built;
        // In the 120 s row the reference is set, 10 s pass, the same status comes again, and the
        // remaining 110 s pass. Had the repeat renewed the time, only 110 s would count and the
        // tip would say just now. A status row must therefore ask for at least 10 seconds.
        qint64 left = qint64(elapsedSeconds) * 1000;
        if (fromState) {
            // Puts five minutes between the building of the button and the status. If the tip
            // counted from the building, the 30 s row would stand at 330 s and show a date.
            shell.clock.advanceMs(5 * 60'000);
            reference = shell.clock.now();
            harness->status(SyncStatus::pulling);
            shell.clock.advanceMs(10'000);
            left -= 10'000;
            // The same status again publishes nothing: the time stays.
            harness->status(SyncStatus::pulling);
            QCOMPARE(harness->cubit.state().lastSyncTime, reference);
        }
        shell.clock.advanceMs(left);
        // A sentence in either language: a blank after the English colon, none
        // after the Chinese one, whose width holds its own space.
        const QString lead = locale == u"en_US" ? u"Last sync time: "_qs : u"上次同步时间："_qs;
        const QString expected =
            lead + (justNow ? (locale == u"en_US" ? u"just now"_qs : u"刚刚"_qs)
                            : Helper::formatDate(reference));
        QTest::mouseClick(button.control(), Qt::LeftButton);
        StyledTooltip* tip = nullptr;
        // The assignment inside the check is meant, hence the second pair of parentheses: each try
        // looks again, and the tip that ends the wait stays in the variable.
        QTRY_VERIFY((tip = shell.window()->findChild<StyledTooltip*>()));
        QCOMPARE(tip->message(), expected);
    }

    void offlineButtonAndTheReturnOfTheConnection()
    {
        ShellFixture* signedIn = onWriting();
        QVERIFY(signedIn);
        ShellFixture& shell = *signedIn;
        shell.app.connectivity->set(ConnectivityResult::none);
        // The connection has to be gone before the button is built. Built online, it would start
        // the schedule at once, and the empty list of starts below would not hold.
        QTRY_VERIFY(!shell.app.get<NetworkCubit>().state().isConnected);
        OwnButton own(shell);
        auto& harness = own.harness;
        SyncButton& button = *own.button;
        QVERIFY(button.showsOffline());
        QCOMPARE(button.offlineButton()->accessibleName(), u"Offline");
        QCOMPARE(int(button.offlineButton()->glyph()), int(Icons::Glyph::alert));
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        QTest::mouseClick(button.offlineButton(), Qt::LeftButton);
        QTRY_COMPARE(texts(toasts), QStringList{u"Sync paused while offline"_qs});
        QCOMPARE(harness->schedule.starts, QStringList());

        shell.app.connectivity->set(ConnectivityResult::wifi);
        QTRY_VERIFY(!button.showsOffline());
        QTRY_COMPARE(harness->schedule.starts, QStringList{u"u1"_qs});
        // Each return of the connection starts it again, nothing else does.
        harness->status(SyncStatus::pulling);
        harness->status(SyncStatus::finished);
        // The second return comes by ethernet and not by wifi, so what counts is going from no
        // connection to some connection.
        shell.app.connectivity->set(ConnectivityResult::none);
        QTRY_VERIFY(button.showsOffline());
        shell.app.connectivity->set(ConnectivityResult::ethernet);
        QTRY_COMPARE(harness->schedule.starts.size(), 2);
    }

    void anErrorClosesTheLoadingCardAndShowsTheFailToast()
    {
        ShellFixture* signedIn = onWriting();
        QVERIFY(signedIn);
        ShellFixture& shell = *signedIn;
        OwnButton own(shell);
        auto& harness = own.harness;
        QTRY_COMPARE(harness->cubit.state().status, SyncStatus::disconnected);
        StyledLoading::show();
        QTRY_VERIFY(shell.window()->findChild<StyledLoading*>());
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        harness->status(SyncStatus::pulling);
        harness->status(SyncStatus::error);
        QTRY_COMPARE(texts(toasts), QStringList{u"Sync failed, please try again~"_qs});
        // Either outcome counts as closed, since the card may be hidden before it is deleted.
        QTRY_VERIFY(!shell.window()->findChild<StyledLoading*>() ||
                    !shell.window()->findChild<StyledLoading*>()->isVisible());
    }

    // Five minutes of cycles against a service that does not answer give one
    // message when the failures start and one when a cycle gets through
    // again, for each outage; a failure of another kind is told each time.
    void failuresToReachTheServiceAreToldOnce_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("cycles");
        // With two outages this row sends 120 errors but expects four toasts: unreachable,
        // success, unreachable, success. The rows of three cycles expect six, one for each error,
        // and no success message between them.
        QTest::newRow("nothing answers") << "unanswered" << 60;
        QTest::newRow("the service refuses the channel") << "refused" << 3;
        QTest::newRow("a step fails") << "step" << 3;
    }
    void failuresToReachTheServiceAreToldOnce()
    {
        QFETCH(QString, failure);
        QFETCH(int, cycles);
        ShellFixture* signedIn = onWriting();
        QVERIFY(signedIn);
        ShellFixture& shell = *signedIn;
        OwnButton own(shell);
        auto& harness = own.harness;
        QTRY_COMPARE(harness->cubit.state().status, SyncStatus::disconnected);
        // Builds the error event for the row. Only a TransportError marks the service as out of
        // reach; the "refused" row carries no failure at all and the "step" row an ordinary
        // exception, and both are told each time.
        const auto failed = [&] {
            SyncEvent event{.status = SyncStatus::error};
            if (failure == u"unanswered")
                event.failure = Failure{
                    .error = std::make_exception_ptr(TransportError(0, QStringLiteral("refused")))};
            else if (failure == u"step")
                event.failure =
                    Failure{.error = std::make_exception_ptr(std::runtime_error("not an object"))};
            return event;
        };
        const bool toldOnce = failure == u"unanswered";
        const UxLocalizations l10n;
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        QStringList expected;
        for (int outage = 0; outage < 2; ++outage) {
            for (int cycle = 0; cycle < cycles; ++cycle) {
                // A status equal to the current one publishes nothing, so each cycle goes through
                // pulling to make its error a change.
                harness->status(SyncStatus::pulling);
                // The event is added by hand because harness->status() takes just a status, and
                // the cause of the failure has to travel with it.
                harness->schedule.status().add(failed());
                // The icon shows the failure in each cycle, also in those that bring no toast.
                QCOMPARE(own.button->control()->glyph(), Icons::Glyph::alert);
                if (!toldOnce)
                    expected << l10n.syncError();
            }
            if (toldOnce)
                expected << l10n.syncUnreachable() << l10n.syncSuccess();
            for (const SyncStatus status : {SyncStatus::pulling, SyncStatus::readyToPush,
                                            SyncStatus::pushing, SyncStatus::finished})
                harness->status(status);
        }
        // The toasts come out in turn, and up to six of them can take longer than the five seconds
        // that QTRY_COMPARE allows.
        QTRY_COMPARE_WITH_TIMEOUT(texts(toasts), expected, 30000);
    }

    // The writing screen's title row: the side-menu button only while the
    // menu is hidden, then the drag area and the sync button.
    void writingTitleBar()
    {
        ShellFixture* signedIn = onWriting();
        QVERIFY(signedIn);
        ShellFixture& shell = *signedIn;
        QTRY_COMPARE(shell.location(), Routes::writing);
        auto* sideMenuButton = shell.find<HoverIconButton>(QStringLiteral("sideMenuButton"));
        auto* sync = shell.find<SyncButton>(QStringLiteral("syncButton"));
        QVERIFY(sideMenuButton && sync);
        QCOMPARE(sideMenuButton->accessibleName(), u"Toggle Side Menu");
        QCOMPARE(sideMenuButton->glyphSize(), 18);
        auto& sideMenu = shell.app.get<SideMenuCubit>();
        sideMenu.toggle(true);
        // isHidden() reads the widget's own flag and not whether it can be seen on the screen, so
        // the result is there right after the toggle, with no wait for painting or for the menu's
        // movement.
        QVERIFY(sideMenuButton->isHidden());
        sideMenu.toggle(false);
        QVERIFY(!sideMenuButton->isHidden());
        QTest::mouseClick(sideMenuButton, Qt::LeftButton);
        QVERIFY(sideMenu.state().isShow);
        QVERIFY(sideMenuButton->isHidden());
        QVERIFY(sync->x() > sideMenuButton->x());
    }

    // In the window, a pull that changed the open page shows in its editor.
    void aPullReloadsTheOpenPageInTheWindow()
    {
        ShellFixture* signedIn = onWriting();
        QVERIFY(signedIn);
        ShellFixture& shell = *signedIn;
        auto* screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
        QVERIFY(screen);
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        QTRY_VERIFY(screen->editor());
        const QString open = shell.app.get<WritingBloc>().state().currentPage.id;
        QVERIFY(!open.isEmpty());
        auto& db = shell.app.get<LocalDatabase>();
        PageModel page = *db.pages().getById(open);
        page.content = QStringLiteral("written on another machine");
        // Marked as synced, the row looks like one that a pull has stored and not like a local
        // edit still to be sent.
        page.syncStatus = SyncItemStatus::synced;
        db.write([&] { db.pages().put(page); });
        // The notice carries only the page's id, so the editor has to get the text from the store.
        // That is why the write comes first.
        shell.app.get<ScheduleSyncUseCase>().appliedPages().add(
            SyncAppliedPages{.pageIds = {open}, .keptAsVersion = {}});
        QTRY_COMPARE(screen->editor()->getContent(), u"written on another machine");
    }

    // Pages that another machine's deletion met with text not sent from
    // here are out of the tree: the writer is told where they are.
    void unsentPagesKeptInTheBinAreTold()
    {
        ShellFixture* signedIn = onWriting();
        QVERIFY(signedIn);
        ShellFixture& shell = *signedIn;
        QTRY_COMPARE(shell.location(), Routes::writing);
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        // A deletion that kept nothing in the bin must stay silent. Its toast would come out
        // before that of the second event, and the comparison with a list of one would fail.
        shell.app.get<ScheduleSyncUseCase>().appliedItems().add(
            SyncAppliedPages{.storyIds = {QStringLiteral("gone")}});
        shell.app.get<ScheduleSyncUseCase>().appliedItems().add(SyncAppliedPages{
            .storyIds = {QStringLiteral("gone")}, .keptInRecycleBin = {QStringLiteral("p")}});
        QTRY_COMPARE(texts(toasts),
                     QStringList{u"Deleted on another device: the pages that held text not yet "
                                 u"sent from here are kept in the recycle bin."_qs});
    }

    // Every move to signed-out ends the schedule: here a refused token.
    void signOutStopsTheSchedule()
    {
        ShellFixture* signedIn = onWriting();
        QVERIFY(signedIn);
        ShellFixture& shell = *signedIn;
        QTRY_COMPARE(shell.location(), Routes::writing);
        auto& sync = shell.app.get<SyncCubit>();
        // The request goes straight to the bloc, without a button or a screen that could stop the
        // sync on its own. The cubit checked is the one that start-up registered.
        shell.app.get<AuthenticationBloc>().add(AuthenticationLogoutRequested{});
        QTRY_COMPARE(shell.location(), Routes::login);
        QTRY_COMPARE(sync.state().status, SyncStatus::stopped);
        // The status alone could change while the work goes on, so the task and the socket must be
        // gone too.
        QVERIFY(!sync.running().task && !sync.running().socket);
    }
};

QTEST_MAIN(TestSyncViews)
#include "tst_sync_views.moc"
