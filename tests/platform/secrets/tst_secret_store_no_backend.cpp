/*
 * Checks what the keychain store and the fallback over it do on a machine without a credential
 * store. The test program starts itself again as a child with an altered environment, once with a
 * bus address that leads nowhere and once with a bare private bus. An environment variable tells
 * the two roles apart: the parent prepares the surroundings and judges the output, and the child
 * runs the actual store operations. Afterwards the parent searches the child's home folder for the
 * secret, which shows that nothing was written in place of the missing store.
 */
#include "platform/secrets/fallback_secret_store.h"
#include "platform/secrets/keychain_secret_store.h"
#include "support/task_wait.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Its mere presence marks the child; the value is not looked at.
const char* childFlag = "PENMOOR_TEST_NO_CREDENTIAL_STORE";
// Written by the child and searched for by the parent. Both are the same program, so they agree on
// it, and it is odd enough not to turn up in a file by chance.
const QString secret = QStringLiteral("s3cret-Zq81");

bool inChild()
{
    return qEnvironmentVariableIsSet(childFlag);
}

// QtKeychain's plain-text fallback, were it on, would write under the home
// folder.
QStringList filesHoldingTheSecret(const QString& home)
{
    QStringList found;
    // Hidden entries are included because settings and key files often sit in dot folders, which
    // the iterator would otherwise pass over.
    QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        // A secret saved in Base64 would not show up as plain text, so both forms are looked for.
        if (content.contains(secret.toUtf8()) || content.contains(secret.toUtf8().toBase64()))
            found << file.fileName();
    }
    return found;
}

// A session bus on which nothing serves a credential store and nothing can
// be started: a terminal on a machine without a desktop session.
const char* bareBusConfig = "<busconfig>\n"
                            "  <type>session</type>\n"
                            "  <listen>unix:dir=%1</listen>\n"
                            "  <auth>EXTERNAL</auth>\n"
                            "  <policy context=\"default\">\n"
                            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                            "    <allow eavesdrop=\"true\"/>\n"
                            "    <allow own=\"*\"/>\n"
                            "  </policy>\n"
                            "</busconfig>\n";

} // namespace

// The system's credential store on a machine that has none. QtKeychain and the
// bus libraries keep the connection they first make for the life of the
// process, so each situation runs the checks in a child process of its own.
class TestSecretStoreNoBackend : public QObject {
    Q_OBJECT

  private slots:
    void withoutCredentialStore_data()
    {
        QTest::addColumn<bool>("bareBus");
        QTest::newRow("no session bus") << false;
        QTest::newRow("a session bus without a credential store") << true;
    }

    void withoutCredentialStore()
    {
        QFETCH(bool, bareBus);
        if (inChild())
            QSKIP("runs in the parent process");
        // Declared before the processes so that it is destroyed after them: the folder is removed
        // only when no bus or child can still be using it.
        QTemporaryDir home;
        QVERIFY(home.isValid());

        QProcess bus;
        // Nothing creates this path in the fresh folder, so a connection to it fails at once. The
        // row with a bare bus replaces it by the address the daemon prints.
        QString address = QStringLiteral("unix:path=%1/no-bus").arg(home.path());
        if (bareBus) {
            const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
            if (daemon.isEmpty())
                QSKIP("needs dbus-daemon (package dbus)");
            QFile config(home.filePath(QStringLiteral("bus.conf")));
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write(QString::fromLatin1(bareBusConfig).arg(home.path()).toUtf8());
            // Closing writes the buffered text out before the daemon reads the file.
            config.close();
            // Without --nofork the daemon would put itself in the background, and killing the
            // started process would leave the real bus running. The printed address is needed
            // because the configuration names only a folder to listen in.
            bus.start(daemon, {QStringLiteral("--config-file=") + config.fileName(),
                               QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
            QVERIFY(bus.waitForReadyRead(30000));
            address = QString::fromUtf8(bus.readLine()).trimmed();
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childFlag), QStringLiteral("1"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        // Whatever the child saves has to land in the folder that is searched at the end, so the
        // home, configuration and data paths all lead there.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        // QtKeychain goes by the desktop's variables to choose a backend. Inherited from the
        // developer's session, they would make the result depend on where the test runs.
        for (const char* desktop :
             {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "KDE_SESSION_VERSION"})
            env.remove(QString::fromLatin1(desktop));

        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Only the two child tests are named, so the child does not start children of its own.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("keychainStoreReportsItUnavailable"),
                     QStringLiteral("fallbackKeepsSecretsInMemoryOnly")});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        // The bus is stopped before any check, since a failing one returns from the function. In
        // the row without a bus it was never started, and both calls do nothing.
        bus.kill();
        bus.waitForFinished();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        // Three rows of the keychain test, one fallback test, initTestCase and cleanupTestCase
        // make 6. The exit code alone is not enough, as skipped tests also leave it at 0.
        QVERIFY2(output.contains("Totals: 6 passed"), output.constData());
        QCOMPARE(filesHoldingTheSecret(home.path()), QStringList());
    }

    void keychainStoreReportsItUnavailable_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("write") << "write";
        QTest::newRow("read") << "read";
        QTest::newRow("remove") << "remove";
    }

    void keychainStoreReportsItUnavailable()
    {
        QFETCH(QString, op);
        if (!inChild())
            QSKIP("runs in the child processes of withoutCredentialStore");
        KeychainSecretStore store(QStringLiteral("Penmoor test"));
        const QString name = QStringLiteral("accessToken");
        try {
            if (op == QLatin1String("write"))
                testsupport::waitFor(store.write(name, secret));
            else if (op == QLatin1String("read"))
                testsupport::waitFor(store.read(name));
            else
                testsupport::waitFor(store.remove(name));
            // Reached only if the store took the operation without an error, which on such a
            // machine would hide that nothing was kept.
            QFAIL("the operation should have failed");
        } catch (const SecretStoreError& error) {
            QCOMPARE(error.kind(), SecretStoreError::Kind::Unavailable);
            QVERIFY(!error.message().contains(secret));
        }
    }

    void fallbackKeepsSecretsInMemoryOnly()
    {
        if (!inChild())
            QSKIP("runs in the child processes of withoutCredentialStore");
        FallbackSecretStore store(
            std::make_unique<KeychainSecretStore>(QStringLiteral("Penmoor test")));
        QSignalSpy lost(&store, &FallbackSecretStore::persistenceLost);

        // This write is the first to meet the missing store. It must not throw, and the read after
        // it has to find the secret in memory. The single signal shows that the loss is reported
        // once, not per operation.
        testsupport::waitFor(store.write(QStringLiteral("localPassword"), secret));
        QCOMPARE(testsupport::waitFor(store.read(QStringLiteral("localPassword"))), secret);
        QVERIFY(!store.isPersistent());
        QCOMPARE(lost.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSecretStoreNoBackend)
#include "tst_secret_store_no_backend.moc"
