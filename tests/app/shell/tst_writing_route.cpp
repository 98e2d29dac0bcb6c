// The writing workspace in the program's window: signed in, the writing
// location shows the screen with the page editor and the tree in the side
// menu, and the screen's keys reach it through the window's registry.
#include "shell_fixture.h"

#include "app/core/routes/routes.h"
#include "app/core/shortcuts/shortcut_registry.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/pages/writing_route.h"
#include "app/core/theme/theme_cubit.h"
#include "app/features/markdown_render/markdown_preview_dialog.h"
#include "app/features/search/widgets/search_dialog.h"
#include "app/features/search/widgets/search_result_list.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/widgets/page_tree_view.h"
#include "app/features/writing/writing_bloc.h"
#include "app/widgets/dialog/dialog_layer.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "domain/usecases/writing/search_page_usecase.h"

#include "app/features/writing/page_tree_model.h"
#include "app/features/writing/pending_page_save.h"
#include "app/l10n/ux_localizations.h"
#include "data/datasources/local/local_database.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

#include <cmath>

namespace {

double luminance(const QColor& c)
{
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
           0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

using testsupport::StandInService;

class TestWritingRoute : public QObject {
    Q_OBJECT

    StandInService _service;

  private slots:
    void initTestCase()
    {
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _service.applyToAppSettings();
        installWritingWorkspace();
    }

    void signedInShowsTheWorkspace()
    {
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        QTRY_COMPARE(shell.location(), Routes::writing);
        auto* screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
        QVERIFY(screen);
        QVERIFY(shell.find<PageTreeView>(QStringLiteral("pageTreeView")));
        // A writer without pages gets a first page, open in the editor and the tree.
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        const QString open = shell.app.get<WritingBloc>().state().currentPage.id;
        QVERIFY(!open.isEmpty());
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().state().selectedPageId, open);
        for (const char* keys : {"Ctrl+Alt+N", "Ctrl+Alt+P", "Ctrl+Alt+S"})
            QVERIFY(ShortcutRegistry::instance()->isBound(QKeySequence(QString::fromLatin1(keys))));

        // Ctrl+Alt+N from the editor: a new page of the same story, opened.
        screen->editor()->editor()->setFocus();
        QTest::keyClick(screen->editor()->editor(), Qt::Key_N,
                        Qt::ControlModifier | Qt::AltModifier);
        QTRY_VERIFY(shell.app.get<WritingBloc>().state().currentPage.id != open);
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        // Nothing may still write into the store when the run ends.
        QTRY_COMPARE(shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    void theSearchShortcutOpensASearchOverTheWorkspace()
    {
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        auto* screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
        QVERIFY(screen);
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        auto& writing = shell.app.get<WritingBloc>();
        const QString first = writing.state().currentPage.id;
        QTest::keyClicks(screen->editor()->editor(), QStringLiteral("harbour"));
        // Stored once the writer pauses.
        const auto found = [&] {
            PageListParams params{.userId = _service.demoUserId(), .keyword = "harbour"};
            const auto result =
                testsupport::waitFor(shell.app.get<SearchPageUseCase>().call(params));
            return result.data && result.data->total == 1;
        };
        QTRY_VERIFY(found());
        screen->editor()->editor()->setFocus();
        QTest::keyClick(screen->editor()->editor(), Qt::Key_N,
                        Qt::ControlModifier | Qt::AltModifier);
        QTRY_VERIFY(writing.state().currentPage.id != first);
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));

        // Over another dialog: that one closes, the search opens with the caret in its bar.
        StyledDialog::show(new QLabel(QStringLiteral("below")));
        QTRY_COMPARE(shell.dialogs()->layers().size(), 1);
        shell.press(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 1);
        auto* search = shell.dialogs()->layers().first()->findChild<SearchDialog*>();
        QVERIFY(search);
        QTRY_VERIFY(search->field()->hasFocus());

        QTest::keyClicks(search->field(), QStringLiteral("harbour"));
        QTRY_COMPARE(search->rows().size(), 1);
        QTest::keyClick(search->field(), Qt::Key_Down);
        QTest::keyClick(search->rows().first(), Qt::Key_Return);
        QTRY_COMPARE(writing.state().currentPage.id, first);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 0);
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        QTRY_COMPARE(writing.runningHandlers(), 0);
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    void thePreviewShowsTheOpenPageRendered()
    {
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        auto* screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
        QVERIFY(screen);
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        screen->editor()->editor()->setFocus();
        QTest::keyClicks(screen->editor()->editor(), QStringLiteral("snake_case ~~old~~"));
        QTest::keyClick(screen->editor()->editor(), Qt::Key_P,
                        Qt::ControlModifier | Qt::AltModifier);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 1);
        auto* preview = shell.dialogs()->layers().first()->findChild<MarkdownPreviewDialog*>();
        QVERIFY(preview);
        QCOMPARE(preview->titleLabel()->text(), screen->titleField()->text());
        QVERIFY(preview->render()->document()->toPlainText().contains(
            QStringLiteral("snake_case old")));
        StyledDialog::dismiss();
        QTRY_COMPARE(shell.dialogs()->layers().size(), 0);

        // The tool column's button opens the same preview.
        auto* button = screen->findChild<QWidget*>(QStringLiteral("previewButton"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 1);
        QVERIFY(shell.dialogs()->layers().first()->findChild<MarkdownPreviewDialog*>());
        StyledDialog::dismiss();
        QTRY_COMPARE(shell.dialogs()->layers().size(), 0);
        QTRY_COMPARE(shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    void leavingTheWindowStoresTheLastEdit_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("closing the window") << false;
        QTest::newRow("signing out") << true;
    }
    void leavingTheWindowStoresTheLastEdit()
    {
        QFETCH(bool, signOut);
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        QTRY_COMPARE(shell.location(), Routes::writing);
        auto* screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
        QVERIFY(screen);
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        auto& writing = shell.app.get<WritingBloc>();
        const QString open = writing.state().currentPage.id;
        const QString before = screen->editor()->getContent();
        // The page editor has the keys without a click.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen->editor()->editor()));
        // Only leaving stores the typing: the waits would not.
        writing.pendingSave().setWaits(3'600'000, 3'600'000);
        for (char key : {'h', 'i'})
            QTest::keyClick(shell.window()->windowHandle(), key);
        QCOMPARE(screen->editor()->getContent(), before + QStringLiteral("hi"));

        if (signOut) {
            shell.app.get<AuthenticationBloc>().add(AuthenticationLogoutRequested{});
            QTRY_COMPARE(shell.location(), Routes::login);
        } else {
            shell.window()->close();
        }
        QTRY_COMPARE(writing.runningHandlers(), 0);
        const auto stored = shell.app.get<LocalDatabase>().pages().getById(open);
        QVERIFY(stored);
        QCOMPARE(stored->content, before + QStringLiteral("hi"));
    }

    // A screen reader finds the workspace by name: the navigation entry is a
    // button it can press, the tree, the title and the word count say what
    // they are, and the open page's row is the selected one.
    void theWorkspaceIsNamedForScreenReaders()
    {
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        auto* screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        const UxLocalizations l10n;

        QAccessibleInterface* nav =
            QAccessible::queryAccessibleInterface(shell.find(QStringLiteral("navWriting")));
        QCOMPARE(nav->role(), QAccessible::Button);
        QCOMPARE(nav->text(QAccessible::Name), l10n.writing());
        QVERIFY(nav->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));

        auto* tree = shell.find<QTreeView>(QStringLiteral("pageTree"));
        QAccessibleInterface* spokenTree = QAccessible::queryAccessibleInterface(tree);
        QCOMPARE(spokenTree->role(), QAccessible::Tree);
        QCOMPARE(spokenTree->text(QAccessible::Name), l10n.pageTreeName());
        const QString open = shell.app.get<WritingBloc>().state().currentPage.id;
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().state().selectedPageId, open);
        auto* model = qobject_cast<PageTreeModel*>(tree->model());
        const QString label = model->indexOf(model->selectedKey()).data().toString();
        QStringList selected;
        for (int i = 0; i < spokenTree->childCount(); ++i) {
            QAccessibleInterface* row = spokenTree->child(i);
            if (row && row->state().selected)
                selected.append(row->text(QAccessible::Name));
        }
        QCOMPARE(selected, QStringList{label});

        QAccessibleInterface* title =
            QAccessible::queryAccessibleInterface(shell.find(QStringLiteral("titleField")));
        QCOMPARE(title->text(QAccessible::Name), l10n.pageTitleName());
        QAccessibleInterface* count =
            QAccessible::queryAccessibleInterface(shell.find(QStringLiteral("wordCount")));
        QVERIFY2(QRegularExpression(QStringLiteral("^%1: \\d+$").arg(l10n.wordCountName()))
                     .match(count->text(QAccessible::Name))
                     .hasMatch(),
                 qPrintable(count->text(QAccessible::Name)));
        QTRY_COMPARE(shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    // The rule under the page title reads against the page in both themes,
    // and follows a change of theme.
    void theTitleRuleShowsInBothThemes()
    {
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        auto* screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        for (const AppThemes theme : {AppThemes::dark, AppThemes::light}) {
            shell.app.get<ThemeCubit>().changeTheme(theme);
            QCoreApplication::processEvents();
            QWidget* panel = shell.find(QStringLiteral("editorPanel"));
            auto* title = shell.find<QLineEdit>(QStringLiteral("titleField"));
            const QImage picture = panel->grab().toImage();
            const QRect field = title->geometry();
            const int x = field.center().x();
            const QColor rule = picture.pixelColor(x, field.bottom());
            const QColor page = picture.pixelColor(x, field.bottom() - 3);
            // A light grey on white; in the dark a rule as faint vanishes, so more.
            QVERIFY2(contrast(rule, page) > (theme == AppThemes::dark ? 2.2 : 1.5),
                     qPrintable(QStringLiteral("%1 on %2").arg(rule.name(), page.name())));
        }
        QTRY_COMPARE(shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }
};

QTEST_MAIN(TestWritingRoute)
#include "tst_writing_route.moc"
