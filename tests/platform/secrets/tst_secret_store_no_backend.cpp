#include "platform/secrets/fallback_secret_store.h"
#include "platform/secrets/keychain_secret_store.h"
#include "support/task_wait.h"

#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The system's credential store on a machine that has none: the session bus
// points nowhere. The variables are set before anything in this process has
// talked to D-Bus, which is why this is a program of its own.
class TestSecretStoreNoBackend : public QObject {
    Q_OBJECT

    QTemporaryDir _home;
    const QString _secret = QStringLiteral("s3cret-Zq81");

    // QtKeychain's plain-text fallback would write under the home folder.
    QStringList filesHoldingTheSecret() const
    {
        QStringList found;
        QDirIterator it(_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray content = file.readAll();
            if (content.contains(_secret.toUtf8()) || content.contains(_secret.toUtf8().toBase64()))
                found << file.fileName();
        }
        return found;
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        qputenv("HOME", _home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (_home.path() + "/config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (_home.path() + "/data").toLocal8Bit());
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                ("unix:path=" + _home.path() + "/no-bus").toLocal8Bit());
        for (const char* desktop :
             {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "KDE_SESSION_VERSION"})
            qunsetenv(desktop);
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
        KeychainSecretStore store(QStringLiteral("Penmoor test"));
        try {
            if (op == QLatin1String("write"))
                testsupport::waitFor(store.write(QStringLiteral("accessToken"), _secret));
            else if (op == QLatin1String("read"))
                testsupport::waitFor(store.read(QStringLiteral("accessToken")));
            else
                testsupport::waitFor(store.remove(QStringLiteral("accessToken")));
            QFAIL("the operation should have failed");
        } catch (const SecretStoreError& error) {
            QCOMPARE(error.kind(), SecretStoreError::Kind::Unavailable);
            QVERIFY(!error.message().contains(_secret));
        }
        QCOMPARE(filesHoldingTheSecret(), QStringList());
    }

    void fallbackKeepsSecretsInMemoryOnly()
    {
        FallbackSecretStore store(
            std::make_unique<KeychainSecretStore>(QStringLiteral("Penmoor test")));
        QSignalSpy lost(&store, &FallbackSecretStore::persistenceLost);

        testsupport::waitFor(store.write(QStringLiteral("localPassword"), _secret));
        QCOMPARE(testsupport::waitFor(store.read(QStringLiteral("localPassword"))), _secret);
        QVERIFY(!store.isPersistent());
        QCOMPARE(lost.count(), 1);
        QCOMPARE(filesHoldingTheSecret(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSecretStoreNoBackend)
#include "tst_secret_store_no_backend.moc"
