/*
 * Tests how a picture linked in the text is fetched, decoded and previewed. The loader tests give
 * ImagePreviewLoader one canned HTTP reply from a loopback server and check the image that comes
 * back, where a null image stands for a refusal or a failure. One test puts the same server behind
 * ImagePreviewDialog, and the last goes through an editor and a DialogHost, from the click on the
 * link to the closed layer. A server's reply has to be set before the load starts, because it is
 * read when the request arrives.
 */
#include "app/features/editor/editor_images.h"
#include "app/features/editor/editor_services.h"
#include "app/features/editor/image_preview_dialog.h"
#include "app/features/editor/image_preview_loader.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/dialog_host.h"
#include "support/image_fixtures.h"
#include "support/task_wait.h"

#include <QBuffer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Answers every request on loopback with one fixed reply.
class OneReplyServer : public QObject {
  public:
    QByteArray reply;
    int requests = 0;

    // No port is given, so the system picks a free one; base() reads it back from the listening
    // server.
    OneReplyServer()
    {
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = _server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                // Counted once the blank line that ends the headers has come, so a test can tell a
                // link that was not requested from a reply that was turned down.
                ++requests;
                socket->write(reply);
            });
        });
    }
    QString base() const { return u"http://127.0.0.1:%1"_qs.arg(_server.serverPort()); }

  private:
    QTcpServer _server;
};

QByteArray pngBytes()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A negative length means the true size of the body; any other value goes into Content-Length as
// it is, so a reply can announce more than it sends.
QByteArray response(const QByteArray& status, const QByteArray& body, qint64 length = -1)
{
    return "HTTP/1.1 " + status +
           "\r\nContent-Length: " + QByteArray::number(length < 0 ? body.size() : length) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

// Qt Test runs the private slots as tests and first calls the slot of the same name ending in
// _data, whose rows the test then fetches one at a time.
class TestImagePreviewLoader : public QObject {
    Q_OBJECT

  private slots:
    void refusedLinks_data();
    void refusedLinks();
    void replies_data();
    void replies();
    void largePictureShownAtTheSizeAskedFor_data();
    void largePictureShownAtTheSizeAskedFor();
    void dialog_data();
    void dialog();
    void throughTheDialogHost();
};

void TestImagePreviewLoader::refusedLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("file") << u"file:///etc/passwd"_qs;
    QTest::newRow("ftp") << u"ftp://127.0.0.1/a.png"_qs;
    QTest::newRow("data") << u"data:image/png;base64,AAAA"_qs;
    QTest::newRow("no scheme") << u"://127.0.0.1/a.png"_qs;
    // The scheme is one that replies() loads from, so here the empty host is what gets the link
    // refused.
    QTest::newRow("no host") << u"http:///a.png"_qs;
}

void TestImagePreviewLoader::refusedLinks()
{
    QFETCH(QString, link);
    QNetworkAccessManager network;
    ImagePreviewLoader loader(&network);
    QVERIFY(!ImagePreviewLoader::isAllowedUrl(QUrl(link)));
    QVERIFY(testsupport::waitFor(loader.load(QUrl(link), QSize(800, 600))).isNull());
}

void TestImagePreviewLoader::replies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("a picture") << response("200 OK", pngBytes()) << true;
    // The body is a good PNG, so the status has to be what turns it down.
    QTest::newRow("not found") << response("404 Not Found", pngBytes()) << false;
    QTest::newRow("not a picture") << response("200 OK", "<html>no</html>") << false;
    // The header announces one byte more than the cap while the body has two, so the row needs no
    // large transfer.
    QTest::newRow("over the size cap")
        << response("200 OK", "xx", ImagePreviewLoader::maxBytes + 1) << false;
}

void TestImagePreviewLoader::replies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, loaded);
    OneReplyServer server;
    server.reply = reply;
    QNetworkAccessManager network;
    ImagePreviewLoader loader(&network);
    const QImage image =
        testsupport::waitFor(loader.load(QUrl(server.base() + u"/a.png"_qs), QSize(800, 600)));
    // One request in every row shows that a null image comes from the reply, not from a link
    // refused beforehand.
    QCOMPARE(server.requests, 1);
    QCOMPARE(!image.isNull(), loaded);
    // The picture is smaller than the 800 by 600 asked for and has to keep its own size, not be
    // enlarged.
    if (loaded)
        QCOMPARE(image.size(), QSize(3, 2));
}

void TestImagePreviewLoader::largePictureShownAtTheSizeAskedFor_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("JPEG") << QByteArray("JPEG");
    QTest::newRow("PNG") << QByteArray("PNG");
}

// A page's photo of 80 megapixels is shown, decoded at most at the size asked
// for, never whole (which Qt's allocation limit, lowered to 32 MB, refuses).
void TestImagePreviewLoader::largePictureShownAtTheSizeAskedFor()
{
    QFETCH(QByteArray, format);
    // Static, so both rows share one directory, which is removed when the program ends.
    static QTemporaryDir pictures;
    QFile file(testsupport::largePicture(pictures.path(), format));
    QVERIFY(file.open(QIODevice::ReadOnly));
    OneReplyServer server;
    server.reply = response("200 OK", file.readAll());
    QNetworkAccessManager network;
    ImagePreviewLoader loader(&network);
    // Set after the file has been read and in force for the rest of the test. At 4 bytes a pixel
    // the whole picture would take about 320 MB, the scaled one under 6 MB.
    const testsupport::AllocationLimit limit(32);
    const QImage image =
        testsupport::waitFor(loader.load(QUrl(server.base() + u"/photo"_qs), QSize(1920, 1080)));
    // The height is the side that limits: 1080 high at the picture's ratio of 5 to 4 gives 1350
    // wide, within the 1920 allowed.
    QCOMPARE(image.size(), QSize(1350, 1080));
}

void TestImagePreviewLoader::dialog_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("picture") << false;
    QTest::newRow("refused link") << true;
}

void TestImagePreviewLoader::dialog()
{
    QFETCH(bool, refused);
    OneReplyServer server;
    server.reply = response("200 OK", pngBytes());
    QNetworkAccessManager network;
    int closed = 0;
    const QString link = refused ? u"file:///tmp/a.png"_qs : server.base() + u"/a.png"_qs;
    ImagePreviewDialog dialog(link, &network, [&closed] { ++closed; });
    dialog.resize(400, 300);
    dialog.show();
    QSignalSpy loaded(&dialog, &ImagePreviewDialog::loaded);
    // A refused link may be settled before the spy exists, and waiting for a signal already sent
    // would time out, so the state is asked first. A refusal counts as loaded too.
    QVERIFY(dialog.isLoaded() || loaded.wait());
    QCOMPARE(server.requests, refused ? 0 : 1);
    auto* status = dialog.findChild<QLabel*>(u"imagePreviewProgress"_qs);
    // The label goes away once a picture is there and stays when there is none to show.
    QCOMPARE(status->isVisible(), refused);

    // The wheel zooms between 0.9 and 3.0.
    ZoomableImageView* view = dialog.imageView();
    // Thirty steps of 1.1 multiply the scale by about 17, far past either limit, so the exact
    // comparisons show that the scale stops at the limit itself.
    for (int i = 0; i < 30; ++i)
        view->zoomBy(1.1);
    QCOMPARE(view->scale(), ZoomableImageView::maxScale);
    for (int i = 0; i < 30; ++i)
        view->zoomBy(1 / 1.1);
    QCOMPARE(view->scale(), ZoomableImageView::minScale);

    QTest::mouseClick(dialog.findChild<QToolButton*>(u"imagePreviewClose"_qs), Qt::LeftButton);
    QCOMPARE(closed, 1);
}

// Services that leave the toasts, the loading overlay and the preview to the
// UI kit, as the writing screen will.
class HostedServices : public EditorServices {
  public:
    // Being offline is what makes the picked image at the end of the test finish in a toast.
    bool isConnected() const override { return false; }
    QCoro::Task<QString> uploadImage(QString) override { co_return QString(); }
};

void TestImagePreviewLoader::throughTheDialogHost()
{
    QWidget window;
    window.resize(800, 600);
    DialogHost host(&window);
    auto services = std::make_shared<HostedServices>();
    const QString link = u"https://img.example.com/cat.png"_qs;
    Tarneditor editor({.content = u"x ![cat]("_qs + link + u") y"_qs}, services);
    editor.editor()->setParent(&window);
    editor.editor()->setGeometry(0, 0, 800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTextCursor at(editor.editor()->document());
    // In "x ![cat](" position 5 lies between the "c" and the "a", so the click lands inside the
    // image link. cursorRect() is in viewport coordinates, which is why the viewport gets the
    // click.
    at.setPosition(5);
    QTest::mouseClick(editor.editor()->viewport(), Qt::LeftButton, {},
                      editor.editor()->cursorRect(at).center());
    QCOMPARE(host.layers().size(), 1);
    auto* preview = window.findChild<ImagePreviewDialog*>();
    QVERIFY(preview);
    QCOMPARE(preview->url(), link);
    QTest::mouseClick(preview->findChild<QToolButton*>(u"imagePreviewClose"_qs), Qt::LeftButton);
    // Retried while events run, as the layer need not be gone the moment the click returns.
    QTRY_COMPARE(host.layers().size(), 0);

    // Offline, a picked image ends in the host's info toast.
    QSignalSpy toasts(&host, &DialogHost::toastShown);
    QTemporaryDir dir;
    QFile file(dir.filePath(u"a.png"_qs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(testsupport::imageBytes("PNG"));
    // Closing flushes the bytes to disk before the editor opens the file by its name.
    file.close();
    testsupport::waitFor(editor.editor()->images()->pastedImageFromFile(file.fileName()));
    QTRY_COMPARE(toasts.count(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), UxLocalizations().deviceOffline());
}

// Widgets are shown and clicked, so the tests need a QApplication. The .moc include has to follow
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestImagePreviewLoader)
#include "tst_image_preview.moc"
