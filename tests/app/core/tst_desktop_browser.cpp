// What the desktop's browser hands to the system's handler: web pages and
// mail addresses, nothing else; and whether the system could open them.
#include "app/core/desktop/browser.h"

#include <QTest>

class TestDesktopBrowser : public QObject {
    Q_OBJECT

  private slots:
    void handedToTheSystem_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("handed");
        QTest::newRow("https") << QStringLiteral("https://example.org/harbour") << true;
        QTest::newRow("http") << QStringLiteral("http://example.org/") << true;
        QTest::newRow("mailto") << QStringLiteral("mailto:someone@example.org") << true;
        QTest::newRow("mailto with a subject")
            << QStringLiteral("mailto:someone@example.org?subject=Chapter%20one") << true;
        QTest::newRow("upper-case scheme") << QStringLiteral("MAILTO:someone@example.org") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("another program") << QStringLiteral("steam://run/1") << false;
        QTest::newRow("no scheme") << QStringLiteral("someone@example.org") << false;
    }
    void handedToTheSystem()
    {
        QFETCH(QString, address);
        QFETCH(bool, handed);
        for (const bool systemOpens : {true, false}) {
            QList<QUrl> asked;
            DesktopBrowser browser([&](const QUrl& url) {
                asked << url;
                return systemOpens;
            });
            // Opened only when handed on and the system could open it.
            QCOMPARE(browser.open(QUrl(address)), handed && systemOpens);
            QCOMPARE(asked, handed ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
        }
    }
};

QTEST_GUILESS_MAIN(TestDesktopBrowser)
#include "tst_desktop_browser.moc"
