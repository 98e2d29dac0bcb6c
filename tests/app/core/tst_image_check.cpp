/*
 * Writes picture bytes to files in temporary folders, hands the paths to ImageCheck and compares
 * the refusal, the decoded image and the reported sizes with what is expected. Small pictures go
 * through check(), one row per kind of content, and must come back at their own size or with no
 * image. A generated picture of 10000 by 8000 pixels then goes through read() and check() under a
 * lowered allocation limit, which separates scaled decoding from decoding in full. The large
 * pictures share one folder, whose creation is verified before the other tests run.
 */
#include "app/core/images/image_check.h"
#include "app/l10n/ux_localizations.h"
#include "support/image_fixtures.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

// QTest stores table values by meta-type, so the enum needs one to serve as a column and to be
// fetched again.
Q_DECLARE_METATYPE(ImageCheck::Refusal)

// What counts as a picture: a whole JPEG, PNG or GIF, told by its content,
// read no larger than it is shown.
class TestImageCheck : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(_dir.isValid()); }

    void files_data()
    {
        using namespace testsupport;
        using R = ImageCheck::Refusal;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<R>("refusal");
        QTest::newRow("jpeg") << "a.jpg" << imageBytes("JPEG") << R::none;
        QTest::newRow("png") << "a.png" << imageBytes("PNG") << R::none;
        QTest::newRow("gif") << "a.gif" << imageBytes("GIF") << R::none;
        QTest::newRow("a jpeg named png") << "a.png" << imageBytes("JPEG") << R::none;
        // Trailing bytes are no damage: the picture ends at its own end marker, and the 100 zeros
        // after it must not lead to a refusal.
        QTest::newRow("bytes after the jpeg's end")
            << "a.jpg" << imageBytes("JPEG") + QByteArray(100, '\0') << R::none;
        QTest::newRow("text named png")
            << "a.png" << QByteArray("just some notes\n") << R::notImage;
        QTest::newRow("empty") << "a.png" << QByteArray() << R::notImage;
        QTest::newRow("cut jpeg") << "a.jpg" << cutShort(imageBytes("JPEG")) << R::damaged;
        // With just the last 64 bytes gone the header and nearly the whole picture are intact, so
        // the damage shows only if the data is followed to its end.
        QTest::newRow("jpeg cut near its end")
            << "a.jpg" << imageBytes("JPEG").chopped(64) << R::damaged;
        QTest::newRow("cut png") << "a.png" << cutShort(imageBytes("PNG")) << R::damaged;
        QTest::newRow("cut gif") << "a.gif" << cutShort(imageBytes("GIF")) << R::damaged;
        // A whole picture in a format Qt can read, yet refused as notImage rather than damaged:
        // being decodable is not enough.
        QTest::newRow("bmp") << "a.bmp" << imageBytes("BMP") << R::notImage;
    }
    void files()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(ImageCheck::Refusal, refusal);
        // A folder of its own for the row, since several rows write the same name with other
        // bytes.
        QTemporaryDir dir;
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the buffered bytes; the check opens the file by its path and would
        // otherwise see it short.
        file.close();
        const ImageCheck::Result checked = ImageCheck::check(file.fileName());
        QCOMPARE(checked.refusal, refusal);
        QCOMPARE(checked.isTaken(), refusal == ImageCheck::Refusal::none);
        // An image comes back exactly when the file is taken, so a refused result carries no
        // half-read picture.
        QCOMPARE(checked.image.isNull(), !checked.isTaken());
        // Smaller than the bound: read at its own size.
        if (checked.isTaken())
            QCOMPARE(checked.image.size(), QSize(64, 48));
    }

    void aMissingFileIsNoImage()
    {
        QCOMPARE(ImageCheck::check(QStringLiteral("/nonexistent/a.png")).refusal,
                 ImageCheck::Refusal::notImage);
    }

    // A photo of 80 megapixels is taken, read at the size asked for: fitting
    // inside the bound, or covering it, with its proportions; never whole,
    // which Qt's allocation limit (lowered here to 32 MB) would refuse.
    void largePicturesAreReadAtTheSizeShown_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("bound");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("read");
        for (const char* format : {"JPEG", "PNG"}) {
            // The width decides here: 10000 shrinks to 2048, and 8000 by the same factor to
            // 1638.4, read as 1638.
            QTest::addRow("%s, inside the check's bound", format)
                << QByteArray(format) << ImageCheck::checkBound << int(Qt::KeepAspectRatio)
                << QSize(2048, 1638);
            // Covering takes the larger factor. Width 1920 gives height 1536, which covers 1080;
            // fitting the height would give a width of 1350 and leave the screen's sides bare.
            QTest::addRow("%s, covering a wide screen", format)
                << QByteArray(format) << QSize(1920, 1080) << int(Qt::KeepAspectRatioByExpanding)
                << QSize(1920, 1536);
        }
    }
    void largePicturesAreReadAtTheSizeShown()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, bound);
        QFETCH(int, mode);
        QFETCH(QSize, read);
        const QString path = testsupport::largePicture(_dir.path(), format);
        QVERIFY(!path.isEmpty());
        // At four bytes a pixel the whole picture needs about 320 MB, while 2048 by 1638 needs
        // about 13 MB, so success under 32 MB shows that the decoder scaled while reading.
        const testsupport::AllocationLimit limit(32);
        const ImageCheck::Result checked = ImageCheck::read(path, bound, Qt::AspectRatioMode(mode));
        QCOMPARE(checked.refusal, ImageCheck::Refusal::none);
        QCOMPARE(checked.fullSize, QSize(10000, 8000));
        QCOMPARE(checked.image.size(), read);
    }

    // Where even the size shown cannot be decoded, the refusal says so, with
    // the picture's own size.
    void aPictureTooLargeEvenScaledIsRefusedAsSuch()
    {
        const QString path = testsupport::largePicture(_dir.path(), "JPEG");
        // One megabyte is less than even the scaled picture of about 13 MB takes, so the refusal
        // comes from the limit and not from the content.
        const testsupport::AllocationLimit limit(1);
        const ImageCheck::Result checked = ImageCheck::check(path);
        QCOMPARE(checked.refusal, ImageCheck::Refusal::tooLarge);
        QVERIFY(checked.image.isNull());
        // The refusal text is localized, so the language is fixed before the wording is compared.
        UxLocalizations::load(UxLocale{"en", {}, "US"});
        QCOMPARE(ImageCheck::refusalText(checked),
                 u"This picture is too large to be shown (10000 \u00d7 8000 pixels)."_qs);
    }

  private:
    QTemporaryDir _dir;
};

QTEST_MAIN(TestImageCheck)
#include "tst_image_check.moc"
