#pragma once

// The program's window over a start-up with fake platform services and the
// stand-in service, offscreen, in a temporary working folder.

#include "app/app/desktop_app.h"
#include "app/app/main_window.h"
#include "app/core/routes/beamer_delegates.h"
#include "app/core/routes/routes.h"
#include "app/core/routes/screen_host.h"
#include "app/features/auth/authentication_bloc.h"
#include "app/features/sync/pages/first_sync_screen.h"
#include "app/features/sync/sync_cubit.h"
#include "app/widgets/buttons/loading_elevated_button.h"
#include "app/widgets/dialog/dialog_host.h"
#include "support/app/app_fixture.h"
#include "support/fake_scheduler.h"
#include "support/manual_clock.h"
#include "support/stand_in_service.h"

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

struct ShellFixture {
    testsupport::AppFixture app;
    testsupport::ManualClock clock;
    std::unique_ptr<DesktopApp> root;

    // The window goes before the services it stands on, also when another
    // fixture's start ends this run.
    ShellFixture()
    {
        app.beforeStop = [this] { close(); };
    }
    ~ShellFixture()
    {
        close();
        app.beforeStop = nullptr;
    }

    // Starts the program as main does and waits for its window.
    bool open()
    {
        app.start();
        return show();
    }
    bool show()
    {
        root = std::make_unique<DesktopApp>(DesktopApp::Options{.clock = &clock});
        if (!QTest::qWaitForWindowExposed(root->window()))
            return false;
        root->window()->activateWindow();
        return QTest::qWaitForWindowActive(root->window());
    }
    void close() { root.reset(); }
    bool isOpen() const { return root != nullptr; }
    // Ends the run as the program does and starts it again on the same folder.
    bool restart()
    {
        close();
        app.restart();
        return show();
    }
    // Signs the demo account in on a first run, records its first sync and
    // starts again: signed in, on the writing screen, the sign-in renewed
    // (the root view renews it in the background; the record of requests
    // starts as the window opens).
    bool openSignedIn(testsupport::StandInService& service)
    {
        app.start();
        LoginParams demo{.username = testsupport::StandInService::demoUsername(),
                         .password = testsupport::StandInService::demoPassword()};
        const auto reply = testsupport::waitFor(app.get<AuthenticationBloc>().login(demo));
        if (!reply.success)
            return false;
        app.stop();
        app.storeFirstSync(service.demoUserId());
        app.start();
        auto& authentication = app.get<AuthenticationBloc>();
        return authentication.isAuthenticated() && show() && service.clearRequests() &&
               QTest::qWaitFor([&] { return !authentication.isRenewalOwed(); }) &&
               authentication.isAuthenticated();
    }

    // Types the demo account's name and password into the sign-in screen
    // and presses Return.
    void signInAsDemo()
    {
        find<QLineEdit>(QStringLiteral("usernameInput"))
            ->setText(testsupport::StandInService::demoUsername());
        auto* password = find<QLineEdit>(QStringLiteral("passwordInput"));
        password->setText(testsupport::StandInService::demoPassword());
        password->setFocus();
        press(Qt::Key_Return);
    }

    // Signs the demo account in through the sign-in screen and starts the
    // first sync with the screen's button: the writing screen opens.
    bool signInAndFirstSync()
    {
        if (location() != Routes::login)
            return false;
        signInAsDemo();
        if (!QTest::qWaitFor([&] { return location() == Routes::firstSync; }))
            return false;
        auto* screen = find<FirstSyncScreen>(QStringLiteral("firstSyncScreen"));
        if (!screen)
            return false;
        QWidget* start = screen->startButton();
        QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
        return QTest::qWaitFor([&] { return location() == Routes::writing; }, 20000);
    }

    // Ticks the schedule (a FakeScheduler in `app.scheduler`) whenever no
    // reply is awaited, until `done` holds: each tick stands for the planned
    // time coming round.
    bool syncUntil(const std::function<bool()>& done)
    {
        auto* scheduler = dynamic_cast<testsupport::FakeScheduler*>(app.scheduler.get());
        if (!scheduler)
            return false;
        auto& sync = app.get<SyncCubit>();
        return QTest::qWaitFor(
            [&] {
                if (done())
                    return true;
                const SyncStatus status = sync.state().status;
                if (status != SyncStatus::pulling && status != SyncStatus::readyToPush &&
                    status != SyncStatus::pushing)
                    scheduler->tick();
                return false;
            },
            30000);
    }

    QWidget* window() const { return root->window(); }
    DialogHost* dialogs() const { return root->dialogHost(); }
    QString location() const { return root->screenHost()->location(); }
    QWidget* screen() const { return root->screenHost()->screen(); }
    template <typename T = QWidget> T* find(const QString& name) const
    {
        return window()->findChild<T*>(name);
    }
    void press(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(window()->windowHandle(), Qt::Key(key), modifiers);
    }
};
