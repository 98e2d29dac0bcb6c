// The archives of the exports as files: compressed in a worker thread, byte
// for byte what the calling thread would write; every entry a regular file
// that anyone may read once unpacked; and the texts an export is given (the
// editor's, not stored yet) written in place of the stored ones.
#include "data/reposities/export_files.h"
#include "data/reposities/export_writer.h"
#include "data/reposities/reposity_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using testsupport::NotebookSeed;
using testsupport::PageSeed;
using testsupport::StorySeed;

namespace {

using Entry = testsupport::ZipEntry;
using testsupport::readFile;
using testsupport::readZip;

// Chapters as a writer's: CJK with line breaks, words that share letters,
// emoji, an empty page.
QList<PageModel> chapters()
{
    const auto page = [](const QString& id, const QString& title, const QString& content) {
        PageModel p;
        p.id = id;
        p.title = title;
        p.content = content;
        return p;
    };
    QString long_;
    for (int i = 0; i < 2000; ++i)
        long_ += QStringLiteral("雨停了，港口的灯一盏一盏亮起来。a0041 a0041b\n");
    return {page("p1", QStringLiteral("第一章 归来"), long_),
            page("p2", QStringLiteral("Notes"), QStringLiteral("🌊⛵ the end 😊\r\nb0021\n")),
            page("p3", QStringLiteral("空白页"), QString())};
}

} // namespace

class TestExportArchive : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ReposityFixture> f;
    std::unique_ptr<QTemporaryDir> out;

    QString at(const QString& name) const { return out->filePath(name); }

    void seedStory()
    {
        f->seed(NotebookSeed{.id = "nb", .title = "Book"});
        f->seed(StorySeed{.id = "s", .notebook = "nb", .title = "S"});
        f->seed(
            PageSeed{.id = "p1", .story = "s", .order = 1, .title = "One", .content = "stored"});
        f->seed(PageSeed{.id = "p2", .story = "s", .order = 2, .title = "Two", .content = "kept"});
    }

  private slots:
    void init()
    {
        f = std::make_unique<testsupport::ReposityFixture>();
        out = std::make_unique<QTemporaryDir>();
        f->clock.set(*DateTime::fromFields(2024, 5, 1, 14, 23, 5));
    }
    void cleanup()
    {
        f.reset();
        out.reset();
    }

    // The worker holds until the caller's loop has turned: the archive is
    // written while the window answers, and it is the file, byte for byte,
    // that the calling thread writes from the same pages.
    void archive_theWorkerWritesWhatTheCallerWould()
    {
        const auto plan = [&](ExportWriter& archive) {
            archive.addPages(archive.addFolder(QStringLiteral("卷一")), chapters());
            archive.addPages(QString(), chapters().mid(1, 1));
        };
        ExportWriter here(at("here.zip"), f->clock);
        plan(here);
        here.commitHere();

        QSemaphore reached;
        QSemaphore go;
        QThread* worker = nullptr;
        ExportWriter archive(at("worker.zip"), f->clock);
        plan(archive);
        archive.setWorkerStart([&] {
            worker = QThread::currentThread();
            reached.release();
            go.acquire();
        });
        QCoro::Task<void> writing = archive.commit();
        reached.acquire();
        QVERIFY(worker && worker != QThread::currentThread());
        QVERIFY(!QFile::exists(at("worker.zip")));
        bool turned = false;
        QTimer::singleShot(0, this, [&] {
            turned = true;
            go.release();
        });
        testsupport::waitFor(std::move(writing));
        QVERIFY(turned);

        QCOMPARE(readFile(at("worker.zip")), readFile(at("here.zip")));
        const QList<Entry> entries = readZip(at("worker.zip"));
        QStringList names;
        for (const Entry& e : entries)
            names << e.name;
        QCOMPARE(names, (QStringList{QStringLiteral("卷一/第一章 归来.md"), "卷一/Notes.md",
                                     QStringLiteral("卷一/空白页.md"), "Notes.md"}));
        for (qsizetype i = 0; i < 3; ++i)
            QCOMPARE(entries.at(i).bytes, chapters().at(i).content.toUtf8());
        QCOMPARE(entries.at(3).bytes, chapters().at(1).content.toUtf8());
        QCOMPARE(QDir(out->path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"here.zip", "worker.zip"}));
    }

    // A failure in the worker reaches the caller, and leaves nothing.
    void archive_aFailureInTheWorkerLeavesNothing()
    {
        ExportWriter archive(at("missing/t.zip"), f->clock);
        archive.addPages(QString(), chapters());
        bool threw = false;
        auto committing = [&]() -> QCoro::Task<void> {
            try {
                QCoro::Task<void> writing = archive.commit();
                co_await std::move(writing);
            } catch (const std::exception&) {
                threw = true;
            }
        };
        testsupport::waitFor(committing());
        QVERIFY(threw);
        QVERIFY(QDir(out->path()).isEmpty());
    }

    // Unpacked, each entry is a regular file that its owner may write and
    // anyone may read, as a new file is.
    void archive_entriesAreReadableRegularFiles()
    {
        seedStory();
        f->dialog.answer = at("s.zip");
        QVERIFY(testsupport::waitFor(f->stories.export_("s", {})).success);
        f->dialog.answer = at("nb.zip");
        QVERIFY(testsupport::waitFor(f->notebooks.export_("nb", "", {})).success);
        for (const QString file : {"s.zip", "nb.zip"}) {
            const QList<Entry> entries = readZip(at(file));
            QCOMPARE(entries.size(), 2);
            for (const Entry& entry : entries)
                QCOMPARE(QString::number(entry.mode, 8), QStringLiteral("100644"));
        }
    }

    // The system's unzip, run by a user who is not root where the test can
    // be root, unpacks a story whose files that user reads back as written.
    void archive_unpackedByAnotherUserReadsBack()
    {
#ifndef Q_OS_UNIX
        QSKIP("file modes are a Unix matter");
#else
        const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        if (unzip.isEmpty())
            QSKIP("no unzip on this machine");
        // As root, the files are unpacked and read by "nobody".
        QStringList asUser;
        if (::geteuid() == 0) {
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (setpriv.isEmpty())
                QSKIP("root without setpriv cannot act as another user");
            asUser = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        }
        const auto run = [&](QStringList command, QByteArray* output = nullptr) {
            command = asUser + command;
            QProcess process;
            process.start(command.takeFirst(), command);
            if (!process.waitForFinished(30000))
                return false;
            if (output)
                *output = process.readAllStandardOutput();
            return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        };
        QTemporaryDir shared;
        QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 0777) == 0);
        seedStory();
        f->seed(PageSeed{.id = "p3",
                         .story = "s",
                         .order = 3,
                         .title = QStringLiteral("第三章"),
                         .content = chapters().first().content});
        const QString zip = shared.filePath("s.zip");
        f->dialog.answer = zip;
        QVERIFY(testsupport::waitFor(f->stories.export_("s", {})).success);

        const QString into = shared.filePath("unpacked");
        QVERIFY(run({unzip, "-q", zip, "-d", into}));
        const QMap<QString, QString> written{
            {"One.md", "stored"},
            {"Two.md", "kept"},
            {QStringLiteral("第三章.md"), chapters().first().content}};
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            QByteArray bytes;
            QVERIFY2(run({"cat", QDir(into).filePath(it.key())}, &bytes), qPrintable(it.key()));
            QCOMPARE(bytes, it.value().toUtf8());
        }
#endif
    }

    // The editor's texts that an export is given take the place of the
    // stored title and text of their pages; the other pages are as stored.
    void exports_writeTheTextsTheyAreGiven_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("page") << "page";
        QTest::newRow("story") << "story";
        QTest::newRow("notebook") << "notebook";
    }
    void exports_writeTheTextsTheyAreGiven()
    {
        QFETCH(QString, kind);
        seedStory();
        const QString typed = QStringLiteral("stored 雨停了 a0041b\n她笑了😊");
        ExportOptions options{
            .texts = {PageText{.pageId = "p1", .title = QStringLiteral("壹"), .content = typed},
                      PageText{.pageId = "elsewhere", .title = "X", .content = "not here"}}};
        if (kind == u"page") {
            f->dialog.answer = at("p.md");
            QVERIFY(testsupport::waitFor(f->pages.export_("p1", options)).success);
            QCOMPARE(f->dialog.suggestedName, QStringLiteral("壹.md"));
            QCOMPARE(readFile(at("p.md")), typed.toUtf8());
            return;
        }
        f->dialog.answer = at("a.zip");
        const auto done = kind == u"story"
                              ? testsupport::waitFor(f->stories.export_("s", options))
                              : testsupport::waitFor(f->notebooks.export_("nb", "", options));
        QVERIFY(done.success);
        const QString folder = kind == u"story" ? QString() : QStringLiteral("S/");
        const QList<Entry> entries = readZip(at("a.zip"));
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).name, folder + QStringLiteral("壹.md"));
        QCOMPARE(entries.at(0).bytes, typed.toUtf8());
        QCOMPARE(entries.at(1).name, folder + "Two.md");
        QCOMPARE(entries.at(1).bytes, QByteArray("kept"));
    }

    // An archive's export says when it starts to write, once the target is
    // chosen and before the file is there; a cancelled one never does.
    void exports_sayWhenTheyStartWriting_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("story") << "story" << false;
        QTest::newRow("notebook") << "notebook" << false;
        QTest::newRow("story cancelled") << "story" << true;
    }
    void exports_sayWhenTheyStartWriting()
    {
        QFETCH(QString, kind);
        QFETCH(bool, cancel);
        seedStory();
        if (!cancel)
            f->dialog.answer = at("a.zip");
        int calls = 0;
        bool fileThere = true;
        ExportOptions options{.writing = [&] {
            ++calls;
            fileThere = QFile::exists(at("a.zip"));
        }};
        const auto done = kind == u"story"
                              ? testsupport::waitFor(f->stories.export_("s", options))
                              : testsupport::waitFor(f->notebooks.export_("nb", "", options));
        QVERIFY(done.success);
        QCOMPARE(calls, cancel ? 0 : 1);
        if (!cancel) {
            QVERIFY(!fileThere);
            QVERIFY(QFile::exists(at("a.zip")));
        }
    }
};

QTEST_GUILESS_MAIN(TestExportArchive)
#include "tst_export_archive.moc"
