/*
 * Downloads an image in a coroutine and decodes it within a given size. While load() is suspended,
 * handlers on the reply watch its size and pass on the progress; once it has finished, the outcome
 * is checked again before decoding. Failures are not told apart: they all come back as a null
 * image.
 */
#include "app/features/editor/image_preview_loader.h"

#include "app/core/images/image_check.h"

#include <QBuffer>
#include <QCoro/QCoroNetworkReply>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

ImagePreviewLoader::ImagePreviewLoader(QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), _network(network)
{
}

bool ImagePreviewLoader::isAllowedUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QCoro::Task<QImage> ImagePreviewLoader::load(QUrl url, QSize bound)
{
    if (!isAllowedUrl(url))
        co_return QImage();
    QNetworkRequest request(url);
    // Redirects stay on http and https and never go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // The reply may finish inside one of its own signals: delete it later.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        _network->get(request), [](QNetworkReply* r) { r->deleteLater(); });
    QNetworkReply* raw = reply.get();
    // The loader can be deleted during the wait, so the progress handler checks this pointer, and
    // nothing after the co_await uses a member.
    QPointer<ImagePreviewLoader> self(this);
    bool tooLarge = false;
    const auto checkSize = [&tooLarge, raw] {
        // A missing length header reads as 0, which leaves the check to the bytes that have
        // arrived.
        const qint64 announced = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (!tooLarge && (announced > maxBytes || raw->bytesAvailable() > maxBytes)) {
            tooLarge = true;
            // Queued so that the reply leaves its current signal before it is aborted; the flag
            // keeps this to one call.
            QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    };
    connect(raw, &QNetworkReply::metaDataChanged, raw, checkSize);
    connect(raw, &QNetworkReply::readyRead, raw, checkSize);
    connect(raw, &QNetworkReply::downloadProgress, raw, [self](qint64 received, qint64 total) {
        if (self)
            emit self->progress(received, total);
    });
    QNetworkReply* waited = raw;
    co_await waited;
    // The handlers above refer to this frame, which ends before the reply.
    QObject::disconnect(raw, nullptr, raw, nullptr);
    if (tooLarge || raw->error() != QNetworkReply::NoError)
        co_return QImage();
    const QByteArray bytes = raw->readAll();
    // Tests the data actually read; exactly maxBytes still passes.
    if (bytes.size() > maxBytes)
        co_return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    ImageCheck::limitReadSize(reader, bound);
    co_return reader.read();
}
