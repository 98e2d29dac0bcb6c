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
        QCOMPARE(s.contentServer, defaults.contentServer);
        qunsetenv("PENMOOR_API_BASE");
        qunsetenv("PENMOOR_SIGNING_KEY");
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
