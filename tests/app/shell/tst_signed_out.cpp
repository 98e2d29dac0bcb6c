// Signed out, nothing of a book is reachable from the window: after a writer
// signs in, writes and logs out, the search does not open on the sign-in
// screen, no key of the shell or the writing screen shows a page, a title or
// a count, and the app-wide holders keep nobody's user id and no page; the
// same after a second account signed in and out on the same machine.
#include "shell_fixture.h"

#include "app/features/editor/tarneditor.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/search/widgets/search_dialog.h"
#include "app/features/setting/pages/setting_dialog.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/pages/writing_route.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/replaced_pages_cubit.h"
#include "app/features/writing/writing_bloc.h"
#include "app/widgets/controls/side_tab_view.h"
#include "app/widgets/dialog/dialog_layer.h"
#include "domain/usecases/writing/search_page_usecase.h"
#include "support/fake_scheduler.h"
#include "support/task_wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

using testsupport::FakeScheduler;
using testsupport::StandInService;

namespace {

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Every text a shown widget of the window holds: captions, fields, names
// for screen readers and tips.
QStringList shownTexts(QWidget* window)
{
    QStringList texts;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        texts << widget->toolTip() << widget->accessibleName() << widget->windowTitle();
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            texts << line->text();
        if (auto* edit = qobject_cast<QTextEdit*>(widget))
            texts << edit->toPlainText();
        if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
            texts << edit->toPlainText();
    }
    texts.removeAll(QString());
    return texts;
}

// The shown texts that hold a word of a signed-out writer's book.
QStringList leaked(QWidget* window, const QStringList& words)
{
    QStringList found;
    for (const QString& text : shownTexts(window))
        for (const QString& word : words)
            if (text.contains(word, Qt::CaseInsensitive))
                found << QStringLiteral("\"%1\" in \"%2\"").arg(word, text.left(80));
    return found;
}

} // namespace

class TestSignedOut : public QObject {
    Q_OBJECT

    StandInService _service;

    // Signs in through the sign-in screen, runs the first sync when the
    // account has none on this machine, and types `words` into the page
    // that opens: the store holds them once the writer pauses.
    static bool signInAndWrite(ShellFixture& shell, const QString& username,
                               const QString& password, const QString& words)
    {
        if (shell.location() != Routes::login)
            return false;
        shell.find<QLineEdit>(QStringLiteral("usernameInput"))->setText(username);
        auto* secret = shell.find<QLineEdit>(QStringLiteral("passwordInput"));
        secret->setText(password);
        secret->setFocus();
        shell.press(Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return shell.location() != Routes::login; }, 20000))
            return false;
        if (shell.location() == Routes::firstSync) {
            auto* screen = shell.find<FirstSyncScreen>(QStringLiteral("firstSyncScreen"));
            if (!screen)
                return false;
            click(screen->startButton());
        }
        if (!QTest::qWaitFor([&] { return shell.location() == Routes::writing; }, 20000))
            return false;
        auto* screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
        if (!screen || !QTest::qWaitFor([&] {
                return screen->bodyState() == u"editor" || screen->bodyState() == u"download";
            }))
            return false;
        // A page whose text is still on the account is downloaded first.
        if (screen->bodyState() == u"download") {
            click(screen->bodyButton());
            if (!QTest::qWaitFor([&] { return screen->bodyState() == u"editor"; }))
                return false;
        }
        QTextEdit* editor = screen->editor()->editor();
        editor->setFocus();
        // Keys for the Latin word, as an input method commits the rest.
        const QString first = words.section(u' ', 0, 0);
        QTest::keyClicks(editor, first);
        editor->insertPlainText(words.mid(first.size()));
        auto& writing = shell.app.get<WritingBloc>();
        const QString userId = shell.app.get<AuthenticationBloc>().state().user.id;
        return QTest::qWaitFor([&] {
            PageListParams params{.userId = userId, .keyword = first, .limit = 10};
            const auto found =
                testsupport::waitFor(shell.app.get<SearchPageUseCase>().call(params));
            return writing.runningHandlers() == 0 && found.data && found.data->total == 1;
        });
    }

    // Logs out with the account tab's button, as a writer does.
    static bool logOut(ShellFixture& shell)
    {
        // The offscreen platform may have let the window go inactive (with
        // the side menu hidden), and the shell's keys need it active.
        shell.window()->activateWindow();
        if (!QTest::qWaitForWindowActive(shell.window()))
            return false;
        shell.press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        SettingDialog* dialog = nullptr;
        if (!QTest::qWaitFor([&] {
                dialog = shell.find<SettingDialog>(QStringLiteral("settingDialog"));
                return dialog && dialog->isVisible();
            }))
            return false;
        dialog->tabs()->setCurrentIndex(2);
        click(dialog->logoutButton());
        return QTest::qWaitFor([&] { return shell.location() == Routes::login; }) &&
               QTest::qWaitFor([&] { return shell.dialogs()->layers().isEmpty(); });
    }

    // The sign-in screen after a sign-out: every key of the shell and of the
    // writing screen leaves the book unseen, and the holders keep none of it.
    static void checkNothingReachable(ShellFixture& shell, const QStringList& words)
    {
        QCOMPARE(shell.location(), Routes::login);
        QVERIFY(!shell.app.get<AuthenticationBloc>().isAuthenticated());

        // The search does not open, by its key or from anywhere else; were
        // it open, a letter would list the writer's pages.
        shell.press(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
        if (auto* search = shell.find<SearchDialog>(QStringLiteral("searchDialog"))) {
            QTest::keyClicks(search->field(), QStringLiteral("a"));
            QTest::qWait(0);
            QTRY_VERIFY(search->resultView() != u"loading");
            QCOMPARE(search->rows().size(), 0);
        }
        QVERIFY(!shell.find<SearchDialog>(QStringLiteral("searchDialog")));
        QVERIFY(!showSearchDialog());
        QVERIFY(shell.dialogs()->layers().isEmpty());

        // Nothing of the book is left in the app-wide holders.
        QCOMPARE(shell.app.get<ProfileCubit>().state().user, User{});
        QVERIFY(shell.app.get<ProfileCubit>().state().accessToken.isEmpty());
        QCOMPARE(shell.app.get<WritingBloc>().state(), WritingState{});
        QCOMPARE(shell.app.get<PageTreeBloc>().state(), PageTreeState{});
        QVERIFY(shell.app.get<ReplacedPagesCubit>().state().pages.isEmpty());

        const QList<QKeyCombination> keys{Qt::CTRL | Qt::ALT | Qt::Key_L,
                                          Qt::CTRL | Qt::ALT | Qt::Key_H,
                                          Qt::CTRL | Qt::ALT | Qt::Key_K,
                                          Qt::Key_F1,
                                          Qt::CTRL | Qt::ALT | Qt::Key_N,
                                          Qt::CTRL | Qt::ALT | Qt::Key_P,
                                          Qt::CTRL | Qt::ALT | Qt::Key_S,
                                          Qt::CTRL | Qt::ALT | Qt::Key_O,
                                          Qt::CTRL | Qt::ALT | Qt::Key_E,
                                          Qt::CTRL | Qt::ALT | Qt::Key_I,
                                          Qt::CTRL | Qt::ALT | Qt::Key_Z,
                                          Qt::CTRL | Qt::ALT | Qt::Key_F,
                                          Qt::Key_Escape};
        for (const QKeyCombination key : keys) {
            shell.press(key.key(), key.keyboardModifiers());
            QTest::qWait(0);
            const QStringList found = leaked(shell.window(), words);
            QVERIFY2(found.isEmpty(),
                     qPrintable(QKeySequence(key).toString() + QStringLiteral(": ") +
                                found.join(QStringLiteral(", "))));
            // Every tab of a dialog the key opened (the settings) too.
            if (auto* dialog = shell.find<SettingDialog>(QStringLiteral("settingDialog"))) {
                for (int tab = 0; tab < dialog->tabs()->count(); ++tab) {
                    dialog->tabs()->setCurrentIndex(tab);
                    const QStringList inTab = leaked(shell.window(), words);
                    QVERIFY2(inTab.isEmpty(), qPrintable(inTab.join(QStringLiteral(", "))));
                }
            }
            QCOMPARE(shell.location(), Routes::login);
            QVERIFY(!shell.find<SearchDialog>(QStringLiteral("searchDialog")));
            StyledDialog::dismiss();
            QTRY_VERIFY(shell.dialogs()->layers().isEmpty());
        }
        QCOMPARE(shell.app.get<WritingBloc>().state(), WritingState{});
        QCOMPARE(shell.app.get<PageTreeBloc>().state(), PageTreeState{});
    }

  private slots:
    void initTestCase()
    {
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _service.applyToAppSettings();
        installWritingWorkspace();
    }
    void init() { QVERIFY(_service.reset()); }

    void nothingOfABookIsReachableSignedOut_data()
    {
        QTest::addColumn<bool>("secondAccount");
        QTest::newRow("one account") << false;
        QTest::newRow("a second account signed in and out") << true;
    }
    void nothingOfABookIsReachableSignedOut()
    {
        QFETCH(bool, secondAccount);
        ShellFixture shell;
        shell.app.scheduler = std::make_shared<FakeScheduler>();
        QVERIFY(shell.open());
        // Words that share letters, a CJK word and an emoji.
        const QString demoWords = QStringLiteral("lanternlight 守夜人 🕯");
        QVERIFY(signInAndWrite(shell, StandInService::demoUsername(),
                               StandInService::demoPassword(), demoWords));
        // The demo's notebook, story and page titles, and its words.
        QStringList words{QStringLiteral("Harbour"),      QStringLiteral("Lighthouse"),
                          QStringLiteral("Arrival"),      QStringLiteral("写作笔记"),
                          QStringLiteral("lanternlight"), QStringLiteral("守夜人")};
        QVERIFY(logOut(shell));
        checkNothingReachable(shell, words);
        if (!secondAccount)
            return;

        QVERIFY(_service
                    .control("POST", QStringLiteral("accounts"),
                             {{"username", "ivy"}, {"password", "ivy-writes"}})
                    .ok());
        const QString ivyWords = QStringLiteral("marrowbone 雾港");
        QVERIFY(
            signInAndWrite(shell, QStringLiteral("ivy"), QStringLiteral("ivy-writes"), ivyWords));
        // Ivy sees none of the demo's book, in the search either.
        QVERIFY(shell.app.get<WritingBloc>().state().currentPage.content.contains(u"marrowbone"));
        QVERIFY(leaked(shell.window(), {QStringLiteral("lanternlight")}).isEmpty());
        QVERIFY(logOut(shell));
        words << QStringLiteral("marrowbone") << QStringLiteral("雾港");
        checkNothingReachable(shell, words);
    }
};

QTEST_MAIN(TestSignedOut)
#include "tst_signed_out.moc"
