#include "data/datasources/local/local_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The child: stores pages in a loop and reports each id once its
// transaction has committed.
int runWriter(const QString& folder)
{
    auto db = LocalDatabase::open(folder);
    const QString content(8 * 1024, u'w');
    for (int i = 0;; ++i) {
        PageModel page;
        page.id = QStringLiteral("p%1").arg(i);
        page.content = content;
        PageModel second = page;
        second.id += u"-twin"_qs;
        db->write([&] {
            db->pages().put(page);
            db->pages().put(second);
        });
        std::printf("committed %s\n", qPrintable(page.id));
        std::fflush(stdout);
    }
}

// The text of a page of `length` units after `step` saves: each save types
// a word at the end, every fifth one also a word a little before.
QString pageAt(int step, int length)
{
    QString text(length, u'p');
    for (int i = 1; i <= step; ++i) {
        text += QStringLiteral(" w%1").arg(i);
        if (i % 5 == 0)
            text.insert(text.size() - 12, QStringLiteral("s%1 ").arg(i));
    }
    return text;
}

// The child: saves a page of `length` units as the writing screen does, a
// save at a time, and reports each step once its transaction has committed.
int runPageWriter(const QString& folder, int length)
{
    auto db = LocalDatabase::open(folder);
    PageModel page;
    page.id = u"long"_qs;
    page.content = pageAt(0, length);
    db->write([&] { db->pages().put(page); });
    db->pages().getById(page.id);
    for (int step = 1;; ++step) {
        db->write([&] {
            PageModel edit;
            edit.localKey = db->pages().editTargetOf(page.id)->localKey;
            edit.content = pageAt(step, length);
            edit.syncStatus = SyncItemStatus::updated;
            db->pages().storeEdit(edit);
        });
        std::printf("committed %d\n", step);
        std::fflush(stdout);
    }
}

// Starts the child with `mode`, lets it commit `count` steps, kills it
// (SIGKILL: no clean-up of any kind) and answers the steps it reported; none
// when it did not start or did not end.
QStringList killedAfter(const char* mode, const QString& folder, int count,
                        const QString& length = QString())
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList arguments{QString::fromLatin1(mode), folder};
    if (!length.isEmpty())
        arguments << length;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted())
        return {};
    QStringList committed;
    QByteArray pending;
    const auto collect = [&] {
        pending += child.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            if (line.startsWith("committed "))
                committed << QString::fromLatin1(line.mid(10));
        }
    };
    while (committed.size() < count && child.state() == QProcess::Running) {
        child.waitForReadyRead(5000);
        collect();
    }
    child.kill(); // SIGKILL: no clean-up of any kind
    if (!child.waitForFinished(10000))
        return {};
    collect();
    return committed;
}

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

  private slots:
    void killedWriterLosesNoCommittedWrite()
    {
        QTemporaryDir dir;
        const QStringList committed = killedAfter("--writer", dir.path(), 150);
        QVERIFY2(committed.size() >= 150, "the writer did not get going");

        auto db = LocalDatabase::open(dir.path());
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"check"_qs);
            raw.setDatabaseName(db->path());
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            QVERIFY(q.exec(u"PRAGMA integrity_check"_qs));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), u"ok"_qs);
        }
        QSqlDatabase::removeDatabase(u"check"_qs);

        for (const QString& id : committed) {
            QVERIFY2(db->pages().getById(id), qPrintable(id));
            QVERIFY2(db->pages().getById(id + u"-twin"_qs), qPrintable(id));
        }
        // Each transaction is whole: no page without its twin.
        QCOMPARE(db->pages().count() % 2, 0);
    }

    // A page's saves are stored as what changed since the one before, and a
    // short page's are written whole again each time they change a quarter
    // of it: killed among them, the next start reads the text of the last
    // committed save (or of the one after it, committed before its report).
    void killedWhileSavingAPageKeepsItsLastSave_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("a long page") << 40'000;
        QTest::newRow("a short page") << 2'000;
    }
    void killedWhileSavingAPageKeepsItsLastSave()
    {
        QFETCH(int, length);
        QTemporaryDir dir;
        const QStringList committed =
            killedAfter("--page-writer", dir.path(), 120, QString::number(length));
        QVERIFY2(committed.size() >= 120, "the writer did not get going");
        const int last = committed.last().toInt();
        auto db = LocalDatabase::open(dir.path());
        if (length >= 40'000) {
            // The saves since the page was stored are there as edits.
            QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"edits"_qs);
            raw.setDatabaseName(db->path());
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            QVERIFY(q.exec(u"SELECT COUNT(*) FROM \"PageTextEdit\""_qs) && q.next());
            QVERIFY(q.value(0).toInt() >= last);
        }
        QSqlDatabase::removeDatabase(u"edits"_qs);
        const QString read = db->pages().getById(u"long"_qs)->content;
        QVERIFY2(read == pageAt(last, length) || read == pageAt(last + 1, length),
                 qPrintable(read.right(60)));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]));
    if (argc >= 4 && std::strcmp(argv[1], "--page-writer") == 0)
        return runPageWriter(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    TestCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash_safety.moc"
