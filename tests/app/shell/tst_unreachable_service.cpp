// The program in its window while the online service cannot be reached and
// the machine stays online (the service down, a network that ends short of
// it): a signed-in start opens the writer's book from the local store, the
// sync tells of the outage once and of its end once and catches up on its
// own, the sign-in is renewed without asking; only a refusal of the service
// asks for the sign-in. A sign-in and "Sync To Cloud" say that the service
// cannot be reached.
#include "shell_fixture.h"

#include "app/core/error/error_bloc.h"
#include "app/core/localization/locale_cubit.h"
#include "app/core/routes/routes.h"
#include "app/features/auth/pages/login_screen.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/sync/sync_cubit.h"
#include "app/features/writing/pages/writing_route.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/widgets/page_tree_actions.h"
#include "app/features/writing/widgets/page_tree_view.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/localization_scope.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/loading_elevated_button.h"
#include "app/widgets/dialog/confirm_dialog.h"
#include "app/widgets/dialog/dialog_layer.h"
#include "data/datasources/local/local_database.h"
#include "data/models/page_model.h"
#include "support/fake_scheduler.h"
#include "support/relay_port.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

using testsupport::FakeScheduler;
using testsupport::RelayPort;
using testsupport::StandInService;

namespace {

// Stalls end after this long without progress: long enough for a loaded
// machine's ordinary replies, short enough for a test.
constexpr int kRequestTimeoutMs = 2000;

int shown(const QSignalSpy& toasts, const QString& text)
{
    int count = 0;
    for (const QList<QVariant>& toast : toasts)
        count += toast.first().toString() == text ? 1 : 0;
    return count;
}

QString servedContent(const StandInService& service, const QString& pageId)
{
    for (const QJsonValue page : service.state().value(QStringLiteral("pages")).toArray())
        if (page.toObject().value(QStringLiteral("_id")).toString() == pageId)
            return page.toObject().value(QStringLiteral("content")).toString();
    return {};
}

QString storedContent(ShellFixture& shell, const QString& pageId)
{
    const std::optional<PageModel> stored = shell.app.get<LocalDatabase>().pages().getById(pageId);
    return stored ? stored->content : QString();
}

bool isBusy(SyncStatus status)
{
    return status == SyncStatus::pulling || status == SyncStatus::readyToPush ||
           status == SyncStatus::pushing;
}

// A key for each character, as a keyboard layout that has them gives them
// (QTest's own clicks take Latin-1 only).
void typeKeys(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() ? 2 : 1;
        const QString key = text.mid(i, length);
        i += length - 1;
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, key, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, key, Qt::NoModifier);
    }
}

// The editor of the writing screen, once it has the keys; none when it
// never does.
QTextEdit* editorOf(ShellFixture& shell)
{
    auto* screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
    if (!QTest::qWaitFor([&] {
            screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
            return screen && screen->bodyState() == u"editor" && screen->editor();
        }))
        return nullptr;
    return screen->editor()->editor();
}

} // namespace

class TestUnreachableService : public QObject {
    Q_OBJECT

    StandInService _service;
    std::unique_ptr<RelayPort> _relay;

    // Ticks the schedule whenever no reply is awaited, until `done` holds.
    static bool syncUntil(ShellFixture& shell, FakeScheduler& scheduler,
                          const std::function<bool()>& done, int timeoutMs = 30000)
    {
        auto& sync = shell.app.get<SyncCubit>();
        return QTest::qWaitFor(
            [&] {
                if (done())
                    return true;
                if (!isBusy(sync.state().status))
                    scheduler.tick();
                return false;
            },
            timeoutMs);
    }

    // Signed in through the relay, the first cycle of the sync done: the
    // writer's first page is on the account.
    bool openSignedIn(ShellFixture& shell, FakeScheduler& scheduler)
    {
        if (!shell.openSignedIn(_service) ||
            !QTest::qWaitFor([&] { return shell.location() == Routes::writing; }) ||
            !editorOf(shell))
            return false;
        return syncUntil(shell, scheduler, [&] {
            return shell.app.get<SyncCubit>().state().status == SyncStatus::finished;
        });
    }

    // The same, then the window closed: the open page and its stored text.
    bool openSignedInThenClose(ShellFixture& shell, FakeScheduler& scheduler, QString& pageId,
                               QString& text)
    {
        if (!openSignedIn(shell, scheduler))
            return false;
        pageId = shell.app.get<WritingBloc>().state().currentPage.id;
        text = storedContent(shell, pageId);
        shell.close();
        return !pageId.isEmpty();
    }

  private slots:
    void initTestCase()
    {
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _relay = std::make_unique<RelayPort>(quint16(_service.apiBase().port()));
        AppSettings settings = _service.appSettings();
        settings.apiBase = _relay->url();
        settings.requestTimeoutMs = kRequestTimeoutMs;
        AppSettings::setCurrent(settings);
        installWritingWorkspace();
    }
    void init()
    {
        QVERIFY(_service.reset());
        QVERIFY(_relay->setMode(RelayPort::Mode::relay));
    }

    // A start whose automatic sign-in gets no answer opens as offline: the
    // stored user, the writing screen, the page readable and writable; the
    // sync tells of the outage once, catches up once the service answers
    // and tells that once; the sign-in is renewed then, without asking.
    // An answer that refuses (an error status, a sign-in the service
    // ended) asks for the sign-in.
    void aStartWithoutAnAnswerOpensTheBook_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("answer"); // "", or the service's refusal
        QTest::addColumn<bool>("opensTheBook");
        QTest::newRow("connection refused") << int(RelayPort::Mode::refuse) << "" << true;
        QTest::newRow("connection reset") << int(RelayPort::Mode::reset) << "" << true;
        QTest::newRow("stalled past the time-out") << int(RelayPort::Mode::stall) << "" << true;
        QTest::newRow("an error status") << int(RelayPort::Mode::relay) << "500" << false;
        QTest::newRow("the sign-in ended") << int(RelayPort::Mode::relay) << "401" << false;
    }
    void aStartWithoutAnAnswerOpensTheBook()
    {
        QFETCH(int, mode);
        QFETCH(QString, answer);
        QFETCH(bool, opensTheBook);
        ShellFixture shell;
        auto scheduler = std::make_shared<FakeScheduler>();
        shell.app.scheduler = scheduler;
        QString pageId;
        QString before;
        QVERIFY(openSignedInThenClose(shell, *scheduler, pageId, before));
        if (answer == u"500")
            QVERIFY(_service.injectFailure(StandInService::Failure::ServerError, 1,
                                           QStringLiteral("/users/auto-login")));
        if (answer == u"401")
            QVERIFY(_service.revokeSessions());
        QVERIFY(_relay->setMode(RelayPort::Mode(mode)));
        QVERIFY(shell.restart());
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        auto& authentication = shell.app.get<AuthenticationBloc>();
        if (!opensTheBook) {
            QTRY_COMPARE(shell.location(), Routes::login);
            auto* login = qobject_cast<LoginScreen*>(shell.screen());
            QVERIFY(login);
            QTRY_COMPARE(login->notice(), LoginScreen::Notice::autoLoginRefused);
            QVERIFY(!authentication.isAuthenticated());
            return;
        }

        QCOMPARE(shell.location(), Routes::writing);
        QVERIFY(authentication.isAuthenticated());
        QCOMPARE(authentication.state().user.id, _service.demoUserId());
        QVERIFY(authentication.isRenewalOwed());
        QTextEdit* body = editorOf(shell);
        QVERIFY(body);
        QCOMPARE(shell.app.get<WritingBloc>().state().currentPage.id, pageId);
        QCOMPARE(body->toPlainText(), before);
        const QString typed = QStringLiteral(" Written while the service was away.");
        body->setFocus();
        QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(body, typed);
        QTRY_COMPARE(storedContent(shell, pageId), before + typed);

        // Cycles that find nobody there: told once. (A stalled channel
        // fails only when its connection ends.)
        auto& sync = shell.app.get<SyncCubit>();
        QSignalSpy errors(&sync, &SyncCubit::errorReported);
        if (RelayPort::Mode(mode) != RelayPort::Mode::stall)
            QVERIFY(syncUntil(shell, *scheduler, [&] { return errors.size() >= 2; }));
        const UxLocalizations l10n;
        QCOMPARE(shown(toasts, l10n.syncError()), 0);

        QVERIFY(_service.clearRequests());
        QVERIFY(_relay->setMode(RelayPort::Mode::relay));
        QVERIFY(syncUntil(shell, *scheduler,
                          [&] { return servedContent(_service, pageId) == before + typed; }));
        QTRY_VERIFY(!authentication.isRenewalOwed());
        QVERIFY(authentication.isAuthenticated());
        QCOMPARE(
            _service.requests(QStringLiteral("api"), QStringLiteral("/users/auto-login")).size(),
            1);
        QCOMPARE(shell.location(), Routes::writing);
        QTRY_COMPARE(shown(toasts, l10n.syncSuccess()), 1);
        QCOMPARE(shown(toasts, l10n.syncUnreachable()), 1);
        QCOMPARE(shown(toasts, l10n.syncError()), 0);
        QCOMPARE(shown(toasts, l10n.commonErrorMessage()), 0);
        QCOMPARE(toasts.size(), 2);
    }

    // A start on a network that takes connections and never answers: the
    // book opens from the local store while the renewal of the sign-in
    // still waits (its time-out here outlasts any test), and every word
    // typed is stored. Once the service answers, the words reach the
    // account with no sign-in asked; when its answer refuses the sign-in,
    // the sign-in screen shows with the words kept, and they reach the
    // account once the writer signs in again.
    void aStalledStartOpensTheBookAtOnce_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("the service answers") << false;
        QTest::newRow("the service refuses the sign-in") << true;
    }
    void aStalledStartOpensTheBookAtOnce()
    {
        QFETCH(bool, refused);
        ShellFixture shell;
        auto scheduler = std::make_shared<FakeScheduler>();
        shell.app.scheduler = scheduler;
        QString pageId;
        QString before;
        QVERIFY(openSignedInThenClose(shell, *scheduler, pageId, before));
        const AppSettings usual = AppSettings::current();
        AppSettings patient = usual;
        patient.requestTimeoutMs = 24 * 60 * 60 * 1000;
        AppSettings::setCurrent(patient);
        const auto restore = qScopeGuard([&] { AppSettings::setCurrent(usual); });
        QVERIFY(_relay->setMode(RelayPort::Mode::stall));
        QVERIFY(shell.restart());

        QCOMPARE(shell.location(), Routes::writing);
        QTextEdit* body = editorOf(shell);
        QVERIFY(body);
        QCOMPARE(shell.app.get<WritingBloc>().state().currentPage.id, pageId);
        QCOMPARE(body->toPlainText(), before);
        // The renewal was sent and has not ended: nothing has failed yet.
        auto& authentication = shell.app.get<AuthenticationBloc>();
        QTRY_VERIFY(_relay->taken() >= 1);
        QVERIFY(authentication.isAuthenticated());
        QVERIFY(authentication.isRenewalOwed());
        QCOMPARE(int(shell.app.get<ErrorBloc>().state().status), int(ErrorStatus::none));

        body->setFocus();
        QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(body, QStringLiteral(" a0041 the keeper"));
        QTest::keyClick(body, Qt::Key_Return);
        typeKeys(body, QStringLiteral("灯塔守护者 b0021 🌊"));
        const QString typed = QStringLiteral(" a0041 the keeper\n灯塔守护者 b0021 🌊");
        QCOMPARE(body->toPlainText(), before + typed);
        QTRY_COMPARE(storedContent(shell, pageId), before + typed);

        QVERIFY(_service.clearRequests());
        if (refused)
            QVERIFY(_service.revokeSessions());
        QVERIFY(_relay->setMode(RelayPort::Mode::relay));
        const QString login = QStringLiteral("/users/login");
        if (!refused) {
            QVERIFY(syncUntil(shell, *scheduler,
                              [&] { return servedContent(_service, pageId) == before + typed; }));
            QTRY_VERIFY(!authentication.isRenewalOwed());
            QVERIFY(authentication.isAuthenticated());
            QCOMPARE(shell.location(), Routes::writing);
            QCOMPARE(_service.requests(QStringLiteral("api"), login).size(), 0);
            return;
        }

        QVERIFY(syncUntil(shell, *scheduler, [&] { return shell.location() == Routes::login; }));
        QVERIFY(!authentication.isAuthenticated());
        auto* screen = qobject_cast<LoginScreen*>(shell.screen());
        QVERIFY(screen);
        QVERIFY(screen->notice() != LoginScreen::Notice::none);
        QCOMPARE(storedContent(shell, pageId), before + typed);
        QVERIFY(servedContent(_service, pageId) != before + typed);

        shell.signInAsDemo();
        QTRY_COMPARE(shell.location(), Routes::writing);
        QVERIFY(syncUntil(shell, *scheduler,
                          [&] { return servedContent(_service, pageId) == before + typed; }));
        QCOMPARE(storedContent(shell, pageId), before + typed);
        QCOMPARE(_service.requests(QStringLiteral("api"), login).size(), 1);
    }

    // A renewal held up on the way, answered only after the writer signed
    // out and in again, answers for a sign-in that is gone: its refusal
    // signs nobody out.
    void aLateRefusalOfAnEndedSignInSignsNobodyOut()
    {
        ShellFixture shell;
        auto scheduler = std::make_shared<FakeScheduler>();
        shell.app.scheduler = scheduler;
        QVERIFY(openSignedIn(shell, *scheduler));
        shell.close();
        QVERIFY(_relay->setMode(RelayPort::Mode::hold));
        QVERIFY(shell.restart());
        auto& authentication = shell.app.get<AuthenticationBloc>();
        // The renewal goes out as the window opens; the sync's channel is
        // held too once the writing screen starts it.
        QTRY_VERIFY(_relay->held() >= 1);
        QCOMPARE(shell.location(), Routes::writing);

        authentication.add(AuthenticationLogoutRequested{});
        QTRY_COMPARE(shell.location(), Routes::login);
        QVERIFY(_relay->setMode(RelayPort::Mode::relay));
        shell.signInAsDemo();
        QTRY_COMPARE(shell.location(), Routes::writing);
        QVERIFY(editorOf(shell));

        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        QVERIFY(_service.clearRequests());
        QVERIFY(_service.injectFailure(StandInService::Failure::ServerError, 1,
                                       QStringLiteral("/users/auto-login")));
        _relay->release();
        QTRY_COMPARE(shown(toasts, UxLocalizations().commonErrorMessage()), 1);
        QVERIFY(syncUntil(shell, *scheduler, [&] {
            return shell.app.get<SyncCubit>().state().status == SyncStatus::finished;
        }));
        QVERIFY(authentication.isAuthenticated());
        QCOMPARE(shell.location(), Routes::writing);
        QCOMPARE(
            _service.requests(QStringLiteral("api"), QStringLiteral("/users/auto-login")).size(),
            1);
    }

    // A gateway's 503 at the start is the service down behind it, not a
    // refusal: the book opens, and the first cycle that gets through renews
    // the sign-in.
    void aGatewaySayingTheServiceIsDownOpensTheBook()
    {
        ShellFixture shell;
        auto scheduler = std::make_shared<FakeScheduler>();
        shell.app.scheduler = scheduler;
        QVERIFY(openSignedIn(shell, *scheduler));
        shell.close();
        QVERIFY(_service.injectFailure(StandInService::Failure::Unavailable, 1,
                                       QStringLiteral("/users/auto-login")));
        QVERIFY(_service.clearRequests());
        QVERIFY(shell.restart());
        auto& authentication = shell.app.get<AuthenticationBloc>();
        QTRY_COMPARE(shell.location(), Routes::writing);
        QVERIFY(authentication.isAuthenticated());
        QVERIFY(editorOf(shell));

        QVERIFY(syncUntil(shell, *scheduler, [&] { return !authentication.isRenewalOwed(); }));
        QVERIFY(authentication.isAuthenticated());
        QCOMPARE(shell.location(), Routes::writing);
        QCOMPARE(
            _service.requests(QStringLiteral("api"), QStringLiteral("/users/auto-login")).size(),
            2);
    }

    // The writer's own requests to a service that does not answer say so,
    // in the language in use.
    void actionsSayTheServiceCannotBeReached_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("locale");
        for (const char* locale : {"en_US", "zh_CN"}) {
            QTest::addRow("sign-in, %s", locale) << "sign-in" << locale;
            QTest::addRow("Sync To Cloud, %s", locale) << "Sync To Cloud" << locale;
        }
    }
    void actionsSayTheServiceCannotBeReached()
    {
        QFETCH(QString, action);
        QFETCH(QString, locale);
        ShellFixture shell;
        auto scheduler = std::make_shared<FakeScheduler>();
        shell.app.scheduler = scheduler;
        shell.app.systemLocaleName = locale;
        std::function<void()> act;
        if (action == u"sign-in") {
            QVERIFY(shell.open());
            QTRY_COMPARE(shell.location(), Routes::login);
            act = [&] { shell.signInAsDemo(); };
        } else {
            QVERIFY(openSignedIn(shell, *scheduler));
            QVERIFY(shell.app.get<LocaleCubit>().changeLocale(locale));
            const QString pageId = shell.app.get<WritingBloc>().state().currentPage.id;
            auto* view = shell.find<PageTreeView>(QStringLiteral("pageTreeView"));
            QVERIFY(view);
            const std::optional<PageTreeValue::Node> row = view->treeController().find(pageId);
            QVERIFY(row);
            act = [&, view, row] {
                for (const DesktopContextMenuItem& item : view->actions()->rowMenu(*row))
                    if (item.label == UxLocalizations().syncToCloud())
                        item.onPressed();
                auto* confirm = shell.window()->findChild<ConfirmDialog*>();
                QVERIFY(confirm);
                auto* yes = confirm->findChild<QAbstractButton*>(QStringLiteral("confirmButton"));
                QVERIFY(yes);
                QTest::mouseClick(yes, Qt::LeftButton);
            };
        }
        QTRY_COMPARE(shell.root->localization()->locale().toString(), locale);
        QVERIFY(_relay->setMode(RelayPort::Mode::refuse));
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        act();
        const UxLocalizations l10n;
        QTRY_COMPARE(shown(toasts, l10n.serviceUnreachable()), 1);
        QCoreApplication::processEvents();
        QCOMPARE(toasts.size(), 1);
        if (action == u"sign-in") {
            auto* login = qobject_cast<LoginScreen*>(shell.screen());
            QVERIFY(login);
            QTRY_VERIFY(!login->loginButton()->isLoading());
            QCOMPARE(shell.location(), Routes::login);
        }
    }
};

QTEST_MAIN(TestUnreachableService)
#include "tst_unreachable_service.moc"
