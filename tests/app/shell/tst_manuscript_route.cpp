// A manuscript in and out through the window, against the stand-in. On a
// machine whose first sync brought the account's tree but not its texts, an
// export from the tree's menus downloads every text first, with a count on
// the loading card, and then holds each page's text byte for byte as the
// account does; offline, or when a download fails, it writes nothing and
// says why. A text file dropped on the editor comes in as its text in the
// encodings writers' files are in, or is refused with the reason and the
// page stays as it was.
#include "export_route_support.h"
#include "shell_fixture.h"

#include "app/core/routes/routes.h"
#include "app/features/editor/editor_images.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/pages/writing_route.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/widgets/page_tree_actions.h"
#include "app/features/writing/widgets/page_tree_view.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/loading_elevated_button.h"
#include "app/widgets/dialog/styled_loading.h"
#include "data/datasources/local/local_database.h"

#include "app/features/editor/editor_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHash>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <unicode/ucnv.h>

#include <memory>
#include <utility>

using testsupport::pick;
using testsupport::readZip;
using testsupport::StandInService;

namespace {

// The demo account's notebook and story.
const QString kNotebook = QStringLiteral("5f0c2a1b3d4e5f6a7b8c9d10");
const QString kStory = QStringLiteral("5f0c2a1b3d4e5f6a7b8c9d20");

// Chapters that the account holds besides the demo's pages: CJK prose with a
// CRLF file's line ends, words that share letters, emoji, and a page whose
// text is truly empty.
QJsonArray chapters()
{
    QString long_;
    for (int i = 0; i < 40; ++i)
        long_ += QStringLiteral(
            "雨停了，港口的灯一盏一盏亮起来。她站在码头上，看着那艘旧船慢慢靠岸。\r\n");
    const auto page = [](const QString& title, const QString& content, int order) {
        return QJsonObject{{"title", title},
                           {"story", kStory},
                           {"order", order},
                           {"type", 0},
                           {"content", content}};
    };
    return {page(QStringLiteral("第五章 归来"), long_, 5),
            page(QStringLiteral("Notes a0041"),
                 QStringLiteral("a0041 b0021 a0041b\n\n🌊⛵ the end 😊\n"), 6),
            page(QStringLiteral("空白页"), QString(), 7)};
}

// The text in an encoding, by ICU's converter of that name.
QByteArray encoded(const QString& text, const char* encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open(encoding, &status),
                                                                 ucnv_close);
    QByteArray bytes(text.size() * 4 + 16, Qt::Uninitialized);
    const int32_t length = ucnv_fromUChars(converter.get(), bytes.data(), int32_t(bytes.size()),
                                           reinterpret_cast<const UChar*>(text.utf16()),
                                           int32_t(text.size()), &status);
    bytes.truncate(U_SUCCESS(status) ? length : 0);
    return bytes;
}

QByteArray withBom(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

} // namespace

class TestManuscriptRoute : public QObject {
    Q_OBJECT

    StandInService _service;

    // A second machine: signed in on the sign-in screen, its first sync run
    // with the screen's button; the tree is there, the texts are not.
    static bool signInAndFirstSync(ShellFixture& shell)
    {
        return shell.open() && shell.signInAndFirstSync() && QTest::qWaitFor([&] {
                   return shell.app.get<PageTreeBloc>().runningHandlers() == 0 &&
                          shell.app.get<WritingBloc>().runningHandlers() == 0 &&
                          shell.find<PageTreeView>(QStringLiteral("pageTreeView"));
               });
    }

    // The account's live pages of type page in the demo story, by title, as
    // it holds them.
    QMap<QString, QString> servedTexts() const
    {
        QMap<QString, QString> texts;
        for (const QJsonValue& value : _service.state().value(QStringLiteral("pages")).toArray()) {
            const QJsonObject page = value.toObject();
            const QJsonValue story = page.value(QStringLiteral("story"));
            const QString storyId = story.isObject()
                                        ? story.toObject().value(QStringLiteral("_id")).toString()
                                        : story.toString();
            if (storyId == kStory && page.value(QStringLiteral("type")).toInt() == 0 &&
                page.value(QStringLiteral("status")).toInt() == 0)
                texts.insert(page.value(QStringLiteral("title")).toString(),
                             page.value(QStringLiteral("content")).toString());
        }
        return texts;
    }

    // Signed in on a machine that has synced before: the writing screen with
    // its editor on a page of its own; none when it does not show.
    WritingScreen* signedInEditor(ShellFixture& shell)
    {
        if (!shell.openSignedIn(_service))
            return nullptr;
        auto* screen = shell.find<WritingScreen>(QStringLiteral("writingScreen"));
        if (!screen ||
            !QTest::qWaitFor([&] { return screen->bodyState() == u"editor" && screen->editor(); }))
            return nullptr;
        return screen;
    }

    // Opens the export of the story or the notebook from its menu in the tree.
    static bool exportFromTheTree(ShellFixture& shell, const QString& what)
    {
        auto* view = shell.find<PageTreeView>(QStringLiteral("pageTreeView"));
        if (!view)
            return false;
        QMenu* menu =
            what == u"notebook" ? view->notebookRow()->openMenu() : view->openMenu(kStory);
        return pick(menu, UxLocalizations().export_());
    }

  private slots:
    void initTestCase()
    {
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _service.applyToAppSettings();
        installWritingWorkspace();
    }
    void init()
    {
        // A test that stopped the service gets another.
        if (!_service.isRunning()) {
            QVERIFY2(_service.start(), qPrintable(_service.errorString()));
            _service.applyToAppSettings();
        }
        QVERIFY(_service.reset());
        QCOMPARE(_service.seedPages(chapters()).size(), 3);
    }

    void anExportOnASecondMachineHoldsEveryText_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("story") << "story";
        QTest::newRow("notebook") << "notebook";
    }
    void anExportOnASecondMachineHoldsEveryText()
    {
        QFETCH(QString, what);
        ShellFixture shell;
        QVERIFY(signInAndFirstSync(shell));
        const QMap<QString, QString> served = servedTexts();
        QCOMPARE(served.size(), 7);
        // Nothing of the texts came with the tree.
        auto& db = shell.app.get<LocalDatabase>();
        const QList<PageModel> waiting = db.pages().onDemandPagesOfStories({kStory});
        QCOMPARE(waiting.size(), served.size());

        QTemporaryDir out;
        shell.app.saveDialog->answer = out.filePath(QStringLiteral("manuscript.zip"));
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        QStringList counts;
        connect(shell.dialogs(), &DialogHost::loadingShownChanged, this, [&](bool shown) {
            if (auto* card = shell.find<StyledLoading>(QStringLiteral("loadingCard"));
                shown && card)
                counts << card->text();
        });
        QVERIFY(exportFromTheTree(shell, what));
        const UxLocalizations l10n;
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), 20000);
        QCOMPARE(toasts.first().first().toString(), l10n.exportSuccess());
        QCOMPARE(shell.app.saveDialog->calls, 1);

        // The loading card counted the downloads.
        QVERIFY(!counts.isEmpty());
        QStringList possible;
        for (int i = 1; i <= served.size(); ++i)
            possible << l10n.exportDownloading(i, served.size());
        QVERIFY2(possible.contains(counts.first()), qPrintable(counts.first()));

        // Byte for byte as the account holds each text; the empty page empty.
        const QMap<QString, QByteArray> entries =
            readZip(out.filePath(QStringLiteral("manuscript.zip")));
        QCOMPARE(entries.size(), served.size());
        const QString folder =
            what == u"notebook" ? QStringLiteral("The Lighthouse Keeper/") : QString();
        for (auto it = served.cbegin(); it != served.cend(); ++it) {
            const QString name = folder + it.key() + QStringLiteral(".md");
            QVERIFY2(entries.contains(name), qPrintable(name));
            QCOMPARE(entries.value(name), it.value().toUtf8());
        }
        QCOMPARE(entries.value(folder + QStringLiteral("空白页.md")), QByteArray());
        // Downloaded as each page's own button does: stored, synced, and
        // their rows in the tree offer no download any more.
        QVERIFY(db.pages().onDemandPagesOfStories({kStory}).isEmpty());
        auto* view = shell.find<PageTreeView>(QStringLiteral("pageTreeView"));
        for (const PageModel& page : waiting)
            QTRY_VERIFY2(view->treeController().find(page.id) &&
                             view->treeController().find(page.id)->data.syncStatsus !=
                                 SyncItemStatus::onDemand,
                         qPrintable(page.title));
    }

    // The export of one page whose text is only on the account downloads it
    // first too (its row has no menu while on demand, so the action is run).
    void aPageExportOnASecondMachineHoldsItsText()
    {
        ShellFixture shell;
        QVERIFY(signInAndFirstSync(shell));
        const QString title = QStringLiteral("第五章 归来");
        QString pageId;
        for (const PageModel& page :
             shell.app.get<LocalDatabase>().pages().onDemandPagesOfStories({kStory}))
            if (page.title == title)
                pageId = page.id;
        QVERIFY(!pageId.isEmpty());

        QTemporaryDir out;
        shell.app.saveDialog->answer = out.filePath(QStringLiteral("chapter"));
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        auto* view = shell.find<PageTreeView>(QStringLiteral("pageTreeView"));
        view->actions()->exportPage(pageId);
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), 20000);
        QCOMPARE(toasts.first().first().toString(), UxLocalizations().exportSuccess());
        QFile written(out.filePath(QStringLiteral("chapter.md")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), servedTexts().value(title).toUtf8());
    }

    // Nothing is written as if it had worked: offline it says so before it
    // starts; a page that cannot be downloaded is named.
    void anExportThatCannotHaveEveryTextWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("offline") << "offline";
        QTest::newRow("a download fails") << "fails";
        QTest::newRow("the service stops answering") << "stops";
    }
    void anExportThatCannotHaveEveryTextWritesNothing()
    {
        QFETCH(QString, how);
        ShellFixture shell;
        QVERIFY(signInAndFirstSync(shell));
        auto& db = shell.app.get<LocalDatabase>();
        const QList<PageModel> waiting = db.pages().onDemandPagesOfStories({kStory});
        QCOMPARE(waiting.size(), 7);
        // The last page the export downloads is not to be had.
        const PageModel lost = waiting.last();
        if (how == u"offline")
            shell.app.connectivity->set(ConnectivityResult::none);
        else if (how == u"fails")
            QVERIFY(_service.injectFailure(StandInService::Failure::NotFound,
                                           StandInService::everyTry,
                                           QStringLiteral("/pages/") + lost.id));
        else // nothing answers any more: the downloads stop at the first
            _service.stop();

        QTemporaryDir out;
        shell.app.saveDialog->answer = out.filePath(QStringLiteral("manuscript.zip"));
        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        QVERIFY(exportFromTheTree(shell, QStringLiteral("story")));
        const UxLocalizations l10n;
        QStringList firstTitles;
        for (qsizetype i = 0; i < 3; ++i)
            firstTitles << waiting.at(i).title;
        const QString expected = how == u"offline" ? l10n.exportOfflineNotDownloaded(7)
                                 : how == u"fails" ? l10n.exportNotDownloaded(1, {lost.title})
                                                   : l10n.exportNotDownloaded(7, firstTitles);
        const auto messages = [&] {
            QStringList shown;
            for (const QList<QVariant>& toast : toasts)
                shown << toast.first().toString();
            return shown;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(messages().contains(expected),
                                  qPrintable(messages().join(u" | ")), 20000);
        QTRY_COMPARE(shell.app.get<WritingBloc>().runningHandlers(), 0);
        QCOMPARE(shell.app.saveDialog->calls, 0);
        QVERIFY(QDir(out.path()).isEmpty());
        // Told once, as a failure; a connection's own notice may come first.
        QCOMPARE(messages().count(expected), 1);
        QVERIFY(toasts.at(messages().indexOf(expected)).at(1).value<ToastType>() ==
                ToastType::fail);
        QVERIFY(messages().indexOf(l10n.serviceUnreachable()) < messages().indexOf(expected));
        QVERIFY(!messages().contains(l10n.exportSuccess()));
        // The others came all the same when the connection was there.
        QCOMPARE(db.pages().onDemandPagesOfStories({kStory}).size(), how == u"fails" ? 1 : 7);
    }

    void aDroppedFileComesInAsItsText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text"); // none: refused with `refusal`
        QTest::addColumn<QString>("refusal");

        const QString simplified = QStringLiteral(
            "第一章　归来\r\n雨停了，港口的灯一盏一盏亮起来。她站在码头上，看着那艘旧船慢慢靠岸，"
            "心里想着十年前离开时的样子。那时候她还年轻，以为外面的世界总比这座小城大。\r\n");
        const QString traditional = QStringLiteral(
            "第一章　歸來\r\n雨停了，港口的燈一盞一盞亮起來。她站在碼頭上，看著那艘舊船慢慢靠岸，"
            "心裡想著十年前離開時的樣子。那時候她還年輕，以為外面的世界總比這座小城大。\r\n");
        const QString withEmoji = QStringLiteral("a0041 写作笔记 🌊\nb0021 她笑了😊\n");
        const QString shown = [&](QString t) {
            return t.replace(QStringLiteral("\r\n"), "\n");
        }(simplified);
        QTest::newRow("GB18030") << "第一章.txt"
                                 << encoded(simplified + QStringLiteral("🌊"), "GB18030")
                                 << shown + QStringLiteral("🌊") << "";
        QTest::newRow("GBK") << "第一章.txt" << encoded(simplified, "GBK") << shown << "";
        QTest::newRow("Big5") << "chapter.txt" << encoded(traditional, "Big5")
                              << QString(traditional).replace(QStringLiteral("\r\n"), "\n") << "";
        QTest::newRow("UTF-16 LE with BOM")
            << "notes.txt" << withBom(withEmoji, QStringConverter::Utf16LE) << withEmoji << "";
        QTest::newRow("UTF-16 BE with BOM")
            << "notes.txt" << withBom(withEmoji, QStringConverter::Utf16BE) << withEmoji << "";
        QTest::newRow("UTF-8 with BOM")
            << "notes.md" << withBom(simplified, QStringConverter::Utf8) << shown << "";
        QTest::newRow("binary") << "chapter.txt"
                                << QByteArray::fromHex("504b0304140000000800a1b2c3d4") << QString()
                                << "not text";
        QTest::newRow("empty") << "空.txt" << QByteArray() << QString() << "empty";
        QTest::newRow("UTF-16 without its mark")
            << "notes.txt"
            << QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(withEmoji)) << QString()
            << "unmarked UTF-16";
        QTest::newRow("a Word file")
            << "第一章.docx" << QByteArray::fromHex("504b0304140006000800000021000000") << QString()
            << "not taken";
    }
    void aDroppedFileComesInAsItsText()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        ShellFixture shell;
        WritingScreen* screen = signedInEditor(shell);
        QVERIFY(screen);
        auto& writing = shell.app.get<WritingBloc>();
        const QString pageId = writing.state().currentPage.id;
        auto& db = shell.app.get<LocalDatabase>();
        TarneditorBody* body = screen->editor()->editor();
        body->setFocus();
        // Latin keys, then what an input method commits.
        QTest::keyClicks(body, QStringLiteral("a0041 "));
        QInputMethodEvent chinese;
        chinese.setCommitString(QStringLiteral("我写的字 ⛵"));
        QApplication::sendEvent(body, &chinese);
        const QString typed = QStringLiteral("a0041 我写的字 ⛵");
        QTRY_COMPARE(db.pages().getById(pageId)->content, typed);

        QSignalSpy toasts(shell.dialogs(), &DialogHost::toastShown);
        QVERIFY(dropFileOn(body, name, bytes));
        if (!text.isEmpty()) {
            QTRY_COMPARE(screen->editor()->getContent(), text);
            QTRY_COMPARE(db.pages().getById(pageId)->content, text);
            // What it replaced is kept as a version first.
            QStringList versions;
            for (const PageVersionModel& v : db.pageVersions().ofPage(pageId))
                versions << v.content;
            QVERIFY(versions.contains(typed));
            QCOMPARE(toasts.size(), 0);
        } else {
            QTRY_COMPARE(toasts.size(), 1);
            // In the language the window shows.
            const UxLocalizations l10n;
            const QHash<QString, QString> told{
                {u"empty"_qs, l10n.textFileEmpty(name)},
                {u"not text"_qs, l10n.textFileNotText(name)},
                {u"unmarked UTF-16"_qs, l10n.textFileUnmarkedUtf16(name)},
                {u"not taken"_qs, l10n.droppedFileNotTaken(name)}};
            QCOMPARE(toasts.first().first().toString(), told.value(refusal));
            QVERIFY(toasts.first().at(1).value<ToastType>() == ToastType::fail);
            QCOMPARE(screen->editor()->getContent(), typed);
            QTRY_COMPARE(writing.runningHandlers(), 0);
            QCOMPARE(db.pages().getById(pageId)->content, typed);
        }
    }

    // A text of megabytes coming in at once holds the editor a while: the
    // loading card shows for it and goes when the text is in, and the keys
    // typed next land after it.
    void aLongTextComingInShowsTheLoadingCard_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("pasted") << false;
        QTest::newRow("dropped") << true;
    }
    void aLongTextComingInShowsTheLoadingCard()
    {
        QFETCH(bool, dropped);
        ShellFixture shell;
        WritingScreen* screen = signedInEditor(shell);
        QVERIFY(screen);
        TarneditorBody* body = screen->editor()->editor();
        body->setFocus();
        // A few lines stand for the megabytes.
        const qsizetype longText = std::exchange(EditorImages::longTextUnits, 2000);
        const auto restore = qScopeGuard([&] { EditorImages::longTextUnits = longText; });
        QString chapter;
        const QString line = QStringLiteral("雨停了，港口的灯一盏一盏亮起来 a0041 🌊\n");
        while (chapter.size() < EditorImages::longTextUnits)
            chapter += line;

        QList<bool> shown;
        connect(shell.dialogs(), &DialogHost::loadingShownChanged, this,
                [&](bool now) { shown << now; });
        if (dropped) {
            QVERIFY(dropFileOn(body, QStringLiteral("长篇.txt"), chapter.toUtf8()));
        } else {
            QApplication::clipboard()->setText(chapter);
            QTest::keyClick(body, Qt::Key_V, Qt::ControlModifier);
        }
        QTRY_COMPARE(screen->editor()->getContent(), chapter);
        QTRY_COMPARE(shown, (QList<bool>{true, false}));
        QTest::keyClicks(body, QStringLiteral(" b0021"));
        QCOMPARE(screen->editor()->getContent(), chapter + QStringLiteral(" b0021"));
    }
};

QTEST_MAIN(TestManuscriptRoute)
#include "tst_manuscript_route.moc"
