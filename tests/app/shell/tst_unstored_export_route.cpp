// A writer whose disk is full gets her words out all the same. With the
// store refusing every save, the page's own export (from the tree and from
// the editor), the story's and the notebook's archives hold the text the
// editor shows, not the older stored one; Sync To Cloud sends that text to
// the account, and says it did.
#include "export_route_support.h"
#include "shell_fixture.h"

#include "app/core/routes/routes.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/writing/pages/writing_route.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/widgets/page_tree_actions.h"
#include "app/features/writing/widgets/page_tree_view.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/confirm_dialog.h"
#include "data/datasources/local/local_database.h"
#include "support/refusing_vfs.h"

#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using testsupport::RefusingVfs;
using testsupport::StandInService;

namespace {

// Words typed after the disk filled: words that share letters on the keys,
// then CJK through the input method.
const QString kKeys = QStringLiteral(" a0041 a0041b ");
const QString kComposed = QStringLiteral("雨停了，她笑了");

void type(QWidget* editor, const QString& keys, const QString& composed)
{
    QTest::keyClicks(editor, keys);
    QInputMethodEvent commit;
    commit.setCommitString(composed);
    QCoreApplication::sendEvent(editor, &commit);
}

// The messages shown since the spy began.
QStringList messagesOf(const QSignalSpy& toasts)
{
    QStringList messages;
    for (const QList<QVariant>& toast : toasts)
        messages << toast.first().toString();
    return messages;
}

} // namespace

class TestUnstoredExportRoute : public QObject {
    Q_OBJECT

    StandInService _service;

    // The open page, and what the store held of it before the disk filled.
    struct OpenPage {
        WritingScreen* screen = nullptr;
        QString id;
        QString storyId;
        QString notebookId;
        QString stored;
    };

    // Signed in on a machine that has synced before, with the editor on a
    // page of its own (with `other`, on a second page, made with its key,
    // and `other` the first); the disk then fills and the writer types: the
    // store keeps the text from before.
    bool typeOnAFullDisk(ShellFixture& shell, OpenPage& open, QString* other = nullptr)
    {
        if (!shell.openSignedIn(_service) ||
            !QTest::qWaitFor([&] { return shell.location() == Routes::writing; }))
            return false;
        open.screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
        if (!open.screen || !QTest::qWaitFor([&] {
                return open.screen->bodyState() == u"editor" && open.screen->editor() &&
                       QApplication::focusWidget() == open.screen->editor()->editor();
            }))
            return false;
        auto& writing = shell.app.get<WritingBloc>();
        writing.pendingSave().setRetryWait(20);
        if (!QTest::qWaitFor([&] { return writing.runningHandlers() == 0; }))
            return false;
        if (other) {
            *other = writing.state().currentPage.id;
            type(open.screen->editor()->editor(), QStringLiteral("a0041 "),
                 QStringLiteral("第一页"));
            QTest::keyClick(open.screen->editor()->editor(), Qt::Key_N,
                            Qt::ControlModifier | Qt::AltModifier);
            if (!QTest::qWaitFor([&] {
                    return writing.state().currentPage.id != *other &&
                           open.screen->bodyState() == u"editor" &&
                           writing.runningHandlers() == 0 &&
                           QApplication::focusWidget() == open.screen->editor()->editor();
                }))
                return false;
        }
        const WritingState& state = writing.state();
        open.id = state.currentPage.id;
        open.storyId = state.currentStory.id;
        open.notebookId = state.currentNotebook.id;
        open.stored = open.screen->editor()->getContent();

        RefusingVfs::install().setMode(RefusingVfs::Mode::full);
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("could not be saved")));
        type(open.screen->editor()->editor(), kKeys, kComposed);
        return QTest::qWaitFor([&] { return writing.unstored().has_value(); }) &&
               storedText(shell, open.id) == open.stored &&
               open.screen->editor()->getContent() == open.stored + kKeys + kComposed;
    }

    static QString storedText(ShellFixture& shell, const QString& pageId)
    {
        const auto page = shell.app.get<LocalDatabase>().pages().getById(pageId);
        return page ? page->content : QStringLiteral("<none>");
    }

    // The account's text of a page; none when it holds no such page.
    std::optional<QString> accountText(const QString& pageId) const
    {
        for (const QJsonValue& value : _service.state().value(QStringLiteral("pages")).toArray())
            if (value.toObject().value(QStringLiteral("_id")).toString() == pageId)
                return value.toObject().value(QStringLiteral("content")).toString();
        return std::nullopt;
    }

  private slots:
    void initTestCase()
    {
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _service.applyToAppSettings();
        installWritingWorkspace();
        // Every database opens on a file system that refuses writes on demand.
        RefusingVfs::install();
    }
    void init() { QVERIFY(_service.reset()); }
    void cleanup() { RefusingVfs::install().setMode(RefusingVfs::Mode::pass); }

    void anExportHoldsTheTextTheEditorShows_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("the page, from the tree") << "page";
        QTest::newRow("the page, from the editor") << "editor";
        QTest::newRow("its story") << "story";
        QTest::newRow("its notebook") << "notebook";
    }
    void anExportHoldsTheTextTheEditorShows()
    {
        QFETCH(QString, what);
        ShellFixture shell;
        OpenPage open;
        QVERIFY(typeOnAFullDisk(shell, open));
        const QString seen = open.screen->editor()->getContent();

        QTemporaryDir out;
        const bool archive = what == u"story" || what == u"notebook";
        const QString target =
            out.filePath(archive ? QStringLiteral("manuscript.zip") : QStringLiteral("chapter.md"));
        shell.app.saveDialog->answer = target;
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        auto* view = shell.find<PageTreeView>(QStringLiteral("pageTreeView"));
        QVERIFY(view);
        if (what == u"page")
            view->actions()->exportPage(open.id);
        else if (what == u"editor")
            QTest::keyClick(open.screen->editor()->editor(), Qt::Key_E,
                            Qt::ControlModifier | Qt::AltModifier);
        else if (what == u"story")
            view->actions()->exportStory(open.storyId);
        else
            view->actions()->exportNotebook(open.notebookId);

        // Other notices may come meanwhile (the failed save's, the sync's).
        const UxLocalizations l10n;
        QTRY_VERIFY_WITH_TIMEOUT(messagesOf(toasts).contains(l10n.exportSuccess()) ||
                                     messagesOf(toasts).contains(l10n.exportFail()),
                                 20000);
        QCOMPARE(messagesOf(toasts).count(l10n.exportSuccess()), 1);
        QVERIFY(!messagesOf(toasts).contains(l10n.exportFail()));
        QCOMPARE(shell.app.saveDialog->calls, 1);
        if (archive) {
            // The story holds this one page.
            const QMap<QString, QByteArray> entries = testsupport::readZip(target);
            QCOMPARE(entries.size(), 1);
            QCOMPARE(QString::fromUtf8(entries.first()), seen);
        } else {
            QFile written(target);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(written.readAll()), seen);
        }
        // The store was still full, the editor unchanged.
        QCOMPARE(storedText(shell, open.id), open.stored);
        QCOMPARE(open.screen->editor()->getContent(), seen);
        QTRY_COMPARE(shell.app.get<WritingBloc>().runningHandlers(), 0);
    }

    // The page row's Sync To Cloud, confirmed: the account gets what the
    // editor shows of the open page; another page, stored, goes as stored,
    // though the store cannot mark it synced. Each says it was synced.
    void syncToCloudSendsTheTextTheEditorShows_data()
    {
        QTest::addColumn<bool>("openPage");
        QTest::newRow("the open page") << true;
        QTest::newRow("another page") << false;
    }
    void syncToCloudSendsTheTextTheEditorShows()
    {
        QFETCH(bool, openPage);
        ShellFixture shell;
        OpenPage open;
        QString other;
        QVERIFY(typeOnAFullDisk(shell, open, openPage ? nullptr : &other));
        const QString pageId = openPage ? open.id : other;
        const QString expected =
            openPage ? open.screen->editor()->getContent() : storedText(shell, other);
        QVERIFY(expected.contains(QStringLiteral("a0041")));

        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        auto* view = shell.find<PageTreeView>(QStringLiteral("pageTreeView"));
        QVERIFY(view);
        QVERIFY(testsupport::pick(view->openMenu(pageId), UxLocalizations().syncToCloud()));
        ConfirmDialog* confirm = nullptr;
        QTRY_VERIFY((confirm = shell.window()->findChild<ConfirmDialog*>()));
        QTest::mouseClick(confirm->findChild<QWidget*>(QStringLiteral("confirmButton")),
                          Qt::LeftButton);

        const UxLocalizations l10n;
        QTRY_VERIFY2_WITH_TIMEOUT(messagesOf(toasts).contains(l10n.syncSuccess()),
                                  qPrintable(messagesOf(toasts).join(u" | ")), 20000);
        QVERIFY(!messagesOf(toasts).contains(l10n.syncError()));
        QCOMPARE(accountText(pageId), std::optional<QString>(expected));
        QCOMPARE(storedText(shell, open.id), open.stored);
        QTRY_COMPARE(shell.app.get<WritingBloc>().runningHandlers(), 0);
    }
};

QTEST_MAIN(TestUnstoredExportRoute)
#include "tst_unstored_export_route.moc"
