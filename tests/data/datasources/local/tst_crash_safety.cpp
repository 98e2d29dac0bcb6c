#include "data/datasources/local/local_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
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

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

  private slots:
    void killedWriterLosesNoCommittedWrite()
    {
        QTemporaryDir dir;
        QProcess writer;
        writer.setProcessChannelMode(QProcess::SeparateChannels);
        writer.start(QCoreApplication::applicationFilePath(), {u"--writer"_qs, dir.path()});
        QVERIFY(writer.waitForStarted());

        QStringList committed;
        QByteArray pending;
        const auto collect = [&] {
            pending += writer.readAllStandardOutput();
            qsizetype nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(nl);
                pending.remove(0, nl + 1);
                if (line.startsWith("committed "))
                    committed << QString::fromLatin1(line.mid(10));
            }
        };
        while (committed.size() < 150 && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(5000);
            collect();
        }
        QVERIFY2(committed.size() >= 150, "the writer did not get going");
        writer.kill(); // SIGKILL: no clean-up of any kind
        QVERIFY(writer.waitForFinished(10000));
        collect();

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
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]));
    TestCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash_safety.moc"
