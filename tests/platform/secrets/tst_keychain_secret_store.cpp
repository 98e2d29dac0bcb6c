#include "platform/secrets/fallback_secret_store.h"
#include "platform/secrets/keychain_secret_store.h"
#include "secret_store_contract.h"
#include "support/task_wait.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

// Against a real Secret Service: the private, unlocked keyring that
// scripts/with-test-session starts. Never against the user's own keyring.
class TestKeychainSecretStore : public QObject {
    Q_OBJECT

    // A service of its own per run, so that entries of an earlier run that
    // was cut short cannot answer for this one.
    const QString _service =
        QStringLiteral("Penmoor test %1").arg(QCoreApplication::applicationPid());

  private slots:
    void initTestCase()
    {
        if (qEnvironmentVariable("PENMOOR_TEST_SECRET_SERVICE") != QLatin1String("1"))
            QSKIP("needs the private Secret Service of scripts/with-test-session "
                  "(PENMOOR_TEST_SECRET_SERVICE=1)");
    }

    void contract()
    {
        KeychainSecretStore store(_service);
        secretcontract::checkEntryLifecycle(store, QString());
        if (QTest::currentTestFailed())
            return;
        secretcontract::checkOrderWithoutAwaiting(store, QStringLiteral("accessToken"));
    }

    void secretOutlivesTheStoreThatWroteIt()
    {
        const QString name = QStringLiteral("localPassword");
        testsupport::waitFor(
            KeychainSecretStore(_service).write(name, QStringLiteral("pässwörd with spaces ")));
        KeychainSecretStore later(_service);
        QCOMPARE(testsupport::waitFor(later.read(name)), QStringLiteral("pässwörd with spaces "));
        QCOMPARE(testsupport::waitFor(KeychainSecretStore(_service + " other").read(name)),
                 QString());
        testsupport::waitFor(later.remove(name));
        QCOMPARE(testsupport::waitFor(KeychainSecretStore(_service).read(name)), QString());
    }

    // An error of the working store taken for a missing one would quietly
    // stop remembering the user's sign-in.
    void fallbackStaysWithAWorkingStore()
    {
        FallbackSecretStore store(std::make_unique<KeychainSecretStore>(_service));
        QSignalSpy lost(&store, &FallbackSecretStore::persistenceLost);
        secretcontract::checkEntryLifecycle(store, QStringLiteral("fallback "));
        QVERIFY(store.isPersistent());
        QCOMPARE(lost.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestKeychainSecretStore)
#include "tst_keychain_secret_store.moc"
