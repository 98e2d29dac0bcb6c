/*
 * Runs page, story and notebook exports against seeded data, with a scripted file dialog and a
 * fixed clock, and reads the results back from a temporary folder. Before a test or a row of its
 * table runs, init() builds a new fixture and folder; the test then seeds items, sets the dialog's
 * answer, starts the export and waits for its response. It compares that response, the name
 * offered in the dialog and the files or zip entries found afterwards. Functions ending in _data
 * fill the rows that their namesake fetches by column name. Two tests leave the dialog out and
 * call ExportWriter directly.
 */
#include "data/reposities/export_files.h"
#include "data/reposities/export_writer.h"
#include "data/reposities/reposity_fixture.h"
#include "domain/usecases/writing/get_on_demand_page_list_usecase.h"

#include <QDir>
#include <QFile>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using testsupport::NotebookSeed;
using testsupport::PageSeed;
using testsupport::StorySeed;

namespace {

using Entry = testsupport::ZipEntry;
using testsupport::readFile;
using testsupport::readZip;

// Order and repeats are kept as readZip gives them, so a comparison with an expected list also
// checks the sequence of the entries and would show a name stored twice.
QStringList namesOf(const QList<Entry>& entries)
{
    QStringList out;
    for (const Entry& e : entries)
        out << e.name;
    return out;
}

// WriteOnly empties a file that is already there, and the file is closed when `file` goes out of
// scope, so the bytes can be read as soon as this returns. The folder must exist. A failed open
// marks the test as failed, but QVERIFY returns from this helper, not from its caller.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The critical lines of the "penmoor" log while it lives.
class LogCapture {
  public:
    // The list is shared between captures, so it is emptied here to keep lines of an earlier row
    // out of the count. Messages are not passed on to the previous handler, so what Qt logs during
    // a capture does not reach the test output.
    LogCapture() : _previous(qInstallMessageHandler(capture)) { lines().clear(); }
    // Without this the handler would stay installed and swallow the messages of later tests. Since
    // each capture restores what it found, nested captures must end in the reverse order of their
    // start.
    ~LogCapture() { qInstallMessageHandler(_previous); }
    QStringList critical() const { return lines(); }

  private:
    // Qt takes the message handler as a plain function pointer with no room for an object, so the
    // captured lines have to be static.
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }
    static void capture(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // The view compares the text of the category, where comparing the two char pointers would
        // compare addresses. Warnings and critical lines of other categories are dropped.
        if (type == QtCriticalMsg && QByteArrayView(context.category) == "penmoor")
            lines().append(text);
    }
    QtMessageHandler _previous;
};

// 14:23:05 local time, the stamp of a name used twice.
DateTime afternoon()
{
    // The fields form a real date and time, so there is a value to dereference. With this clock a
    // second "Intro.md" in an archive becomes "Intro_142305.md".
    return *DateTime::fromFields(2024, 5, 1, 14, 23, 5);
}

} // namespace

// The exports: what each answers in every case, the names and bytes of the
// written file or archive read back, and that a failure leaves no partial
// file and keeps what was there.
class TestExport : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ReposityFixture> f;
    // Owns the output folder: destroying it deletes the folder with what the test wrote.
    std::unique_ptr<QTemporaryDir> out;

    // Builds a path without touching the disk, so the name may point to something that is not
    // there, as "missing/p" does.
    QString at(const QString& name) const { return out->filePath(name); }
    // The export of a page, a story or a notebook (by `kind`).
    DataResponse<bool> exportOf(const QString& kind, const QString& id, const QString& userId)
    {
        // A kind other than "page" or "story" falls through to the notebook export, the one that
        // takes `userId`. waitFor turns the asynchronous call into its finished response, so the
        // caller can look at the folder right away.
        if (kind == u"page")
            return testsupport::waitFor(f->pages.export_(id, {}));
        if (kind == u"story")
            return testsupport::waitFor(f->stories.export_(id, {}));
        return testsupport::waitFor(f->notebooks.export_(id, userId, {}));
    }
    QStringList filesInOut() const
    {
        // Hidden entries and folders are listed too, so a temporary file left behind under a dot
        // name would make the comparison fail.
        return QDir(out->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

  private slots:
    void init()
    {
        // Built anew for each row, so ids can be seeded again and the dialog's call count starts
        // afresh.
        f = std::make_unique<testsupport::ReposityFixture>();
        out = std::make_unique<QTemporaryDir>();
        // Repeated names carry the time of this clock; with the real time the expected names would
        // change from run to run.
        f->clock.set(afternoon());
    }
    void cleanup()
    {
        // The fixture goes first, so whatever it still holds is released while the folder exists.
        f.reset();
        out.reset();
    }

    // `answer`: "-" cancels, "!" makes the dialog fail, else a path in the
    // output folder; "missing/..." lies in a folder that does not exist and
    // "busy" is a folder with a file in it. `data`: -1 none, 0 false, 1 true.
    void results_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("data");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<bool>("failure");
        QTest::addColumn<QString>("written");

        // A written page answers with data true, and the chosen "p" gets the suffix ".md".
        QTest::newRow("page written") << "page"
                                      << "pg"
                                      << ""
                                      << "p" << true << 1 << 1 << false << "p.md";
        // An unknown id is no success, yet it is not a failure either: the response has no data
        // and no failure, nothing is logged, and the user is not asked for a path.
        QTest::newRow("page not stored") << "page"
                                         << "nobody"
                                         << ""
                                         << "p" << false << -1 << 0 << false << "";
        // Cancelling counts as success; data false is what tells it from a written page.
        QTest::newRow("page cancelled") << "page"
                                        << "pg"
                                        << ""
                                        << "-" << true << 0 << 1 << false << "";
        // The path is asked for before anything is written, so the dialog count is 1 although the
        // export fails. Here success is false, data is false and the failure is filled in.
        QTest::newRow("page write fails") << "page"
                                          << "pg"
                                          << ""
                                          << "missing/p" << false << 0 << 1 << true << "";
        QTest::newRow("page dialog fails") << "page"
                                           << "pg"
                                           << ""
                                           << "!" << false << 0 << 1 << true << "";

        // A written archive answers success with no data, where a page answers true. The chosen
        // "s" is used as it stands, with no suffix added.
        QTest::newRow("story written") << "story"
                                       << "s1"
                                       << ""
                                       << "s" << true << -1 << 1 << false << "s";
        QTest::newRow("story not stored") << "story"
                                          << "nobody"
                                          << ""
                                          << "s" << false << -1 << 0 << false << "";
        // The story is stored but has no page to write, so the answer is success with data false
        // and the dialog stays closed. This differs from a cancel in the dialog count alone.
        QTest::newRow("story with nothing to export") << "story"
                                                      << "sEmpty"
                                                      << ""
                                                      << "s" << true << 0 << 0 << false << "";
        QTest::newRow("story cancelled") << "story"
                                         << "s1"
                                         << ""
                                         << "-" << true << 0 << 1 << false << "";
        QTest::newRow("story folder missing") << "story"
                                              << "s1"
                                              << ""
                                              << "missing/s" << false << 0 << 1 << true << "";
        // The path exists as a folder with a file in it, so the finished archive cannot take its
        // place; the folder and its file must survive the attempt.
        QTest::newRow("story target cannot be replaced") << "story"
                                                         << "s1"
                                                         << ""
                                                         << "busy" << false << 0 << 1 << true << "";
        QTest::newRow("story dialog fails") << "story"
                                            << "s1"
                                            << ""
                                            << "!" << false << 0 << 1 << true << "";

        QTest::newRow("notebook written") << "notebook"
                                          << "nb"
                                          << ""
                                          << "n.zip" << true << -1 << 1 << false << "n.zip";
        // An empty notebook id stands for the default notebook, which needs a user id to find its
        // stories. With both empty there is nothing to look for.
        QTest::newRow("notebook both ids empty") << "notebook"
                                                 << ""
                                                 << ""
                                                 << "n" << false << -1 << 0 << false << "";
        // A story that names "ghost" as its notebook is seeded, so this row shows that such a
        // story does not make up for a notebook that is not stored.
        QTest::newRow("notebook not stored") << "notebook"
                                             << "ghost"
                                             << ""
                                             << "n" << false << -1 << 0 << false << "";
        // The notebook is stored, but its one story has status -1 and does not count. The answer
        // is the same as for an unknown notebook.
        QTest::newRow("notebook without live stories") << "notebook"
                                                       << "nbEmpty"
                                                       << ""
                                                       << "n" << false << -1 << 0 << false << "";
        // Unlike a single story without pages, a notebook with a live story still asks for a path
        // and writes an archive, here one with no entries.
        QTest::newRow("notebook whose stories have no pages")
            << "notebook"
            << "nbNoPages"
            << ""
            << "n" << true << -1 << 1 << false << "n";
        // Stories seeded without a notebook and without an author are found for "ann"; of the
        // seeds in results() that is "d1" with its page "dp".
        QTest::newRow("default notebook") << "notebook"
                                          << ""
                                          << "ann"
                                          << "n" << true << -1 << 1 << false << "n";
        QTest::newRow("notebook cancelled") << "notebook"
                                            << "nb"
                                            << ""
                                            << "-" << true << 0 << 1 << false << "";
        QTest::newRow("notebook target cannot be replaced")
            << "notebook"
            << "nb"
            << ""
            << "busy" << false << 0 << 1 << true << "";
    }
    void results()
    {
        QFETCH(QString, kind);
        QFETCH(QString, id);
        QFETCH(QString, userId);
        QFETCH(QString, answer);
        QFETCH(bool, success);
        QFETCH(int, data);
        QFETCH(int, dialogs);
        QFETCH(bool, failure);
        QFETCH(QString, written);

        // The same seeds serve all the rows, so a row is told apart by its ids and by the dialog's
        // answer.
        f->seed(NotebookSeed{.id = "nb"});
        f->seed(NotebookSeed{.id = "nbEmpty"});
        f->seed(NotebookSeed{.id = "nbNoPages"});
        f->seed(StorySeed{.id = "s1", .notebook = "nb"});
        f->seed(StorySeed{.id = "gone", .notebook = "nbEmpty", .status = -1});
        f->seed(StorySeed{.id = "sEmpty", .notebook = "nbNoPages"});
        // Its notebook is left unseeded on purpose, for the row "notebook not stored".
        f->seed(StorySeed{.id = "orphan", .notebook = "ghost"});
        f->seed(StorySeed{.id = "d1"});
        f->seed(PageSeed{.id = "pg", .story = "s1", .content = "hello"});
        f->seed(PageSeed{.id = "dp", .story = "d1", .content = "x"});
        // The story has two pages, but one is a group (type 1) and the other has status -1, and an
        // archive takes neither. "sEmpty" therefore counts as having nothing to export.
        f->seed(PageSeed{.id = "g", .story = "sEmpty", .type = 1});
        f->seed(PageSeed{.id = "b", .story = "sEmpty", .status = -1});
        // The file inside keeps the folder from being empty, so it cannot simply be replaced by a
        // file, and its bytes show later that it was left alone.
        QVERIFY(QDir(out->path()).mkpath("busy"));
        writeFile(at("busy/inside"), "keep");

        // For "-" nothing is set: a dialog without an answer is a cancelled one.
        if (answer == "!")
            f->dialog.fails = true;
        else if (answer != "-")
            f->dialog.answer = at(answer);

        // Started after the seeding, so what is compared below comes from the export.
        LogCapture log;
        const DataResponse<bool> r = exportOf(kind, id, userId);

        QCOMPARE(r.success, success);
        // The optional is folded into an int so that "no data" (-1) stays distinct from false (0).
        // Reading *r.data without the check would be undefined when it is empty.
        QCOMPARE(r.data.has_value() ? int(*r.data) : -1, data);
        QCOMPARE(f->dialog.calls, dialogs);
        QCOMPARE(r.failure.has_value(), failure);
        if (failure) {
            QVERIFY(r.failure->error);
            QCOMPARE(r.failure->message, QString());
            QCOMPARE(r.failure->errorCode, 0);
            QCOMPARE(r.failure->errorType, ErrorType::common);
        }
        // A failure is logged once, naming the export; nothing else is.
        QCOMPARE(log.critical(),
                 failure ? QStringList{"export " + kind + " failed"} : QStringList());
        // Nothing but the written file is left beside what was there.
        QStringList expected{"busy"};
        // The list starts with "busy", which is there in all rows. For "page written" it becomes
        // "busy", "p.md", so a leftover temporary file or a missing result both break the
        // comparison.
        if (!written.isEmpty())
            expected << written;
        expected.sort();
        QCOMPARE(filesInOut(), expected);
        QCOMPARE(readFile(at("busy/inside")), QByteArray("keep"));
        // Success with no data means that an archive was written. It must be free of entries for
        // "nbNoPages" and hold some in the other rows.
        if (kind == "notebook" && success && data == -1) {
            QCOMPARE(readZip(at(written)).isEmpty(), id == "nbNoPages");
            // Neither "d1" nor "dp" has a title, so the folder and the file both fall back to
            // "untitled". A story of another notebook that slipped in would add an entry.
            if (id.isEmpty())
                QCOMPARE(namesOf(readZip(at(written))), QStringList{"untitled/untitled.md"});
        }
    }

    void page_namesAndBytes_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("written");
        // The title decides the suggested name and the dialog's answer decides the written one.
        // ":" and "." are dropped from the title before ".md" is added, so the dot of the suffix
        // is the one that remains.
        QTest::newRow("filtered title") << "Chapter 1: Start." << 0 << 0 << "notes"
                                        << "Chapter 1 Start.md"
                                        << "notes.md";
        QTest::newRow("suffix kept") << "a" << 0 << 0 << "notes.md"
                                     << "a.md"
                                     << "notes.md";
        // The comparison is case-sensitive: "notes.MD" does not count as having the suffix, so
        // ".md" is added after it.
        QTest::newRow("suffix compared exactly") << "a" << 0 << 0 << "notes.MD"
                                                 << "a.md"
                                                 << "notes.MD.md";
        QTest::newRow("empty title") << "?." << 0 << 0 << "x"
                                     << "untitled.md"
                                     << "x.md";
        QTest::newRow("backslash is no folder in a file name") << "a\\b" << 0 << 0 << "x"
                                                               << "ab.md"
                                                               << "x.md";
        // Exported by its own id, a page with status -1 is written like any other, and so is the
        // group in the next row. The story and notebook archives leave both out.
        QTest::newRow("page in the recycle bin") << "a" << -1 << 0 << "x"
                                                 << "a.md"
                                                 << "x.md";
        QTest::newRow("group") << "a" << 0 << 1 << "x"
                               << "a.md"
                               << "x.md";
    }
    void page_namesAndBytes()
    {
        QFETCH(QString, title);
        QFETCH(int, status);
        QFETCH(int, type);
        QFETCH(QString, chosen);
        QFETCH(QString, suggested);
        QFETCH(QString, written);
        // The heading, blank line, leading and trailing spaces, Chinese letters and emoji would
        // show a trimmed text, changed line ends or a wrong encoding when the bytes are compared.
        const QString content = QStringLiteral("# 第一章\n\n  Text 😀 ");
        f->seed(PageSeed{.id = "p",
                         .story = "s",
                         .status = status,
                         .type = type,
                         .title = title,
                         .content = content});
        // A longer file there before is replaced whole, not overwritten in part.
        writeFile(at(written), QByteArray(4096, 'z'));
        f->dialog.answer = at(chosen);
        const auto r = testsupport::waitFor(f->pages.export_("p", {}));
        QVERIFY(r.success && r.data == true);
        QCOMPARE(f->dialog.suggestedName, suggested);
        QCOMPARE(f->dialog.groups.size(), 1);
        QCOMPARE(f->dialog.groups.first().label, QString());
        QCOMPARE(f->dialog.groups.first().extensions, QStringList{"md"});
        QCOMPARE(readFile(at(written)), content.toUtf8());
    }

    void page_emptyContentGivesAnEmptyFile()
    {
        f->seed(PageSeed{.id = "p", .story = "s", .title = "Blank"});
        f->dialog.answer = at("blank.md");
        QCOMPARE(testsupport::waitFor(f->pages.export_("p", {})).data, true);
        // Existence is checked apart from the bytes, so that the empty result stands for an empty
        // file and not for an absent one.
        QVERIFY(QFile::exists(at("blank.md")));
        QCOMPARE(readFile(at("blank.md")), QByteArray());
    }

    // After a first sync a page's text is only on the account until it is
    // downloaded: the export that would write it lists it for the download,
    // and, asked before, writes nothing (no dialog, no file) rather than an
    // empty page. A page whose text is truly empty is not such a page.
    void pagesOnlyOnTheAccount_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QStringList>("onDemand");
        QTest::newRow("page") << "page"
                              << "p2"
                              << "" << QStringList{"p2"};
        QTest::newRow("downloaded page") << "page"
                                         << "p1"
                                         << "" << QStringList{};
        // "onDemand" holds the expected ids in order. Of the pages of "s1", "p1" has its text, "g"
        // is a group and "binned" has status -1, which leaves "p2" and "sub"; a page inside a
        // group counts like one outside.
        QTest::newRow("story") << "story"
                               << "s1"
                               << "" << QStringList{"p2", "sub"};
        QTest::newRow("story with an empty page, all here") << "story"
                                                            << "s3"
                                                            << "" << QStringList{};
        // The stories follow their order field, so the pages of "s1" (0) come before "p4" of "s2"
        // (1). "s3" belongs to another notebook and adds nothing.
        QTest::newRow("notebook") << "notebook"
                                  << "nb"
                                  << "" << QStringList{"p2", "sub", "p4"};
        QTest::newRow("default notebook") << "notebook"
                                          << ""
                                          << "ann" << QStringList{"d2"};
    }
    void pagesOnlyOnTheAccount()
    {
        QFETCH(QString, kind);
        QFETCH(QString, id);
        QFETCH(QString, userId);
        QFETCH(QStringList, onDemand);
        using S = SyncItemStatus;
        f->seed(NotebookSeed{.id = "nb"});
        f->seed(StorySeed{.id = "s1", .notebook = "nb", .order = 0});
        f->seed(StorySeed{.id = "s2", .notebook = "nb", .order = 1});
        f->seed(StorySeed{.id = "s3", .notebook = "other"});
        f->seed(StorySeed{.id = "d1"});
        f->seed(
            PageSeed{.id = "p1", .story = "s1", .title = "第一章", .content = "a0041 雨停了。"});
        f->seed(PageSeed{.id = "p2", .story = "s1", .title = "第二章", .sync = S::onDemand});
        f->seed(PageSeed{.id = "g", .story = "s1", .type = 1, .sync = S::synced});
        f->seed(PageSeed{
            .id = "sub", .story = "s1", .parent = "g", .title = "b0021", .sync = S::onDemand});
        // In the bin, or a group: no export writes them.
        f->seed(PageSeed{.id = "binned", .story = "s1", .status = -1, .sync = S::onDemand});
        f->seed(PageSeed{.id = "p4", .story = "s2", .title = "🌊", .sync = S::onDemand});
        // The text is empty but the page is not marked onDemand. It must be exported as an empty
        // page, so the decision cannot rest on empty content.
        f->seed(PageSeed{.id = "blank", .story = "s3", .title = "Blank"});
        f->seed(PageSeed{.id = "d2", .story = "d1", .sync = S::onDemand});
        f->dialog.answer = at("out");

        // The list is fetched with the same ids as the export that follows, so the two are checked
        // against each other: an empty list must mean that the export goes through, a filled one
        // that it refuses.
        GetOnDemandPageListUseCase list(f->pages, f->stories);
        const WritingItemType type = kind == "page"    ? WritingItemType::page
                                     : kind == "story" ? WritingItemType::story
                                                       : WritingItemType::notebook;
        const DataResponse<QList<Page>> listed = testsupport::waitFor(
            list.call(WritingItemParams{.type = type, .id = id, .userId = userId}));
        QVERIFY(listed.success);
        QCOMPARE(testsupport::idsOf(*listed.data), onDemand);

        LogCapture log;
        const DataResponse<bool> r = exportOf(kind, id, userId);
        if (onDemand.isEmpty()) {
            QVERIFY(r.success);
            QCOMPARE(f->dialog.calls, 1);
            // The dialog answered "out" in both cases; the page export adds ".md" and the archive
            // keeps the name as it is.
            QCOMPARE(filesInOut(), QStringList{kind == "page" ? "out.md" : "out"});
            if (id == "s3")
                QCOMPARE(readZip(at("out")).first().bytes, QByteArray());
        } else {
            QVERIFY(!r.success);
            // A refusal has data false, which sets it apart from an unknown id, where there is no
            // data.
            QCOMPARE(r.data, false);
            QCOMPARE(f->dialog.calls, 0);
            QCOMPARE(filesInOut(), QStringList());
            // Not a fault of the program: nothing is reported.
            QCOMPARE(log.critical(), QStringList());
        }
    }

    void story_entries()
    {
        f->seed(StorySeed{.id = "s", .title = "My: Story"});
        const QList<std::pair<QString, int>> pages = {
            {"Intro", 0}, {"Intro", 0}, {"End", 0}, {"intro", 0}, {"Intro", 0},
            {"Group", 1}, {"", 0},      {"\\x", 0}, {"a\\b", 0},  {"第一章", 0},
        };
        int n = 0;
        // Initializers in braces are evaluated from left to right, so the id is built from `n`
        // before the content raises it: "p4" gets "text 4". Moving the content ahead of the id
        // would shift the numbers.
        for (const auto& [title, type] : pages)
            f->seed(PageSeed{.id = QString("p%1").arg(n),
                             .story = "s",
                             .type = type,
                             .title = title,
                             .content = QString("text %1").arg(n++)});
        f->seed(PageSeed{.id = "binned", .story = "s", .status = -1, .title = "Binned"});
        // "p5" is the page titled "Group". Its child has another author and still goes into the
        // archive, at the root and not in a folder named after the group.
        f->seed(PageSeed{.id = "sub",
                         .story = "s",
                         .parent = "p5",
                         .author = "bob",
                         .title = "Sub",
                         .content = "under the group"});
        f->seed(PageSeed{.id = "elsewhere", .story = "t", .title = "Elsewhere"});
        f->clock.set(afternoon());

        f->dialog.answer = at("archive");
        const auto r = testsupport::waitFor(f->stories.export_("s", {}));
        // For an archive the value is left out on success, so the check is for no data and not for
        // true.
        QVERIFY(r.success && !r.data);
        QCOMPARE(f->dialog.suggestedName, QString("My Story.zip"));
        QCOMPARE(f->dialog.groups.first().extensions, QStringList{"zip"});

        const QList<Entry> entries = readZip(at("archive"));
        // Names are compared without regard to case. The second "Intro" gets the stamp; "intro"
        // then finds both "Intro.md" and "Intro_142305.md" taken and gets "_2", and the last
        // "Intro" gets "_3". The group and the page in the bin take no name.
        QCOMPARE(namesOf(entries),
                 (QStringList{"Intro.md", "Intro_142305.md", "End.md", "intro_142305_2.md",
                              "Intro_142305_3.md", "untitled.md", "x.md", "ab.md", "第一章.md",
                              "Sub.md"}));
        // Position and content are checked together, so that two pages whose titles meet cannot
        // trade their texts unnoticed. Entry 4 is "p4", and entry 9 is the page under the group.
        QCOMPARE(entries[0].bytes, QByteArray("text 0"));
        QCOMPARE(entries[4].bytes, QByteArray("text 4"));
        QCOMPARE(entries[9].bytes, QByteArray("under the group"));
        // Every entry has to be stored deflated, even texts as short as these. The cast gives
        // QCOMPARE two operands of one type.
        for (const Entry& e : entries)
            QCOMPARE(e.method, quint16(Z_DEFLATED));
    }

    // Whatever separators a title holds, each page is one file at the root of
    // the story's archive (in its story's folder in a notebook's), named as
    // the page's own export names it, and no two entries share a name.
    void archive_entriesAreSingleNames_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("quoted chapter with a slash")
            << QStringList{"Chapter 1: \"Fog\" / Rain"} << QStringList{"Chapter 1 Fog  Rain.md"};
        QTest::newRow("backslashes") << QStringList{"a\\b\\c", "\\root", "end\\"}
                                     << QStringList{"abc.md", "root.md", "end.md"};
        // Dots and separators are all removed, so ".." and "./." end up empty and fall back to
        // "untitled". The second of them meets the first and is stamped like any other repeated
        // name.
        QTest::newRow("parent folders")
            << QStringList{"..", "../up", "..\\..\\up2", "./."}
            << QStringList{"untitled.md", "up.md", "up2.md", "untitled_142305.md"};
        // All four titles filter to "ab" or "AB", which count as one name. The last keeps its
        // capitals but still has to move on to "_3", since the first two stamped names are taken.
        QTest::newRow("titles that meet once filtered")
            << QStringList{"a/b", "a\\b", "ab", "A\\B"}
            << QStringList{"ab.md", "ab_142305.md", "ab_142305_2.md", "AB_142305_3.md"};
    }
    void archive_entriesAreSingleNames()
    {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, entries);
        f->seed(NotebookSeed{.id = "nb", .title = "Book"});
        // The backslash and the slash go and the spaces around them stay, so the folder is "Tales
        // 12" with two spaces.
        f->seed(StorySeed{.id = "s", .notebook = "nb", .title = "Tales \\ 1/2"});
        for (int n = 0; n < titles.size(); ++n)
            f->seed(PageSeed{.id = QString("p%1").arg(n), .story = "s", .title = titles[n]});
        f->clock.set(afternoon());

        f->dialog.answer = at("s.zip");
        QVERIFY(testsupport::waitFor(f->stories.export_("s", {})).success);
        QCOMPARE(namesOf(readZip(at("s.zip"))), entries);

        f->dialog.answer = at("nb.zip");
        QVERIFY(testsupport::waitFor(f->notebooks.export_("nb", "", {})).success);
        QStringList inFolder;
        for (const QString& entry : entries)
            inFolder << "Tales  12/" + entry;
        // The "/" after the story's name is the one separator in an entry. Names within the folder
        // match those of the story's own archive.
        QCOMPARE(namesOf(readZip(at("nb.zip"))), inFolder);

        f->dialog.answer = at("page.md");
        QVERIFY(testsupport::waitFor(f->pages.export_("p0", {})).success);
        QCOMPARE(f->dialog.suggestedName, entries.first());
    }

    // Names as the archive stores them: a C string, so a NUL would cut one
    // short, and a file system's 255 bytes for each unpacked name.
    void story_entryNamesSurviveControlsAndLength()
    {
        // The letter takes two bytes in UTF-8, so the limit of 255 bytes is reached long before
        // 255 letters.
        const QString longTitle(300, QChar(0xE9));
        // The _qs literal knows its length, so the NUL stays in the title; a string made from a
        // char pointer would end there.
        f->seed(StorySeed{.id = "s", .title = u"S\0"_qs + longTitle});
        const QStringList titles = {u"\0First"_qs,     u"name\0one"_qs, u"name\0two"_qs,
                                    u"tab\there\n"_qs, longTitle,       longTitle + u"b"_qs};
        for (int n = 0; n < titles.size(); ++n)
            f->seed(PageSeed{.id = QString("p%1").arg(n), .story = "s", .title = titles[n]});
        f->clock.set(afternoon());

        f->dialog.answer = at("s.zip");
        QVERIFY(testsupport::waitFor(f->stories.export_("s", {})).success);
        // "S" is 1 byte, 125 letters are 250 and ".zip" is 4, which makes 255. The suffix is
        // counted within the limit.
        QCOMPARE(f->dialog.suggestedName, u"S"_qs + QString(125, QChar(0xE9)) + u".zip"_qs);
        // For the last title "_142305.md" takes 10 bytes, which leaves 245 for the letters: 122 of
        // them fill 244, and a 123rd would bring the name to 256.
        const QStringList names = namesOf(readZip(at("s.zip")));
        // 126 letters and ".md" make 255 bytes; the second long title differs
        // only beyond the cut, so it is stamped, and cut further to fit.
        QCOMPARE(names, (QStringList{"First.md", "nameone.md", "nametwo.md", "tabhere.md",
                                     QString(126, QChar(0xE9)) + ".md",
                                     QString(122, QChar(0xE9)) + "_142305.md"}));
        for (const QString& name : names)
            QVERIFY2(name.toUtf8().size() <= 255, qPrintable(name));
    }

    void story_replacesAnArchiveThatWasThere()
    {
        f->seed(StorySeed{.id = "s", .title = "S"});
        f->seed(PageSeed{.id = "p", .story = "s", .title = "Only", .content = "new"});
        // Much longer than the new archive, so old bytes left at its end or a mere append would
        // show.
        writeFile(at("s.zip"), QByteArray(100000, 'o'));
        f->dialog.answer = at("s.zip");
        QVERIFY(testsupport::waitFor(f->stories.export_("s", {})).success);
        QCOMPARE(namesOf(readZip(at("s.zip"))), QStringList{"Only.md"});
        QCOMPARE(filesInOut(), QStringList{"s.zip"});
    }

    void notebook_folders()
    {
        // The orders differ from the order of seeding: "b" has 0 and must come first although it
        // is seeded after "a".
        f->seed(NotebookSeed{.id = "nb", .title = "Book/One"});
        f->seed(StorySeed{.id = "a", .notebook = "nb", .order = 1, .title = "A"});
        f->seed(StorySeed{.id = "b", .notebook = "nb", .order = 0, .title = "B"});
        f->seed(StorySeed{.id = "c", .notebook = "nb", .order = 2, .title = "C"});
        f->seed(StorySeed{.id = "a2", .notebook = "nb", .order = 3, .title = "a"});
        f->seed(StorySeed{.id = "blank", .notebook = "nb", .order = 4, .title = ""});
        f->seed(StorySeed{.id = "gone", .notebook = "nb", .status = -1, .title = "Gone"});
        // The content is the story's id, so the bytes of an entry tell which story it came from
        // even where the titles are alike.
        for (const char* story : {"a", "b", "a2", "blank", "gone"})
            f->seed(PageSeed{
                .id = QString("p-") + story, .story = story, .title = "Notes", .content = story});
        // A group is the sole page of "C", so that story has nothing to write and no folder of its
        // own appears in the archive.
        f->seed(PageSeed{.id = "c-group", .story = "c", .type = 1, .title = "Notes"});
        f->seed(PageSeed{.id = "a-more", .story = "a", .title = "Notes", .content = "more"});
        f->clock.set(afternoon());

        f->dialog.answer = at("book.zip");
        QVERIFY(testsupport::waitFor(f->notebooks.export_("nb", "", {})).success);
        QCOMPARE(f->dialog.suggestedName, QString("BookOne.zip"));
        const QList<Entry> entries = readZip(at("book.zip"));
        // Each folder has names of its own; a story name used twice gets a
        // folder of its own rather than sharing the first one's.
        QCOMPARE(namesOf(entries), (QStringList{"B/Notes.md", "A/Notes.md", "A/Notes_142305.md",
                                                "a_142305/Notes.md", "untitled/Notes.md"}));
        QCOMPARE(entries[0].bytes, QByteArray("b"));
        QCOMPARE(entries[2].bytes, QByteArray("more"));
        QCOMPARE(entries[3].bytes, QByteArray("a2"));
    }

    void defaultNotebook_onlyTheUsersStoriesInNoNotebook()
    {
        f->seed(StorySeed{.id = "mine", .order = 1, .title = "Mine"});
        f->seed(StorySeed{.id = "first", .order = 0, .title = "First"});
        // "bobs" is left out for its author and "filed" for its notebook. The other two pass both
        // tests and come in the order of their stories, "First" before "Mine".
        f->seed(StorySeed{.id = "bobs", .author = "bob", .title = "Bobs"});
        f->seed(StorySeed{.id = "filed", .notebook = "nb", .title = "Filed"});
        for (const char* story : {"mine", "first", "bobs", "filed"})
            f->seed(PageSeed{.id = story, .story = story, .title = "P"});
        f->dialog.answer = at("all.zip");
        QVERIFY(testsupport::waitFor(f->notebooks.export_("", "ann", {})).success);
        // The underscore, which would be filtered out of a title, shows that this name is a fixed
        // one.
        QCOMPARE(f->dialog.suggestedName, QString("notebook_export.zip"));
        QCOMPARE(namesOf(readZip(at("all.zip"))), (QStringList{"First/P.md", "Mine/P.md"}));
    }

    // An exported file has the permissions of any new file (the umask
    // decides), or keeps those of the file it replaces.
    void exportsGetTheUsualPermissions_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("before"); // 0: no file there
        QTest::addColumn<int>("mode");
        // The numbers are octal. A new file starts from 0666 without the bits of the umask: 0666
        // less 022 is 0644, less 027 is 0640, and less 077 is 0600.
        QTest::newRow("archive, umask 022") << "s.zip" << 022 << 0 << 0644;
        QTest::newRow("archive, umask 027") << "s.zip" << 027 << 0 << 0640;
        // With umask 022 a new file would get 0644, so 0660 can come only from the file that was
        // there.
        QTest::newRow("archive over a file") << "s.zip" << 022 << 0660 << 0660;
        QTest::newRow("page, umask 022") << "p.md" << 022 << 0 << 0644;
        QTest::newRow("page, umask 077") << "p.md" << 077 << 0 << 0600;
    }
    void exportsGetTheUsualPermissions()
    {
#ifndef Q_OS_UNIX
        QSKIP("file modes are a Unix matter");
#else
        QFETCH(QString, file);
        QFETCH(int, umask);
        QFETCH(int, before);
        QFETCH(int, mode);
        f->seed(StorySeed{.id = "s", .title = "S"});
        f->seed(PageSeed{.id = "p", .story = "s", .title = "Only", .content = "text"});
        if (before) {
            writeFile(at(file), "old");
            // Set with chmod because the mode of a file just created depends on the umask of
            // whoever runs the test.
            QVERIFY(::chmod(QFile::encodeName(at(file)).constData(), mode_t(before)) == 0);
        }
        // The umask belongs to the whole process, so it is changed just around the export. It is
        // put back before QVERIFY, which leaves the function on failure and would otherwise carry
        // the umask into later tests. The leading "::" is needed because a local variable has the
        // same name.
        const mode_t previous = ::umask(mode_t(umask));
        f->dialog.answer = at(file);
        const bool done = file.endsWith(u".zip")
                              ? testsupport::waitFor(f->stories.export_("s", {})).success
                              : testsupport::waitFor(f->pages.export_("p", {})).success;
        ::umask(previous);
        QVERIFY(done);
        struct stat written {};
        QVERIFY(::stat(QFile::encodeName(at(file)).constData(), &written) == 0);
        // The mask removes the file type bits of st_mode and keeps the permissions with the
        // setuid, setgid and sticky bits.
        QCOMPARE(int(written.st_mode & 07777), mode);
#endif
    }

    // An archive that stops before it is committed leaves the target as it
    // was and nothing beside it.
    void archive_replacesItsTargetOnlyWhenComplete()
    {
        writeFile(at("t.zip"), "before");
        PageModel page;
        page.title = "P";
        page.content = "text";
        {
            // The scope ends without commit(), so the destructor has to discard what was added.
            ExportWriter archive(at("t.zip"), f->clock);
            archive.addPages(QString(), {page});
        }
        QCOMPARE(readFile(at("t.zip")), QByteArray("before"));
        QCOMPARE(filesInOut(), QStringList{"t.zip"});

        ExportWriter archive(at("t.zip"), f->clock);
        // addFolder returns the folder name that addPages expects, made unique if needed, so its
        // result is passed on rather than "F" itself.
        archive.addPages(archive.addFolder("F"), {page});
        testsupport::waitFor(archive.commit());
        // The archive object is still alive here, so the file must be complete once commit() has
        // finished and not when the writer is destroyed.
        QCOMPARE(namesOf(readZip(at("t.zip"))), QStringList{"F/P.md"});
        QCOMPARE(filesInOut(), QStringList{"t.zip"});
    }

    void names_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        // The underscore is filtered as well. A title "a_142305" turns into "a142305" and so
        // cannot meet the stamped form of "a".
        QTest::newRow("filter") << "a/b.c_d:e"
                                << "abcde";
        QTest::newRow("spaces and hyphens stay") << " a - b "
                                                 << " a - b ";
        QTest::newRow("empty") << ""
                               << "untitled";
        QTest::newRow("only filtered characters") << "./_"
                                                  << "untitled";
        QTest::newRow("backslash is no folder") << "a\\b"
                                                << "ab";
        QTest::newRow("never absolute") << "\\a"
                                        << "a";
        QTest::newRow("separators of every system") << "a\\\\ /b:\\"
                                                    << "a b";
        QTest::newRow("only separators") << "\\\\"
                                         << "untitled";
        QTest::newRow("parent folder") << "..\\../etc"
                                       << "etc";
        QTest::newRow("quoted chapter") << "Chapter 1: \"Fog\" / Rain"
                                        << "Chapter 1 Fog  Rain";
        QTest::newRow("NUL first") << u"\0Intro"_qs << "Intro";
        QTest::newRow("NUL inside") << u"name\0tail"_qs << "nametail";
        QTest::newRow("line breaks and tabs") << "a\nb\r\tc"
                                              << "abc";
        QTest::newRow("only controls") << u"\0\n"_qs << "untitled";
        // 127 two-byte letters fill 254 bytes; a 128th would pass 255.
        QTest::newRow("cut on a letter") << QString(300, QChar(0xE9)) << QString(127, QChar(0xE9));
        // An emoji takes 4 bytes in UTF-8, so 63 of them fill 252 and a 64th would pass 255. It is
        // also two QChars, and a cut between them would leave half a character.
        QTest::newRow("cut on an emoji")
            << QString(u"😀"_qs).repeated(100) << QString(u"😀"_qs).repeated(63);
        // The backslash is removed before the length is measured: 200 and 55 letters make 255
        // bytes. Cutting the parts on either side of it separately would let 400 letters through.
        QTest::newRow("cut as one name") << QString(200, u'x') + u'\\' + QString(200, u'y')
                                         << QString(200, u'x') + QString(55, u'y');
    }
    void names()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(ExportWriter::nameOf(title), name);
    }
};

// Supplies main() with a QCoreApplication, which is enough for an event loop and needs no display.
// The moc file is included after it because a class with Q_OBJECT declared in a source file needs
// its generated code in the same unit.
QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
