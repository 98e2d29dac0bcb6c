// The screen host with motion on: a fresh screen per change of location, none
// for the location on show, and the fade drawn as a picture of the old screen
// over the new one, which never carries a graphics effect.
#include "app/core/routes/screen_host.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

class TestScreenHost : public QObject {
    Q_OBJECT

  private slots:
    void eachChangeOfLocationBuildsAFreshScreen()
    {
        QWidget window;
        window.resize(400, 300);
        QStringList built;
        auto* host = new ScreenHost(
            [&](const QString& location) {
                built << location;
                auto* screen = new QLineEdit;
                screen->setObjectName(location);
                return screen;
            },
            &window);
        host->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        host->showLocation(QStringLiteral("/a"));
        QPointer<QWidget> first = host->screen();
        host->showLocation(QStringLiteral("/a"));
        QCOMPARE(host->screen(), first.data());
        QCOMPARE(built, QStringList{"/a"});

        host->showLocation(QStringLiteral("/b"));
        QCOMPARE(built, (QStringList{"/a", "/b"}));
        QVERIFY(host->screen() != first);
        // The old screen is painted, not kept alive under an effect.
        QVERIFY(host->isFading());
        QCOMPARE(host->screen()->graphicsEffect(), nullptr);
        QTRY_VERIFY(first.isNull());
        QTRY_VERIFY(!host->isFading());
        QCOMPARE(host->screen()->geometry(), host->rect());

        host->showLocation(QStringLiteral("/a"));
        QCOMPARE(built, (QStringList{"/a", "/b", "/a"}));
    }
};

int main(int argc, char** argv)
{
    // Motion on, so that the fade runs (it is short).
    qputenv("PENMOOR_MOTION_SCALE", "1");
    QApplication app(argc, argv);
    TestScreenHost test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screen_host.moc"
