#include "app/core/images/image_check.h"
#include "support/image_fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// What counts as a picture: a whole JPEG, PNG or GIF, told by its content.
class TestImageCheck : public QObject {
    Q_OBJECT

  private slots:
    void files_data()
    {
        using namespace testsupport;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        QTest::newRow("jpeg") << "a.jpg" << imageBytes("JPEG") << true;
        QTest::newRow("png") << "a.png" << imageBytes("PNG") << true;
        QTest::newRow("gif") << "a.gif" << imageBytes("GIF") << true;
        QTest::newRow("a jpeg named png") << "a.png" << imageBytes("JPEG") << true;
        QTest::newRow("bytes after the jpeg's end")
            << "a.jpg" << imageBytes("JPEG") + QByteArray(100, '\0') << true;
        QTest::newRow("text named png") << "a.png" << QByteArray("just some notes\n") << false;
        QTest::newRow("empty") << "a.png" << QByteArray() << false;
        QTest::newRow("cut jpeg") << "a.jpg" << cutShort(imageBytes("JPEG")) << false;
        QTest::newRow("jpeg cut near its end")
            << "a.jpg" << imageBytes("JPEG").chopped(64) << false;
        QTest::newRow("cut png") << "a.png" << cutShort(imageBytes("PNG")) << false;
        QTest::newRow("cut gif") << "a.gif" << cutShort(imageBytes("GIF")) << false;
        QTest::newRow("bmp") << "a.bmp" << imageBytes("BMP") << false;
    }
    void files()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const QImage image = ImageCheck::decode(file.fileName());
        QCOMPARE(!image.isNull(), taken);
        QCOMPARE(ImageCheck::isWholeImage(file.fileName()), taken);
        if (taken)
            QCOMPARE(image.size(), QSize(64, 48));
    }

    void aMissingFileIsNoImage()
    {
        QVERIFY(!ImageCheck::isWholeImage(QStringLiteral("/nonexistent/a.png")));
    }
};

QTEST_GUILESS_MAIN(TestImageCheck)
#include "tst_image_check.moc"
