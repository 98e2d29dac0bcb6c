#include "platform/process/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// One probe process; its lines as it prints them.
class Probe {
  public:
    explicit Probe(const QStringList& args)
    {
        _process.setProgram(QStringLiteral(INSTANCE_PROBE));
        _process.setArguments(args);
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start();
    }
    ~Probe()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished();
        }
    }

    // The next line it prints; empty when it ends first.
    QByteArray nextLine()
    {
        while (!_process.canReadLine()) {
            if (!_process.waitForReadyRead(30000))
                return _process.canReadLine() ? _process.readLine().trimmed() : QByteArray();
        }
        return _process.readLine().trimmed();
    }
    QProcess& process() { return _process; }

  private:
    QProcess _process;
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

  private slots:
    void secondStart_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("sameFolder");
        QTest::addColumn<QByteArray>("outcome");
        QTest::addColumn<bool>("raised");

        QTest::newRow("holder answers") << "answers" << true << QByteArray("forwarded") << true;
        QTest::newRow("holder hangs") << "hangs" << true << QByteArray("unreachable") << false;
        QTest::newRow("holder killed") << "killed" << true << QByteArray("first") << false;
        QTest::newRow("holder killed, its lock not clearable")
            << "killed, lock not clearable" << true << QByteArray("first") << false;
        QTest::newRow("other folder") << "answers" << false << QByteArray("first") << false;
    }

    // A second start on the folder of a running program hands over to it and
    // ends; one on a folder whose holder was killed, or on another folder,
    // takes its folder.
    void secondStart()
    {
        QFETCH(QString, holder);
        QFETCH(bool, sameFolder);
        QFETCH(QByteArray, outcome);
        QFETCH(bool, raised);

        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("data"));
        const QString other = root.filePath(QStringLiteral("other/data"));
        Probe first({folder, holder == u"hangs" ? holder : QStringLiteral("answers")});
        QCOMPARE(first.nextLine(), QByteArray("first"));
        QVERIFY(QFileInfo::exists(SingleInstance::lockPath(folder)));
        if (holder.startsWith(u"killed")) {
            first.process().kill();
            QVERIFY(first.process().waitForFinished());
            // What a killed program leaves: the lock file names a process gone.
            QVERIFY(QFileInfo::exists(SingleInstance::lockPath(folder)));
            // A full disk keeps the stale lock from being cleared the usual
            // way, which first writes a lock of its own beside it; so does
            // a folder in that lock's place.
            if (holder == u"killed, lock not clearable")
                QVERIFY(QDir().mkdir(SingleInstance::lockPath(folder) + u".rmlock"_qs));
        }

        Probe second(
            {sameFolder ? folder : other, QStringLiteral("answers"), QStringLiteral("500")});
        QCOMPARE(second.nextLine(), outcome);
        if (outcome != "first") {
            QVERIFY(second.process().waitForFinished());
            QCOMPARE(second.process().exitCode(), outcome == "forwarded" ? 0 : 1);
        }
        if (raised)
            QCOMPARE(first.nextLine(), QByteArray("raised"));
        else if (first.process().state() == QProcess::Running)
            QVERIFY(!first.process().canReadLine());
    }

    // Each folder has its own socket name, and one folder the same name
    // however its path is written.
    void serverNameFollowsTheFolder()
    {
        QTemporaryDir root;
        QDir(root.path()).mkpath(QStringLiteral("a/data"));
        QDir(root.path()).mkpath(QStringLiteral("b/data"));
        const QString a = root.filePath(QStringLiteral("a/data"));
        QCOMPARE(SingleInstance::serverName(root.filePath(QStringLiteral("a/../a/data"))),
                 SingleInstance::serverName(a));
        QVERIFY(SingleInstance::serverName(a) !=
                SingleInstance::serverName(root.filePath(QStringLiteral("b/data"))));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
