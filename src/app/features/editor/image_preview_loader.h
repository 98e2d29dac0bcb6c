#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// Loads the picture that an image link of a page points to, for the image
// preview. The link is text of the page, so it is checked first: only http
// and https are fetched (never a file or another scheme), the download stops
// past a size cap, and the picture is decoded by QImageReader under Qt's
// allocation limit, so a hostile file cannot exhaust memory. It is decoded at
// most at the size it is shown at: a camera's photo decoded whole exceeds
// that limit.
class ImagePreviewLoader : public QObject {
    Q_OBJECT

  public:
    static constexpr qint64 maxBytes = 20 * 1024 * 1024;

    explicit ImagePreviewLoader(QNetworkAccessManager* network, QObject* parent = nullptr);

    static bool isAllowedUrl(const QUrl& url);

    // The picture scaled down to fit inside `bound`, or a null image when the
    // link is refused, the download fails or is too large, or the data is no
    // picture.
    QCoro::Task<QImage> load(QUrl url, QSize bound);

  signals:
    // Bytes received and expected (-1 while unknown).
    void progress(qint64 received, qint64 total);

  private:
    QNetworkAccessManager* _network;
};
