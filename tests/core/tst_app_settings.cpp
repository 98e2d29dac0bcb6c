/*
 * Checks that environment variables override the build defaults field by field, and that an
 * unusable value leaves the default standing. Each test sets its variables, reads fresh settings
 * through fromEnvironment() and unsets them at the end, because the environment belongs to the
 * whole process and a leftover value would reach the tests that run later.
 */
#include "core/app_settings.h"

#include <QTest>

class TestAppSettings : public QObject {
    Q_OBJECT

  private slots:
    void environmentOverridesBuildDefault()
    {
        const AppSettings defaults = AppSettings::buildDefaults();
        QVERIFY(!defaults.apiBase.isEmpty());
        QCOMPARE(defaults.signingKey.size(), 40);

        qputenv("PENMOOR_API_BASE", "http://127.0.0.1:9");
        qputenv("PENMOOR_SIGNING_KEY", "k");
        const AppSettings s = AppSettings::fromEnvironment();
        QCOMPARE(s.apiBase, QStringLiteral("http://127.0.0.1:9"));
        QCOMPARE(s.signingKey, QStringLiteral("k"));
        // Two variables are set, so a field without an override must still hold its build default.
        QCOMPARE(s.contentServer, defaults.contentServer);
        qunsetenv("PENMOOR_API_BASE");
        qunsetenv("PENMOOR_SIGNING_KEY");
    }

    void requestTimeoutFromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<int>("expected"); // 0: the build default
        QTest::newRow("milliseconds") << QByteArray("1500") << 1500;
        QTest::newRow("not a number") << QByteArray("soon") << 0;
        QTest::newRow("zero would wait for ever") << QByteArray("0") << 0;
        QTest::newRow("negative") << QByteArray("-5") << 0;
    }

    void requestTimeoutFromEnvironment()
    {
        QFETCH(QByteArray, variable);
        QFETCH(int, expected);
        const int fallback = AppSettings::buildDefaults().requestTimeoutMs;
        QVERIFY(fallback > 0);
        qputenv("PENMOOR_REQUEST_TIMEOUT_MS", variable);
        // A 0 in the row selects the fallback: "1500" must give 1500, while "soon", "0" and "-5"
        // must each give the build default.
        QCOMPARE(AppSettings::fromEnvironment().requestTimeoutMs, expected ? expected : fallback);
        qunsetenv("PENMOOR_REQUEST_TIMEOUT_MS");
    }

    void emptyVariableKeepsDefault()
    {
        qputenv("PENMOOR_IMAGE_HOST", "");
        QCOMPARE(AppSettings::fromEnvironment().imageHost, AppSettings::buildDefaults().imageHost);
        qunsetenv("PENMOOR_IMAGE_HOST");
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_app_settings.moc"
