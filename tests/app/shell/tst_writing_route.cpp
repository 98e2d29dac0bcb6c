// The writing workspace in the program's window: signed in, the writing
// location shows the screen with the page editor and the tree in the side
// menu, and the screen's keys reach it through the window's registry. And the
// whole way of a new user against the stand-in: sign-in, the first sync, the
// account's tree, a restart, and a page typed on one machine that shows on
// another after a cycle of the sync.
#include "shell_fixture.h"

#include "app/core/localization/locale_cubit.h"
#include "app/core/routes/routes.h"
#include "app/core/shortcuts/shortcut_registry.h"
#include "app/core/theme/theme_cubit.h"
#include "app/features/audio/audio_cubit.h"
#include "app/features/audio/widgets/sound_effect_dialog.h"
#include "app/features/editor/keymap_dialog.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/editor/text_difference.h"
#include "app/features/editor/zen_mode_panel.h"
#include "app/features/markdown_render/markdown_preview_dialog.h"
#include "app/features/search/widgets/search_dialog.h"
#include "app/features/search/widgets/search_result_list.h"
#include "app/features/sync/pages/first_sync_screen.h"
#include "app/features/sync/sync_cubit.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/pages/writing_route.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/widgets/content_snapshot_dialog.h"
#include "app/features/writing/widgets/page_tree_actions.h"
#include "app/features/writing/widgets/page_tree_view.h"
#include "app/features/writing/widgets/replaced_pages_notice.h"
#include "app/features/writing/writing_bloc.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/buttons/loading_elevated_button.h"
#include "app/widgets/buttons/text_button.h"
#include "app/widgets/dialog/dialog_layer.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/fields/styled_switch_field.h"
#include "app/widgets/theme/current_theme.h"
#include "domain/usecases/writing/search_page_usecase.h"
#include "support/fake_scheduler.h"

#include "app/features/writing/page_tree_model.h"
#include "app/features/writing/pending_page_save.h"
#include "app/features/writing/replaced_pages_cubit.h"
#include "app/l10n/localization_scope.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/confirm_dialog.h"
#include "data/datasources/local/local_database.h"
#include "domain/usecases/sync/live_sync_stack.h"
#include "support/gate.h"
#include "support/refusing_vfs.h"
#include "support/task_wait.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <cmath>

using testsupport::FakeScheduler;
using testsupport::LiveSyncStack;
using testsupport::StandInService;

namespace {

double luminance(const QColor& c)
{
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The demo account's page "Arrival".
const QString kArrival = QStringLiteral("5f0c2a1b3d4e5f6a7b8c9d30");
// Its pages "The Storm" and "Morning", in the group "The First Winter".
const QString kStorm = QStringLiteral("5f0c2a1b3d4e5f6a7b8c9d32");
const QString kMorning = QStringLiteral("5f0c2a1b3d4e5f6a7b8c9d33");

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The rows of the page tree, depth first, each indented by its depth.
void collectRows(const QAbstractItemModel& model, const QModelIndex& parent, int depth,
                 QStringList& rows)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        rows << QString(depth * 2, u' ') + index.data(Qt::DisplayRole).toString();
        collectRows(model, index, depth + 1, rows);
    }
}

QModelIndex findRow(const QAbstractItemModel& model, const QModelIndex& parent, const QString& key)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data(PageTreeModel::KeyRole).toString() == key)
            return index;
        if (const QModelIndex found = findRow(model, index, key); found.isValid())
            return found;
    }
    return {};
}

// The text of a page as the stand-in holds it.
QString servedContent(const StandInService& service, const QString& pageId)
{
    const QJsonArray pages = service.state().value(QStringLiteral("pages")).toArray();
    for (const QJsonValue& page : pages)
        if (page.toObject().value(QStringLiteral("_id")).toString() == pageId)
            return page.toObject().value(QStringLiteral("content")).toString();
    return {};
}

// The order of an item as the stand-in holds it; none when it has no such item.
std::optional<int> servedOrder(const StandInService& service, const QString& collection,
                               const QString& id)
{
    const QJsonArray items = service.state().value(collection).toArray();
    for (const QJsonValue& item : items)
        if (item.toObject().value(QStringLiteral("_id")).toString() == id)
            return item.toObject().value(QStringLiteral("order")).toInt(-1);
    return std::nullopt;
}

// The page "Spring" that another device adds to a story.
QJsonObject springPage(const QString& story)
{
    return {{"title", "Spring"}, {"story", story}, {"order", 3}, {"type", 0}, {"content", "Thaw."}};
}

// How many of the toasts shown had this text.
int shown(const QSignalSpy& toasts, const QString& text)
{
    int count = 0;
    for (const QList<QVariant>& toast : toasts)
        count += toast.first().toString() == text ? 1 : 0;
    return count;
}

// One run of the program in a working folder of its own, its sync ticking
// only when the test says so.
struct Machine {
    ShellFixture shell;
    std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>();

    Machine() { shell.app.scheduler = scheduler; }

    // The data folder is the working folder's: each machine starts in its own.
    bool open()
    {
        QDir::setCurrent(shell.app.dir.path());
        return shell.open();
    }
    bool restart()
    {
        QDir::setCurrent(shell.app.dir.path());
        return shell.restart();
    }
    void close()
    {
        shell.close();
        shell.app.stop();
    }

    WritingScreen* writing() const
    {
        return shell.find<WritingScreen>(QStringLiteral("writingScreen"));
    }
    PageTreeView* tree() const { return shell.find<PageTreeView>(QStringLiteral("pageTreeView")); }
    QStringList rows() const
    {
        QStringList rows;
        if (PageTreeView* view = tree())
            collectRows(*view->model(), QModelIndex(), 0, rows);
        return rows;
    }

    bool signInAndFirstSync() { return shell.signInAndFirstSync(); }

    // Opens a page with a click on its row, and downloads it when its text
    // is still only on the account: its editor shows.
    bool openPage(const QString& pageId)
    {
        PageTreeView* view = tree();
        WritingScreen* screen = writing();
        if (!view || !screen)
            return false;
        QModelIndex index;
        if (!QTest::qWaitFor([&] {
                index = findRow(*view->model(), QModelIndex(), pageId);
                return index.isValid();
            }))
            return false;
        // A page in a group shows once the group is open (at once: a row
        // moving in takes no click).
        if (index.parent().isValid()) {
            view->tree()->setAnimated(false);
            view->setExpanded(index.parent().data(PageTreeModel::KeyRole).toString(), true);
            if (!QTest::qWaitFor([&] {
                    index = findRow(*view->model(), QModelIndex(), pageId);
                    return index.isValid() && view->tree()->isExpanded(index.parent());
                }))
                return false;
        }
        view->tree()->scrollTo(index);
        QTest::mouseClick(view->tree()->viewport(), Qt::LeftButton, {},
                          view->tree()->visualRect(index).center());
        auto& writingBloc = shell.app.get<WritingBloc>();
        if (!QTest::qWaitFor([&] {
                return writingBloc.state().currentPage.id == pageId &&
                       (screen->bodyState() == u"download" || screen->bodyState() == u"editor");
            }))
            return false;
        if (screen->bodyState() == u"download")
            click(screen->bodyButton());
        return QTest::qWaitFor(
            [&] { return screen->bodyState() == u"editor" && screen->editor(); });
    }

    // Types at the end of the open page's text; true once the store holds it.
    bool typeAtEnd(const QString& keys)
    {
        WritingScreen* screen = writing();
        if (!screen || !screen->editor())
            return false;
        const QString pageId = shell.app.get<WritingBloc>().state().currentPage.id;
        TarneditorBody* body = screen->editor()->editor();
        body->setFocus();
        QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
        const QStringList lines = keys.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(body, Qt::Key_Return);
            QTest::keyClicks(body, lines.at(i));
        }
        const QString typed = screen->editor()->getContent();
        return QTest::qWaitFor([&] { return stored(pageId).content == typed; });
    }
    // Writes a new title over the open page's; true once the store holds it.
    bool retitle(const QString& title)
    {
        WritingScreen* screen = writing();
        if (!screen)
            return false;
        const QString pageId = shell.app.get<WritingBloc>().state().currentPage.id;
        QLineEdit* field = screen->titleField();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, title);
        return QTest::qWaitFor([&] { return stored(pageId).title == title; });
    }
    PageModel stored(const QString& pageId)
    {
        return shell.app.get<LocalDatabase>().pages().getById(pageId).value_or(PageModel{});
    }

    // The notice of the pages whose unsent text or title a pull replaced;
    // none when the window has none on show.
    ReplacedPagesNotice* replacedNotice() const
    {
        auto* notice = shell.find<ReplacedPagesNotice>(QStringLiteral("replacedPagesNotice"));
        return notice && notice->isVisible() ? notice : nullptr;
    }

    // Restores the open page's version that `pick` chooses through the
    // History dialog, as the writer does: its button, the card, Restore and
    // the confirmation, clicked or (`heldReturn`) pressed with Return held
    // until the page shows again. True once the dialogs have closed.
    bool restoreVersion(const std::function<bool(const PageVersion&)>& pick,
                        bool heldReturn = false)
    {
        WritingScreen* screen = writing();
        auto* history =
            screen ? screen->findChild<QWidget*>(QStringLiteral("historyButton")) : nullptr;
        if (!history)
            return false;
        click(history);
        ContentSnapshotDialog* dialog = nullptr;
        if (!QTest::qWaitFor([&] {
                if (shell.dialogs()->layers().size() == 1)
                    dialog = shell.dialogs()->layers().first()->findChild<ContentSnapshotDialog*>();
                return dialog && !dialog->isLoading();
            }))
            return false;
        const QList<PageVersion>& versions = dialog->versions();
        const auto chosen = std::find_if(versions.cbegin(), versions.cend(), pick);
        if (chosen == versions.cend())
            return false;
        dialog->carousel()->goTo(int(chosen - versions.cbegin()));
        click(dialog->findChild<QWidget*>(QStringLiteral("restoreButton")));
        ConfirmDialog* confirm = nullptr;
        if (!QTest::qWaitFor([&] {
                if (shell.dialogs()->layers().size() == 2)
                    confirm = shell.dialogs()->layers().last()->findChild<ConfirmDialog*>();
                return confirm != nullptr;
            }))
            return false;
        auto* confirmButton = confirm->findChild<QWidget*>(QStringLiteral("confirmButton"));
        if (!heldReturn) {
            click(confirmButton);
        } else {
            // The keys go to the window that is active.
            shell.window()->activateWindow();
            if (!QTest::qWaitForWindowActive(shell.window()))
                return false;
            confirmButton->setFocus();
            QTest::keyPress(confirmButton, Qt::Key_Return);
        }
        const bool closed = QTest::qWaitFor([&] { return shell.dialogs()->layers().isEmpty(); }) &&
                            QTest::qWaitFor([&] {
                                return shell.app.get<WritingBloc>().runningHandlers() == 0 &&
                                       screen->bodyState() == u"editor";
                            });
        if (heldReturn) {
            // Still down: the window system repeats it to whatever has the
            // focus now, a release and a press at a time, until it is let go.
            for (int i = 0; i < 3 && QApplication::focusWidget(); ++i) {
                QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, {}, u"\r"_qs, true);
                QApplication::sendEvent(QApplication::focusWidget(), &up);
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, {}, u"\r"_qs, true);
                if (QApplication::focusWidget())
                    QApplication::sendEvent(QApplication::focusWidget(), &down);
            }
            QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget()
                                                          : static_cast<QWidget*>(screen),
                              Qt::Key_Return);
        }
        return closed;
    }

    // Started, signed in, the page open and a first cycle of the sync done.
    bool startWithPageOpen(const QString& pageId)
    {
        if (!open() || !signInAndFirstSync() || !openPage(pageId))
            return false;
        auto& sync = shell.app.get<SyncCubit>();
        return syncUntil([&] { return sync.state().status == SyncStatus::finished; });
    }

    // The texts of the page's versions on this machine.
    QStringList versionTexts(const QString& pageId)
    {
        QStringList texts;
        for (const PageVersionModel& v :
             shell.app.get<LocalDatabase>().pageVersions().ofPage(pageId))
            texts << v.content;
        return texts;
    }

    // Ticks the schedule whenever no reply is awaited, until `done` holds:
    // each tick stands for the planned time coming round.
    bool syncUntil(const std::function<bool()>& done) { return shell.syncUntil(done); }
};

// Signs the demo account in and waits until the writing screen's editor has
// the keys; none when it never does.
WritingScreen* signedInEditor(ShellFixture& shell, StandInService& service)
{
    if (!shell.openSignedIn(service) ||
        !QTest::qWaitFor([&] { return shell.location() == Routes::writing; }))
        return nullptr;
    auto* screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
    if (!screen || !QTest::qWaitFor([&] {
            return screen->bodyState() == u"editor" && screen->editor() &&
                   QApplication::focusWidget() == screen->editor()->editor();
        }))
        return nullptr;
    return screen;
}

// The same, with saves the store refuses tried again every 20 ms.
WritingScreen* signedInEditorRetryingSaves(ShellFixture& shell, StandInService& service)
{
    WritingScreen* screen = signedInEditor(shell, service);
    if (screen)
        shell.app.get<WritingBloc>().pendingSave().setRetryWait(20);
    return screen;
}

// Zen mode opened with its key from the page editor; none when it does not open.
ZenModePanel* openZenMode(ShellFixture& shell, TarneditorBody* page)
{
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    if (!QTest::qWaitFor([&] { return shell.dialogs()->layers().size() == 1; }))
        return nullptr;
    return shell.dialogs()->layers().first()->findChild<ZenModePanel*>();
}

} // namespace

class TestWritingRoute : public QObject {
    Q_OBJECT

    StandInService _service;

  private:
    // The other machine of a two-machine test: signed in, synced once, and
    // on its schedule.
    static bool startOtherMachine(LiveSyncStack& other)
    {
        return other.signIn(StandInService::demoUsername(), StandInService::demoPassword()) &&
               other.runFirstSync() && other.startSchedule() &&
               other.waitForStatus(SyncStatus::finished, 0);
    }

  private slots:
    void initTestCase()
    {
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _service.applyToAppSettings();
        installWritingWorkspace();
        // Every database opens on a file system that refuses writes on demand.
        testsupport::RefusingVfs::install();
    }

    void init() { QVERIFY(_service.reset()); }
    void cleanup()
    {
        testsupport::RefusingVfs::install().setMode(testsupport::RefusingVfs::Mode::pass);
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

    // A window opened signed in starts the scheduled sync, whose first cycle
    // runs at once: it reaches the account and reports no failure, and the
    // next start still finds the first sync done.
    void aSignedInWindowSyncsWithoutAFailure()
    {
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        QTRY_COMPARE(shell.location(), Routes::writing);
        auto& sync = shell.app.get<SyncCubit>();
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        QTRY_COMPARE(sync.state().status, SyncStatus::finished);
        QVERIFY(!_service.requests(QStringLiteral("sync"), QStringLiteral("pull")).isEmpty());
        QVERIFY(toasts.isEmpty());
        const auto failed = [&] {
            for (const QJsonValue report : _service.crashReports())
                if (QJsonDocument(report.toObject()).toJson().contains("sync error"))
                    return true;
            return false;
        };
        QVERIFY(!failed());
        QVERIFY(shell.app.storedProfile().hasFirstSynced);
        QVERIFY(shell.restart());
        QTRY_COMPARE(shell.location(), Routes::writing);
        QTRY_COMPARE(shell.app.get<SyncCubit>().state().status, SyncStatus::finished);
        QVERIFY(!failed());
    }

    // Ctrl+Alt+F, over another dialog, and the title row's search button
    // open the search; the arrows and Enter choose a hit, which opens its page.
    void theSearchOpensOverTheWorkspace_data()
    {
        QTest::addColumn<bool>("fromTheTitleBar");
        QTest::newRow("Ctrl+Alt+F") << false;
        QTest::newRow("the title bar's button") << true;
    }
    void theSearchOpensOverTheWorkspace()
    {
        QFETCH(bool, fromTheTitleBar);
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

        if (fromTheTitleBar) {
            QWidget* button = shell.find(QStringLiteral("searchButton"));
            QVERIFY(button);
            QTRY_VERIFY(button->isVisible());
            QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(button);
            QCOMPARE(spoken->role(), QAccessible::Button);
            QCOMPARE(spoken->text(QAccessible::Name), UxLocalizations().search());
            // Between the drag area and the sync button.
            const auto left = [&](const char* name) {
                return shell.find(QString::fromLatin1(name))->mapTo(shell.window(), QPoint()).x();
            };
            QVERIFY(left("moveBar") < left("searchButton"));
            QVERIFY(left("searchButton") < left("syncButton"));
            click(button);
        } else {
            // Over another dialog: that one closes.
            StyledDialog::show(new QLabel(QStringLiteral("below")));
            QTRY_COMPARE(shell.dialogs()->layers().size(), 1);
            shell.press(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
        }
        // The search opens with the caret in its bar.
        QTRY_COMPARE(shell.dialogs()->layers().size(), 1);
        auto* search = shell.dialogs()->layers().first()->findChild<SearchDialog*>();
        QVERIFY(search);
        QTRY_VERIFY(search->field()->hasFocus());

        QTest::keyClicks(search->field(), QStringLiteral("harbour"));
        QTRY_COMPARE(search->rows().size(), 1);
        QTest::keyClick(search->field(), Qt::Key_Down);
        QVERIFY(search->rows().first()->hasFocus());
        QTest::keyClick(search->rows().first(), Qt::Key_Return);
        QTRY_COMPARE(writing.state().currentPage.id, first);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 0);
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().state().selectedPageId, first);
        QTRY_COMPARE(writing.runningHandlers(), 0);
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    // The title row's menu has one entry, which opens the shortcut sheet in
    // place of the menu; Escape closes the sheet and the keys go back to the page.
    void theTitleMenuOpensTheShortcutSheet()
    {
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        auto* screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
        QVERIFY(screen);
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        const UxLocalizations l10n;

        QWidget* button = shell.find(QStringLiteral("moreMenuButton"));
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        QAccessibleInterface* spokenButton = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(spokenButton->role(), QAccessible::Button);
        QCOMPARE(spokenButton->text(QAccessible::Name), l10n.moreMenuName());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 1);
        const auto entries = shell.dialogs()->layers().first()->findChildren<QPushButton*>(
            QStringLiteral("popupMenuItem"));
        QCOMPARE(entries.size(), 1);
        QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(entries.first());
        QCOMPARE(entry->role(), QAccessible::Button);
        QCOMPARE(entry->text(QAccessible::Name), l10n.keyboadShortcuts());

        QTest::mouseClick(entries.first(), Qt::LeftButton);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 1);
        QTRY_VERIFY(shell.dialogs()->layers().first()->findChild<KeymapDialog*>());
        auto* sheet = shell.dialogs()->layers().first()->findChild<KeymapDialog*>();
        QCOMPARE(sheet->columns(), 2);
        QCOMPARE(sheet->cells().size(), (KeymapDialog::actions().size() + 1) / 2);

        shell.press(Qt::Key_Escape);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 0);
        QTRY_COMPARE(QApplication::focusWidget(),
                     static_cast<QWidget*>(screen->editor()->editor()));
        QTRY_COMPARE(shell.app.get<WritingBloc>().runningHandlers(), 0);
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

    // Zen mode in the running window: Ctrl+Alt+Z from the page editor, the
    // window's theme key inside the panel, Escape back to the page.
    void zenModeWritesThePageFromTheWindow()
    {
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        auto* screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
        QVERIFY(screen);
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        TarneditorBody* page = screen->editor()->editor();
        const QString before = screen->editor()->getContent();
        ZenModePanel* zen = openZenMode(shell, page);
        QVERIFY(zen);
        TarneditorBody* field = zen->editor()->editor();
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, QStringLiteral(" zen"));
        QCOMPARE(screen->editor()->getContent(), before + QStringLiteral(" zen"));
        const int caret = field->textCursor().position();
        const AppThemes theme = shell.app.get<ThemeCubit>().state().appTheme;
        QTest::keyClick(field, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
        QTRY_VERIFY(shell.app.get<ThemeCubit>().state().appTheme != theme);
        QCOMPARE(field->textCursor().position(), caret);
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 0);
        QCOMPARE(screen->editor()->getContent(), before + QStringLiteral(" zen"));
        QCOMPARE(QApplication::focusWidget(), page);
        shell.app.get<ThemeCubit>().changeTheme(theme);
        QTRY_COMPARE(shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    // The sound button and Ctrl+Alt+S open the ambience over a black shade;
    // the button's tint follows the ambience as it changes; the editor plays
    // the typing sounds while they are on; pausing the program ends the
    // white noise and leaves the typing sounds on.
    void theAmbienceServesTheWritingScreen()
    {
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        auto* screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
        QVERIFY(screen);
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        auto& audio = shell.app.get<AudioCubit>();
        auto* button = screen->findChild<HoverIconButton*>(QStringLiteral("soundEffectButton"));
        QVERIFY(button);
        const QColor accent = CurrentTheme::tokens().accent;
        QVERIFY(button->restingColor() != accent);
        // A screen reader hears what the tint shows.
        const UxLocalizations l10n;
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(spoken->text(QAccessible::Name), l10n.soundEffect());
        QCOMPARE(spoken->text(QAccessible::Description), l10n.off());

        TarneditorBody* editor = screen->editor()->editor();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 1);
        DialogLayer* layer = shell.dialogs()->layers().first();
        auto* dialog = layer->findChild<SoundEffectDialog*>();
        QVERIFY(dialog);
        // Black at 87 % over the light screen leaves a corner nearly black
        // (the usual shade, 35 %, leaves it light grey).
        QWidget* window = shell.root->window();
        const QColor corner = window->grab().toImage().pixelColor(3, window->height() - 3);
        QVERIFY2(std::max({corner.red(), corner.green(), corner.blue()}) <= 0.14 * 255,
                 qPrintable(corner.name()));
        click(dialog->soundEffectField()->control());
        QVERIFY(audio.state().isSoundEffectOn);
        QCOMPARE(button->restingColor(), accent);
        QCOMPARE(spoken->text(QAccessible::Description), l10n.on());
        StyledDialog::dismiss();
        QTRY_COMPARE(shell.dialogs()->layers().size(), 0);
        click(button);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 1);
        QVERIFY(shell.dialogs()->layers().first()->findChild<SoundEffectDialog*>());
        StyledDialog::dismiss();
        QTRY_COMPARE(shell.dialogs()->layers().size(), 0);

        // Every change of the text restarts the key sound; Space and Enter
        // play their own as well.
        auto& players = shell.app.audio;
        players.log().clear();
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("a b"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(players.count("key_down_player play"), 4);
        QCOMPARE(players.count("space_player play"), 1);
        QCOMPARE(players.count("enter_player play"), 1);
        QCOMPARE(players.count("white_noise_player"), 0);
        audio.toggleSoundEffect(false);
        QVERIFY(button->restingColor() != accent);
        QCOMPARE(spoken->text(QAccessible::Description), l10n.off());
        players.log().clear();
        QTest::keyClicks(editor, QStringLiteral("c "));
        QCOMPARE(players.log(), QStringList());

        // In zen mode the same: its editor's sounds, its ambience button
        // opening the same dialog and following the state.
        audio.toggleSoundEffect(true);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 1);
        auto* zen = shell.dialogs()->layers().first()->findChild<ZenModePanel*>();
        QVERIFY(zen);
        QCOMPARE(zen->ambienceButton()->restingColor(), accent);
        players.log().clear();
        TarneditorBody* zenField = zen->editor()->editor();
        QTest::keyClicks(zenField, QStringLiteral("a b"));
        QTest::keyClick(zenField, Qt::Key_Return);
        QCOMPARE(players.count("key_down_player play"), 4);
        QCOMPARE(players.count("space_player play"), 1);
        QCOMPARE(players.count("enter_player play"), 1);
        audio.toggleSoundEffect(false);
        QVERIFY(zen->ambienceButton()->restingColor() != accent);
        click(zen->ambienceButton());
        QTRY_COMPARE(shell.dialogs()->layers().size(), 2);
        QVERIFY(shell.dialogs()->layers().last()->findChild<SoundEffectDialog*>());
        StyledDialog::dismiss();
        QTRY_COMPARE(shell.dialogs()->layers().size(), 1);
        QTest::keyClick(zen->editor()->editor(), Qt::Key_Escape);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 0);

        // Paused: the white noise ends, the typing sounds stay on.
        const QString rain = AudioCubit::whiteNoisePath(QStringLiteral("rain"));
        QDir().mkpath(QFileInfo(rain).absolutePath());
        QFile file(rain);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        audio.toggleSoundEffect(true);
        testsupport::waitFor(audio.playWhiteNoise());
        QCOMPARE(audio.state().status, AudioStatus::playing);
        players.log().clear();
        Q_EMIT shell.root->paused();
        QCOMPARE(audio.state().status, AudioStatus::stopped);
        QVERIFY(audio.state().isSoundEffectOn);
        QCOMPARE(players.log(), QStringList({"white_noise_player stop"}));
        QCOMPARE(button->restingColor(), accent);
        QTRY_COMPARE(shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    // Leaving stores the last edit. The caption's Close within the save
    // pause closes the window and ends the run, whether the flush finishes
    // inside the close event or later.
    void leavingTheWindowStoresTheLastEdit_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("the caption's Close, stored at once") << "close";
        QTest::newRow("the caption's Close, stored later") << "close, the flush waits";
        QTest::newRow("signing out") << "sign-out";
    }
    void leavingTheWindowStoresTheLastEdit()
    {
        QFETCH(QString, way);
        ShellFixture shell;
        // The page editor has the keys without a click.
        WritingScreen* screen = signedInEditor(shell, _service);
        QVERIFY(screen);
        auto& writing = shell.app.get<WritingBloc>();
        const QString open = writing.state().currentPage.id;
        const QString before = screen->editor()->getContent();
        // Only leaving stores the typing: the waits would not.
        writing.pendingSave().setWaits(3'600'000, 3'600'000);
        const auto restoreFlusher = qScopeGuard([] { installWritingWorkspace(); });
        if (way == u"close, the flush waits")
            DesktopApp::setPendingSaveFlusher([&writing]() -> QCoro::Task<void> {
                QCoro::Task<void> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
                co_await std::move(turn);
                QCoro::Task<void> flushed = writing.flushPendingSave();
                co_await std::move(flushed);
            });
        // Latin keys, then what an input method commits.
        QTest::keyClicks(screen->editor()->editor(), QStringLiteral("a0041 "));
        QInputMethodEvent chinese;
        chinese.setCommitString(QStringLiteral("写作 ⛵"));
        QApplication::sendEvent(screen->editor()->editor(), &chinese);
        const QString typed = QStringLiteral("a0041 写作 ⛵");
        QCOMPARE(screen->editor()->getContent(), before + typed);

        if (way == u"sign-out") {
            shell.app.get<AuthenticationBloc>().add(AuthenticationLogoutRequested{});
            QTRY_COMPARE(shell.location(), Routes::login);
        } else {
            auto* close = shell.find<QAbstractButton>(QStringLiteral("closeButton"));
            QVERIFY(close);
            QVERIFY(!writing.pendingSave().holdsEverything());
            QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
            QTimer::singleShot(0, close, [close] { QTest::mouseClick(close, Qt::LeftButton); });
            // The run ends as the program's does: the last window closed
            // quits the event loop. Bounded, should nothing close.
            QTimer nothingClosed;
            nothingClosed.setSingleShot(true);
            connect(&nothingClosed, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
            nothingClosed.start(60'000);
            QCOMPARE(QCoreApplication::exec(), 0);
            QVERIFY(!shell.window()->isVisible());
            QCOMPARE(quitting.size(), 1);
        }
        QTRY_COMPARE(writing.runningHandlers(), 0);
        const auto stored = shell.app.get<LocalDatabase>().pages().getById(open);
        QVERIFY(stored);
        QCOMPARE(stored->content, before + typed);
    }

    // Zen mode covers the page editor and its line about the store: the
    // panel shows the same line while its text is not stored.
    void zenModeSaysWhenItsTextIsNotStored()
    {
        using testsupport::RefusingVfs;
        RefusingVfs& disk = RefusingVfs::install();
        ShellFixture shell;
        WritingScreen* screen = signedInEditorRetryingSaves(shell, _service);
        QVERIFY(screen);
        auto& writing = shell.app.get<WritingBloc>();
        ZenModePanel* zen = openZenMode(shell, screen->editor()->editor());
        QVERIFY(zen);
        auto* notice = zen->findChild<QLabel*>(QStringLiteral("unstoredPageNotice"));
        QVERIFY(notice);
        QVERIFY(!notice->isVisible());

        disk.setMode(RefusingVfs::Mode::full);
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("could not be saved")));
        QTest::keyClicks(zen->editor()->editor(), QStringLiteral("kept"));
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->text(), UxLocalizations().pageNotStoredDiskFull());
        QCOMPARE(notice->accessibleName(), notice->text());

        disk.setMode(RefusingVfs::Mode::pass);
        QTRY_VERIFY(!notice->isVisible());
        QVERIFY(writing.unstored() == std::nullopt);
        QTest::keyClick(zen->editor()->editor(), Qt::Key_Escape);
        QTRY_COMPARE(shell.dialogs()->layers().size(), 0);
        QTRY_COMPARE(writing.runningHandlers(), 0);
    }

    // A save the store refuses is told by the notice above the page alone, in
    // the language in use: the save is tried again on its own, so a toast
    // asking the writer to try again would ask for what is under way.
    void aRefusedSaveIsToldByTheNoticeAlone_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("told");
        const int full = int(testsupport::RefusingVfs::Mode::full);
        const int readOnly = int(testsupport::RefusingVfs::Mode::readOnly);
        QTest::newRow("English, a full disk")
            << "en_US" << full
            << "This page is not stored: the disk is full. Your text stays here and is saved as "
               "soon as there is room again.";
        QTest::newRow("Chinese, a full disk")
            << "zh_CN" << full
            << "本文章尚未保存：磁盘已满。文字仍在编辑器中，腾出空间后会自动保存。";
        QTest::newRow("English, a folder that may not be written")
            << "en_US" << readOnly
            << "This page is not stored: the data folder cannot be written. Your text stays here "
               "and is saved as soon as the folder can be written again.";
        QTest::newRow("Chinese, a folder that may not be written")
            << "zh_CN" << readOnly
            << "本文章尚未保存：数据文件夹无法写入。文字仍在编辑器中，文件夹可以写入后会自动保存。";
    }
    void aRefusedSaveIsToldByTheNoticeAlone()
    {
        using testsupport::RefusingVfs;
        QFETCH(QString, locale);
        QFETCH(int, refusal);
        QFETCH(QString, told);
        RefusingVfs& disk = RefusingVfs::install();
        ShellFixture shell;
        WritingScreen* screen = signedInEditorRetryingSaves(shell, _service);
        QVERIFY(screen);
        auto& writing = shell.app.get<WritingBloc>();
        // Nothing else writes meanwhile: the first cycle of the sync is
        // over, and the language is stored.
        QTRY_COMPARE(shell.app.get<SyncCubit>().state().status, SyncStatus::finished);
        QVERIFY(shell.app.get<LocaleCubit>().changeLocale(locale));
        QTRY_COMPARE(shell.app.storedProfile().locale, locale);
        QTRY_COMPARE(shell.root->localization()->locale().toString(), locale);
        auto* notice = screen->findChild<QLabel*>(QStringLiteral("unstoredPageNotice"));
        QVERIFY(notice);
        QVERIFY(!notice->isVisible());
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);

        disk.setMode(RefusingVfs::Mode(refusal));
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("could not be saved")));
        QTextEdit* body = screen->editor()->editor();
        QTest::keyClicks(body, QStringLiteral(" tide"));
        QInputMethodEvent input;
        input.setCommitString(QStringLiteral("潮汐🌊"));
        QApplication::sendEvent(body, &input);
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->text(), told);
        // Tried again without a key, and still refused.
        const int refused = disk.refusedWrites();
        QTRY_VERIFY(disk.refusedWrites() >= refused + 2);
        QVERIFY(notice->isVisible());

        // Room again: the text is stored and the notice goes, and no toast
        // came at any time.
        disk.setMode(RefusingVfs::Mode::pass);
        QTRY_VERIFY(writing.unstored() == std::nullopt);
        QTRY_VERIFY(!notice->isVisible());
        QTRY_COMPARE(writing.runningHandlers(), 0);
        for (const QList<QVariant>& toast : toasts)
            QVERIFY2(toast.at(1).value<ToastType>() != ToastType::fail,
                     qPrintable(toast.first().toString()));
    }

    // The window's close button, with text the store refuses, asks first: the
    // writer keeps the window (and the text) or agrees to lose it.
    void closingOnAFullDiskAsksFirst()
    {
        using testsupport::RefusingVfs;
        RefusingVfs& disk = RefusingVfs::install();
        ShellFixture shell;
        WritingScreen* screen = signedInEditorRetryingSaves(shell, _service);
        QVERIFY(screen);
        auto& writing = shell.app.get<WritingBloc>();
        const QString open = writing.state().currentPage.id;
        const QString before = screen->editor()->getContent();
        auto stored = [&] {
            const auto page = shell.app.get<LocalDatabase>().pages().getById(open);
            return page ? page->content : QString();
        };
        auto closeDialog = [&] {
            return shell.window()->findChild<ConfirmDialog*>(QStringLiteral("unstoredCloseDialog"));
        };

        disk.setMode(RefusingVfs::Mode::full);
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("could not be saved")));
        for (char key : {'h', 'i'})
            QTest::keyClick(shell.window()->windowHandle(), key);
        shell.window()->close();
        QTRY_VERIFY(closeDialog());
        QVERIFY(shell.window()->isVisible());
        QVERIFY(closeDialog()->accessibleName().contains(UxLocalizations().unstoredCloseConfirm()));
        QVERIFY(
            closeDialog()->accessibleName().contains(UxLocalizations().pageNotStoredDiskFull()));
        // Kept open: the text is still there to copy.
        QTest::mouseClick(closeDialog()->findChild<QWidget*>(QStringLiteral("cancelButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(!closeDialog());
        QVERIFY(shell.window()->isVisible());
        QCOMPARE(screen->editor()->getContent(), before + QStringLiteral("hi"));
        QCOMPARE(stored(), before);

        // Room again: stored without a key, and the window closes at once.
        disk.setMode(RefusingVfs::Mode::pass);
        QTRY_COMPARE(stored(), before + QStringLiteral("hi"));
        QTRY_VERIFY(writing.unstored() == std::nullopt);

        // Full again: closing anyway, as agreed, closes the window.
        disk.setMode(RefusingVfs::Mode::full);
        QTest::keyClick(shell.window()->windowHandle(), '!');
        shell.window()->close();
        QTRY_VERIFY(closeDialog());
        QTest::mouseClick(closeDialog()->findChild<QWidget*>(QStringLiteral("confirmButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(!shell.window()->isVisible());
        disk.setMode(RefusingVfs::Mode::pass);
    }

    // Changes stored but not sent yet, then a newer text the store refuses:
    // while the store lacks it, the sync sends the account no older text of
    // the page; once the store has taken it, every word reaches the account.
    void aPageTheStoreRefusesIsSentOnceStored()
    {
        using testsupport::RefusingVfs;
        RefusingVfs& disk = RefusingVfs::install();
        Machine here;
        QVERIFY(here.startWithPageOpen(kArrival));
        auto& writing = here.shell.app.get<WritingBloc>();
        auto& sync = here.shell.app.get<SyncCubit>();
        writing.pendingSave().setRetryWait(20);
        const auto stored = [&] {
            const auto page = here.shell.app.get<LocalDatabase>().pages().getById(kArrival);
            return page ? page->content : QString();
        };
        QTextEdit* body = here.writing()->editor()->editor();
        body->setFocus();
        QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
        const QString served = servedContent(_service, kArrival);
        const auto type = [body](const QString& keys, const QString& committed) {
            QTest::keyClicks(body, keys);
            QInputMethodEvent input;
            input.setCommitString(committed);
            QApplication::sendEvent(body, &input);
        };
        type(QStringLiteral(" tide "), QStringLiteral("潮水"));
        const QString storedNotSent = here.writing()->editor()->getContent();
        QTRY_COMPARE(stored(), storedNotSent);

        disk.setMode(RefusingVfs::Mode::full);
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("could not be saved")));
        type(QStringLiteral(" tidal "), QStringLiteral("潮汐🌊"));
        const QString seen = here.writing()->editor()->getContent();
        QTRY_VERIFY(writing.unstored().has_value());
        int cycles = 0;
        QVERIFY(here.syncUntil([&] {
            if (sync.state().status == SyncStatus::finished ||
                sync.state().status == SyncStatus::error)
                ++cycles;
            return cycles >= 3;
        }));
        QCOMPARE(servedContent(_service, kArrival), served);
        QCOMPARE(stored(), storedNotSent);

        disk.setMode(RefusingVfs::Mode::pass);
        QTRY_COMPARE(stored(), seen);
        QVERIFY(here.syncUntil([&] { return servedContent(_service, kArrival) == seen; }));
        QCOMPARE(here.writing()->editor()->getContent(), seen);
        QTRY_COMPARE(writing.runningHandlers(), 0);
    }

    // A screen reader finds the workspace by name: the navigation entry is a
    // button it can press, the tree, the title and the word count say what
    // they are, and the open page's row is the selected one.
    // The writing screen from the keyboard alone: Tab indents the text,
    // Shift+Tab leaves it for the title and the tools, the page tree is on
    // the way, and Enter on one of its rows opens the page with the keys in
    // its editor.
    void theWritingScreenWorksFromTheKeyboard()
    {
        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        auto* screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        auto& writing = shell.app.get<WritingBloc>();
        QTRY_COMPARE(writing.runningHandlers(), 0);
        QTRY_VERIFY(screen->editor() && screen->editor()->editor()->hasFocus());
        const auto focused = [] {
            QWidget* widget = QApplication::focusWidget();
            return widget ? widget->objectName() : QStringLiteral("none");
        };
        const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QWidget* widget = QApplication::focusWidget();
            QVERIFY(widget);
            QTest::keyClick(widget, Qt::Key(key), modifiers);
        };

        // A second page, from the keyboard too.
        const QString first = writing.state().currentPage.id;
        press(Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
        QTRY_VERIFY(!writing.state().currentPage.id.isEmpty() &&
                    writing.state().currentPage.id != first);
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        QTRY_COMPARE(writing.runningHandlers(), 0);
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().runningHandlers(), 0);
        QTRY_COMPARE(focused(), QStringLiteral("pageEditor"));

        QTextEdit* editor = screen->editor()->editor();
        QTextCursor start = editor->textCursor();
        start.movePosition(QTextCursor::Start);
        editor->setTextCursor(start);
        const QString before = screen->editor()->getContent();
        press(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("pageEditor"));
        QVERIFY(screen->editor()->getContent().size() > before.size());

        QStringList back;
        for (int i = 0; i < 5; ++i) {
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            back << focused();
        }
        QCOMPARE(back, (QStringList{"titleField", "historyButton", "soundEffectButton",
                                    "previewButton", "zenModeButton"}));
        // Forward again, the tools lead to the title and the text.
        QStringList forward;
        for (int i = 0; i < 5; ++i) {
            press(Qt::Key_Tab);
            forward << focused();
        }
        QCOMPARE(forward, (QStringList{"previewButton", "soundEffectButton", "historyButton",
                                       "titleField", "pageEditor"}));

        // The tree is on the way.
        for (int i = 0; i < 40 && focused() != u"pageTree"; ++i)
            press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), QStringLiteral("pageTree"));
        auto* tree = shell.find<QTreeView>(QStringLiteral("pageTree"));
        const QString open = writing.state().currentPage.id;
        QCOMPARE(tree->currentIndex().data(PageTreeModel::KeyRole).toString(), open);

        // Up to the first page and Enter: it opens with the keys in its text.
        const auto currentKey = [tree] {
            return tree->currentIndex().data(PageTreeModel::KeyRole).toString();
        };
        for (int i = 0; i < 10 && currentKey() != first; ++i)
            press(Qt::Key_Up);
        QCOMPARE(currentKey(), first);
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(writing.state().currentPage.id, first);
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        QTRY_COMPARE(focused(), QStringLiteral("pageEditor"));
        const QString opened = screen->editor()->getContent();
        // Held on a little long: the repeats go into no page.
        for (int i = 0; i < 3; ++i) {
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, {}, u"\r"_qs, true);
            QApplication::sendEvent(QApplication::focusWidget(), &up);
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, {}, u"\r"_qs, true);
            QApplication::sendEvent(QApplication::focusWidget(), &down);
        }
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(screen->editor()->getContent(), opened);
        QCOMPARE(writing.state().currentPage.id, first);
        press(Qt::Key_X);
        QTRY_COMPARE(screen->editor()->getContent().size(), opened.size() + 1);
        QTRY_COMPARE(writing.runningHandlers(), 0);
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    // The keyboard goes round the whole window and nothing holds it: Shift+Tab
    // from the text and Tab from every other control move on, and either way
    // comes back to where it began, through the same controls.
    void tabAndShiftTabGoRoundTheWindow()
    {
        ShellFixture shell;
        WritingScreen* screen = signedInEditor(shell, _service);
        QVERIFY(screen);
        QTRY_COMPARE(shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().runningHandlers(), 0);
        QWidget* text = screen->editor()->editor();
        const auto named = [](const QWidget* widget) {
            if (!widget)
                return QStringLiteral("none");
            return QStringLiteral("%1 %2 \"%3\"")
                .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                     widget->accessibleName());
        };
        const auto press = [&shell](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QTest::keyClick(shell.window()->windowHandle(), key, modifiers);
        };

        QList<QWidget*> back{text};
        for (int i = 0; i < 100; ++i) {
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            QWidget* now = QApplication::focusWidget();
            QVERIFY2(now && now->window() == shell.window(), qPrintable(named(back.last())));
            QVERIFY2(now != back.last(), qPrintable(u"held by "_qs + named(now)));
            if (now == text)
                break;
            QVERIFY2(!back.contains(now), qPrintable(u"a loop through "_qs + named(now)));
            back << now;
        }
        QCOMPARE(QApplication::focusWidget(), text);
        QVERIFY2(back.size() > 8, qPrintable(QString::number(back.size())));
        QVERIFY(back.contains(shell.find<QTreeView>(QStringLiteral("pageTree"))));

        // Forward from the last control before the text comes round again.
        back.last()->setFocus(Qt::TabFocusReason);
        for (qsizetype i = back.size() - 2; i >= 0; --i) {
            QWidget* from = QApplication::focusWidget();
            press(Qt::Key_Tab, Qt::NoModifier);
            QVERIFY2(QApplication::focusWidget() == back[i],
                     qPrintable(named(from) + u" -> "_qs + named(QApplication::focusWidget()) +
                                u", not "_qs + named(back[i])));
        }
    }

    // The buttons above the tree are on the keyboard's way through the
    // window, in the order they are drawn, between the writing entry and the
    // tree, either way round.
    void theButtonsAboveTheTreeAreOnTheTabWay()
    {
        ShellFixture shell;
        QVERIFY(signedInEditor(shell, _service));
        QTRY_COMPARE(shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().runningHandlers(), 0);
        const QStringList drawn{"restorePageButton", "recentOpenButton", "addStoryButton",
                                "toggleNotebookButton", "refreshButton"};
        QWindow* window = shell.window()->windowHandle();
        const auto focused = [] {
            QWidget* widget = QApplication::focusWidget();
            return widget ? widget->objectName() : QStringLiteral("none");
        };
        shell.find(QStringLiteral("navWriting"))->setFocus(Qt::TabFocusReason);
        QStringList forward;
        for (qsizetype i = 0; i <= drawn.size(); ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            forward << focused();
        }
        QCOMPARE(forward, drawn + QStringList{"pageTree"});
        QStringList back;
        for (qsizetype i = 0; i <= drawn.size(); ++i) {
            QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
            back << focused();
        }
        QStringList reversed(drawn.crbegin(), drawn.crend());
        QCOMPARE(back, reversed + QStringList{"navWriting"});
    }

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

    // A new user on a new machine: sign-in, the first-sync screen's button,
    // and the writing screen with the account's tree; the open page's text
    // comes on demand. A restart goes straight back to the writing screen.
    void aNewUserGetsFromSignInToTheAccountsTree()
    {
        Machine machine;
        ShellFixture& shell = machine.shell;
        QVERIFY(machine.open());
        QCOMPARE(shell.location(), Routes::login);
        QVERIFY(machine.signInAndFirstSync());
        const QStringList tree{
            u"The Lighthouse Keeper"_qs, u"  Arrival"_qs,   u"  The First Winter"_qs,
            u"    The Storm"_qs,         u"    Morning"_qs, u"  写作笔记"_qs,
        };
        QTRY_COMPARE(machine.rows(), tree);
        QCOMPARE(shell.find<QLabel>(QStringLiteral("notebookTitle"))->text(), u"Harbour Stories");
        // Nothing of its own was made before the account's content came.
        const QList<PageModel> pages =
            shell.app.get<LocalDatabase>().pages().recent(_service.demoUserId(), 0, 100);
        QVERIFY(!pages.isEmpty());
        for (const PageModel& page : pages)
            QVERIFY2(page.id.startsWith(u"5f0c2a1b3d4e5f6a7b8c9"), qPrintable(page.title));

        QVERIFY(machine.openPage(kArrival));
        const QString served = servedContent(_service, kArrival);
        QVERIFY(served.startsWith(u"The boat left Mara"));
        QCOMPARE(machine.writing()->editor()->getContent(), served);

        QVERIFY(machine.restart());
        QCOMPARE(shell.location(), Routes::writing);
        QTRY_COMPARE(machine.rows(), tree);
        QCOMPARE(_service.requests(QStringLiteral("api"), QStringLiteral("/users/login")).size(),
                 1);
        // Nothing may still write into the store when the run ends.
        QTRY_COMPARE(shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    // Another device renames, adds and deletes pages of the open story and
    // adds a story to the notebook: after a cycle of the sync the tree shows
    // it, the open page still selected and the group the writer closed still
    // closed.
    void theTreeFollowsWhatASyncBrings()
    {
        const QString group = QStringLiteral("5f0c2a1b3d4e5f6a7b8c9d31");
        const QString story = QStringLiteral("5f0c2a1b3d4e5f6a7b8c9d20");
        Machine machine;
        QVERIFY(machine.open());
        QVERIFY(machine.signInAndFirstSync());
        QVERIFY(machine.openPage(kArrival));
        PageTreeView* view = machine.tree();
        QVERIFY(view);
        QTRY_COMPARE(machine.shell.app.get<PageTreeBloc>().runningHandlers(), 0);
        auto groupRow = [&] { return findRow(*view->model(), QModelIndex(), group); };
        const bool wasOpen = view->tree()->isExpanded(groupRow());
        view->setExpanded(group, !wasOpen);
        QTRY_COMPARE(view->tree()->isExpanded(groupRow()), !wasOpen);

        QVERIFY(
            !_service
                 .editAsOtherDevice(QStringLiteral("pages"), QStringLiteral("update"),
                                    {{"_id", "5f0c2a1b3d4e5f6a7b8c9d32"}, {"title", "The Gale"}})
                 .isEmpty());
        QVERIFY(!_service
                     .editAsOtherDevice(QStringLiteral("pages"), QStringLiteral("delete"),
                                        {{"_id", "5f0c2a1b3d4e5f6a7b8c9d33"}})
                     .isEmpty());
        QVERIFY(!_service
                     .editAsOtherDevice(QStringLiteral("pages"), QStringLiteral("create"),
                                        springPage(story))
                     .isEmpty());
        QVERIFY(!_service
                     .editAsOtherDevice(QStringLiteral("stories"), QStringLiteral("create"),
                                        {{"title", "The Keeper's Daughter"},
                                         {"notebook", "5f0c2a1b3d4e5f6a7b8c9d10"},
                                         {"order", 1}})
                     .isEmpty());
        const QStringList followed{
            u"The Lighthouse Keeper"_qs, u"  Arrival"_qs,  u"  The First Winter"_qs,
            u"    The Gale"_qs,          u"  写作笔记"_qs, u"  Spring"_qs,
            u"The Keeper's Daughter"_qs,
        };
        const bool followedAll = machine.syncUntil([&] { return machine.rows() == followed; });
        QCOMPARE(machine.rows(), followed);
        QVERIFY(followedAll);
        QCOMPARE(view->model()->selectedKey(), kArrival);
        QCOMPARE(view->tree()->isExpanded(groupRow()), !wasOpen);
        QVERIFY(!view->isShowingPlaceholder());
        QCOMPARE(machine.writing()->bodyState(), u"editor");
        QTRY_COMPARE(machine.shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(machine.shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    // A writer builds a story from the tree's menus, deleting between the
    // additions: "story:x" adds the story x to the notebook, "page:x" the
    // page x to the demo story, "group:x" the group x to it, "G/x" the page x
    // under the row G, "-x" deletes the row x. Every parent lists its rows in
    // the order they were added: at once, when the tree is read again, on a
    // second machine of the account and after a restart.
    void itemsAddedFromTheTreeKeepTheirOrder_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("added"); // the rows after the demo story's
        QTest::newRow("stories after deletions")
            << "story:a story:b story:c story:d -a -b story:e story:f"
            << QStringList{u"c"_qs, u"d"_qs, u"e"_qs, u"f"_qs};
        QTest::newRow("a group's chapters after top-level deletions")
            << "page:a page:b group:G G/1 G/2 -a -b G/3 G/4"
            << QStringList{u"  G"_qs, u"    1"_qs, u"    2"_qs, u"    3"_qs, u"    4"_qs};
    }
    void itemsAddedFromTheTreeKeepTheirOrder()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, added);
        const QString story = QStringLiteral("5f0c2a1b3d4e5f6a7b8c9d20");
        const UxLocalizations l10n;
        Machine first;
        QVERIFY(first.open());
        QVERIFY(first.signInAndFirstSync());
        PageTreeView* view = first.tree();
        QVERIFY(view);
        auto& treeBloc = first.shell.app.get<PageTreeBloc>();
        auto& writingBloc = first.shell.app.get<WritingBloc>();
        const auto settled = [&] {
            return treeBloc.runningHandlers() == 0 && writingBloc.runningHandlers() == 0;
        };
        QTRY_VERIFY(settled());
        const QStringList demo = first.rows();

        // The name of each item added, by its id; the pages are untitled.
        QHash<QString, QString> idOf;
        QHash<QString, QString> collectionOf;
        const auto pick = [&](const QString& key, const QString& label) {
            QMenu* menu = view->openMenu(key);
            if (!menu)
                return false;
            const auto close = qScopeGuard([&] { menu->close(); });
            for (QAction* action : menu->actions())
                if (action->text().section(u'\t', 0, 0) == label) {
                    action->trigger();
                    return true;
                }
            return false;
        };
        // The dialog of the top layer: the ones answered before may linger.
        const auto topLayer = [&]() -> DialogLayer* {
            const QList<DialogLayer*> layers = first.shell.dialogs()->layers();
            return layers.isEmpty() ? nullptr : layers.last();
        };
        const auto fillDialog = [&](const QString& name, const QString& title) {
            QWidget* dialog = nullptr;
            if (!QTest::qWaitFor([&] {
                    DialogLayer* layer = topLayer();
                    return layer && (dialog = layer->findChild<QWidget*>(name));
                }))
                return false;
            QTest::keyClicks(dialog->findChild<QLineEdit*>(), title);
            auto* confirm = dialog->findChild<QAbstractButton*>(QStringLiteral("confirmButton"));
            if (!confirm)
                return false;
            QTest::mouseClick(confirm, Qt::LeftButton);
            return true;
        };
        // A row the demo account did not have and no step made yet.
        const auto isNew = [&](const QString& key) {
            return !key.isEmpty() && !key.startsWith(u"5f0c2a1b3d4e5f6a7b8c9") &&
                   !idOf.values().contains(key);
        };
        for (const QString& step : steps.split(u' ')) {
            const QString kind = step.section(u':', 0, 0);
            const QString name = step.section(u':', -1).section(u'/', -1);
            if (step.startsWith(u'-')) {
                const QString id = idOf.value(step.mid(1));
                QVERIFY2(pick(id, l10n.delete_()), qPrintable(step));
                ConfirmDialog* confirm = nullptr;
                QTRY_VERIFY(topLayer() && (confirm = topLayer()->findChild<ConfirmDialog*>()));
                QTest::mouseClick(confirm->findChild<QWidget*>(QStringLiteral("confirmButton")),
                                  Qt::LeftButton);
                QTRY_VERIFY(settled() && !view->treeController().find(id));
            } else if (kind == u"story") {
                const PageTreeNodes before = view->treeController().nodes;
                bool pressed = false;
                for (const DesktopContextMenuItem& item :
                     view->actions()->notebookMenu(view->notebookRow()->notebook()))
                    if (item.label == l10n.addItem(l10n.story())) {
                        item.onPressed();
                        pressed = true;
                    }
                QVERIFY(pressed);
                QVERIFY(fillDialog(QStringLiteral("storyDialog"), name));
                QTRY_VERIFY(settled() && view->treeController().nodes.size() == before.size() + 1);
                const QString key = view->treeController().nodes.last().key;
                QVERIFY(isNew(key));
                idOf.insert(name, key);
                collectionOf.insert(name, QStringLiteral("stories"));
            } else {
                const bool group = kind == u"group";
                const QString parent =
                    kind == u"page" || group ? story : idOf.value(step.section(u'/', 0, 0));
                const QString label = kind == u"page" ? l10n.addItem(l10n.page())
                                      : group         ? l10n.addItem(l10n.group())
                                                      : l10n.addItem(l10n.childPage());
                const QString before = view->model()->selectedKey();
                QVERIFY2(pick(parent, label), qPrintable(step));
                if (group)
                    QVERIFY(fillDialog(QStringLiteral("groupDialog"), name));
                QTRY_VERIFY2(settled() && view->model()->selectedKey() != before &&
                                 isNew(view->model()->selectedKey()),
                             qPrintable(step));
                idOf.insert(name, view->model()->selectedKey());
                collectionOf.insert(name, QStringLiteral("pages"));
            }
        }

        // The rows with the names of the items added in place of their labels.
        const auto named = [&](const Machine& machine) {
            QStringList rows;
            PageTreeView* tree = machine.tree();
            if (!tree)
                return rows;
            const std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent,
                                                                          int depth) {
                const QAbstractItemModel& model = *tree->model();
                for (int row = 0; row < model.rowCount(parent); ++row) {
                    const QModelIndex index = model.index(row, 0, parent);
                    const QString name = idOf.key(index.data(PageTreeModel::KeyRole).toString());
                    rows << QString(depth * 2, u' ') +
                                (name.isEmpty() ? index.data(Qt::DisplayRole).toString() : name);
                    walk(index, depth + 1);
                }
            };
            walk(QModelIndex(), 0);
            return rows;
        };
        // The demo story's pages end its rows: new pages and stories follow.
        const QStringList expected = demo + added;
        QCOMPARE(named(first), expected);

        // The tree read again from the store.
        view->actions()->refresh();
        QTRY_VERIFY(settled());
        QTRY_COMPARE(named(first), expected);

        // Pushed with the orders given here.
        const QStringList names = idOf.keys();
        const auto pushed = [&] {
            auto& db = first.shell.app.get<LocalDatabase>();
            for (const QString& name : names) {
                const QString id = idOf.value(name);
                const QString collection = collectionOf.value(name);
                std::optional<int> local;
                if (collection == u"pages") {
                    const auto page = db.pages().getById(id);
                    if (page && page->status == 0)
                        local = page->order;
                } else if (const auto stored = db.stories().getById(id)) {
                    local = stored->order;
                }
                if (local && servedOrder(_service, collection, id) != local)
                    return false;
            }
            return true;
        };
        QVERIFY(first.syncUntil(pushed));
        auto& firstSync = first.shell.app.get<SyncCubit>();
        QVERIFY(first.syncUntil([&] { return firstSync.state().status == SyncStatus::finished; }));
        QTRY_VERIFY(settled());
        first.close();

        Machine second;
        QVERIFY(second.open());
        QVERIFY(second.signInAndFirstSync());
        QTRY_COMPARE(named(second), expected);
        // Its cycle ends before it closes.
        auto& secondSync = second.shell.app.get<SyncCubit>();
        QVERIFY(
            second.syncUntil([&] { return secondSync.state().status == SyncStatus::finished; }));
        QTRY_COMPARE(second.shell.app.get<PageTreeBloc>().runningHandlers(), 0);
        QTRY_COMPARE(second.shell.app.get<WritingBloc>().runningHandlers(), 0);
        second.close();

        QVERIFY(first.restart());
        QTRY_VERIFY(first.tree());
        QTRY_COMPARE(named(first), expected);
        QTRY_COMPARE(first.shell.app.get<PageTreeBloc>().runningHandlers(), 0);
        QTRY_COMPARE(first.shell.app.get<WritingBloc>().runningHandlers(), 0);
    }

    // Two machines of one account: what is typed on one shows on the other,
    // in its open editor, after a cycle of the sync there. One program runs
    // at a time, each on its own folder.
    void aPageTypedOnOneMachineShowsOnTheOther()
    {
        const QString typed = QStringLiteral(" Typed on the first machine.");
        Machine other;
        QVERIFY(other.open());
        QVERIFY(other.signInAndFirstSync());
        QVERIFY(other.openPage(kArrival));
        const QString before = other.writing()->editor()->getContent();
        // Its cycle ends before it closes, so that the next start pulls only
        // at a tick.
        auto& otherSync = other.shell.app.get<SyncCubit>();
        QVERIFY(other.syncUntil([&] { return otherSync.state().status == SyncStatus::finished; }));
        other.close();

        Machine first;
        QVERIFY(first.open());
        QVERIFY(first.signInAndFirstSync());
        QVERIFY(first.openPage(kArrival));
        QTextEdit* body = first.writing()->editor()->editor();
        body->setFocus();
        QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(body, typed);
        QCOMPARE(first.writing()->editor()->getContent(), before + typed);
        QVERIFY(
            first.syncUntil([&] { return servedContent(_service, kArrival) == before + typed; }));
        QTRY_COMPARE(first.shell.app.get<WritingBloc>().runningHandlers(), 0);
        // Keys the store has not seen yet when the window goes: its end
        // stores them, in place of the text last synced.
        const QString unsaved = QStringLiteral(" Kept at the end.");
        QTest::keyClicks(body, unsaved);
        first.close();
        {
            auto db = LocalDatabase::open(first.shell.app.dataFolder());
            const std::optional<PageModel> stored = db->pages().getById(kArrival);
            QVERIFY(stored);
            QCOMPARE(stored->content, before + typed + unsaved);
        }

        QVERIFY(other.restart());
        QCOMPARE(other.shell.location(), Routes::writing);
        QTRY_VERIFY(other.writing());
        QVERIFY(other.openPage(kArrival));
        QCOMPARE(other.writing()->editor()->getContent(), before);
        QVERIFY(other.syncUntil(
            [&] { return other.writing()->editor()->getContent() == before + typed; }));
        QTRY_COMPARE(other.shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(other.shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    void twoMachinesTypeInOnePage_data()
    {
        QTest::addColumn<bool>("otherLast");
        QTest::newRow("the other machine's push lands last") << true;
        QTest::newRow("this machine's push lands last") << false;
    }

    // The open page typed on this machine, in the window, and on another
    // one whose data layer runs beside it: each pulls before the other's
    // push, and the push that lands last wins on the account. The machine
    // whose sent words go from its screen says so, once, and names where
    // they are; the other says nothing. Every word is in the page or in the
    // versions of the machine that typed it.
    void twoMachinesTypeInOnePage()
    {
        QFETCH(bool, otherLast);
        const QString typed = QStringLiteral(" alpha bravo");
        const QString otherTyped = QStringLiteral(" charlie delta");
        Machine here;
        QVERIFY(here.open());
        QVERIFY(here.signInAndFirstSync());
        QVERIFY(here.openPage(kArrival));
        const QString before = here.writing()->editor()->getContent();
        auto& sync = here.shell.app.get<SyncCubit>();
        QVERIFY(here.syncUntil([&] { return sync.state().status == SyncStatus::finished; }));
        QSignalSpy toasts(here.shell.dialogs(), &DialogHost::toastShown);

        QTemporaryDir folder;
        LiveSyncStack other(folder.filePath(QStringLiteral("other")), _service.appSettings());
        QVERIFY(startOtherMachine(other));
        QVERIFY(other.edit(kArrival, before + otherTyped));

        // The machine whose push lands last pulls first and waits before it
        // pushes.
        testsupport::Gate network;
        network.closed = true;
        const auto held = [&network](int ms) -> QCoro::Task<void> {
            if (ms == ScheduleSyncUseCase::kStepWaitMs)
                co_await network.pass();
        };
        const auto noWait = [](int) -> QCoro::Task<void> { co_return; };
        auto& schedule = here.shell.app.get<ScheduleSyncUseCase>();
        QTextEdit* body = here.writing()->editor()->editor();
        const auto typeHere = [&] {
            body->setFocus();
            QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(body, typed);
        };
        if (otherLast) {
            other.schedule.setWait(held);
            const int readyToPush = other.seen(SyncStatus::readyToPush);
            other.scheduler.tick(2);
            QVERIFY(other.waitForStatus(SyncStatus::readyToPush, readyToPush));
            QVERIFY(QTest::qWaitFor([&] { return network.waiting() == 1; }, 20000));
            typeHere();
            QVERIFY(here.syncUntil(
                [&] { return servedContent(_service, kArrival) == before + typed; }));
            const int finished = other.seen(SyncStatus::finished);
            network.open();
            other.schedule.setWait(noWait);
            QVERIFY(other.waitForStatus(SyncStatus::finished, finished));
            QCOMPARE(servedContent(_service, kArrival), before + otherTyped);
        } else {
            typeHere();
            schedule.setWait(held);
            QVERIFY(here.syncUntil([&] { return network.waiting() == 1; }));
            QVERIFY(other.cycle());
            QCOMPARE(servedContent(_service, kArrival), before + otherTyped);
            network.open();
            schedule.setWait(noWait);
            QVERIFY(here.syncUntil(
                [&] { return servedContent(_service, kArrival) == before + typed; }));
        }
        const QString winner = before + (otherLast ? otherTyped : typed);
        QVERIFY(here.syncUntil([&] {
            return here.writing()->editor()->getContent() == winner &&
                   sync.state().status == SyncStatus::finished;
        }));
        QVERIFY(other.cycle());
        QCOMPARE(other.page(kArrival)->content, winner);

        QTRY_COMPARE(here.shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(shown(toasts, UxLocalizations().shownTextReplacedElsewhere()),
                     otherLast ? 1 : 0);
        if (otherLast)
            QVERIFY(here.versionTexts(kArrival).contains(before + typed));
        else
            QVERIFY(other.versionTexts(kArrival).contains(before + otherTyped));
        QTRY_COMPARE(here.shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(here.shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    void twoMachinesTypeInOnePageThroughFaults_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 10; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    // Both machines type into the open page at once, word after word, each
    // syncing on its own schedule while the service delays, repeats, holds
    // back and cuts its replies. This machine's keys come as the window
    // system hands them over, in between whatever the sync does with the
    // page. The words share their letters, as words do ("a0041", "b0021").
    // In the end every word either machine typed is in the page once, or
    // in a version of that machine, which tells of it; or it was cut where
    // a pull took the place of its start, which is in a version, and its
    // end in the page. No word is there twice: the account's text takes the
    // place of text not sent yet, never of a key, and no key goes in twice.
    void twoMachinesTypeInOnePageThroughFaults()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        Machine here;
        QVERIFY(here.open());
        QVERIFY(here.signInAndFirstSync());
        QVERIFY(here.openPage(kArrival));
        auto& sync = here.shell.app.get<SyncCubit>();
        QVERIFY(here.syncUntil([&] { return sync.state().status == SyncStatus::finished; }));
        QTemporaryDir folder;
        LiveSyncStack other(folder.filePath(QStringLiteral("other")), _service.appSettings());
        QVERIFY(startOtherMachine(other));
        // This machine's engine waits no time, but each of its waits lets the
        // event loop turn (the keys come in there). The other machine's takes
        // none: a wait of it still running when it goes would resume into
        // nothing.
        const auto turn = [](int) -> QCoro::Task<void> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        };
        here.shell.app.get<ScheduleSyncUseCase>().setWait(turn);
        TarneditorBody* body = here.writing()->editor()->editor();
        body->setFocus();
        QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
        const auto editorText = [&] { return here.writing()->editor()->getContent(); };

        // Numbered words, a space after each: "a0001 " here, "b0001 " there.
        QStringList wordsHere;
        QStringList wordsThere;
        QString pendingHere;
        const auto nextKeyHere = [&] {
            if (pendingHere.isEmpty()) {
                wordsHere << QStringLiteral("a%1").arg(wordsHere.size() + 1, 4, 10,
                                                       QLatin1Char('0'));
                pendingHere = wordsHere.last() + u' ';
            }
            const QChar key = pendingHere.front();
            pendingHere.remove(0, 1);
            return key;
        };
        const auto pressHere = [&](QChar key) {
            // Handed over to the window as the window system would.
            int code = 0;
            if (key == u' ')
                code = Qt::Key_Space;
            else if (key.isDigit())
                code = Qt::Key_0 + key.digitValue();
            else
                code = Qt::Key_A + (key.unicode() - u'a');
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(
                    here.shell.window()->windowHandle(),
                    new QKeyEvent(type, code, Qt::NoModifier, QString(key)));
        };
        const auto writeThere = [&] {
            wordsThere << QStringLiteral("b%1").arg(wordsThere.size() + 1, 4, 10, QLatin1Char('0'));
            const std::optional<Page> page = other.page(kArrival);
            return page && other.edit(kArrival, page->content + wordsThere.last() + u' ');
        };
        const QStringList faults{QStringLiteral("delay"), QStringLiteral("duplicate"),
                                 QStringLiteral("reorder"), QStringLiteral("cut")};
        const auto isBusy = [](SyncStatus status) {
            return status == SyncStatus::pulling || status == SyncStatus::readyToPush ||
                   status == SyncStatus::pushing;
        };
        // Something of the sync moved on, on either machine.
        QObject listening;
        int hereSteps = 0;
        sync.listen(&listening, [&](const SyncState&, const SyncState&) { ++hereSteps; });
        const auto progressed = [&](int hereAt, qsizetype thereAt) {
            return hereSteps != hereAt || other.scheduleEvents.size() != thereAt;
        };
        for (int step = 0; step < 240; ++step) {
            const quint32 choice = random.bounded(12);
            switch (choice) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 8:
            case 9:
                for (int keys = 1 + int(random.bounded(3)); keys > 0; --keys)
                    pressHere(nextKeyHere());
                break;
            case 4:
                QVERIFY(writeThere());
                break;
            case 5:
            case 6:
            case 10:
            case 11: {
                const int hereAt = hereSteps;
                const qsizetype thereAt = other.scheduleEvents.size();
                const std::optional<SyncLog> log = other.currentLog();
                const bool waiting =
                    choice % 2 == 1 ? isBusy(sync.state().status) : !log || isBusy(log->status);
                if (choice % 2 == 1)
                    here.scheduler->tick();
                else
                    other.scheduler.tick();
                // The keys and the replies meet in the event loop.
                if (!waiting)
                    (void)QTest::qWaitFor([&] { return progressed(hereAt, thereAt); }, 200);
                break;
            }
            case 7: {
                if (random.bounded(2) == 0)
                    break;
                const QString fault = faults.at(int(random.bounded(qsizetype(faults.size()))));
                QJsonObject options{{QStringLiteral("event"), random.bounded(2) == 0
                                                                  ? QStringLiteral("pulled")
                                                                  : QStringLiteral("pushed")}};
                if (fault == u"delay")
                    options.insert(QStringLiteral("ms"), 20 + int(random.bounded(200)));
                QVERIFY(_service.switchSyncReply(fault, options));
                break;
            }
            default:
                break;
            }
            QCoreApplication::processEvents();
        }
        // The last word is typed to its end, so that each word is whole.
        while (!pendingHere.isEmpty())
            pressHere(nextKeyHere());
        QVERIFY(_service.clearSyncSwitches());
        QCoreApplication::sendPostedEvents();

        // Both come to rest on the account's text: this machine's last push,
        // then the other machine's pull of it. When the other machine's own
        // push, whose reply was lost, comes back as the acknowledgement of
        // it, the words typed there since go to the account after this
        // machine's last push, and this machine pulls them in one more round.
        auto& pendingSave = here.shell.app.get<WritingBloc>().pendingSave();
        // A reply that never came (a cut) is given up after some ticks.
        int polls = 0;
        const auto tickUnlessWaiting = [&](FakeScheduler& scheduler, SyncStatus status) {
            if (!isBusy(status) || ++polls % 20 == 0)
                scheduler.tick();
        };
        QString served;
        for (int round = 0; round == 0 || servedContent(_service, kArrival) != served; ++round) {
            QVERIFY2(round < 3, "the two machines do not come to rest on one text");
            QVERIFY(QTest::qWaitFor(
                [&] {
                    const SyncStatus status = sync.state().status;
                    if (status == SyncStatus::finished && pendingSave.holdsEverything() &&
                        servedContent(_service, kArrival) == editorText())
                        return true;
                    tickUnlessWaiting(*here.scheduler, status);
                    return false;
                },
                60000));
            served = servedContent(_service, kArrival);
            QVERIFY(QTest::qWaitFor(
                [&] {
                    const std::optional<SyncLog> log = other.currentLog();
                    const SyncStatus status = log ? log->status : SyncStatus::error;
                    if (status == SyncStatus::finished &&
                        other.page(kArrival)->content == servedContent(_service, kArrival))
                        return true;
                    tickUnlessWaiting(other.scheduler, status);
                    return false;
                },
                60000));
        }
        QCOMPARE(editorText(), served);
        QCOMPARE(other.page(kArrival)->content, served);

        const QString page = editorText();
        // A word's ends, where a pull cut it: its start ends a word of a
        // version (the unsent text the pull replaced), its end ends a word of
        // the page or of a later version.
        const auto cutAtAPull = [&](const QString& word, const QStringList& versions) {
            for (qsizetype at = 1; at < word.size(); ++at) {
                const QString start = word.left(at);
                const QString end = word.mid(at);
                const bool started =
                    std::any_of(versions.cbegin(), versions.cend(), [&](const QString& v) {
                        return QRegularExpression(QRegularExpression::escape(start) +
                                                  QStringLiteral("(\\s|$)"))
                            .match(v)
                            .hasMatch();
                    });
                const QRegularExpression ended(QRegularExpression::escape(end) +
                                               QStringLiteral("(\\s|$)"));
                if (started &&
                    (ended.match(page).hasMatch() ||
                     std::any_of(versions.cbegin(), versions.cend(),
                                 [&](const QString& v) { return ended.match(v).hasMatch(); })))
                    return true;
            }
            return false;
        };
        // Words in no text, words twice in the page, and whether the words
        // that went from the page went to an untold version.
        const auto check = [&](const QStringList& words, const QStringList& versions,
                               const QList<PageVersionModel>& kept) {
            QStringList lost;
            QStringList twice;
            bool replaced = false;
            for (const QString& word : words) {
                // Twice as a word of its own: a cut word's ends may hold it.
                qsizetype times = 0;
                for (auto match = QRegularExpression(QStringLiteral("(?<!\\S)") +
                                                     QRegularExpression::escape(word) +
                                                     QStringLiteral("(?!\\S)"))
                                      .globalMatch(page);
                     match.hasNext(); match.next())
                    ++times;
                if (times > 1)
                    twice << word;
                // There, though a key typed at its place may stick to it.
                if (page.contains(word))
                    continue;
                replaced = true;
                if (std::none_of(versions.cbegin(), versions.cend(),
                                 [&](const QString& v) { return v.contains(word); }) &&
                    !cutAtAPull(word, versions))
                    lost << word;
            }
            const bool told =
                std::any_of(kept.cbegin(), kept.cend(),
                            [](const PageVersionModel& v) { return v.untoldReplacement; });
            return QStringList{lost.join(u' '), twice.join(u' '),
                               replaced && !told ? QStringLiteral("untold") : QString()};
        };
        const QStringList none{QString(), QString(), QString()};
        QCOMPARE(check(wordsHere, here.versionTexts(kArrival),
                       here.shell.app.get<LocalDatabase>().pageVersions().ofPage(kArrival)),
                 none);
        QCOMPARE(check(wordsThere, other.versionTexts(kArrival),
                       other.database->pageVersions().ofPage(kArrival)),
                 none);
        QTRY_COMPARE(here.shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(here.shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    void aPushWhoseReplyIsLost_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("changedElsewhere");
        QTest::newRow("reply dropped, then typed here") << "drop" << false;
        QTest::newRow("connection cut for the reply, then typed here") << "cut" << false;
        QTest::newRow("reply dropped, then changed on the other machine") << "drop" << true;
        QTest::newRow("connection cut for the reply, then changed on the other machine")
            << "cut" << true;
    }

    // This machine's push reaches the account, but its reply never comes: the
    // service drops it, or closes the connection instead. The writer types on,
    // and the busy log is freed after its ticks; the next pull brings the
    // account's page. When that is this machine's own push, not a word goes,
    // nothing is told, and both machines end with every word typed here. When
    // the other machine changed the page after that push, its text wins, and
    // this machine's is in History and told.
    void aPushWhoseReplyIsLost()
    {
        QFETCH(QString, fault);
        QFETCH(bool, changedElsewhere);
        const QString typed = QStringLiteral(" alpha");
        const QString typedLater = QStringLiteral(" bravo");
        const QString otherTyped = QStringLiteral(" charlie");
        Machine here;
        QVERIFY(here.startWithPageOpen(kArrival));
        const QString before = here.writing()->editor()->getContent();
        auto& sync = here.shell.app.get<SyncCubit>();
        QSignalSpy toasts(here.shell.dialogs(), &DialogHost::toastShown);
        QTemporaryDir folder;
        LiveSyncStack other(folder.filePath(QStringLiteral("other")), _service.appSettings());
        QVERIFY(startOtherMachine(other));

        const auto pushedReplies = [&] {
            return _service.requests(QStringLiteral("sync"), QStringLiteral("pushed")).size();
        };
        const qsizetype repliesBefore = pushedReplies();
        QVERIFY(_service.switchSyncReply(
            fault, QJsonObject{{QStringLiteral("event"), QStringLiteral("pushed")}}));
        QVERIFY(here.typeAtEnd(typed));
        QVERIFY(here.syncUntil([&] {
            return servedContent(_service, kArrival) == before + typed &&
                   pushedReplies() > repliesBefore;
        }));
        const QJsonObject lost =
            _service.requests(QStringLiteral("sync"), QStringLiteral("pushed")).last().toObject();
        QCOMPARE(lost.value(QStringLiteral("injected")).toString(), fault);
        if (changedElsewhere) {
            QVERIFY(other.cycle());
            QCOMPARE(other.page(kArrival)->content, before + typed);
            QVERIFY(other.edit(kArrival, before + typed + otherTyped));
            QVERIFY(other.cycle());
            QCOMPARE(servedContent(_service, kArrival), before + typed + otherTyped);
        }
        QVERIFY(here.typeAtEnd(typedLater));

        // The busy ticks free the log, and the next tick pulls.
        const auto pulls = [&] {
            return _service.requests(QStringLiteral("sync"), QStringLiteral("pull")).size();
        };
        const qsizetype pulled = pulls();
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (pulls() > pulled)
                    return true;
                here.scheduler->tick();
                return false;
            },
            20000));
        const QString winner = before + typed + (changedElsewhere ? otherTyped : typedLater);
        QVERIFY(here.syncUntil([&] {
            return sync.state().status == SyncStatus::finished &&
                   servedContent(_service, kArrival) == winner;
        }));
        QCOMPARE(here.writing()->editor()->getContent(), winner);
        QCOMPARE(here.stored(kArrival).content, winner);
        QVERIFY(other.cycle());
        QCOMPARE(other.page(kArrival)->content, winner);

        QTRY_COMPARE(here.shell.app.get<WritingBloc>().runningHandlers(), 0);
        auto& repository = here.shell.app.get<PageReposity>();
        const QList<ReplacedPage> untold =
            *testsupport::waitFor(repository.getUntoldReplacements(_service.demoUserId())).data;
        if (changedElsewhere) {
            QVERIFY(here.versionTexts(kArrival).contains(before + typed + typedLater));
            // The notice that stays names the page; no toast besides.
            QTRY_VERIFY(here.replacedNotice());
            QCOMPARE(untold.size(), 1);
            QCOMPARE(untold.first().pageId, kArrival);
            QCOMPARE(shown(toasts, UxLocalizations().shownTextReplacedElsewhere()), 0);
        } else {
            QCOMPARE(shown(toasts, UxLocalizations().shownTextReplacedElsewhere()), 0);
            QVERIFY(!here.replacedNotice());
            QVERIFY(untold.isEmpty());
        }
        QTRY_COMPARE(here.shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    void theOpenPageDeletedOnTheOtherMachine_data()
    {
        QTest::addColumn<bool>("story");
        QTest::addColumn<bool>("sentFirst");
        QTest::newRow("the page, deleted after this machine's words reached the account")
            << false << true;
        QTest::newRow("the page, deleted before this machine's words reached the account")
            << false << false;
        QTest::newRow("its story, deleted after this machine's words reached the account")
            << true << true;
        QTest::newRow("its story, deleted before this machine's words reached the account")
            << true << false;
    }

    // The open page, or its story, deleted on another machine either side of
    // this machine's push (a story's deletion takes its pages for good
    // there): the editor here closes, the writer is told, and the page waits
    // in this machine's recycle bin, with its story, holding every word typed
    // into it. Sent text is never said to be unsent.
    void theOpenPageDeletedOnTheOtherMachine()
    {
        QFETCH(bool, story);
        QFETCH(bool, sentFirst);
        const QString typed = QStringLiteral(" alpha");
        // Typed after the other machine's deletion, before this one hears of
        // it. Left out for a story: it would be unsent text, told as such.
        const QString typedLater = story ? QString() : QStringLiteral(" bravo");
        Machine here;
        QVERIFY(here.open());
        QVERIFY(here.signInAndFirstSync());
        QVERIFY(here.openPage(kArrival));
        const QString before = here.writing()->editor()->getContent();
        auto& sync = here.shell.app.get<SyncCubit>();
        QVERIFY(here.syncUntil([&] { return sync.state().status == SyncStatus::finished; }));
        QSignalSpy toasts(here.shell.dialogs(), &DialogHost::toastShown);

        QTemporaryDir folder;
        LiveSyncStack other(folder.filePath(QStringLiteral("other")), _service.appSettings());
        QVERIFY(startOtherMachine(other));
        const std::optional<Page> page = other.page(kArrival);
        QVERIFY(page && page->story);
        const QString storyId = page->story->id;

        QTextEdit* body = here.writing()->editor()->editor();
        body->setFocus();
        QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(body, typed);
        if (sentFirst) {
            QVERIFY(here.syncUntil(
                [&] { return servedContent(_service, kArrival) == before + typed; }));
            QVERIFY(other.cycle());
        }
        if (story)
            QVERIFY(testsupport::waitFor(other.stories.delete_(storyId, false)).success);
        else
            QVERIFY(testsupport::waitFor(other.pages.delete_(kArrival, true)).success);
        QVERIFY(other.cycle());
        QTest::keyClicks(body, typedLater);
        QVERIFY(here.syncUntil([&] { return here.writing()->bodyState() == u"empty"; }));

        QTRY_COMPARE(here.shell.app.get<WritingBloc>().runningHandlers(), 0);
        auto& db = here.shell.app.get<LocalDatabase>();
        const std::optional<PageModel> binned = db.pages().getById(kArrival);
        QVERIFY(binned);
        QCOMPARE(binned->status, -1);
        QCOMPARE(binned->content, before + typed + typedLater);
        if (story) {
            const std::optional<StoryModel> kept = db.stories().getById(storyId);
            QVERIFY(kept);
            QCOMPARE(kept->status, -1);
        }
        QTRY_COMPARE(shown(toasts, UxLocalizations().openPageDeletedElsewhere()), 1);
        if (sentFirst)
            QCOMPARE(shown(toasts, UxLocalizations().unsentPagesKeptInRecycleBin()), 0);
        QTRY_COMPARE(here.shell.app.get<PageTreeBloc>().runningHandlers(), 0);
        QVERIFY(testsupport::waitFor(here.shell.app.get<PageReposity>().restore(kArrival)).success);
        QCOMPARE(db.pages().getById(kArrival)->status, 0);
        QCOMPARE(db.stories().getById(storyId)->status, 0);
    }

    void theKeysStayInTheTreeThroughSyncCycles_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("the open page's text") << "text";
        QTest::newRow("the open page's title and text") << "title";
        QTest::newRow("a page added beside the open one") << "page";
    }

    // The writer walks the tree with the arrows while the sync brings what
    // another machine changed: the keys stay in the tree all through the
    // cycles, so the Space and Return that follow never reach the page.
    void theKeysStayInTheTreeThroughSyncCycles()
    {
        QFETCH(QString, change);
        const QString story = QStringLiteral("5f0c2a1b3d4e5f6a7b8c9d20");
        Machine machine;
        QVERIFY(machine.startWithPageOpen(kArrival));
        auto& sync = machine.shell.app.get<SyncCubit>();
        QTRY_COMPARE(machine.shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(machine.shell.app.get<PageTreeBloc>().runningHandlers(), 0);
        const auto text = [&] { return machine.writing()->editor()->getContent(); };
        const QString before = text();
        QTreeView* tree = machine.tree()->tree();
        tree->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tree));

        const QString theirs = u"Written elsewhere. "_qs + before;
        QJsonObject edit{{"_id", kArrival}, {"content", theirs}};
        if (change == u"title")
            edit.insert(QStringLiteral("title"), QStringLiteral("Arrival, again"));
        if (change == u"page")
            QVERIFY(!_service
                         .editAsOtherDevice(QStringLiteral("pages"), QStringLiteral("create"),
                                            springPage(story))
                         .isEmpty());
        else
            QVERIFY(
                !_service.editAsOtherDevice(QStringLiteral("pages"), QStringLiteral("update"), edit)
                     .isEmpty());
        QWindow* window = machine.shell.window()->windowHandle();
        QStringList left; // where the keys went when they left the tree
        int presses = 0;
        const auto arrived = [&] {
            return change == u"page" ? machine.rows().contains(u"  Spring"_qs) : text() == theirs;
        };
        // Up and down in turns, so that the current row keeps moving.
        const bool synced = machine.syncUntil([&] {
            QTest::keyClick(window, presses++ % 2 ? Qt::Key_Down : Qt::Key_Up);
            if (QWidget* now = QApplication::focusWidget(); now != tree)
                left << (now ? now->objectName() : QStringLiteral("none"));
            return arrived() && sync.state().status == SyncStatus::finished &&
                   machine.shell.app.get<WritingBloc>().runningHandlers() == 0 &&
                   machine.shell.app.get<PageTreeBloc>().runningHandlers() == 0;
        });
        QVERIFY(synced);
        QCOMPARE(left, QStringList{});
        const QString shown = text();
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tree));
        QCOMPARE(text(), shown);
        QTRY_COMPARE(machine.shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(machine.shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    // The other machine writes at the start of the open page while this one
    // types at its end or after a word in its middle: once its text comes
    // in, the caret stands after the same word, so the next keys follow the
    // ones typed before them. The race both ways: this machine's keys reached
    // the account before the other machine wrote (its text holds them), or
    // they were still unsent when its text came (they are kept as a version).
    void keysAfterAPullFollowTheWordsTypedBefore_data()
    {
        QTest::addColumn<bool>("middle");
        QTest::addColumn<bool>("sentFirst");
        QTest::newRow("at the end, sent first") << false << true;
        QTest::newRow("at the end, unsent when the pull came") << false << false;
        QTest::newRow("in the middle, sent first") << true << true;
        QTest::newRow("in the middle, unsent when the pull came") << true << false;
    }
    void keysAfterAPullFollowTheWordsTypedBefore()
    {
        QFETCH(bool, middle);
        QFETCH(bool, sentFirst);
        Machine machine;
        QVERIFY(machine.startWithPageOpen(kArrival));
        const auto text = [&] { return machine.writing()->editor()->getContent(); };
        const QString before = text();
        // After the first word, or at the end of the page.
        const int at = middle ? int(before.indexOf(u' ')) : int(before.size());
        QVERIFY(at > 0);
        TarneditorBody* body = machine.writing()->editor()->editor();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(body));
        QTextCursor caret = body->textCursor();
        caret.setPosition(at);
        body->setTextCursor(caret);
        const auto type = [&](const char* keys) {
            for (const char* key = keys; *key; ++key)
                QTest::keyClick(machine.shell.window()->windowHandle(), *key);
        };
        type(" bmark");
        const QString mine = QString(before).insert(at, u" bmark"_qs);
        QCOMPARE(text(), mine);
        if (sentFirst)
            QVERIFY(machine.syncUntil([&] { return servedContent(_service, kArrival) == mine; }));

        const QString theirs = u"AHEAD "_qs + (sentFirst ? mine : before);
        QVERIFY(!_service
                     .editAsOtherDevice(QStringLiteral("pages"), QStringLiteral("update"),
                                        {{"_id", kArrival}, {"content", theirs}})
                     .isEmpty());
        QVERIFY(machine.syncUntil([&] { return text() == theirs; }));
        QCOMPARE(QApplication::focusWidget(),
                 static_cast<QWidget*>(machine.writing()->editor()->editor()));
        type(" btail");
        const QString typed = sentFirst ? u" bmark btail"_qs : u" btail"_qs;
        const QString expected = u"AHEAD "_qs + QString(before).insert(at, typed);
        QCOMPARE(text(), expected);
        QVERIFY(machine.syncUntil([&] { return servedContent(_service, kArrival) == expected; }));
        if (!sentFirst) {
            auto listing = machine.shell.app.get<WritingBloc>().getPageVersionList(kArrival);
            const auto versions = testsupport::waitFor(std::move(listing));
            QVERIFY(versions.data);
            QVERIFY(std::any_of(versions.data->cbegin(), versions.data->cend(),
                                [&](const PageVersion& v) { return v.content == mine; }));
        }
        QTRY_COMPARE(machine.shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(machine.shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    void pagesReplacedWhileOfflineAreTold_data()
    {
        QTest::addColumn<bool>("hereLast");
        QTest::newRow("this machine comes back last") << true;
        QTest::newRow("this machine comes back first") << false;
    }

    // Both machines offline write in the same three pages, and this one
    // renames one of them; then they come back, one after the other. On the
    // machine that comes back last, the first pull replaces its unsent texts
    // and title with the account's: one notice names every such page, the
    // writer's own title beside the renamed one, and says where the writer's
    // text is, until the writer has read it; a restore of the version brings
    // back the text and the title. The machine whose texts reached the
    // account first is told nothing.
    void pagesReplacedWhileOfflineAreTold()
    {
        QFETCH(bool, hereLast);
        const QString offlineTitle = QStringLiteral("The Offline Storm");
        Machine here;
        QVERIFY(here.open());
        QVERIFY(here.signInAndFirstSync());
        auto& sync = here.shell.app.get<SyncCubit>();
        QVERIFY(here.syncUntil([&] { return sync.state().status == SyncStatus::finished; }));
        QSignalSpy toasts(here.shell.dialogs(), &DialogHost::toastShown);
        QTemporaryDir folder;
        LiveSyncStack other(folder.filePath(QStringLiteral("other")), _service.appSettings());
        QVERIFY(startOtherMachine(other));

        // Neither syncs while both write.
        const QStringList pages{kArrival, kStorm, kMorning};
        QHash<QString, QString> before;
        for (const QString& id : pages) {
            QVERIFY(here.openPage(id));
            before[id] = here.writing()->editor()->getContent();
            QVERIFY(here.typeAtEnd(QStringLiteral(" mine")));
            if (id == kStorm)
                QVERIFY(here.retitle(offlineTitle));
            QVERIFY(other.edit(id, before[id] + QStringLiteral(" theirs")));
        }
        QVERIFY(here.openPage(kArrival));

        const auto pulls = [&] {
            return _service.requests(QStringLiteral("sync"), QStringLiteral("pull")).size();
        };
        const auto servedAll = [&](const QString& typed) {
            return std::all_of(pages.cbegin(), pages.cend(), [&](const QString& id) {
                return servedContent(_service, id) == before[id] + typed;
            });
        };
        const QString winner = hereLast ? QStringLiteral(" theirs") : QStringLiteral(" mine");
        if (hereLast) {
            QVERIFY(other.cycle());
            QVERIFY(servedAll(winner));
        } else {
            QVERIFY(here.syncUntil(
                [&] { return servedAll(winner) && sync.state().status == SyncStatus::finished; }));
            QVERIFY(other.cycle());
        }
        // This machine pulls at least once more after the other's push.
        const qsizetype pulled = pulls();
        QVERIFY(here.syncUntil([&] {
            return pulls() > pulled && sync.state().status == SyncStatus::finished &&
                   std::all_of(pages.cbegin(), pages.cend(), [&](const QString& id) {
                       return here.stored(id).content == before[id] + winner;
                   });
        }));
        QVERIFY(other.cycle());
        QTRY_COMPARE(here.shell.app.get<WritingBloc>().runningHandlers(), 0);
        auto& replaced = here.shell.app.get<ReplacedPagesCubit>();
        const auto untoldOn = [](PageReposity& repository, const QString& userId) {
            QSet<QString> ids;
            const QList<ReplacedPage> untold =
                *testsupport::waitFor(repository.getUntoldReplacements(userId)).data;
            for (const ReplacedPage& page : untold)
                ids.insert(page.pageId);
            return ids;
        };
        const QSet<QString> all(pages.cbegin(), pages.cend());
        if (!hereLast) {
            QVERIFY(!here.replacedNotice());
            QVERIFY(replaced.state().pages.isEmpty());
            QCOMPARE(untoldOn(here.shell.app.get<PageReposity>(), _service.demoUserId()),
                     QSet<QString>());
            // The other machine keeps what it had not sent, to be told.
            QCOMPARE(untoldOn(other.pages, other.userId), all);
            for (const QString& id : pages)
                QVERIFY(other.versionTexts(id).contains(before[id] + u" theirs"_qs));
            return;
        }

        // One notice, naming the three pages by the titles they have now.
        QTRY_VERIFY(here.replacedNotice());
        QCOMPARE(here.shell.window()->findChildren<ReplacedPagesNotice*>().size(), 1);
        ReplacedPagesNotice* notice = here.replacedNotice();
        QCOMPARE(replaced.state().pages.size(), 3);
        QCOMPARE(untoldOn(here.shell.app.get<PageReposity>(), _service.demoUserId()), all);
        for (const ReplacedPage& page : replaced.state().pages)
            QCOMPARE(page.keptTitle, page.pageId == kStorm ? offlineTitle : QString());
        const QString text = notice->message()->text();
        QCOMPARE(text, replacedPagesMessage(replaced.state().pages));
        for (const char* title : {"Arrival", "The Storm", "Morning"})
            QVERIFY2(text.contains(QString::fromUtf8(title)), qPrintable(text));
        QVERIFY(text.contains(offlineTitle));
        QVERIFY(text.contains(u'3'));
        QCOMPARE(notice->message()->accessibleName(), text);
        // The open page among them gets no toast besides, which would go again.
        QCOMPARE(shown(toasts, UxLocalizations().shownTextReplacedElsewhere()), 0);
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(notice->readButton());
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), UxLocalizations().gotIt());
        // It stays while the writer goes on writing, and the keys stay in the page.
        QVERIFY(here.typeAtEnd(QStringLiteral(" on")));
        QVERIFY(here.replacedNotice());

        // The version of the renamed page brings back its text and title.
        QVERIFY(here.openPage(kStorm));
        QCOMPARE(here.writing()->titleField()->text(), QStringLiteral("The Storm"));
        QVERIFY(here.restoreVersion(
            [&](const PageVersion& v) { return v.content == before[kStorm] + u" mine"_qs; }));
        QTRY_COMPARE(here.writing()->editor()->getContent(), before[kStorm] + u" mine"_qs);
        QCOMPARE(here.writing()->titleField()->text(), offlineTitle);
        QTRY_COMPARE(here.stored(kStorm).title, offlineTitle);
        QCOMPARE(here.stored(kStorm).content, before[kStorm] + u" mine"_qs);

        // Read: it goes, and so it stays.
        click(notice->readButton());
        QTRY_VERIFY(!here.replacedNotice());
        QTRY_VERIFY(replaced.state().pages.isEmpty());
        QCOMPARE(untoldOn(here.shell.app.get<PageReposity>(), _service.demoUserId()),
                 QSet<QString>());
        // The other machine's texts were sent: the restore takes one of them
        // there unsaid.
        QVERIFY(here.syncUntil([&] {
            return servedContent(_service, kStorm) == before[kStorm] + u" mine"_qs &&
                   sync.state().status == SyncStatus::finished;
        }));
        QVERIFY(other.cycle());
        QCOMPARE(other.page(kStorm)->title, offlineTitle);
        QCOMPARE(untoldOn(other.pages, other.userId), QSet<QString>());
        QTRY_COMPARE(here.shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(here.shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    // What this machine wrote offline before it was closed goes at the pull
    // of its next start; the notice of it stays over another restart until
    // the writer has read it, and only then.
    void pagesReplacedAtTheNextStartAreTold()
    {
        Machine here;
        QVERIFY(here.open());
        QVERIFY(here.signInAndFirstSync());
        auto& sync = here.shell.app.get<SyncCubit>();
        QVERIFY(here.syncUntil([&] { return sync.state().status == SyncStatus::finished; }));
        QTemporaryDir folder;
        LiveSyncStack other(folder.filePath(QStringLiteral("other")), _service.appSettings());
        QVERIFY(startOtherMachine(other));
        QVERIFY(here.openPage(kArrival));
        const QString before = here.writing()->editor()->getContent();
        QVERIFY(here.typeAtEnd(QStringLiteral(" here")));
        here.close();
        QVERIFY(other.edit(kArrival, before + QStringLiteral(" there")));
        QVERIFY(other.cycle());

        QVERIFY(here.restart());
        QTRY_VERIFY(here.writing());
        auto& started = here.shell.app.get<SyncCubit>();
        QVERIFY(here.syncUntil([&] {
            return here.replacedNotice() && started.state().status == SyncStatus::finished;
        }));
        const QString told = here.replacedNotice()->message()->text();
        QVERIFY(told.contains(u"Arrival"_qs));
        QVERIFY(here.versionTexts(kArrival).contains(before + u" here"_qs));

        // Closed unread: told again at once, before any pull.
        QTRY_COMPARE(here.shell.app.get<WritingBloc>().runningHandlers(), 0);
        QVERIFY(here.restart());
        QTRY_VERIFY(here.replacedNotice());
        QCOMPARE(here.replacedNotice()->message()->text(), told);
        click(here.replacedNotice()->readButton());
        QTRY_VERIFY(!here.replacedNotice());

        // Read: the next start says nothing.
        QTRY_COMPARE(here.shell.app.get<WritingBloc>().runningHandlers(), 0);
        QVERIFY(here.restart());
        QTRY_VERIFY(here.writing());
        QTRY_COMPARE(here.writing()->bodyState(), QStringLiteral("editor"));
        auto& restarted = here.shell.app.get<SyncCubit>();
        QVERIFY(here.syncUntil([&] { return restarted.state().status == SyncStatus::finished; }));
        QVERIFY(!here.replacedNotice());
        QTRY_COMPARE(here.shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(here.shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    // "Sync To Local" on the open page whose words typed here were not sent
    // yet: the account's copy takes its place, the words are in the page's
    // History, and the notice over the page says so until it is read.
    void syncToLocalKeepsTheWordsNotSent()
    {
        Machine here;
        QVERIFY(here.startWithPageOpen(kArrival));
        const QString account = here.stored(kArrival).content;
        QVERIFY(here.typeAtEnd(u" words not sent, typed here"_qs));
        const QString typed = here.stored(kArrival).content;
        QCOMPARE(here.stored(kArrival).syncStatus, SyncItemStatus::updated);
        QVERIFY(!here.replacedNotice());

        QMenu* menu = here.tree()->openMenu(kArrival);
        QVERIFY(menu);
        QAction* syncToLocal = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().section(u'\t', 0, 0) == UxLocalizations().syncToLocal())
                syncToLocal = action;
        QVERIFY(syncToLocal);
        syncToLocal->trigger();
        menu->close();
        ConfirmDialog* confirm = nullptr;
        QTRY_VERIFY(!here.shell.dialogs()->layers().isEmpty() &&
                    (confirm = here.shell.dialogs()->layers().last()->findChild<ConfirmDialog*>()));
        click(confirm->findChild<QWidget*>(QStringLiteral("confirmButton")));

        QTRY_COMPARE(here.stored(kArrival).content, account);
        QTRY_VERIFY(here.writing()->editor() && here.writing()->editor()->getContent() == account);
        QCOMPARE(here.versionTexts(kArrival).first(), typed);
        QTRY_VERIFY(here.replacedNotice());
        QVERIFY(here.replacedNotice()->message()->text().contains(u"Arrival"_qs));
        click(here.replacedNotice()->readButton());
        QTRY_VERIFY(!here.replacedNotice());
        QVERIFY(here.versionTexts(kArrival).contains(typed));
        QTRY_COMPARE(here.shell.app.get<WritingBloc>().runningHandlers(), 0);
        QTRY_COMPARE(here.shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    void wordsTypedAfterSyncToCloudStay_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("the store takes every save") << false << false << false;
        QTest::newRow("the store refusing at the time") << true << false << false;
        QTest::newRow("a restart in between") << false << true << false;
        QTest::newRow("another machine writes after the upload") << false << false << true;
    }

    // Sync To Cloud sends the page through the web API, and the account
    // lists that change in the next pull like another machine's: it is this
    // machine's own, and the words typed since stay in the page and reach
    // the account, nothing kept in History, nothing told, through three
    // cycles; also when the store refused the text at the time, and across a
    // restart. Another machine's change after the upload still wins, with
    // the words typed here in History and told.
    void wordsTypedAfterSyncToCloudStay()
    {
        QFETCH(bool, fullDisk);
        QFETCH(bool, restart);
        QFETCH(bool, elsewhere);
        using testsupport::RefusingVfs;
        RefusingVfs& disk = RefusingVfs::install();
        Machine here;
        QVERIFY(here.startWithPageOpen(kArrival));
        auto& writing = here.shell.app.get<WritingBloc>();
        writing.pendingSave().setRetryWait(20);
        QVERIFY(here.typeAtEnd(u" the tide rose"_qs));
        if (fullDisk) {
            disk.setMode(RefusingVfs::Mode::full);
            QTest::ignoreMessage(QtCriticalMsg,
                                 QRegularExpression(QStringLiteral("could not be saved")));
            QTest::keyClicks(here.writing()->editor()->editor(), u" and rose"_qs);
            QTRY_VERIFY(writing.unstored().has_value());
        }
        const QString uploaded = here.writing()->editor()->getContent();

        QSignalSpy toasts(here.shell.dialogs(), &DialogHost::toastShown);
        QMenu* menu = here.tree()->openMenu(kArrival);
        QVERIFY(menu);
        QAction* syncToCloud = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().section(u'\t', 0, 0) == UxLocalizations().syncToCloud())
                syncToCloud = action;
        QVERIFY(syncToCloud);
        syncToCloud->trigger();
        menu->close();
        ConfirmDialog* confirm = nullptr;
        QTRY_VERIFY(!here.shell.dialogs()->layers().isEmpty() &&
                    (confirm = here.shell.dialogs()->layers().last()->findChild<ConfirmDialog*>()));
        click(confirm->findChild<QWidget*>(QStringLiteral("confirmButton")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(toasts, UxLocalizations().syncSuccess()) > 0, 20000);
        QCOMPARE(servedContent(_service, kArrival), uploaded);

        // Typed on at once: words that share letters, CJK through the input
        // method, emoji and a new line.
        TarneditorBody* body = here.writing()->editor()->editor();
        body->setFocus();
        QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(body, u" then the tide turned"_qs);
        QTest::keyClick(body, Qt::Key_Return);
        QInputMethodEvent input;
        input.setCommitString(u"她笑了 🌊"_qs);
        QApplication::sendEvent(body, &input);
        const QString typed = here.writing()->editor()->getContent();
        QVERIFY(typed.startsWith(uploaded) && typed != uploaded);
        if (fullDisk)
            disk.setMode(RefusingVfs::Mode::pass);
        QTRY_COMPARE(here.stored(kArrival).content, typed);
        auto afterUpload =
            std::make_unique<QSignalSpy>(here.shell.dialogs(), &DialogHost::toastShown);
        if (restart) {
            QVERIFY(here.restart());
            QTRY_VERIFY(here.writing());
            QVERIFY(here.openPage(kArrival));
            QTRY_COMPARE(here.writing()->editor()->getContent(), typed);
            afterUpload =
                std::make_unique<QSignalSpy>(here.shell.dialogs(), &DialogHost::toastShown);
        }
        const QString theirs = u"written on the other machine after the upload"_qs;
        if (elsewhere)
            QVERIFY(!_service
                         .editAsOtherDevice(QStringLiteral("pages"), QStringLiteral("update"),
                                            QJsonObject{{"_id", kArrival}, {"content", theirs}})
                         .isEmpty());

        auto& sync = here.shell.app.get<SyncCubit>();
        int cycles = 0;
        SyncStatus last = sync.state().status;
        QVERIFY(here.syncUntil([&] {
            const SyncStatus now = sync.state().status;
            if (now == SyncStatus::finished && last != SyncStatus::finished)
                ++cycles;
            last = now;
            return cycles >= 3;
        }));
        const QString kept = elsewhere ? theirs : typed;
        QCOMPARE(here.stored(kArrival).content, kept);
        QTRY_COMPARE(here.writing()->editor()->getContent(), kept);
        QCOMPARE(servedContent(_service, kArrival), kept);
        if (elsewhere) {
            QVERIFY(here.versionTexts(kArrival).contains(typed));
            QTRY_VERIFY(here.replacedNotice());
        } else {
            QCOMPARE(here.stored(kArrival).syncStatus, SyncItemStatus::synced);
            QVERIFY(!here.replacedNotice());
            QCOMPARE(shown(*afterUpload, UxLocalizations().shownTextReplacedElsewhere()), 0);
        }
        QTRY_COMPARE(here.shell.app.get<WritingBloc>().runningHandlers(), 0);
    }

    void aRestoreGivesBackTheVersionExactly_data()
    {
        QTest::addColumn<QString>("account"); // the page's text there; none: the demo's
        QTest::addColumn<QString>("older");
        QTest::addColumn<QString>("newer");
        QTest::addColumn<bool>("heldReturn"); // how the restores are confirmed
        QTest::newRow("words at the end") << QString() << " one"
                                          << " two" << false;
        QTest::newRow("a line break at the end") << QString() << " one\n"
                                                 << "two\n"
                                                 << false;
        QTest::newRow("confirmed with Return held") << QString() << " one"
                                                    << " two" << true;
        // A chapter: its saves are differences to a record that holds more
        // than a page of the file.
        QString chapter;
        while (chapter.size() <= 32 * 1024)
            chapter += u"The lamp turned all night, and the keeper wrote the log.\n\n"_qs;
        QTest::newRow("a long page") << chapter << " one"
                                     << "\ntwo\n"
                                     << false;
        // Written elsewhere with other line breaks: the store and the versions
        // keep them as they came, the editor shows each as a line break.
        QTest::newRow("the account's line breaks")
            << u"One\r\nTwo\u2028Three\u2029Four\rFive\r\n"_qs << " one"
            << " two" << false;
        QTest::newRow("the account's frame marks") << u"One\uFDD0Two\uFDD1Three"_qs << " one"
                                                   << " two" << false;
    }

    // Through History, as the writer does: a restore puts back exactly the
    // version's text, and restoring then the version it kept of the text
    // before it gives that text back to the last character. The version of
    // the text as it was downloaded comes back in the account's own form,
    // and what the editor shows of it is what the page saves.
    void aRestoreGivesBackTheVersionExactly()
    {
        QFETCH(QString, account);
        QFETCH(QString, older);
        QFETCH(QString, newer);
        QFETCH(bool, heldReturn);
        if (!account.isEmpty())
            QVERIFY(!_service
                         .editAsOtherDevice(QStringLiteral("pages"), QStringLiteral("update"),
                                            {{"_id", kArrival}, {"content", account}})
                         .isEmpty());
        Machine machine;
        QVERIFY(machine.open());
        QVERIFY(machine.signInAndFirstSync());
        QVERIFY(machine.openPage(kArrival));
        const auto editor = [&] { return machine.writing()->editor(); };
        const QString downloaded = machine.stored(kArrival).content;
        if (!account.isEmpty())
            QCOMPARE(downloaded, account);
        QCOMPARE(editor()->lastText(), editor()->getContent());
        // The editor's own indent may follow a line break: the texts are
        // what it shows.
        QVERIFY(machine.typeAtEnd(older));
        const QString first = editor()->getContent();
        QVERIFY(testsupport::waitFor(machine.shell.app.get<WritingBloc>().keepOpenPageAsVersion()));
        QVERIFY(machine.typeAtEnd(newer));
        const QString present = editor()->getContent();

        QVERIFY(machine.restoreVersion([&](const PageVersion& v) { return v.content == first; },
                                       heldReturn));
        QTRY_COMPARE(editor()->getContent(), first);
        QTRY_COMPARE(machine.stored(kArrival).content, first);
        QVERIFY(machine.restoreVersion([&](const PageVersion& v) { return v.content == present; },
                                       heldReturn));
        QTRY_COMPARE(editor()->getContent(), present);
        QTRY_COMPARE(machine.stored(kArrival).content, present);

        QVERIFY(machine.restoreVersion(
            [&](const PageVersion& v) { return v.content == downloaded; }, heldReturn));
        QTRY_COMPARE(machine.stored(kArrival).content, downloaded);
        QTRY_COMPARE(editor()->getContent(), normalizeLineBreaks(downloaded));
        QCOMPARE(editor()->lastText(), editor()->getContent());
        QVERIFY(machine.restoreVersion([&](const PageVersion& v) { return v.content == present; },
                                       heldReturn));
        QTRY_COMPARE(editor()->getContent(), present);
        QTRY_COMPARE(machine.shell.app.get<WritingBloc>().runningHandlers(), 0);
        QCOMPARE(machine.stored(kArrival).content, present);
        QTRY_COMPARE(machine.shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }

    // An image on the clipboard, pasted with Ctrl+V in the running window,
    // goes to the stand-in's storage for the signed-in account and its link
    // lands in the stored page. An upload that fails, or whose window
    // closes before it ends, leaves the page as it was and no file behind.
    void aPastedImageIsUploadedAndLinked_data()
    {
        QTest::addColumn<QString>("copied");  // "file" or "data"
        QTest::addColumn<QString>("outcome"); // "linked", "refused" or "left"
        QTest::newRow("a copied image file") << "file"
                                             << "linked";
        QTest::newRow("copied image data") << "data"
                                           << "linked";
        QTest::newRow("the storage refuses") << "data"
                                             << "refused";
        QTest::newRow("the window closes meanwhile") << "data"
                                                     << "left";
    }
    void aPastedImageIsUploadedAndLinked()
    {
        QFETCH(QString, copied);
        QFETCH(QString, outcome);
        // The pasted data's file goes to a folder that only this test uses.
        QTemporaryDir temp;
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toUtf8());
        const auto restoreTemp = qScopeGuard([&] { qputenv("TMPDIR", oldTemp); });
        QTemporaryDir source;
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString picture = source.filePath(QStringLiteral("Sea view.png"));
        QVERIFY(image.save(picture));
        if (copied == u"file") {
            auto* mime = new QMimeData;
            mime->setUrls({QUrl::fromLocalFile(picture)});
            QGuiApplication::clipboard()->setMimeData(mime);
        } else {
            QGuiApplication::clipboard()->setImage(image);
        }
        if (outcome == u"refused")
            QVERIFY(_service.injectFailure(StandInService::Failure::ServerError, 1, {},
                                           QStringLiteral("storage")));
        if (outcome == u"left")
            QVERIFY(_service.injectFailure(StandInService::Failure::Stall, 1, {},
                                           QStringLiteral("storage")));

        ShellFixture shell;
        QVERIFY(shell.openSignedIn(_service));
        auto* screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
        QVERIFY(screen);
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("editor"));
        auto& writing = shell.app.get<WritingBloc>();
        const QString open = writing.state().currentPage.id;
        const QString before = screen->editor()->getContent();
        QTRY_COMPARE(QApplication::focusWidget(),
                     static_cast<QWidget*>(screen->editor()->editor()));
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        shell.press(Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(_service.requests(QStringLiteral("storage")).size(), 1);

        const UxLocalizations l10n;
        if (outcome == u"left") {
            // The window closes while the storage keeps the upload waiting;
            // then the connection breaks.
            QTRY_VERIFY(shell.dialogs()->isLoadingShown());
            shell.window()->close();
            QTRY_COMPARE(writing.runningHandlers(), 0);
            shell.close();
            // Gone with the window, though the upload still waits.
            QCOMPARE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
            QVERIFY(_service.clearFailures());
        } else {
            // The upload's own toast, whatever the sync shows meanwhile.
            const auto uploadToasts = [&] {
                QStringList shown;
                for (const QList<QVariant>& toast : toasts)
                    if (const QString text = toast.first().toString();
                        text == l10n.uploadSuccess() || text == l10n.uploadFail())
                        shown << text;
                return shown;
            };
            QTRY_VERIFY(!uploadToasts().isEmpty());
            QCOMPARE(uploadToasts(),
                     QStringList{outcome == u"linked" ? l10n.uploadSuccess() : l10n.uploadFail()});
            QVERIFY(!shell.dialogs()->isLoadingShown());
            testsupport::waitFor(writing.flushPendingSave());
        }
        QTRY_COMPARE(writing.runningHandlers(), 0);
        const auto stored = shell.app.get<LocalDatabase>().pages().getById(open);
        QVERIFY(stored);

        const QJsonObject sent = _service.requests(QStringLiteral("storage"))
                                     .first()
                                     .toObject()
                                     .value(QStringLiteral("form"))
                                     .toObject();
        QJsonObject account;
        for (const QJsonValue& a : _service.state().value(QStringLiteral("accounts")).toArray())
            if (a.toObject().value(QStringLiteral("_id")).toString() == _service.demoUserId())
                account = a.toObject();
        // Sent for the signed-in account, under the name the storage gives
        // it (a refused or stalled request never has its form read).
        if (outcome == u"linked")
            QCOMPARE(
                sent.value(QStringLiteral("fields")).toObject().value(QStringLiteral("x:user")),
                account.value(QStringLiteral("hashId")));
        if (outcome == u"linked") {
            const QJsonArray images = _service.state().value(QStringLiteral("images")).toArray();
            QCOMPARE(images.size(), 1);
            const QString address =
                _service.imageHost() +
                images.first().toObject().value(QStringLiteral("key")).toString();
            const QString name = copied == u"file" ? QStringLiteral("Sea_view")
                                                   : QStringLiteral("image_\\d{12}\\.jpg");
            const QRegularExpression link(u"!\\["_qs + name + u"\\]\\("_qs +
                                          QRegularExpression::escape(address) + u"\\) "_qs);
            const QRegularExpressionMatch found = link.match(stored->content);
            QVERIFY2(found.hasMatch(), qPrintable(stored->content));
            // Inserted at the caret; the rest of the page is as it was.
            QCOMPARE(QString(stored->content).remove(found.capturedStart(), found.capturedLength()),
                     before);
            QCOMPARE(screen->editor()->getContent(), stored->content);
            if (copied == u"file")
                QCOMPARE(images.first().toObject().value(QStringLiteral("size")).toInt(),
                         QFileInfo(picture).size());
        } else {
            QCOMPARE(stored->content, before);
            if (outcome == u"refused")
                QCOMPARE(screen->editor()->getContent(), before);
        }
        // The pasted data's file is gone however the upload ended; the
        // copied file is the writer's and stays.
        QCOMPARE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(QFile::exists(picture));
        QTRY_COMPARE(shell.app.get<PageTreeBloc>().runningHandlers(), 0);
    }
};

QTEST_MAIN(TestWritingRoute)
#include "tst_writing_route.moc"
